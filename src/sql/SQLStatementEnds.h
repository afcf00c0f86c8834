#pragma once

#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/SQLTextBuffer.h"

// Which separator characters end a statement where the dialect lets some of them stand inside one: in
// routine bodies and parentheses (as psql splits) or in trigger bodies (as SQLite does). Each such
// character gets its type in the component list: a separator, or an ordinary character.
class SQLStatementEnds
{
public:
    // Whether the dialect has separators that do not end statements.
    static bool needed(const SQLParserParseProperties *properties);

    // Types the separator characters of the statements from the one holding component `from` (which
    // starts at position) on. Goes on past index through until a separator that was one already, for
    // from there on nothing depends on the change.
    static void mark(SQLParserComponentStore &store, const SQLTextBuffer &buffer,
                     const SQLParserParseProperties &properties, qint64 from, qint64 through,
                     qint64 position);
};
