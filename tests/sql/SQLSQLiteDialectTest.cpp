// SQLite's own quoting and trigger bodies, as its shell and parser read a script.
#include "SQLTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using C = SQLParserComponent;
constexpr quint64 N = C::None, W = C::Whitespace, L = C::Literal, I = C::Identifier, Q = C::QuotedIdentifier,
                  S = C::QuerySeparator;

SQLParser parserFor(Dialect dialect)
{
    SQLParser parser;
    parser.setParseProperties(propertiesFor(dialect));
    return parser;
}

TEST(SQLSQLiteDialect, BracketsAndBackquotesQuoteNames)
{
    struct Case {
        QString text;
        Tokens expected;
    };
    const Case cases[] = {
        {"[it's; here];", {{Q, "[it's; here]"}, {S, ";"}}},
        {"`semi;colon`;", {{Q, "`semi;colon`"}, {S, ";"}}},
        {"\"a;b\" x", {{Q, "\"a;b\""}, {W, " "}, {I, "x"}}},
        // No escapes: a bracketed name ends at the first "]", a backquoted one at the next backquote.
        {"[a\\]]", {{Q, "[a\\]"}, {N, "]"}}},
        {"`C:\\`;", {{Q, "`C:\\`"}, {S, ";"}}},
        {"'C:\\';x", {{L, "'C:\\'"}, {S, ";"}, {I, "x"}}},
        // Unclosed: the name runs to the end, as an open quote does.
        {"[a; b", {{Q, "[a; b"}}},
    };
    for (const Case &c : cases) {
        const Tokens actual = tokensOf(parserFor(Dialect::SQLite).parsedComponentsForString2(c.text));
        EXPECT_EQ(actual, c.expected) << "«" << visible(c.text).toStdString() << "»\n  got      "
                                      << describe(actual) << "\n  expected " << describe(c.expected);
    }
    // The default dialect knows neither: the apostrophe opens a literal that swallows the rest.
    const auto standard = parserFor(Dialect::Default).parsedComponentsForString2("[it's; here]; x");
    EXPECT_NE(tokensOf(standard).front().second, "[it's; here]");
}

TEST(SQLSQLiteDialect, TriggerBodiesKeepTheirSeparatorsUpToTheirEnd)
{
    struct Split {
        QString script;
        QStringList statements;
    };
    const QString trigger = "CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n"
                            "  INSERT INTO log VALUES (new.a);\n"
                            "  UPDATE c SET n = n + 1;\n"
                            "END";
    const Split cases[] = {
        {trigger + ";\nSELECT 1;", {trigger, "SELECT 1"}},
        {"create temp trigger tr before delete on t begin select case when 1 then 2 end; end; x",
         {"create temp trigger tr before delete on t begin select case when 1 then 2 end; end", "x"}},
        {"CREATE TEMPORARY TRIGGER \"end\" AFTER UPDATE ON t BEGIN SELECT 'END;'; END -- done\n; SELECT 2",
         {"CREATE TEMPORARY TRIGGER \"end\" AFTER UPDATE ON t BEGIN SELECT 'END;'; END -- done", "SELECT 2"}},
        {"EXPLAIN CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END; SELECT 3",
         {"EXPLAIN CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END", "SELECT 3"}},
        // An END that follows no separator (x END) ends nothing.
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT x END; END; SELECT 4",
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT x END; END", "SELECT 4"}},
        // Outside a trigger BEGIN and END are a transaction's.
        {"BEGIN; INSERT INTO t VALUES (1); END; SELECT 1",
         {"BEGIN", "INSERT INTO t VALUES (1)", "END", "SELECT 1"}},
        {"CREATE TABLE [trigger] (a); BEGIN; END", {"CREATE TABLE [trigger] (a)", "BEGIN", "END"}},
        {"CREATE VIEW v AS SELECT 1; CREATE TABLE t (a CHECK (a > 0));",
         {"CREATE VIEW v AS SELECT 1", "CREATE TABLE t (a CHECK (a > 0))"}},
    };
    for (const Split &c : cases) {
        SQLParser parser = parserFor(Dialect::SQLite);
        load(parser, c.script);
        EXPECT_EQ(statementsOf(parser.allParsedComponents()), c.statements) << c.script.toStdString();
        EXPECT_EQ(statementsOf(parser.parsedComponentsForString2(c.script)), c.statements);
    }
    // The default dialect cuts the trigger at its first separator.
    SQLParser standard = parserFor(Dialect::Default);
    load(standard, cases[0].script);
    EXPECT_EQ(statementsOf(standard.allParsedComponents()).size(), 4);
}

TEST(SQLSQLiteDialect, TheStatementAtTheCaretIsTheWholeTrigger)
{
    const QString text =
        "SELECT 0;\nCREATE TRIGGER tr AFTER INSERT ON t BEGIN\n  SELECT 1;\n  SELECT 2;\nEND;\n"
        "SELECT 3;";
    SQLParser parser = parserFor(Dialect::SQLite);
    load(parser, text);
    TextRange found;
    parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(text.indexOf("SELECT 2"), &found);
    EXPECT_EQ(text.mid(found.location, found.length).trimmed(),
              "CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n  SELECT 1;\n  SELECT 2;\nEND;");
    // Typing the body's END away joins the last statement into the trigger; typing it back splits it.
    QString edited = text;
    const qint64 end = text.indexOf("END;");
    edited.remove(end, 3);
    parser.updateSourceRange({end, 3}, -3, QString(), edited);
    EXPECT_EQ(statementsOf(parser.allParsedComponents()).size(), 2);
    parser.updateSourceRange({end, 0}, 3, "END", text);
    EXPECT_EQ(tokensOf(parser.allParsedComponents()), tokensOf(parser.parsedComponentsForString2(text)));
    EXPECT_EQ(statementsOf(parser.allParsedComponents()).size(), 3);
}

} // namespace
