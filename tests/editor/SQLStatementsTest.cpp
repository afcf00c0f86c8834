// The statements of an editor text as the server receives them: split at separators, their
// parameters, the text sent, and text the database could not receive as written.
#include "EditorTestSupport.h"

#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLStatements.h"

#include <gtest/gtest.h>

namespace
{

SQLParserComponentList componentsOf(const QString &sql)
{
    SQLEditorTextStorage storage;
    storage.replaceContents(sql);
    return storage.parsedComponents();
}

QStringList statementTexts(const SQLStatementList &statements)
{
    QStringList texts;
    for (const SQLParserComponentList &statement : statements)
        texts << SQLParserComponent::stringForComponents(statement, false).trimmed();
    return texts;
}

} // namespace

TEST(SQLStatements, SplitAtSeparatorsDroppingGroupsWithoutContent)
{
    EditorTestSupport::writeDefaultPreferences();
    const struct {
        QString sql;
        QStringList statements;
    } cases[] = {
        {"SELECT 1", {"SELECT 1"}},
        {"SELECT 1;; SELECT 2", {"SELECT 1", "SELECT 2"}},
        {"SELECT 1;", {"SELECT 1"}},
        {"SELECT 1;\n  -- only a comment\n", {"SELECT 1"}},
        {"/* head */;\n;SELECT 2;\n\n;", {"SELECT 2"}},
        {"/*!40101 SET NAMES utf8 */;\nSELECT 2", {"/*!40101 SET NAMES utf8 */", "SELECT 2"}},
        {"SELECT 'a;b' FROM t; -- x;y\nSELECT 3", {"SELECT 'a;b' FROM t", "-- x;y\nSELECT 3"}},
        {"-- nothing but a comment", {}},
        {" ;; ", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        EXPECT_EQ(statementTexts(SQLStatements::split(componentsOf(c.sql))), c.statements);
    }
}

// MySQL scripts (the server's own system scripts among them) put "--" alone on a line as a comment:
// the server and its client read two dashes that a control character follows as one. A piece of
// such lines beside a DELIMITER line is no statement; an executable comment is.
TEST(SQLStatements, InMySQLTextPiecesOfOnlyCommentsAreDropped)
{
    EditorTestSupport::writeDefaultPreferences();
    const struct {
        QString sql;
        QStringList statements;
    } cases[] = {
        {"-- Copyright\n--\n-- more\n\nDELIMITER ;\n\n-- x\n--\n", {}},
        {"DROP FUNCTION IF EXISTS f;\n\n-- a\n--\n-- b\n--", {"DROP FUNCTION IF EXISTS f"}},
        {"DELIMITER $$\n--\r\n--\t\tnote\n# hash\n$$\nDELIMITER ;", {}},
        {"--\nSELECT 1", {"--\nSELECT 1"}},
        {"/*!40101 SET @x = 1 */;\n--\n", {"/*!40101 SET @x = 1 */"}},
        {"--\n/*M!100100 SET @y = 2 */", {"--\n/*M!100100 SET @y = 2 */"}},
        {"SELECT 5--3", {"SELECT 5--3"}},
        {"--x", {"--x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        SQLEditorTextStorage storage;
        storage.setDialectForConnectionType("MySQL");
        storage.replaceContents(c.sql);
        EXPECT_EQ(statementTexts(SQLStatements::split(storage.parsedComponents())), c.statements);
    }
}

TEST(SQLStatements, ParameterNamesUpperCasedOnceInOrderOfFirstUse)
{
    EditorTestSupport::writeDefaultPreferences();
    const struct {
        QString sql;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM t WHERE a = :id OR b = :Id OR c = :name", {"ID", "NAME"}},
        {"SELECT x::int, y::text FROM t WHERE z = :z", {"Z"}},
        {"SELECT ':quoted' FROM t -- :commented", {}},
        {"UPDATE t SET a = :b_2;\nDELETE FROM t WHERE c = :B_2 AND d = :a", {"B_2", "A"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        EXPECT_EQ(SQLStatements::parameterNames(componentsOf(c.sql)), c.names);
    }
}

TEST(SQLStatements, SentTextHasOneMarkAndOneValuePerOccurrence)
{
    EditorTestSupport::writeDefaultPreferences();
    const QString sql = "\n  SELECT :a, :B FROM t\n  WHERE x = :A  \n";
    const auto request = SQLStatements::request(componentsOf(sql), {{"A", 7}, {"B", "text"}});
    EXPECT_EQ(request.query, "SELECT ?, ? FROM t\n  WHERE x = ?");
    EXPECT_EQ(request.source, sql);
    EXPECT_EQ(request.queryParameters, QVariantList({7, "text", 7}));
    EXPECT_EQ(request.queryComponents.size(), componentsOf(sql).size());
}

TEST(SQLStatements, TextWithHalfACharacterOrANulIsRefusedNamingWhere)
{
    EditorTestSupport::writeDefaultPreferences();
    const QString lone = QString(QChar(0xD83D));
    const struct {
        const char *name;
        QString sql;
        QVariantMap values;
        QString reason; // null: sendable
    } cases[] = {
        {"plain text with an emoji", "SELECT '\U0001F600', :p", {{"P", "\U0001F600"}}, QString()},
        {"in the text, after blank lines",
         "\n\n  SELECT 1;\n  SELECT 'a" + lone + "'",
         {},
         "The statement holds half a character (an unpaired UTF-16 surrogate) at line 2, column 12. It was "
         "not sent: the database would have received \"?\" in its place."},
        {"in a parameter's value",
         "SELECT :a, :b",
         {{"A", "fine"}, {"B", "x" + lone}},
         "The value of parameter :b holds half a character (an unpaired UTF-16 surrogate) at position 2. "
         "The statement was not sent: the database would have received \"?\" in its place."},
        {"a value that is no text", "SELECT :n", {{"N", 7}}, QString()},
        {"a NUL character in the text",
         "SELECT 1,\n  'a" + QString(QChar(0)) + "b'",
         {},
         "The statement holds a NUL character (code 0) at line 2, column 5. It was not sent: the database "
         "would have received other text than the statement's, or dropped the connection."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SQLStatements::Request request = SQLStatements::request(componentsOf(c.sql), c.values);
        EXPECT_EQ(SQLStatements::unsendableTextReason(request), c.reason);
        EXPECT_EQ(SQLStatements::unsendableTextReason(request).isNull(), c.reason.isNull());
    }
}

// A psql script: a COPY keeps its data (sent apart, never as SQL), a client command line is a statement
// of its own that only the guard lines may be left out of, and one the program cannot carry out is named.
TEST(SQLStatements, APsqlScriptKeepsCopyDataWithItsCopyAndNamesClientCommands)
{
    EditorTestSupport::writeDefaultPreferences();
    SQLEditorTextStorage storage;
    storage.setDialectForConnectionType("PostgreSQL");
    storage.replaceContents(
        "\\restrict k\nCOPY t (a) FROM stdin;\nit's\n\\N\n\\.\n\n\\connect db\nSELECT 1;\n");
    const SQLStatementList statements = SQLStatements::split(storage.parsedComponents());
    ASSERT_EQ(statements.size(), 4);
    EXPECT_TRUE(SQLStatements::isSkippableClientCommand(statements.at(0)));
    const SQLStatements::Request copy = SQLStatements::request(statements.at(1), {});
    EXPECT_EQ(copy.query, "COPY t (a) FROM stdin");
    EXPECT_EQ(copy.copyData, QString("it's\n\\N\n"));
    EXPECT_TRUE(SQLStatements::isClientCommand(statements.at(2)));
    EXPECT_FALSE(SQLStatements::isSkippableClientCommand(statements.at(2)));
    EXPECT_FALSE(SQLStatements::request(statements.at(3), {}).copyData);
    const QString refusal = SQLStatements::clientCommandRefusal(statements);
    EXPECT_TRUE(refusal.contains("\"\\connect db\"")) << refusal.toStdString();
    EXPECT_TRUE(SQLStatements::clientCommandRefusal({statements.at(0), statements.at(1)}).isNull());
}

// psql reads a backslash outside quotes as a command up to the end of the line, also after a
// statement: "\;" joins two statements into one query, "\g" sends the statement as ";" does, "\r"
// drops the statement begun before it, and the rest are commands of their own: the display-only ones
// may be left out, the others refuse the run. COPY … FROM stdout takes its data from the script too.
TEST(SQLStatements, APsqlScriptsEndOfLineCommandsActAsPsqlDoes)
{
    EditorTestSupport::writeDefaultPreferences();
    using Kind = SQLStatements::ClientCommand;
    const struct {
        QString sql;
        QStringList sent;  // the queries, client commands as they are written
        QList<Kind> kinds; // of each
    } cases[] = {
        {"SELECT 1\\; SELECT 2;\nSELECT 3;",
         {"SELECT 1; SELECT 2", "SELECT 3"},
         {Kind::NotClientCommand, Kind::NotClientCommand}},
        {"SELECT 1\\g\nSELECT 2 \\gx\nSELECT 3",
         {"SELECT 1", "SELECT 2", "SELECT 3"},
         {Kind::NotClientCommand, Kind::NotClientCommand, Kind::NotClientCommand}},
        {"SELECT 4 AS x \\gset\nSELECT 5;",
         {"SELECT 4 AS x", "\\gset", "SELECT 5"},
         {Kind::NotClientCommand, Kind::Unsupported, Kind::NotClientCommand}},
        {"SELECT 1 \\g /tmp/out\n",
         {"SELECT 1", "\\g /tmp/out"},
         {Kind::NotClientCommand, Kind::Unsupported}},
        {"SELECT 'a\\'; SELECT E'\\\\'\\;SELECT 1;",
         {"SELECT 'a\\'", "SELECT E'\\\\';SELECT 1"},
         {Kind::NotClientCommand, Kind::NotClientCommand}},
        {"CREATE TABLE t (a int);\n\\d t\n\\d+ t\n\\pset border 2\n\\x\n\\a\n\\sf f\nSELECT 1;",
         {"CREATE TABLE t (a int)", "\\d t", "\\d+ t", "\\pset border 2", "\\x", "\\a", "\\sf f", "SELECT 1"},
         {Kind::NotClientCommand, Kind::Display, Kind::Display, Kind::Display, Kind::Display, Kind::Display,
          Kind::Display, Kind::NotClientCommand}},
        // A line of several commands is left out only when each of them may be.
        {"\\a\\t\n\\x \\a\n\\restrict k\\pset border 2\nSELECT 1;\n\\a\\connect db\n\\x\\\\ SELECT 2",
         {"\\a\\t", "\\x \\a", "\\restrict k\\pset border 2", "SELECT 1", "\\a\\connect db",
          "\\x\\\\ SELECT 2"},
         {Kind::Display, Kind::Display, Kind::Display, Kind::NotClientCommand, Kind::Unsupported,
          Kind::Unsupported}},
        // The statement goes on across a command, as psql's query buffer does, unless \r empties it.
        {"SELECT 1\n\\x\nFROM t;", {"\\x", "SELECT 1\n\nFROM t"}, {Kind::Display, Kind::NotClientCommand}},
        {"SELECT 1\n\\p\nSELECT 2 \\r\nSELECT 3;",
         {"\\p", "\\r", "SELECT 3"},
         {Kind::Display, Kind::Display, Kind::NotClientCommand}},
        {"\\set x 1\n\\getenv h HOME\n\\gexec\n\\i f.sql\n\\connect db",
         {"\\set x 1", "\\getenv h HOME", "\\gexec", "\\i f.sql", "\\connect db"},
         {Kind::Unsupported, Kind::Unsupported, Kind::Unsupported, Kind::Unsupported, Kind::Unsupported}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        SQLEditorTextStorage storage;
        storage.setDialectForConnectionType("PostgreSQL");
        storage.replaceContents(c.sql);
        const SQLStatementList statements = SQLStatements::split(storage.parsedComponents());
        QStringList sent;
        QList<Kind> kinds;
        for (const SQLParserComponentList &statement : statements) {
            sent << SQLStatements::request(statement, {}).query;
            kinds << SQLStatements::clientCommandKind(statement);
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(kinds, c.kinds);
    }

    SQLEditorTextStorage storage;
    storage.setDialectForConnectionType("PostgreSQL");
    storage.replaceContents("COPY t (a) FROM stdout;\n1\n2\n\\.\nSELECT 1;\n");
    const SQLStatementList statements = SQLStatements::split(storage.parsedComponents());
    ASSERT_EQ(statements.size(), 2);
    EXPECT_EQ(SQLStatements::request(statements.at(0), {}).copyData, QString("1\n2\n"));
    EXPECT_TRUE(SQLStatements::clientCommandRefusal(statements).isNull());
}
