#pragma once

#include "sql/SQLCharacterSet.h"

#include <memory>

class SQLParserParseProperties;
class SQLScanner;

// The character sets a parser scans with, and the scanner made of them and the parser's dialect. The
// scanner is made on first use and kept until either changes: making one fills its tables, and every
// edit scans. A copy starts without one, as a scanner reads the character sets it was made from.
class SQLScannerSetup
{
public:
    SQLScannerSetup();
    ~SQLScannerSetup();
    SQLScannerSetup(const SQLScannerSetup &other);
    SQLScannerSetup &operator=(const SQLScannerSetup &other);

    const SQLCharacterSet &whitespace() const { return whitespace_; }
    const SQLCharacterSet &identifierStart() const { return identifierStart_; }
    const SQLCharacterSet &identifierRest() const { return identifierRest_; }
    const SQLCharacterSet &numericStart() const { return numericStart_; }
    const SQLCharacterSet &numericRest() const { return numericRest_; }
    void setWhitespace(const SQLCharacterSet &set);
    void setIdentifierStart(const SQLCharacterSet &set);
    void setIdentifierRest(const SQLCharacterSet &set);
    void setNumericStart(const SQLCharacterSet &set);
    void setNumericRest(const SQLCharacterSet &set);

    // The properties are those of the parser's dialect (none: the plain rules); forgetScanner() must
    // follow a change of them.
    const SQLScanner &scanner(const SQLParserParseProperties *properties) const;
    void forgetScanner();

private:
    SQLCharacterSet whitespace_;
    SQLCharacterSet identifierStart_;
    SQLCharacterSet identifierRest_;
    SQLCharacterSet numericStart_;
    SQLCharacterSet numericRest_;
    mutable std::unique_ptr<SQLScanner> scanner_;
};
