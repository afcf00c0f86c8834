#include "SQLTestSupport.h"

#include <gtest/gtest.h>

namespace
{

struct TypingCase {
    const char *what;
    SQLParserParseProperties properties;
    QString script;
    QString anchor; // the keys go in right after its first occurrence
    QString keys;
};

// Keys typed one after another at one place, then deleted one by one, as a user types: each edit starts
// its scan where the one before started, in scripts whose statements set what the scan reads after
// them (DELIMITER lines, sql_mode, COPY data) and whose bodies hold separators. After every key the
// list is what a scan of the whole text gives.
TEST(SQLTypingInPlace, EveryKeyLeavesWhatAWholeScanGives)
{
    const SQLParserParseProperties mariaDB = SQLParserParseProperties::mySQLParseProperties();
    const SQLParserParseProperties postgreSQL = SQLParserParseProperties::postgreSQLParseProperties();
    const SQLParserParseProperties sqlite = SQLParserParseProperties::sqliteParseProperties();
    const QString mariaDBScript = QStringLiteral(
        "SELECT 1;\nDELIMITER //\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 'a;b'; -- note\nEND //\nDELIMITER "
        ";\n\n"
        "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nINSERT INTO paths VALUES ('C:\\', \"D:\\\");\n"
        "/* a comment */ SELECT name FROM t WHERE note <> 'x';\nSET sql_mode = '';\nSELECT 'it\\'s';\n");
    const QString postgreSQLScript = QStringLiteral(
        "CREATE FUNCTION f() RETURNS int LANGUAGE sql\nBEGIN ATOMIC\n  SELECT 1;\n  SELECT 2;\nEND;\n"
        "COPY t (a, b) FROM stdin;\n1\tx'\n\\.\n/* a comment */ SELECT E'it\\'s', $$a;b$$ FROM t;\n"
        "SELECT (1;\n2);\n");
    const QString sqliteScript =
        QStringLiteral("CREATE TRIGGER g AFTER INSERT ON t BEGIN\n  UPDATE t SET a = 1;\nEND;\n"
                       "/* a comment */ SELECT 'x;y' FROM t;\n");
    const QString keys = QStringLiteral("ab'c\\;\nEND;-- x\n");
    const TypingCase cases[] = {
        {"MariaDB: in a routine body", mariaDB, mariaDBScript, "BEGIN\n  SELECT", keys},
        {"MariaDB: a DELIMITER line typed", mariaDB, mariaDBScript, "SELECT 1;\n",
         "DELIMITER $$\nSELECT 2$$\n"},
        {"MariaDB: a DELIMITER line after blanks", mariaDB, mariaDBScript, "SELECT 1;\n",
         "  delimiter $$\nSELECT 2$$\n"},
        {"MariaDB: in a string without escapes", mariaDB, mariaDBScript, "('C:", keys},
        {"MariaDB: in a comment after the mode", mariaDB, mariaDBScript, "/* a com", keys},
        {"MariaDB: the mode's value", mariaDB, mariaDBScript, "sql_mode = 'NO_BACKSLASH", keys},
        {"PostgreSQL: in an atomic body", postgreSQL, postgreSQLScript, "SELECT 1", keys},
        {"PostgreSQL: in a COPY statement", postgreSQL, postgreSQLScript, "COPY t (a", keys},
        {"PostgreSQL: in a comment after COPY data", postgreSQL, postgreSQLScript, "/* a com", keys},
        {"PostgreSQL: in an escape string", postgreSQL, postgreSQLScript, "E'it", keys},
        {"PostgreSQL: in parentheses", postgreSQL, postgreSQLScript, "(1", keys},
        {"PostgreSQL: a client command after a line's blanks", postgreSQL, postgreSQLScript, "ATOMIC\n  ",
         "\\echo ;\n"},
        {"PostgreSQL: a routine typed word by word", postgreSQL, postgreSQLScript, "2);\n",
         "CREATE OR REPLACE FUNCTION g() BEGIN ATOMIC SELECT 1; CASE; END; END;\n"},
        {"PostgreSQL: the body's END typed over", postgreSQL, postgreSQLScript, "SELECT 2;\nEND", "x;"},
        {"SQLite: in a trigger body", sqlite, sqliteScript, "SET a", keys},
        {"SQLite: in a comment after a trigger", sqlite, sqliteScript, "/* a com", keys},
        {"SQLite: a trigger typed word by word", sqlite, sqliteScript, "FROM t;\n",
         "EXPLAIN CREATE TEMP TRIGGER h AFTER DELETE ON t BEGIN SELECT 1; END;\n"},
        {"SQLite: the body's END typed over", sqlite, sqliteScript, "= 1;\nEND", "x;"},
    };
    for (const TypingCase &c : cases) {
        SQLParser parser;
        parser.setParseProperties(c.properties);
        QString text = c.script;
        load(parser, text);
        const qint64 at = text.indexOf(c.anchor) + c.anchor.size();
        ASSERT_GE(at, c.anchor.size()) << c.what;
        // The whole list, and the statement at the caret as completion asks for it after every key.
        const auto check = [&](int key, qint64 caret) {
            const Tokens expected = tokensOf(parser.parsedComponentsForString2(text));
            const Tokens actual = tokensOf(parser.allParsedComponents());
            EXPECT_EQ(actual, expected) << c.what << ", key " << key << "\n  got      " << describe(actual)
                                        << "\n  expected " << describe(expected);
            SQLParser fresh;
            fresh.setParseProperties(c.properties);
            load(fresh, text);
            TextRange got, want;
            const Tokens statement =
                tokensOf(parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(caret, &got));
            const Tokens wanted =
                tokensOf(fresh.parsedComponentsBetweenQuerySeparatorsAroundLocation(caret, &want));
            EXPECT_EQ(statement, wanted) << c.what << ", key " << key << "\n  got      "
                                         << describe(statement) << "\n  expected " << describe(wanted);
            EXPECT_EQ(got, want) << c.what << ", key " << key;
            return actual == expected && statement == wanted && got == want;
        };
        bool same = true;
        for (qsizetype k = 0; k < c.keys.size() && same; ++k) {
            const QString key = c.keys.mid(k, 1);
            text.insert(at + k, key);
            ASSERT_TRUE(parser.replaceSourceRange({at + k, 0}, key));
            same = check(int(k), at + k + 1);
        }
        for (qsizetype k = c.keys.size() - 1; k >= 0 && same; --k) {
            text.remove(at + k, 1);
            ASSERT_TRUE(parser.replaceSourceRange({at + k, 1}, QString()));
            same = check(int(2 * c.keys.size() - k), at + k);
        }
    }
}

// A character typed over another leaves every component as long as it was and of its kind, where only
// the text tells the statement asked for before from the one now: in a name, a keyword turning into a
// name, a literal, and in the statement before or after the one asked for.
TEST(SQLTypingInPlace, TheStatementAtTheCaretReadsCharactersTypedOver)
{
    const QString script = QStringLiteral("SELECT 1;\nSELECT abc, 'xy' FROM t WHERE abd = 1;\nSELECT 2;\n");
    const struct {
        const char *what;
        const char *over; // the first occurrence's first character is typed over
        QChar by;
    } cases[] = {
        {"a name", "abc", u'x'},
        {"a name another one reads like", "abd", u'c'},
        {"a keyword", "WHERE", u'X'},
        {"a literal", "'xy'", u'"'},
        {"the statement before", "1;", u'3'},
        {"the statement after", "2;", u'4'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SQLParser parser;
        QString text = script;
        load(parser, text);
        const qint64 caret = text.indexOf(u"abc") + 1;
        parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(caret);
        const qint64 at = text.indexOf(QLatin1String(c.over));
        text.replace(at, 1, c.by);
        ASSERT_TRUE(parser.replaceSourceRange({at, 1}, QString(c.by)));
        SQLParser fresh;
        load(fresh, text);
        TextRange got, want;
        EXPECT_EQ(tokensOf(parser.parsedComponentsBetweenQuerySeparatorsAroundLocation(caret, &got)),
                  tokensOf(fresh.parsedComponentsBetweenQuerySeparatorsAroundLocation(caret, &want)));
        EXPECT_EQ(got, want);
    }
}

} // namespace
