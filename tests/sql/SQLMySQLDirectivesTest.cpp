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

} // namespace
