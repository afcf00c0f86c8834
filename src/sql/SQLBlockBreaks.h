#pragma once

#include "sql/SQLParserParseProperties.h"
#include "sql/SQLStatementEnds.h"

#include <optional>

class SQLScanner;

// Follows a text's components from its start to tell which blank lines end the block that a run
// without a selection takes: a blank line inside a statement's body never does, so that the block is
// always whole statements. Inside a body is where the dialect's separator would not end the statement
// (a BEGIN ATOMIC routine, parentheses, a trigger) or, under a DELIMITER of the script's own, anywhere
// after the statement's first word.
class SQLBlockBreaks
{
public:
    // Whether the dialect has such bodies; hasDirectives: the text holds DELIMITER lines.
    static bool needed(const SQLParserParseProperties *properties, bool hasDirectives);

    SQLBlockBreaks(const SQLParserParseProperties &properties, const SQLScanner &scanner);
    // A component other than a blank line, in text order, with its type in the parsed list.
    void take(quint64 type, QStringView text);
    // Whether a blank line here ends the block.
    bool breakEndsBlock() const;

private:
    const SQLScanner &scanner_;
    const bool directives_;
    std::optional<SQLStatementEnds> ends_;
    bool ownDelimiter_ = false; // a DELIMITER line set a separator of its own
    bool statementBegun_ = false;
};
