/*
 * Tests how the parser finds the text around a caret: the block between blank lines (query breaks)
 * that a run without a selection takes, the statement between separators, whether a character
 * starts a query break, and the mapping between character indices and line numbers. Each test
 * loads text into an SQLParser set to some parse properties through load(), then queries it;
 * Loaded bundles a parser set to default properties with its loaded text. Most cases are tables of
 * text, caret, expected component texts and expected TextRange. The last test runs the lookups
 * over a long document, checks that the seek cache filled, and repeats them after an edit passed
 * through updateSourceRange.
 */
#include "SQLTestSupport.h"

#include "sql/SQLLineNumbers.h"

#include <gtest/gtest.h>

namespace
{

using C = SQLParserComponent;

// Component strings in order, so an expectation shows whitespace and newlines as tokens of their
// own.
QStringList texts(const SQLParserComponentList &components)
{
    QStringList out;
    for (const auto &c : components)
        out << c->string();
    return out;
}

struct Loaded {
    explicit Loaded(const QString &text)
    {
        // Properties are set before load, so the text is parsed with them.
        parser.setParseProperties(SQLParserParseProperties::defaultParseProperties());
        load(parser, text);
    }
    SQLParser parser;
};

TEST(SQLLookup, BlockBetweenBlankLines)
{
    struct Case {
        QString text;
        qint64 at;
        QStringList expected;
        TextRange range;
    };
    // A range no lookup produces: cases that expect it show that the lookup left the range as it
    // was given.
    constexpr TextRange untouched{-7, -7};
    // In "begin\n\ncommit", indices 5 and 6 are the two newlines and commit starts at 7, so {5, 2}
    // is the blank line itself. In "select 1\nfrom t", index 8 is the single newline and finds
    // nothing, while 7, on the 1, takes both lines, since one newline does not break. Three
    // newlines after "select\n1" still break after the 1.
    const Case cases[] = {
        {"begin\n\ncommit", 6, {}, {5, 2}}, // inside the break: nothing, the break's own range
        {"begin\n\ncommit", 7, {"commit"}, {7, 6}},
        {"begin\n\ncommit", 0, {"begin"}, {0, 5}},
        {"begin\n\ncommit", 13, {}, untouched}, // the very end of the text
        // Words that neither begin nor continue a statement: the blank line may or may not end one.
        {"a\n\nb", 0, {"a", "\n\n", "b"}, {0, 4}},
        {"select 1\nfrom t", 8, {}, untouched},
        {"select 1\nfrom t", 7, {"select", " ", "1", "\n", "from", " ", "t"}, {0, 15}},
        {"\nx\n\n", 1, {"x"}, {1, 1}}, // leading empty line skipped, trailing newline dropped
        {"select\n1\n\n\ncommit", 2, {"select", "\n", "1"}, {0, 8}},
        {"", 0, {}, untouched},
    };
    for (const Case &c : cases) {
        Loaded loaded(c.text);
        // The range is reset to the sentinel before each call, so a case cannot pass on a value
        // left by the one before.
        TextRange range = untouched;
        const auto block = loaded.parser.parsedComponentsBetweenQueryBreaksAroundLocation(c.at, &range);
        EXPECT_EQ(texts(block), c.expected) << visible(c.text).toStdString() << " at " << c.at;
        EXPECT_EQ(range, c.range) << visible(c.text).toStdString() << " at " << c.at;
    }
}

// A run without a selection takes the block between blank lines around the caret; a blank line inside
// a body (routine, rule, trigger, a DELIMITER's statement) is part of the statement, so the block is
// always whole statements.
TEST(SQLLookup, BlankLineInsideABodyEndsNoBlock)
{
    struct Case {
        const char *name;
        SQLParserParseProperties properties;
        QString before; // the text before the statement, ending in its blank line
        QString statement;
        QString after; // from the statement's end, starting with its blank line
        QString caretAt;
    };
    // The parse properties of the dialects whose bodies are tested.
    const auto pg = SQLParserParseProperties::postgreSQLParseProperties();
    const auto sqlite = SQLParserParseProperties::sqliteParseProperties();
    const auto mysql = SQLParserParseProperties::mySQLParseProperties();
    const Case cases[] = {
        {"PostgreSQL BEGIN ATOMIC", pg, "SELECT 0;\n\n",
         "CREATE FUNCTION f() RETURNS int LANGUAGE sql\nBEGIN ATOMIC\n  SELECT 1;\n\n  SELECT 2;\nEND;",
         "\n\nSELECT 3;", "SELECT 2"},
        {"PostgreSQL rule", pg, "SELECT 0;\n\n",
         "CREATE RULE r AS ON INSERT TO t DO ALSO (\n  INSERT INTO a VALUES (1);\n\n  INSERT INTO b VALUES "
         "(2)\n);",
         "\n\nSELECT 3;", "INSERT INTO b"},
        {"SQLite trigger", sqlite, "SELECT 0;\n\n",
         "CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n  INSERT INTO a VALUES (1);\n\n  INSERT INTO b VALUES "
         "(2);\nEND;",
         "\n\nSELECT 3;", "INSERT INTO b"},
        {"MariaDB DELIMITER", mysql, "DELIMITER //\n\n",
         "CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\n\n  SELECT 2;\nEND //", "\n\nDELIMITER ;\nSELECT 3;",
         "SELECT 2"},
    };
    for (const Case &c : cases) {
        SQLParser parser;
        parser.setParseProperties(c.properties);
        const QString text = c.before + c.statement + c.after;
        load(parser, text);
        // Two carets per case: on the statement after the blank line inside the body, and on that
        // blank line itself.
        for (const QString &at : {c.caretAt, QStringLiteral("\n\n  ")}) {
            // Searching from before.size() skips the text before the statement; a target that
            // starts with a newline gets +1, so the caret lands on the second newline of the blank
            // line.
            const qint64 caret = text.indexOf(at, c.before.size()) + (at.startsWith(u'\n') ? 1 : 0);
            TextRange range;
            const auto block = parser.parsedComponentsBetweenQueryBreaksAroundLocation(caret, &range);
            // The block must be exactly the statement, with a range that starts just after the
            // blank line ending before.
            EXPECT_EQ(texts(block).join(QString()), c.statement) << c.name << ", caret at " << caret;
            EXPECT_EQ(range, (TextRange{c.before.size(), c.statement.size()})) << c.name;
        }
        // Outside the body a blank line still ends the block.
        TextRange range;
        // In the DELIMITER case the block holding SELECT 3 also holds "DELIMITER ;", since only a
        // single newline separates them.
        const auto last =
            parser.parsedComponentsBetweenQueryBreaksAroundLocation(text.lastIndexOf("SELECT 3"), &range);
        EXPECT_EQ(texts(last).join(QString()).trimmed(),
                  c.after.contains("DELIMITER") ? "DELIMITER ;\nSELECT 3;" : "SELECT 3;")
            << c.name;
        // At caret 0 the block is the text before the statement, without its closing blank line.
        const auto first = parser.parsedComponentsBetweenQueryBreaksAroundLocation(0, &range);
        EXPECT_EQ(texts(first).join(QString()), c.before.trimmed()) << c.name;
    }
    // Blank lines between plain statements end blocks in every dialect.
    for (const auto &properties : {pg, sqlite, mysql}) {
        SQLParser parser;
        parser.setParseProperties(properties);
        // Caret 12 is on the S of the second SELECT: "SELECT (1)" is 10 characters, followed by
        // two newlines; a closing parenthesis can end a statement before a break.
        load(parser, "SELECT (1)\n\nSELECT 2");
        EXPECT_EQ(texts(parser.parsedComponentsBetweenQueryBreaksAroundLocation(12)),
                  (QStringList{"SELECT", " ", "2"}));
    }
}

// A blank line ends a statement only where what comes before it can end there and the line after it
// begins a new statement; where the words cannot tell, nothing is cut and the block says so. The same in
// every dialect, for the block a run takes, the statement the other commands take and the break marks.
TEST(SQLLookup, BlankLineNeverCutsAStatement)
{
    struct Case {
        const char *name;
        QString text;
        // The caret goes at the first occurrence of this text anywhere in the text.
        QString caretAt; // the caret at the first occurrence of this text
        QString block;
        // Whether the lookup reports that the words cannot tell where the statement ends.
        bool unclear;
        QString statement; // between separators, where it differs from the block
        // How many blank lines in the text start a query break.
        int endingBreaks;
    };
    // keep ends in a blank line, so the first cases put a block of two whole statements before a
    // DELETE that is split by a blank line; that first blank line is the one ending break.
    const QString keep = "CREATE TABLE keep (id int); INSERT INTO keep VALUES (1),(2),(3);\n\n";
    const QString deleteWhere = "DELETE FROM keep\n\nWHERE id = 2;";
    const Case cases[] = {
        {"DELETE, blank line, WHERE", keep + deleteWhere, "DELETE", deleteWhere, false, {}, 1},
        {"caret on the WHERE", keep + deleteWhere, "WHERE", deleteWhere, false, {}, 1},
        {"caret on the blank line inside", keep + deleteWhere, "\n\nWHERE", deleteWhere, false, {}, 1},
        {"the statements before", keep + deleteWhere, "INSERT", keep.trimmed(), false,
         "INSERT INTO keep VALUES (1),(2),(3);", 1},
        {"UPDATE SET, blank line, WHERE",
         "UPDATE t SET x = 0\n\nWHERE id = 2;",
         "UPDATE",
         "UPDATE t SET x = 0\n\nWHERE id = 2;",
         false,
         {},
         0},
        {"UPDATE, blank line, SET",
         "UPDATE t\n\nSET x = 0;",
         "UPDATE",
         "UPDATE t\n\nSET x = 0;",
         false,
         {},
         0},
        {"open parenthesis",
         "CREATE TABLE t (a int,\n\nb int);",
         "b int",
         "CREATE TABLE t (a int,\n\nb int);",
         false,
         {},
         0},
        {"INSERT INTO, blank line, SELECT",
         "INSERT INTO t\n\nSELECT * FROM s;",
         "INSERT",
         "INSERT INTO t\n\nSELECT * FROM s;",
         false,
         {},
         0},
        {"trailing comma", "SELECT a,\n\nb FROM t;", "SELECT", "SELECT a,\n\nb FROM t;", false, {}, 0},
        {"comment between",
         "DELETE FROM keep\n\n-- the one\n\nWHERE id = 2;",
         "DELETE",
         "DELETE FROM keep\n\n-- the one\n\nWHERE id = 2;",
         false,
         {},
         0},
        {"UNION", "SELECT 1\n\nUNION SELECT 2;", "SELECT 2", "SELECT 1\n\nUNION SELECT 2;", false, {}, 0},
        {"two statements", "select 1\n\nselect 2", "select 1", "select 1", false, {}, 1},
        {"the second of two", "select 1\n\nselect 2", "select 2", "select 2", false, {}, 1},
        {"an INSERT with its rows, then a SELECT",
         "INSERT INTO t VALUES (1)\n\nSELECT 2;",
         "INSERT",
         "INSERT INTO t VALUES (1)",
         false,
         {},
         1},
        {"a view's query",
         "CREATE VIEW v AS\n\nSELECT 1;",
         "CREATE",
         "CREATE VIEW v AS\n\nSELECT 1;",
         false,
         {},
         0},
        {"an EXPLAIN's statement",
         "EXPLAIN ANALYZE\n\nDELETE FROM t;",
         "EXPLAIN",
         "EXPLAIN ANALYZE\n\nDELETE FROM t;",
         false,
         {},
         0},
        {"a WITH's DELETE, caret on the DELETE",
         "WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep);",
         "DELETE",
         "WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep);",
         false,
         {},
         0},
        {"a WITH's DELETE, caret on the WITH",
         "WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep);",
         "WITH",
         "WITH keep AS (SELECT 2 AS id)\n\nDELETE FROM kk WHERE id IN (SELECT id FROM keep);",
         false,
         {},
         0},
        {"WITH RECURSIVE",
         "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3)\n\nSELECT n FROM r;",
         "SELECT n",
         "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3)\n\nSELECT n FROM r;",
         false,
         {},
         0},
        {"several CTEs",
         "WITH a AS (SELECT 1 AS x)\n\n, b AS MATERIALIZED (SELECT 2 AS x)\n\nUPDATE t SET y = 0;",
         "UPDATE",
         "WITH a AS (SELECT 1 AS x)\n\n, b AS MATERIALIZED (SELECT 2 AS x)\n\nUPDATE t SET y = 0;",
         false,
         {},
         0},
        {"a WITH's INSERT with its columns, then its rows",
         "WITH w AS (SELECT 1 AS a)\n\nINSERT INTO t (a)\n\nSELECT a FROM w;",
         "SELECT a FROM",
         "WITH w AS (SELECT 1 AS a)\n\nINSERT INTO t (a)\n\nSELECT a FROM w;",
         false,
         {},
         0},
        {"a WITH's statement, then another",
         "WITH w AS (SELECT 1 AS a) SELECT a FROM w\n\nselect 2",
         "select 2",
         "select 2",
         false,
         {},
         1},
        {"an EXPLAIN alone on its line",
         "EXPLAIN\n\nSELECT 1;",
         "SELECT",
         "EXPLAIN\n\nSELECT 1;",
         false,
         {},
         0},
        {"an EXPLAIN of a WITH",
         "EXPLAIN WITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         "SELECT a",
         "EXPLAIN WITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         false,
         {},
         0},
        {"an EXPLAIN's UPDATE, blank line, SET",
         "EXPLAIN UPDATE t\n\nSET x = 0;",
         "SET",
         "EXPLAIN UPDATE t\n\nSET x = 0;",
         false,
         {},
         0},
        {"a view's WITH",
         "CREATE VIEW v AS WITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         "SELECT a",
         "CREATE VIEW v AS WITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         false,
         {},
         0},
        {"a table's query",
         "CREATE TABLE t2 AS\n\nSELECT 1 AS a;",
         "SELECT",
         "CREATE TABLE t2 AS\n\nSELECT 1 AS a;",
         false,
         {},
         0},
        {"a prepared statement",
         "PREPARE p AS\n\nSELECT 1;",
         "SELECT",
         "PREPARE p AS\n\nSELECT 1;",
         false,
         {},
         0},
        {"a prepared UPDATE, blank line, SET",
         "PREPARE p AS UPDATE t\n\nSET x = 0;",
         "SET",
         "PREPARE p AS UPDATE t\n\nSET x = 0;",
         false,
         {},
         0},
        {"a prepared statement from a string, then another",
         "PREPARE p FROM 'SELECT 1'\n\nEXECUTE p",
         "EXECUTE",
         "EXECUTE p",
         false,
         {},
         1},
        {"a cursor's query",
         "DECLARE c CURSOR FOR\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         "SELECT a",
         "DECLARE c CURSOR FOR\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         false,
         {},
         0},
        {"a COPY's target",
         "COPY (SELECT 1) TO\n\nSTDOUT;",
         "STDOUT",
         "COPY (SELECT 1) TO\n\nSTDOUT;",
         false,
         {},
         0},
        {"an INSERT's columns, blank line, WITH",
         "INSERT INTO t (a)\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         "SELECT a",
         "INSERT INTO t (a)\n\nWITH w AS (SELECT 1 AS a)\n\nSELECT a FROM w;",
         false,
         {},
         0},
        {"INTERSECT and EXCEPT",
         "SELECT 1\n\nINTERSECT SELECT 1\n\nEXCEPT SELECT 2;",
         "EXCEPT",
         "SELECT 1\n\nINTERSECT SELECT 1\n\nEXCEPT SELECT 2;",
         false,
         {},
         0},
        {"an INSERT's ON CONFLICT and RETURNING",
         "INSERT INTO t VALUES (1)\n\nON CONFLICT DO NOTHING\n\nRETURNING a;",
         "RETURNING",
         "INSERT INTO t VALUES (1)\n\nON CONFLICT DO NOTHING\n\nRETURNING a;",
         false,
         {},
         0},
        {"a PREPARE TRANSACTION, then its COMMIT",
         "PREPARE TRANSACTION 'x'\n\nCOMMIT PREPARED 'x'",
         "COMMIT",
         "COMMIT PREPARED 'x'",
         false,
         {},
         1},
        {"a cursor WITH HOLD, then a FETCH",
         "DECLARE c CURSOR WITH HOLD FOR SELECT 1\n\nFETCH ALL FROM c",
         "FETCH",
         "FETCH ALL FROM c",
         false,
         {},
         1},
        {"WITH ROLLUP, then a SELECT",
         "SELECT a, count(*) FROM t GROUP BY a WITH ROLLUP\n\nSELECT 2",
         "SELECT 2",
         "SELECT 2",
         false,
         {},
         1},
        {"WITH CHECK OPTION, then a SELECT",
         "CREATE VIEW v AS SELECT a FROM t WITH CHECK OPTION\n\nSELECT 2",
         "SELECT 2",
         "SELECT 2",
         false,
         {},
         1},
        {"an open CASE",
         "SELECT CASE WHEN a THEN 1\n\nEND FROM t;",
         "SELECT",
         "SELECT CASE WHEN a THEN 1\n\nEND FROM t;",
         false,
         {},
         0},
        {"a FOR UPDATE ends",
         "SELECT * FROM t FOR UPDATE\n\nUPDATE t SET a = 1;",
         "FOR",
         "SELECT * FROM t FOR UPDATE",
         false,
         {},
         1},
        {"an alias after the table cannot be told",
         "DELETE FROM keep\n\nk WHERE k.id = 2;",
         "DELETE",
         "DELETE FROM keep\n\nk WHERE k.id = 2;",
         true,
         {},
         0},
    };
    // Each case runs in each of the three dialects, and all of them must agree.
    const std::pair<const char *, SQLParserParseProperties> dialects[] = {
        {"PostgreSQL", SQLParserParseProperties::postgreSQLParseProperties()},
        {"MySQL", SQLParserParseProperties::mySQLParseProperties()},
        {"SQLite", SQLParserParseProperties::sqliteParseProperties()},
    };
    for (const auto &[dialect, properties] : dialects) {
        for (const Case &c : cases) {
            SQLParser parser;
            parser.setParseProperties(properties);
            load(parser, c.text);
            // As above, a target that starts with a newline moves the caret onto the second
            // newline.
            const qint64 caret = c.text.indexOf(c.caretAt) + (c.caretAt.startsWith(u'\n') ? 1 : 0);
            TextRange range;
            // unclear starts as the opposite of the expected value, so the check fails if the
            // lookup never writes it.
            bool unclear = !c.unclear;
            const auto block =
                parser.parsedComponentsBetweenQueryBreaksAroundLocation(caret, &range, &unclear);
            EXPECT_EQ(texts(block).join(QString()), c.block) << dialect << ": " << c.name;
            // The expected range is taken from where the block's text first occurs in the whole
            // text.
            EXPECT_EQ(range, (TextRange{c.text.indexOf(c.block), c.block.size()}))
                << dialect << ": " << c.name;
            EXPECT_EQ(unclear, c.unclear) << dialect << ": " << c.name;
            // Where no separate statement is given, the statement between separators must equal
            // the block.
            const QString wanted = c.statement.isEmpty() ? c.block : c.statement;
            unclear = !c.unclear;
            const auto statement =
                parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(caret, -1, &range, &unclear);
            EXPECT_EQ(texts(statement).join(QString()).trimmed(), wanted) << dialect << ": " << c.name;
            EXPECT_EQ(unclear, c.unclear) << dialect << ": " << c.name;
            int ending = 0;
            // Each blank line is probed at its second newline, at + 1, the character that starts a
            // break; in "begin\n\ncommit" that is index 6.
            for (qint64 at = c.text.indexOf("\n\n"); at >= 0; at = c.text.indexOf("\n\n", at + 2))
                ending += parser.characterIsStartOfQueryBreak(at + 1) ? 1 : 0;
            EXPECT_EQ(ending, c.endingBreaks) << dialect << ": " << c.name;
        }
    }
}

TEST(SQLLookup, StatementBetweenSeparators)
{
    struct Case {
        QString text;
        qint64 at;
        qint64 maximum;
        QStringList expected;
        TextRange range;
    };
    // The range reported when no statement is found.
    constexpr TextRange notFound{TextRange::NotFound, 0};
    // In "a;b" the separator belongs to the statement before it, whether the caret is on "a" or on
    // ";". A caret at the very end of "a b" still finds the statement, but after "a;" there is
    // nothing and the result is NotFound. A maximum of 2 cuts "w x y z" at index 5, before z. A
    // blank line ends a statement only where the words allow it, as "a\n\nb" shows.
    const Case cases[] = {
        {"a;b", 1, -1, {"a", ";"}, {0, 2}},
        {"a;b", 2, -1, {"b"}, {2, 1}},
        {"a;b", 0, -1, {"a", ";"}, {0, 2}},
        {"a b", 3, -1, {"a", " ", "b"}, {0, 3}},
        {"w x y z", 6, -1, {"w", " ", "x", " ", "y", " ", "z"}, {0, 7}},
        {"w x y z", 6, 2, {"w", " ", "x", " ", "y", " "}, {0, 5}},
        {"begin\n\ncommit;c", 8, -1, {"commit", ";"}, {7, 7}},
        {"begin\n\ncommit", 0, -1, {"begin"}, {0, 5}},
        {"a\n\nb", 0, -1, {"a", "\n\n", "b"}, {0, 4}},
        {"a;", 2, -1, {}, notFound},
        {"", 0, -1, {}, notFound},
    };
    for (const Case &c : cases) {
        Loaded loaded(c.text);
        // A sentinel that no lookup produces, so a case cannot pass on a range left unwritten.
        TextRange range{-7, -7};
        const auto statement =
            loaded.parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(c.at, c.maximum, &range);
        EXPECT_EQ(texts(statement), c.expected) << visible(c.text).toStdString() << " at " << c.at;
        EXPECT_EQ(range, c.range) << visible(c.text).toStdString() << " at " << c.at;
    }
}

TEST(SQLLookup, StartOfQueryBreakAndLines)
{
    Loaded breaks("begin\n\ncommit");
    // Only index 6, the second newline, starts the break; the first newline at 5 and the c of
    // commit at 7 do not.
    EXPECT_FALSE(breaks.parser.characterIsStartOfQueryBreak(5));
    EXPECT_TRUE(breaks.parser.characterIsStartOfQueryBreak(6));
    EXPECT_FALSE(breaks.parser.characterIsStartOfQueryBreak(7));
    Loaded unclear("a\n\nb");
    EXPECT_FALSE(unclear.parser.characterIsStartOfQueryBreak(2))
        << "a blank line that may not end a statement";

    Loaded lines("a\nb");
    EXPECT_EQ(lines.parser.lineNumberForCharacterAtIndex(0), 1);
    EXPECT_EQ(lines.parser.lineNumberForCharacterAtIndex(1), 1);
    EXPECT_EQ(lines.parser.lineNumberForCharacterAtIndex(2), 2);
    EXPECT_EQ(lines.parser.lineNumberForCharacterAtIndex(3), 2);
    EXPECT_EQ(lines.parser.characterIndexForLineNumber(1), 0);
    EXPECT_EQ(lines.parser.characterIndexForLineNumber(2), 2);
    // A line beyond the last maps to the text length.
    EXPECT_EQ(lines.parser.characterIndexForLineNumber(3), 3) << "beyond the last line: the text length";

    Loaded inside("x\n\n\n-- c\n/* a\nb */y");
    const qint64 expectedStarts[] = {0, 2, 3, 4, 9, 14};
    for (qint64 line = 1; line <= 6; ++line)
        EXPECT_EQ(inside.parser.characterIndexForLineNumber(line), expectedStarts[line - 1]) << line;
    EXPECT_EQ(inside.parser.lineNumberForCharacterAtIndex(12), 5);
    EXPECT_EQ(inside.parser.lineNumberForCharacterAtIndex(16), 6);
}

TEST(SQLLookup, NewlineCounting)
{
    // The newlines in "a\nb\n\nc" are at indices 1, 3 and 4.
    const QString text = "a\nb\n\nc";
    // The whole text has 3 newlines; the range {2, 2}, "b\n", has 1.
    EXPECT_EQ(SQLLineNumbers::countNewlinesInString(text, {0, 6}), 3);
    EXPECT_EQ(SQLLineNumbers::countNewlinesInString(text, {2, 2}), 1);
    // The result is the offset, within the range, of the nth newline: the second newline is at 3.
    // Within {2, 4}, the first newline, at index 3, is offset 1. Asking for more newlines than the
    // range holds gives the range length, 6.
    EXPECT_EQ(SQLLineNumbers::countIndexAtNewlinesNo(2, text, {0, 6}), 3);
    EXPECT_EQ(SQLLineNumbers::countIndexAtNewlinesNo(1, text, {2, 4}), 1);
    EXPECT_EQ(SQLLineNumbers::countIndexAtNewlinesNo(5, text, {0, 6}), 6);
}

// A document many seek-cache spacings long: lookups near the end, then back near the start,
// then after edits, answer as computed straight from the text.
TEST(SQLLookup, LongDocumentAnswersThroughTheSeekCache)
{
    QString text;
    QList<qint64> statementStarts;
    // Builds 6000 one-line statements, with an extra newline after every 50th, so blank lines cut
    // the text into blocks of 50 statements; statementStarts records where each one begins.
    for (int k = 0; k < 6000; ++k) {
        statementStarts << text.length();
        text += QStringLiteral("select a, b from t%1 where c = 1;\n").arg(k);
        if (k % 50 == 49)
            text += u'\n';
    }
    Loaded loaded(text);
    SQLParser &parser = loaded.parser;
    // A lower bound on the component count, so the lookups below run over a long document.
    ASSERT_GT(parser.allParsedComponents().size(), 10 * 1001);

    const auto expectStatementAt = [&](int k) {
        // +3 puts the caret inside the select keyword.
        const qint64 at = statementStarts[k] + 3;
        TextRange range;
        const auto statement = parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(at, &range);
        // A statement begins after the previous separator, with the line feed that follows it,
        // or after a blank line.
        const qint64 afterSeparator = text.lastIndexOf(u';', statementStarts[k]) + 1;
        const qint64 start = statementStarts[k] - afterSeparator >= 2 ? statementStarts[k] : afterSeparator;
        const qint64 end = text.indexOf(u';', start) + 1;
        ASSERT_EQ(range, (TextRange{start, end - start})) << "statement " << k;
        EXPECT_EQ(SQLParserComponent::stringForComponents(statement, false), text.mid(start, end - start));
        // The expected line number is 1 plus the count of newlines before the caret.
        EXPECT_EQ(parser.lineNumberForCharacterAtIndex(at), 1 + text.left(at).count(u'\n')) << k;
        const qint64 line = 1 + text.left(statementStarts[k]).count(u'\n');
        EXPECT_EQ(parser.characterIndexForLineNumber(line), statementStarts[k]) << k;
    };
    // Jumps to the end, back near the start and forward again, so no answer may depend on where
    // the cache was last used.
    for (const int k : {5999, 5990, 3000, 10, 0, 4321, 5999})
        expectStatementAt(k);
    // These lookups must have filled the cache's line entries.
    EXPECT_FALSE(parser.seekCache().keys_lines().isEmpty());

    TextRange block;
    parser.parsedComponentsInRange({text.length(), 0});
    // Statement 5990 lies in the block that starts after the blank line following statement 5949,
    // that is at statement 5950, and the block runs to the last ";", without the trailing
    // newlines.
    parser.parsedComponentsBetweenQueryBreaksAroundLocation(statementStarts[5990], &block);
    const qint64 blockEnd = text.lastIndexOf(u';') + 1;
    EXPECT_EQ(block, (TextRange{statementStarts[5950], blockEnd - statementStarts[5950]}));
    // The block and statement lookups must have filled the cache's break and separator entries.
    EXPECT_FALSE(parser.seekCache().keys_queryBreak().isEmpty());
    EXPECT_FALSE(parser.seekCache().keys_querySeparator().isEmpty());
    // A line far beyond the last maps to the text length, as in the short case.
    EXPECT_EQ(parser.characterIndexForLineNumber(1 << 30), text.length());
    // The text ends in newlines, so its end index sits on the empty last line, one more than the
    // newline count.
    EXPECT_EQ(parser.lineNumberForCharacterAtIndex(text.length()), 1 + text.count(u'\n'));

    // Edits in the middle shift everything after them; the answers must follow.
    const QString inserted = QStringLiteral("select x;\n\n");
    // The inserted text ends in a blank line; updateSourceRange gets the empty range at the
    // insertion point, the inserted length and string, and the whole new text.
    text.insert(statementStarts[3000], inserted);
    parser.updateSourceRange({statementStarts[3000], 0}, inserted.length(), inserted, text);
    // Statements from 3000 onward move by the inserted length; those before the insertion keep
    // their starts.
    for (int k = 3000; k < statementStarts.size(); ++k)
        statementStarts[k] += inserted.length();
    // 2999 and 3000 lie on either side of the edit; 3000 now follows the inserted blank line, so
    // it begins at its own text rather than after a separator.
    for (const int k : {5999, 2999, 3000, 3001, 100})
        expectStatementAt(k);
}

} // namespace
