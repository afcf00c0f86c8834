#pragma once

#include "sql/SQLParserComponent.h"

#include <QString>

#include <optional>

// Where in a statement a database's error message points, for the editor to mark it and put the caret
// there. The databases say it in their own ways: PostgreSQL as "Position: N" (characters of the text it
// received, from 1, its parameters numbered "$1", "$2", ...), MySQL and MariaDB as
// "near '<the text from there on>' at line N", SQLite as 'near "<word>"'.
namespace SQLErrorPosition
{

// The offset into the statement as written (its components' texts one after another); nothing when
// the message names no place that lies in the statement. The end of the statement's text is a place
// too: an error at the end of the input.
std::optional<qsizetype> locate(const SQLParserComponentList &statement, const QString &errorMessage);

} // namespace SQLErrorPosition
