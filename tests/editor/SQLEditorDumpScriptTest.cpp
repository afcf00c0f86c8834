// Dump files as the databases' own dump tools write them run from the editor's statement road and leave
// what the database's own client leaves: the dumps are written in the test from small databases with
// triggers, views, checks and odd names, and the outcome is read back with the database's own tools.
#include "EditorBackendFixture.h"
#include "ServerTools.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{

class SQLEditorDumpScriptTest : public EditorBackendTest
{
protected:
    // The whole dump runs as the editor's block (a dump has no blank lines between its statements, or
    // the caret's block would be only a part), and ends without an error.
    void runDump(const QString &dump)
    {
        run(dump);
        ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, SQLEditorDumpScriptTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace

// Trigger bodies keep their separators, and names in brackets and backquotes hide theirs; the restored
// file dumps as the original does.
TEST_P(SQLEditorDumpScriptTest, ASQLiteDumpRunsWhole)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "sqlite3 .dump";
    const QString source = folder_.filePath("source.db");
    QString ignored;
    ASSERT_TRUE(toolOutput(
        "sqlite3",
        {source,
         "CREATE TABLE [it's; here] (id INTEGER PRIMARY KEY, n INTEGER CHECK (n > 0), note TEXT DEFAULT "
         "'a;b');"
         "CREATE TABLE `semi;colon` (x TEXT);"
         "CREATE TABLE \"log\" (msg TEXT);"
         "CREATE VIEW v_sum AS SELECT count(*) AS c, sum(n) AS s FROM [it's; here];"
         "CREATE TRIGGER tr_ins AFTER INSERT ON [it's; here] BEGIN\n"
         "  INSERT INTO \"log\" VALUES ('ins ' || new.id);\n"
         "  INSERT INTO `semi;colon` VALUES (CASE WHEN new.n > 1 THEN 'big;' ELSE 'small' END);\n"
         "END;"
         "CREATE TRIGGER tr_del BEFORE DELETE ON [it's; here] BEGIN SELECT RAISE(ABORT, 'no; deletes'); END;"
         "INSERT INTO [it's; here] (n, note) VALUES (1, 'it''s'), (2, 'x;y'), (3, NULL);"},
        &ignored));
    QString dump;
    ASSERT_TRUE(toolOutput("sqlite3", {source, ".dump"}, &dump));
    ASSERT_TRUE(dump.contains("CREATE TRIGGER")) << dump.toStdString();

    runDump(dump);

    QString restored;
    ASSERT_TRUE(toolOutput("sqlite3", {target().database, ".dump"}, &restored));
    EXPECT_EQ(restored, dump);
    // The triggers work: an insert is logged, a delete refused.
    run("INSERT INTO [it's; here] (n) VALUES (5)");
    EXPECT_EQ(lastResult(), "Successfully inserted 1 row");
    run("DELETE FROM [it's; here]");
    EXPECT_TRUE(lastResult().contains("no; deletes")) << lastResult().toStdString();
    QString logged;
    ASSERT_TRUE(toolOutput("sqlite3", {target().database, "SELECT msg FROM log; SELECT x FROM `semi;colon`;"},
                           &logged));
    EXPECT_EQ(logged, "ins 1\nins 2\nins 3\nins 4\nsmall\nbig;\nbig;\nbig;\n");
}

// The separators in quoted names end nothing, so none of the statements is lost.
TEST_P(SQLEditorDumpScriptTest, SQLiteNamesInBracketsAndBackquotesEndNoStatement)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "SQLite's name quotes";
    run("CREATE TABLE [it's; here] (x); CREATE TABLE `semi;colon` (y); INSERT INTO [it's; here] VALUES "
        "(42);");
    EXPECT_EQ(lastResult(), "Successfully executed 3 SQL statements");
    QString rows;
    ASSERT_TRUE(toolOutput(
        "sqlite3", {target().database, "SELECT x FROM [it's; here]; SELECT count(*) FROM `semi;colon`;"},
        &rows));
    EXPECT_EQ(rows, "42\n0\n");
}

namespace
{

// Lines that differ between two dumps of the same objects: psql's random guard key and the time.
QString withoutVaryingLines(QString dump)
{
    static const QRegularExpression varying("^(\\\\(un)?restrict .*|-- Dump completed on .*)$",
                                            QRegularExpression::MultilineOption);
    return dump.remove(varying);
}

} // namespace

// Functions, a trigger, a rule with several actions, a view with an odd name and rows with quotes,
// tabs and backslashes, dumped in both of pg_dump's forms: each runs to its end, and the schema it
// leaves dumps as the original did.
TEST_P(SQLEditorDumpScriptTest, APostgreSQLDumpRunsWholeInBothForms)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "pg_dump";
    const ServerTools tools{target()};
    ASSERT_TRUE(tools.psql(
        "DROP SCHEMA IF EXISTS vse_dump CASCADE;\n"
        "CREATE SCHEMA vse_dump;\n"
        "CREATE TABLE vse_dump.items (id int PRIMARY KEY, name text, note text);\n"
        "CREATE TABLE vse_dump.audit (id serial PRIMARY KEY, what text);\n"
        "CREATE TABLE vse_dump.archive (id int, name text);\n"
        "CREATE FUNCTION vse_dump.log_change() RETURNS trigger LANGUAGE plpgsql AS $$\n"
        "BEGIN INSERT INTO vse_dump.audit (what) VALUES (TG_OP || '; ' || NEW.name); RETURN NEW; END $$;\n"
        "CREATE TRIGGER items_log AFTER INSERT ON vse_dump.items FOR EACH ROW EXECUTE FUNCTION "
        "vse_dump.log_change();\n"
        "CREATE RULE keep AS ON DELETE TO vse_dump.items DO (INSERT INTO vse_dump.archive VALUES (OLD.id, "
        "OLD.name);"
        " INSERT INTO vse_dump.audit (what) VALUES ('deleted'));\n"
        "CREATE VIEW vse_dump.\"odd; view\" AS SELECT id, name FROM vse_dump.items WHERE name <> ')';\n"
        "INSERT INTO vse_dump.items VALUES (1, 'it''s', E'tab\\there'), (2, NULL, 'semi;colon'),"
        " (3, 'back\\slash', E'line\\nbreak');\n"));
    for (const QStringList &form :
         {QStringList{"-n", "vse_dump"}, QStringList{"--inserts", "-n", "vse_dump"}}) {
        SCOPED_TRACE(form.join(' ').toStdString());
        QString dump;
        ASSERT_TRUE(tools.pgDump(form, &dump));
        ASSERT_TRUE(dump.contains("CREATE RULE")) << dump.toStdString();
        ASSERT_TRUE(tools.psql("DROP SCHEMA vse_dump CASCADE;"));

        runSelected(dump);
        ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();

        QString restored;
        ASSERT_TRUE(tools.pgDump(form, &restored));
        EXPECT_EQ(withoutVaryingLines(restored), withoutVaryingLines(dump));
    }
    // The rule's two actions both run.
    ASSERT_TRUE(tools.psql("DELETE FROM vse_dump.items WHERE id = 1;"));
    QString dump;
    ASSERT_TRUE(tools.pgDump({"--data-only", "--inserts", "-t", "vse_dump.archive"}, &dump));
    EXPECT_TRUE(dump.contains("VALUES (1, 'it''s');")) << dump.toStdString();
    ASSERT_TRUE(tools.psql("DROP SCHEMA vse_dump CASCADE;"));
}

// pg_dump --inserts writes a value's CR LF and lone CR raw inside its literal: the editor holds them as line
// breaks, yet the restore sends them as the dump has them, and leaves the rows psql -f leaves.
TEST_P(SQLEditorDumpScriptTest, APostgreSQLInsertsDumpKeepsTheCarriageReturnsOfItsValues)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "pg_dump";
    const ServerTools tools{target()};
    ASSERT_TRUE(
        tools.psql("DROP SCHEMA IF EXISTS vse_cr CASCADE;\n"
                   "CREATE SCHEMA vse_cr;\n"
                   "CREATE TABLE vse_cr.notes (id int PRIMARY KEY, body text, \"odd\r\nname\" text);\n"
                   "INSERT INTO vse_cr.notes VALUES (1, E'l1\\r\\nl2\\r\\nl3', 'x'), "
                   "(2, E'lone\\rcr', E'a\\n\\rb'), (3, E'trailing\\r\\n', NULL);\n"));
    const QString rows = "SELECT id, replace(replace(body, E'\\r', '<CR>'), E'\\n', '<LF>'), "
                         "replace(replace(\"odd\r\nname\", E'\\r', '<CR>'), E'\\n', '<LF>') "
                         "FROM vse_cr.notes ORDER BY id";
    QString original;
    ASSERT_TRUE(toolOutput("psql", tools.postgreSQL() + QStringList{"-X", "-A", "-t", "-c", rows}, &original,
                           {}, tools.environment()));
    ASSERT_TRUE(original.contains("l1<CR><LF>l2")) << original.toStdString();
    for (const QStringList &form :
         {QStringList{"--inserts", "-n", "vse_cr"}, QStringList{"--column-inserts", "-n", "vse_cr"}}) {
        SCOPED_TRACE(form.join(' ').toStdString());
        QString dump;
        ASSERT_TRUE(tools.pgDump(form, &dump));
        ASSERT_TRUE(dump.contains("'l1\r\nl2\r\nl3'")) << "the dump writes the CR raw";

        ASSERT_TRUE(tools.psql("DROP SCHEMA vse_cr CASCADE;"));
        runSelected(dump);
        ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
        QString restored;
        ASSERT_TRUE(toolOutput("psql", tools.postgreSQL() + QStringList{"-X", "-A", "-t", "-c", rows},
                               &restored, {}, tools.environment()));
        EXPECT_EQ(restored, original);
        QString dumpedAgain;
        ASSERT_TRUE(tools.pgDump(form, &dumpedAgain));
        EXPECT_EQ(withoutVaryingLines(dumpedAgain), withoutVaryingLines(dump));

        // psql -f restores the same rows from the same file.
        ASSERT_TRUE(tools.psql("DROP SCHEMA vse_cr CASCADE;"));
        ASSERT_TRUE(tools.psql(dump));
        QString byPsql;
        ASSERT_TRUE(toolOutput("psql", tools.postgreSQL() + QStringList{"-X", "-A", "-t", "-c", rows},
                               &byPsql, {}, tools.environment()));
        EXPECT_EQ(byPsql, restored);
    }
    ASSERT_TRUE(tools.psql("DROP SCHEMA vse_cr CASCADE;"));
}

// A client command the editor cannot carry out stops the script before any of it is sent; the guard
// lines pg_dump writes are left out with a note in the log.
TEST_P(SQLEditorDumpScriptTest, PsqlCommandLinesAreSkippedOrStopTheScript)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "psql's commands";
    runSelected("\\restrict abc\nDROP TABLE IF EXISTS vsd_psql_items;\nCREATE TABLE vsd_psql_items (id "
                "int);\n\\unrestrict abc\n");
    EXPECT_EQ(lastResult(), "Successfully executed 2 SQL statements");
    runSelected(
        "INSERT INTO vsd_psql_items VALUES (1);\n\\connect other\nINSERT INTO vsd_psql_items VALUES (2);\n");
    EXPECT_TRUE(lastResult().contains("\"\\connect other\"")) << lastResult().toStdString();
    run("SELECT count(*) AS n FROM vsd_psql_items");
    const VornResultsetPtr rows = root_->resultset();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowValues(1).value("n").toInt(), 0) << "nothing of the stopped script was sent";
    run("DROP TABLE vsd_psql_items");
}

// Routines whose bodies were written with NO_BACKSLASH_ESCAPES ('C:\'), a trigger, a function, an event
// and a view: the dump runs whole and dumps again as it was.
TEST_P(SQLEditorDumpScriptTest, AMariaDBDumpWithRoutinesTriggersAndEventsRunsWhole)
{
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "mariadb-dump";
    const ServerTools tools{target()};
    const QString drop =
        "DROP VIEW IF EXISTS vse_dump_view; DROP TABLE IF EXISTS vse_dump_items, vse_dump_log;\n"
        "DROP PROCEDURE IF EXISTS vse_dump_path; DROP FUNCTION IF EXISTS vse_dump_twice;\n"
        "DROP EVENT IF EXISTS vse_dump_tick;\n";
    ASSERT_TRUE(tools.mariadb(
        drop +
        "CREATE TABLE vse_dump_items (id INT PRIMARY KEY, name VARCHAR(40), path VARCHAR(40));\n"
        "CREATE TABLE vse_dump_log (msg VARCHAR(80));\n"
        "CREATE VIEW vse_dump_view AS SELECT id, name FROM vse_dump_items;\n"
        "DELIMITER //\n"
        "CREATE TRIGGER vse_dump_ins AFTER INSERT ON vse_dump_items FOR EACH ROW\n"
        "BEGIN INSERT INTO vse_dump_log VALUES (CONCAT('ins;', NEW.id)); END//\n"
        "CREATE FUNCTION vse_dump_twice(x INT) RETURNS INT DETERMINISTIC BEGIN RETURN x * 2; END//\n"
        "DELIMITER ;\n"
        "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
        "CREATE PROCEDURE vse_dump_path() SELECT 'C:\\' AS path;\n"
        "SET sql_mode = DEFAULT;\n"
        "CREATE EVENT vse_dump_tick ON SCHEDULE EVERY 1 DAY DO DELETE FROM vse_dump_log WHERE msg = 'x;y';\n"
        "INSERT INTO vse_dump_items VALUES (1, 'it''s', 'C:\\\\temp'), (2, 'semi;colon', NULL);\n"));
    QString dump;
    ASSERT_TRUE(tools.mariadbDump({"vse_dump_items", "vse_dump_log", "vse_dump_view"}, &dump));
    ASSERT_TRUE(dump.contains("NO_BACKSLASH_ESCAPES")) << dump.toStdString();
    ASSERT_TRUE(tools.mariadb(drop));

    runSelected(dump);
    ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();

    QString restored;
    ASSERT_TRUE(tools.mariadbDump({"vse_dump_items", "vse_dump_log", "vse_dump_view"}, &restored));
    EXPECT_EQ(withoutVaryingLines(restored), withoutVaryingLines(dump));
    QString called;
    ASSERT_TRUE(tools.mariadb("CALL vse_dump_path(); SELECT vse_dump_twice(21);", &called));
    EXPECT_EQ(called, "C:\\\\\n42\n") << "the batch output escapes the backslash";
    // The dump's end gave the session its checks back.
    run("SELECT @@foreign_key_checks AS f");
    const VornResultsetPtr rows = root_->resultset();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowValues(1).value("f").toInt(), 1);
    ASSERT_TRUE(tools.mariadb(drop));
}
