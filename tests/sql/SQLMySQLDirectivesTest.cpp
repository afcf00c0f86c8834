#include "SQLTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using C = SQLParserComponent;
constexpr quint64 N = C::None, W = C::Whitespace, I = C::Identifier, S = C::QuerySeparator, NL = C::Newline;

SQLParser mySQLParser()
{
    SQLParser parser;
    parser.setParseProperties(SQLParserParseProperties::mySQLParseProperties());
    return parser;
}

TEST(SQLMySQLDirectives, ADelimiterLineIsOneSeparatorAndSetsTheNextOnes)
{
    struct Case {
        QString text;
        Tokens expected;
    };
    const Case cases[] = {
        {"DELIMITER //\na;b//", {{S, "DELIMITER //"}, {NL, "\n"}, {I, "a"}, {N, ";"}, {I, "b"}, {S, "//"}}},
        {"  delimiter $$ rest\nx$$", {{S, "  delimiter $$ rest"}, {NL, "\n"}, {I, "x"}, {S, "$$"}}},
        {"DELIMITER //\nDELIMITER ;\na;",
         {{S, "DELIMITER //"}, {NL, "\n"}, {S, "DELIMITER ;"}, {NL, "\n"}, {I, "a"}, {S, ";"}}},
        // Only at the start of a line, with a separator after it, never inside quotes or comments.
        {"x DELIMITER //", {{I, "x"}, {W, " "}, {I, "DELIMITER"}, {W, " "}, {N, "/"}, {N, "/"}}},
        {"DELIMITER\n", {{I, "DELIMITER"}, {NL, "\n"}}},
        {"DELIMITERS //", {{I, "DELIMITERS"}, {W, " "}, {N, "/"}, {N, "/"}}},
        {"DELIMITER \\d", {{I, "DELIMITER"}, {W, " "}, {N, "\\"}, {I, "d"}}},
        {"'\nDELIMITER //'", {{C::Literal, "'\nDELIMITER //'"}}},
    };
    for (const Case &c : cases) {
        const Tokens actual = tokensOf(mySQLParser().parsedComponentsForString2(c.text));
        EXPECT_EQ(actual, c.expected) << "text «" << visible(c.text).toStdString() << "»\n  got      "
                                      << describe(actual) << "\n  expected " << describe(c.expected);
    }
    // Other dialects know no directive.
    SQLParser standard;
    standard.setParseProperties(SQLParserParseProperties::defaultParseProperties());
    EXPECT_EQ(tokensOf(standard.parsedComponentsForString2("DELIMITER //\n")).front(),
              (Tokens::value_type{I, "DELIMITER"}));
}

TEST(SQLMySQLDirectives, AProcedureScriptSplitsAsTheMySQLClientSplitsIt)
{
    const QString script = QStringLiteral("DROP PROCEDURE IF EXISTS add_two;\n"
                                          "DELIMITER //\n"
                                          "CREATE PROCEDURE add_two(IN n INT)\n"
                                          "BEGIN\n"
                                          "    INSERT INTO t VALUES (n); -- first;\n"
                                          "    INSERT INTO t VALUES (n + 1);\n"
                                          "END //\n"
                                          "DELIMITER ;\n"
                                          "CALL add_two(1);\n");
    const QStringList expected = {"DROP PROCEDURE IF EXISTS add_two",
                                  "CREATE PROCEDURE add_two(IN n INT)\n"
                                  "BEGIN\n"
                                  "    INSERT INTO t VALUES (n); -- first;\n"
                                  "    INSERT INTO t VALUES (n + 1);\n"
                                  "END",
                                  "CALL add_two(1)"};
    SQLParser parser = mySQLParser();
    load(parser, script);
    EXPECT_EQ(statementsOf(parser.allParsedComponents()), expected);

    TextRange found;
    const auto statement =
        parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(script.indexOf("(n + 1)"), &found);
    EXPECT_EQ(script.mid(found.location, found.length).trimmed(),
              QStringLiteral("CREATE PROCEDURE add_two(IN n INT)\nBEGIN\n    INSERT INTO t VALUES (n); -- "
                             "first;\n    INSERT INTO t VALUES (n + 1);\nEND //"));
    EXPECT_FALSE(statement.isEmpty());
}

// Editing a DELIMITER line changes how everything after it splits; the kept list must always be
// what a full scan gives.
TEST(SQLMySQLDirectives, EditsOfDirectivesEqualAFullScan)
{
    struct Edit {
        QString text;
        TextRange range;
        QString replacement;
    };
    const QString body = QStringLiteral("DELIMITER //\nBEGIN a; b; END//\nDELIMITER ;\nc; d;");
    const Edit edits[] = {
        {body, {10, 2}, "$$"},                         // another separator
        {body, {0, 1}, ""},                            // the directive goes
        {"ELIMITER //\na; b//\nc;", {0, 0}, "D"},      // and comes back
        {"DELIMITER \na; b//\nc;", {10, 0}, "//"},     // its separator is typed last
        {"x\nDELIMITER //\na; b//", {1, 1}, ""},       // joined to the line before it
        {"x DELIMITER //\na; b//", {1, 1}, "\n"},      // moved to a line of its own
        {body, {body.indexOf("DELIMITER ;"), 11}, ""}, // the closing directive goes
        {body, {body.length(), 0}, "\nDELIMITER |\ne| f;"},
    };
    for (const Edit &e : edits) {
        SQLParser parser = mySQLParser();
        load(parser, e.text);
        QString after = e.text;
        after.replace(e.range.location, e.range.length, e.replacement);
        parser.updateSourceRange(e.range, e.replacement.length() - e.range.length, e.replacement, after);
        const Tokens actual = tokensOf(parser.allParsedComponents());
        const Tokens expected = tokensOf(parser.parsedComponentsForString2(after));
        EXPECT_EQ(actual, expected) << "«" << visible(e.text).toStdString() << "» → «"
                                    << visible(after).toStdString() << "»\n  got      " << describe(actual)
                                    << "\n  expected " << describe(expected);
    }
}

// The client follows the session's sql_mode: with NO_BACKSLASH_ESCAPES a backslash is an ordinary
// character, so 'C:\' is a whole literal; a dump sets the mode around each routine and restores it.
TEST(SQLMySQLDirectives, BackslashEscapingFollowsTheSqlModeTheScriptSets)
{
    struct Split {
        QString script;
        QStringList statements;
    };
    const Split cases[] = {
        {"SET sql_mode = 'STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES';\nSELECT 'C:\\';\nSELECT 2;",
         {"SET sql_mode = 'STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES'", "SELECT 'C:\\'", "SELECT 2"}},
        {"/*!50003 SET @saved_sql_mode = @@sql_mode */ ;\n"
         "/*!50003 SET sql_mode = 'NO_BACKSLASH_ESCAPES' */ ;\n"
         "DELIMITER ;;\nCREATE PROCEDURE p() SELECT 'C:\\' ;;\nDELIMITER ;\n"
         "/*!50003 SET sql_mode = @saved_sql_mode */ ;\n"
         "SELECT 'it\\'s; fine';",
         // (statementsOf leaves out the executable comments, which the editor sends)
         {"CREATE PROCEDURE p() SELECT 'C:\\'", "SELECT 'it\\'s; fine'"}},
        {"SET SESSION sql_mode='no_backslash_escapes'; SET @@sql_mode = ''; SELECT 'a\\'; b';",
         {"SET SESSION sql_mode='no_backslash_escapes'", "SET @@sql_mode = ''", "SELECT 'a\\'; b'"}},
        // The server's mode only changes for later sessions.
        {"SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES'; SELECT 'a\\'; b';",
         {"SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES'", "SELECT 'a\\'; b'"}},
    };
    for (const Split &c : cases) {
        SQLParser parser = mySQLParser();
        load(parser, c.script);
        EXPECT_EQ(statementsOf(parser.allParsedComponents()), c.statements) << c.script.toStdString();
        EXPECT_EQ(statementsOf(parser.parsedComponentsForString2(c.script)), c.statements);
    }
    // The mode the session starts in holds until the script sets another.
    SQLParserParseProperties noEscapes = SQLParserParseProperties::mySQLParseProperties();
    noEscapes.setBackslashEscapesQuotes(false);
    SQLParser parser;
    parser.setParseProperties(noEscapes);
    load(parser, "SELECT 'C:\\'; SELECT 2");
    EXPECT_EQ(statementsOf(parser.allParsedComponents()), (QStringList{"SELECT 'C:\\'", "SELECT 2"}));
    // Editing the SET changes what follows.
    QString text = "SET sql_mode = 'ANSI';\nSELECT 'C:\\';\nSELECT 2;";
    SQLParser edited = mySQLParser();
    load(edited, text);
    ASSERT_EQ(statementsOf(edited.allParsedComponents()).size(), 2);
    const qint64 at = text.indexOf("ANSI");
    text.replace(at, 4, "NO_BACKSLASH_ESCAPES");
    edited.updateSourceRange({at, 4}, 16, "NO_BACKSLASH_ESCAPES", text);
    EXPECT_EQ(tokensOf(edited.allParsedComponents()), tokensOf(edited.parsedComponentsForString2(text)));
    EXPECT_EQ(statementsOf(edited.allParsedComponents()).size(), 3);
}

// A long script as a MariaDB user writes it: plain statements first, then procedures between DELIMITER
// lines and stretches with backslash escaping switched off, tens of thousands of components in all.
QString mariaDbScript()
{
    QString text;
    for (int k = 0; k < 4000; ++k) {
        text += QStringLiteral("select %1, 'it\\'s; done' from t where c = 1;\n").arg(k);
        if (k % 1000 == 999)
            text += QStringLiteral("/* part %1 */\n").arg(k / 1000 + 2);
        if (k >= 2000 && k % 50 == 0)
            text +=
                QStringLiteral("DELIMITER //\nCREATE PROCEDURE p%1()\nBEGIN\n  SELECT 'a;b'; DELETE FROM t;\n"
                               "END //\nDELIMITER ;\n"
                               "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
                               "INSERT INTO paths VALUES (%1, 'C:\\temp\\');\nSET sql_mode = '';\n")
                    .arg(k);
    }
    return text;
}

// The scan states remembered through a long script (the separator and sql_mode in force, the DELIMITER
// lines and sql_mode mentions before) hold past an edit whose scan met the old components again, moved
// by it; edits further down and a rest left waiting start from them. Each step equals a full scan.
TEST(SQLMySQLDirectives, EditsAfterAnEditHigherUpEqualAFullScan)
{
    struct Step {
        const char *anchor; // the edit lies at its first occurrence past the fraction of the script
        double from;
        qint64 offset;
        qint64 removed;
        QString inserted;
        int slices; // of the waiting rest scanned after the edit; -1 for all of it
    };
    // Scanned at once this far past an edit, or on to the end of the text.
    constexpr qint64 stretch = 2000, toTheEnd = 1 << 24;
    const struct {
        const char *what;
        qint64 reach;
        std::vector<Step> steps;
    } cases[] = {
        {"a DELIMITER line that changes nothing, a quote to the end, then its separator changed",
         stretch,
         {{"", 0, 0, 0, "DELIMITER ;\n", -1}, {"select", 0.25, 0, 0, "\"", 0}, {"", 0, 10, 1, "//", -1}}},
        {"a SET sql_mode that changes nothing, a quote to the end, then the mode it sets changed",
         stretch,
         {{"", 0, 0, 0, "SET sql_mode = '';\n", -1},
          {"select", 0.25, 0, 0, "\"", 0},
          {"", 0, 16, 0, "NO_BACKSLASH_ESCAPES", -1}}},
        {"an edit near the top, then edits in a procedure and where backslashes escape nothing",
         stretch,
         {{"select", 0, 7, 0, "42, ", -1},
          {"DELETE FROM t", 0.6, 0, 0, "x; ", -1},
          {"'C:", 0.8, 3, 0, "'", -1}}},
        {"a quoted run typed, closed, taken back and typed again while the rest waits",
         stretch,
         {{"select", 0.25, 7, 0, "\"", 0},
          {"select", 0.25, 8, 0, "abc", 0},
          {"select", 0.25, 11, 0, "\"", 4},
          {"select", 0.25, 7, 5, "", 0},
          {"DELETE FROM t", 0.6, 0, 0, "y; ", 2},
          {"select", 0.25, 7, 0, "\"abc\"", -1}}},
        {"a comment opened before hundreds of procedures and statements, which a later comment closes",
         toTheEnd,
         {{"select", 0.55, 0, 0, "/*", -1},
          {"p3000()\nBEGIN\n", 0, 15, 0, "z; ", -1},
          {"'C:", 0.8, 3, 0, "'", -1}}},
    };
    for (const auto &c : cases) {
        SQLParser parser = mySQLParser();
        parser.setImmediateReach(c.reach);
        QString text = mariaDbScript();
        const qint64 size = text.size();
        load(parser, text);
        int n = 0;
        for (const Step &step : c.steps) {
            const std::string what = std::string(c.what) + ", step " + std::to_string(++n);
            const qint64 at =
                text.indexOf(QLatin1String(step.anchor), qint64(size * step.from)) + step.offset;
            text.replace(at, step.removed, step.inserted);
            ASSERT_TRUE(parser.replaceSourceRange({at, step.removed}, step.inserted)) << what;
            for (int slice = 0; step.slices < 0 || slice < step.slices; ++slice) {
                if (!parser.parseOn(4096))
                    break;
            }
            const SQLParserComponentList whole = parser.parsedComponentsForString2(text);
            const SQLParserComponentList &all = parser.allParsedComponents();
            EXPECT_TRUE(tokensOf(all) == tokensOf(whole)) << what;
            EXPECT_EQ(statementsOf(all), statementsOf(whole)) << what;
        }
    }
}

} // namespace
