#pragma once

#include "client/BackendOutcome.h"

#include <QString>

class StatusManager;

// The final status of the grid's reads and, when one failed, the alert that says why. Any thread.
namespace ResultsetReadStatus
{
// A preload, or a read to the end, of the result of the table named (null: of a statement).
void preloadEnded(StatusManager &status, const BackendOutcome &outcome, const QString &tableName);
// A refresh; on success the final status is the one given, or the usual one.
void refreshEnded(StatusManager &status, const BackendOutcome &outcome, const QString &doneStatus);
// A rollback that left a view's rows as read before it: the final status.
void viewKeptAfterRollback(StatusManager &status);
// What the grid of such a view says about its rows until they are read again.
QString viewRowsStaleAfterRollback();
} // namespace ResultsetReadStatus
