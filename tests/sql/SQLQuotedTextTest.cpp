#include "SQLTestSupport.h"
#include "sql/SQLScanner.h"
#include "sql/SQLScannerSetup.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{

// The dialect of a database whose session may have switched backslash escapes off or on (MariaDB's
// NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings).
SQLParserParseProperties dialect(SQLParserParseProperties properties,
                                 std::optional<bool> backslashEscapes = {})
{
    if (backslashEscapes)
        properties.setBackslashEscapesQuotes(*backslashEscapes);
    return properties;
}

const SQLParserParseProperties mariaDB = SQLParserParseProperties::mySQLParseProperties();
const SQLParserParseProperties mariaDBWithoutEscapes = dialect(mariaDB, false);
const SQLParserParseProperties postgreSQL = SQLParserParseProperties::postgreSQLParseProperties();
const SQLParserParseProperties postgreSQLWithEscapes = dialect(postgreSQL, true);
const SQLParserParseProperties sqlite = SQLParserParseProperties::sqliteParseProperties();

// The quoted components of a text, in order, numbers left out: where each literal and quoted name ends
// decides where statements end.
QStringList quotedComponents(const SQLParserParseProperties &properties, const QString &text)
{
    SQLParser parser;
    parser.setParseProperties(properties);
    QStringList quoted;
    for (const SQLParserComponentPtr &component : parser.parsedComponentsForString2(text)) {
        const quint64 type = component->parserComponentType();
        const bool number = component->string().front().isDigit();
        if ((type == SQLParserComponent::Literal && !number) || type == SQLParserComponent::QuotedIdentifier)
            quoted.append(component->string());
    }
    return quoted;
}

struct QuotedCase {
    const char *what;
    const SQLParserParseProperties &properties;
    QString text;
    QStringList quoted;
};

// Each text reads as the database's own client and server read it (checked with the mariadb and psql
// clients): a doubled quote gives two components that the server joins into one value.
TEST(SQLQuotedText, EndsWhereTheDatabaseEndsIt)
{
    const QuotedCase cases[] = {
        {"MariaDB: backslash escapes",
         mariaDB,
         R"(SELECT 'it\'s', 'a\\', 'b';)",
         {R"('it\'s')", R"('a\\')", "'b'"}},
        {"MariaDB: doubled quotes",
         mariaDB,
         R"(SELECT 'it''s', "x""y";)",
         {"'it'", "'s'", R"("x")", R"("y")"}},
        {"MariaDB: escapes in double quotes", mariaDB, R"(SELECT "say \"hi\"";)", {R"("say \"hi\"")"}},
        {"MariaDB: names in backquotes",
         mariaDB,
         R"(SELECT 1 AS `a\`, 2 AS `b``c`;)",
         {R"(`a\`)", "`b`", "`c`"}},
        {"MariaDB: a backslash last", mariaDB, R"(SELECT 'a\)", {R"('a\)"}},
        {"MariaDB: an escaped quote last", mariaDB, R"(SELECT 'abc\')", {R"('abc\')"}},
        {"MariaDB: CR LF inside", mariaDB, "SELECT 'one\r\ntwo\\\r\n', 'x';", {"'one\r\ntwo\\\r\n'", "'x'"}},
        {"MariaDB: beyond ASCII",
         mariaDB,
         R"(SELECT 'Größe \'東京\' 😀', 'é';)",
         {R"('Größe \'東京\' 😀')", "'é'"}},
        {"MariaDB: NO_BACKSLASH_ESCAPES set by the script",
         mariaDB,
         "SET sql_mode='NO_BACKSLASH_ESCAPES';\nSELECT 'C:\\', \"D:\\\";",
         {"'NO_BACKSLASH_ESCAPES'", R"('C:\')", R"("D:\")"}},
        {"MariaDB: NO_BACKSLASH_ESCAPES in the session",
         mariaDBWithoutEscapes,
         R"(SELECT 'C:\', 'x';)",
         {R"('C:\')", "'x'"}},
        {"PostgreSQL: standard strings, E strings",
         postgreSQL,
         R"(SELECT 'C:\', E'it\'s', e'a\\', 'b';)",
         {R"('C:\')", R"(E'it\'s')", R"(e'a\\')", "'b'"}},
        {"PostgreSQL: doubled quote in an E string", postgreSQL, R"(SELECT E'it''s';)", {"E'it'", "'s'"}},
        {"PostgreSQL: names in double quotes",
         postgreSQL,
         R"(SELECT 1 AS "a\", 2 AS "b""c";)",
         {R"("a\")", R"("b")", R"("c")"}},
        {"PostgreSQL: dollar quotes",
         postgreSQL,
         R"(SELECT $$it's \$$, $fn$ a $$ 'b' $fn$;)",
         {R"($$it's \$$)", "$fn$ a $$ 'b' $fn$"}},
        {"PostgreSQL: Unicode escapes",
         postgreSQL,
         R"(SELECT U&'d\0061t\+000061' AS U&"\0061";)",
         {R"(U&'d\0061t\+000061')", R"(U&"\0061")"}},
        {"PostgreSQL: an E string never closed", postgreSQL, R"(SELECT E'abc\')", {R"(E'abc\')"}},
        {"PostgreSQL: standard_conforming_strings off",
         postgreSQLWithEscapes,
         R"(SELECT 'it\'s', "a\";)",
         {R"('it\'s')", R"("a\")"}},
        {"SQLite: no escapes",
         sqlite,
         R"(SELECT 'C:\' AS [a\], 2 AS `b\`;)",
         {R"('C:\')", R"([a\])", R"(`b\`)"}},
    };
    for (const QuotedCase &c : cases)
        EXPECT_EQ(quotedComponents(c.properties, c.text), c.quoted) << c.what;
}

// A literal of several megabytes full of escapes is one component in every mode that reads its escapes,
// and ends at its first quote where none does. (Compared without printing megabytes on a failure.)
TEST(SQLQuotedText, LongLiteralsFullOfEscapes)
{
    QString body;
    while (body.size() < 3'000'000)
        body += QStringLiteral(R"(help\'s \\ path\"x\n é東)");
    const QString literal = u'\'' + body + u'\'';
    const QString script =
        QStringLiteral("INSERT INTO t VALUES (") + literal + QStringLiteral(");\nSELECT 1;");
    const QStringList mariaDBQuoted = quotedComponents(mariaDB, script);
    EXPECT_EQ(mariaDBQuoted.size(), 1);
    EXPECT_TRUE(mariaDBQuoted.value(0) == literal);
    const QStringList postgreSQLQuoted = quotedComponents(postgreSQLWithEscapes, script);
    EXPECT_EQ(postgreSQLQuoted.size(), 1);
    EXPECT_TRUE(postgreSQLQuoted.value(0) == literal);
    const QString escapeString = QStringLiteral("SELECT E") + literal + QStringLiteral(";\nSELECT 1;");
    EXPECT_TRUE(quotedComponents(postgreSQL, escapeString).value(0) == u'E' + literal);
    EXPECT_EQ(quotedComponents(mariaDBWithoutEscapes, script).value(0), QStringLiteral(R"('help\')"));
    // Never closed: the literal runs to the end of the text.
    const QStringList open = quotedComponents(mariaDB, QStringLiteral("SELECT ") + u'\'' + body);
    EXPECT_EQ(open.size(), 1);
    EXPECT_TRUE(open.value(0) == u'\'' + body);
}

// Where a quoted component ends, as its rule says, one character at a time: a backslash escapes the
// character after it, whatever that is, where the mode reads escapes; the first other quote closes.
qint64 expectedEnd(const QString &text, qint64 p, bool escapes)
{
    for (qint64 q = p + 1; q < text.size(); ++q) {
        if (escapes && text.at(q) == u'\\')
            ++q;
        else if (text.at(q) == text.at(p))
            return q + 1;
    }
    return text.size();
}

// Random literal bodies of quotes, backslashes and other characters, the closing quote and the escapes
// at every place within and across the blocks of characters the scanner reads at once.
TEST(SQLQuotedText, RandomLiteralsEndAsTheRuleSays)
{
    const QStringList pieces = {"a", "\\", "'", "\"", "`", "é", "😀", "\r\n", "bcdefgh", "\\\\"};
    const struct {
        const char *name;
        const SQLParserParseProperties &properties;
        bool escapes;
    } modes[] = {{"MariaDB", mariaDB, true}, {"MariaDB without escapes", mariaDBWithoutEscapes, false}};
    QRandomGenerator random(76);
    SQLScannerSetup setup;
    for (const auto &mode : modes) {
        const SQLScanner &scanner = setup.scanner(&mode.properties);
        for (int round = 0; round < 3000; ++round) {
            QString text = QStringLiteral("'");
            for (int k = random.bounded(30); k > 0; --k)
                text += pieces.at(random.bounded(int(pieces.size())));
            const auto *characters = reinterpret_cast<const char16_t *>(text.utf16());
            const SQLScanner::Token token = scanner.next(characters, text.size(), 0);
            ASSERT_EQ(token.end, expectedEnd(text, 0, mode.escapes))
                << mode.name << ": «" << qPrintable(visible(text)) << "»";
        }
        setup.forgetScanner();
    }
}

} // namespace
