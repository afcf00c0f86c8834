#pragma once

#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/SQLScanCheckpoints.h"

#include <QString>

class SQLScanner;

// One scan of a whole text into a component list, following what its statements set for the text
// after them (DELIMITER lines, SET sql_mode, COPY), with separator characters typed in the same pass.
namespace SQLWholeScan
{

// What the scan counts on the way, for later edits.
struct Tally {
    qint64 directives = 0;      // DELIMITER lines
    qint64 sqlModeMentions = 0; // components that may name the sql_mode
};

// Checkpoints, when given, are offered the states on the way.
Tally scan(const SQLScanner &scan, const SQLParserParseProperties *properties, const QString &text,
           SQLParserComponentStore *into, SQLScanCheckpoints *checkpoints = nullptr);

} // namespace SQLWholeScan
