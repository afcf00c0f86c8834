/*
 * Holds the five character sets a scanner reads and builds one SQLScanner from them and a
 * dialect's properties on the first call to scanner(). Each setter and assignment drops the built
 * scanner, so the next call rebuilds it from the current sets. The copy constructor copies only
 * the sets and leaves scanner_ empty.
 */
#include "sql/SQLScannerSetup.h"

#include "sql/SQLScanner.h"

// Default sets: ASCII letters start a word; letters, digits and underscore continue it; digits
// start a number; digits or a dot continue it.
SQLScannerSetup::SQLScannerSetup()
    : whitespace_(SQLCharacterSet::whitespaceCharacterSet()),
      identifierStart_(SQLCharacterSet::characterSetWithCharactersInString(
          QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))),
      identifierRest_(SQLCharacterSet::characterSetWithCharactersInString(
          QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"))),
      numericStart_(SQLCharacterSet::characterSetWithCharactersInString(QStringLiteral("1234567890"))),
      numericRest_(SQLCharacterSet::characterSetWithCharactersInString(QStringLiteral("1234567890.")))
{
}

SQLScannerSetup::~SQLScannerSetup() = default;

// scanner_ stays empty because the other object's scanner holds references to the other object's
// sets, not to this copy's.
SQLScannerSetup::SQLScannerSetup(const SQLScannerSetup &other)
    : whitespace_(other.whitespace_), identifierStart_(other.identifierStart_),
      identifierRest_(other.identifierRest_), numericStart_(other.numericStart_),
      numericRest_(other.numericRest_)
{
}

SQLScannerSetup &SQLScannerSetup::operator=(const SQLScannerSetup &other)
{
    whitespace_ = other.whitespace_;
    identifierStart_ = other.identifierStart_;
    identifierRest_ = other.identifierRest_;
    numericStart_ = other.numericStart_;
    numericRest_ = other.numericRest_;
    // The old scanner's ASCII table was filled from the replaced sets, while its references now
    // see the new ones, so it must be rebuilt before the next scan.
    forgetScanner();
    return *this;
}

void SQLScannerSetup::setWhitespace(const SQLCharacterSet &set)
{
    whitespace_ = set;
    forgetScanner();
}

void SQLScannerSetup::setIdentifierStart(const SQLCharacterSet &set)
{
    identifierStart_ = set;
    forgetScanner();
}

void SQLScannerSetup::setIdentifierRest(const SQLCharacterSet &set)
{
    identifierRest_ = set;
    forgetScanner();
}

void SQLScannerSetup::setNumericStart(const SQLCharacterSet &set)
{
    numericStart_ = set;
    forgetScanner();
}

void SQLScannerSetup::setNumericRest(const SQLCharacterSet &set)
{
    numericRest_ = set;
    forgetScanner();
}

const SQLScanner &SQLScannerSetup::scanner(const SQLParserParseProperties *properties) const
{
    // The properties are read only here, when the scanner is built. A later call with other
    // properties gets the same scanner until forgetScanner() runs.
    if (!scanner_)
        scanner_ = std::make_unique<SQLScanner>(properties, whitespace_, identifierStart_, identifierRest_,
                                                numericStart_, numericRest_);
    return *scanner_;
}

void SQLScannerSetup::forgetScanner()
{
    scanner_.reset();
}
