#include "SQLTestSupport.h"

#include <gtest/gtest.h>

// A quote typed before the rest of a long script pairs with a later one and turns every later literal
// inside out; the editor scans only a stretch past the edit at once and the rest while typing pauses.
// Whatever is typed while the rest waits, and wherever the waiting stops, the components (separators
// that end statements included) are those of a scan of the whole text.
namespace
{

struct Named {
    const char *name;
    std::optional<SQLParserParseProperties> properties;
};

const Named dialects[] = {
    {"default", SQLParserParseProperties::defaultParseProperties()},
    {"PostgreSQL", SQLParserParseProperties::postgreSQLParseProperties()},
    {"MySQL", SQLParserParseProperties::mySQLParseProperties()},
    {"SQLite", SQLParserParseProperties::sqliteParseProperties()},
};

// Statements whose literals hold separators, so that a text turned inside out holds none that ends one.
QString script(int statements)
{
    QString text;
    for (int k = 0; k < statements; ++k)
        text += QStringLiteral("insert into t values (%1, 'a;b', 'c(d');\nselect f('e;') from u;\n\n").arg(k);
    return text;
}

constexpr qint64 reach = 2000;

struct Typist {
    SQLParser parser;
    QString text;

    Typist(const Named &dialect, const QString &script) : text(script)
    {
        parser.setParseProperties(dialect.properties);
        parser.setImmediateReach(reach);
        load(parser, text);
    }
    void type(qint64 at, const QString &keys)
    {
        text.insert(at, keys);
        ASSERT_TRUE(parser.replaceSourceRange({at, 0}, keys));
    }
    void erase(qint64 at, qint64 length)
    {
        text.remove(at, length);
        ASSERT_TRUE(parser.replaceSourceRange({at, length}, QString()));
    }
    // Tokens and statements as a scan of the whole text gives them.
    void expectWhole(const std::string &what)
    {
        const SQLParserComponentList whole = parser.parsedComponentsForString2(text);
        const SQLParserComponentList &all = parser.allParsedComponents();
        EXPECT_TRUE(tokensOf(all) == tokensOf(whole)) << what;
        EXPECT_EQ(statementsOf(all), statementsOf(whole)) << what;
    }
};

} // namespace

// A quote closed again before the rest is scanned leaves the rest waiting a stretch past the closing
// quote, not scanned on to where the first one's rest waited.
TEST(SQLQuoteBeforeTheRest, AQuoteClosedBeforeItsRestIsScannedScansOnlyAStretchPastIt)
{
    for (const Named &dialect : dialects) {
        Typist typist(dialect, script(2000));
        const qint64 at = typist.text.indexOf(QLatin1String("select f"), typist.text.size() / 10);
        typist.type(at, QStringLiteral("'"));
        ASSERT_TRUE(typist.parser.parsePending()) << dialect.name;
        // Typing pauses: part of the rest is scanned, far more than a stretch.
        for (int slice = 0; slice < 10; ++slice)
            typist.parser.parseOn(8192);
        ASSERT_TRUE(typist.parser.parsePending()) << dialect.name;
        ASSERT_GT(typist.parser.parsedThrough(), at + 20 * reach) << dialect.name;
        typist.type(at + 1, QStringLiteral("ab"));
        typist.type(at + 3, QStringLiteral("'"));
        EXPECT_TRUE(typist.parser.parsePending()) << dialect.name;
        EXPECT_LE(typist.parser.parsedThrough(), at + 4 + reach + 100) << dialect.name;
        typist.expectWhole(std::string(dialect.name) + ": the quote closed again");
    }
}

// Edits between the quote and its waiting rest, some changing which later separators end statements
// (a parenthesis left open, a trigger's or a function's body begun), then the rest scanned in slices.
TEST(SQLQuoteBeforeTheRest, EditsBeforeAWaitingRestGiveTheStatementsOfAWholeScan)
{
    const struct {
        const char *what;
        const char *before; // typed at the start of the quote's statement
    } cases[] = {
        {"a letter", "x"},
        {"a parenthesis left open", "("},
        {"a trigger's body begun", "create trigger g after insert on t begin "},
        {"a function's body begun", "create function h() returns int begin atomic "},
        {"a separator", ";"},
    };
    for (const Named &dialect : dialects) {
        for (const auto &c : cases) {
            const std::string what = std::string(dialect.name) + ", " + c.what;
            Typist typist(dialect, script(300));
            const qint64 statement = typist.text.indexOf(QLatin1String("select f"), typist.text.size() / 4);
            const qint64 at = statement + 9; // inside f's parentheses, before its literal
            typist.type(at, QStringLiteral("'"));
            typist.parser.parseOn(4096);
            typist.type(at + 1, QStringLiteral("k"));
            ASSERT_TRUE(typist.parser.parsePending()) << what;
            const QString before = QString::fromLatin1(c.before);
            typist.type(statement, before);
            while (typist.parser.parseOn(4096)) {
            }
            typist.expectWhole(what + ", typed");
            // Taken back while a rest waits again.
            typist.type(at + before.size() + 2, QStringLiteral("'"));
            typist.parser.parseOn(4096);
            typist.erase(statement, before.size());
            while (typist.parser.parseOn(4096)) {
            }
            typist.expectWhole(what + ", taken back");
        }
    }
}
