#pragma once

#include <QLoggingCategory>

// The import's and export's log: settings changes, unknown values and what detection could not tell,
// as the assistants and the controllers see them. Debug lines show only when the category is enabled.
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)
