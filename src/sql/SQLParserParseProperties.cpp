/*
 * Builds the dialect settings the tokenizer reads. There is a default set, and three dialect sets
 * that each start from a copy of it and change only the fields where that dialect differs. A field
 * no set names keeps the header's zero, false or empty value.
 */
#include "sql/SQLParserParseProperties.h"

SQLParserParseProperties SQLParserParseProperties::defaultParseProperties()
{
    SQLParserParseProperties p;
    p.id_ = 1;
    p.lineCommentStartChar1_ = u'-';
    p.lineCommentStartChar2_ = u'-';
    // The length counts both dashes. MySQL's set adds a blank as the third character and raises
    // the length to 3.
    p.lineCommentStartLength_ = 2;
    p.blockCommentStart_ = QStringLiteral("/*");
    p.blockCommentEnd_ = QStringLiteral("*/");
    p.literalQuote_ = u'\'';
    // In the default set both literal quotes are the single quote. MySQL's set changes the second
    // one to the double quote.
    p.literalQuote2_ = u'\'';
    p.identifierQuote_ = u'"';
    p.querySeparator_ = u';';
    p.inputParameter_ = u':';
    p.quotedIdentifierMustMatchCase_ = true;
    return p;
}

SQLParserParseProperties SQLParserParseProperties::mySQLParseProperties()
{
    SQLParserParseProperties p = defaultParseProperties();
    p.id_ = 2;
    p.literalQuote2_ = u'"';
    p.identifierQuote_ = u'`';
    p.lineCommentStartChar3_ = u' ';
    p.lineCommentStartLength_ = 3;
    // '#' is a second, one-character line comment opener. The dash opener stays in force beside
    // it.
    p.lineCommentStart2Char1_ = u'#';
    p.lineCommentStart2Length_ = 1;
    p.quotedIdentifierMustMatchCase_ = false;
    p.backslashEscapesQuotes_ = true;
    p.delimiterDirectives_ = true;
    p.followsSqlMode_ = true;
    p.literalEscapingSetting_ = QStringLiteral("sql_mode");
    return p;
}

SQLParserParseProperties SQLParserParseProperties::postgreSQLParseProperties()
{
    SQLParserParseProperties p = defaultParseProperties();
    p.id_ = 3;
    p.dollarQuotes_ = true;
    p.nestedBlockComments_ = true;
    p.prefixedQuotes_ = true;
    p.parameterNeedsSeparation_ = true;
    p.arraySlices_ = true;
    p.routineBodies_ = true;
    p.parenthesesHoldSeparators_ = true;
    p.clientCommandLines_ = true;
    p.copyData_ = true;
    p.literalEscapingSetting_ = QStringLiteral("standard_conforming_strings");
    return p;
}

SQLParserParseProperties SQLParserParseProperties::sqliteParseProperties()
{
    SQLParserParseProperties p = defaultParseProperties();
    p.id_ = 4;
    // SQLite keeps the double quote as the first identifier quote and adds the backquote as the
    // second.
    p.identifierQuote2_ = u'`';
    p.bracketIdentifiers_ = true;
    p.quotedIdentifierMustMatchCase_ = false;
    p.triggerBodies_ = true;
    return p;
}
