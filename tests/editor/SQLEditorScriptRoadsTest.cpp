// Scripts run from the editor as the database's own client runs them, on each statement road (the
// caret's blank-line block, a selection, the whole script), and what they leave is read back with the
// database's own client.
#include "EditorBackendFixture.h"
#include "ServerTools.h"

#include <gtest/gtest.h>

namespace
{

class SQLEditorScriptRoadsTest : public EditorBackendTest
{
protected:
    // Runs the block around the caret, as Ctrl+Return without a selection does.
    void runAt(const QString &sql, qint64 caret)
    {
        const int releases = document_.releases;
        controller_->setContents(sql);
        ASSERT_TRUE(controller_->canExecuteSQLInRange({caret, 0}));
        TextRange extended;
        controller_->executeSQLInRange({caret, 0}, &extended);
        waitForEnd(releases);
    }
    // Runs the selected range of the text.
    void runRange(const QString &sql, TextRange range)
    {
        const int releases = document_.releases;
        controller_->setContents(sql);
        TextRange extended;
        controller_->executeSQLInRange(range, &extended);
        waitForEnd(releases);
    }
    QStringList rows(const QString &sql) { return rowsOf(*root_, sql); }
};

INSTANTIATE_TEST_SUITE_P(Databases, SQLEditorScriptRoadsTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

// A body with a blank line in it (a BEGIN ATOMIC function, a DELIMITER procedure, a trigger) is one
// statement on every road: the caret after its blank line runs the whole body, never "SELECT 2; END".
TEST_P(SQLEditorScriptRoadsTest, ABodyWithABlankLineRunsWholeOnEveryRoad)
{
    QString statement, exists, drop;
    if (GetParam() == "PostgreSQL") {
        statement = "CREATE OR REPLACE FUNCTION vsr_f() RETURNS int LANGUAGE sql\n"
                    "BEGIN ATOMIC\n"
                    "  SELECT 1;\n"
                    "\n"
                    "  SELECT 2;\n"
                    "END;";
        exists = "SELECT count(*) FROM pg_proc WHERE proname = 'vsr_f'";
        drop = "DROP FUNCTION IF EXISTS vsr_f";
    } else if (GetParam() == "MySQL") {
        statement = "DELIMITER //\n"
                    "CREATE PROCEDURE vsr_p()\n"
                    "BEGIN\n"
                    "  SELECT 1;\n"
                    "\n"
                    "  SELECT 2;\n"
                    "END //\n"
                    "DELIMITER ;";
        exists = "SELECT count(*) FROM information_schema.routines WHERE routine_schema = DATABASE() AND "
                 "routine_name = 'vsr_p'";
        drop = "DROP PROCEDURE IF EXISTS vsr_p";
    } else {
        run("DROP TABLE IF EXISTS vsr_t; DROP TABLE IF EXISTS vsr_log; CREATE TABLE vsr_t (i INTEGER); "
            "CREATE TABLE vsr_log (i INTEGER)");
        statement = "CREATE TRIGGER vsr_tr AFTER INSERT ON vsr_t BEGIN\n"
                    "  INSERT INTO vsr_log VALUES (new.i);\n"
                    "\n"
                    "  INSERT INTO vsr_log VALUES (new.i + 1);\n"
                    "END;";
        exists = "SELECT count(*) FROM sqlite_master WHERE name = 'vsr_tr'";
        drop = "DROP TRIGGER IF EXISTS vsr_tr";
    }
    run(drop);
    const QString before = "SELECT 0;\n\n";
    const QString script = before + statement + "\n\nSELECT 3;";
    const qint64 afterBlankLine = script.indexOf("SELECT 2") >= 0
                                      ? script.indexOf("SELECT 2")
                                      : script.indexOf("INSERT INTO vsr_log VALUES (new.i + 1)");
    const struct {
        const char *road;
        std::function<void()> run;
    } roads[] = {
        {"caret after the blank line", [&] { runAt(script, afterBlankLine); }},
        {"caret on the blank line", [&] { runAt(script, script.indexOf("\n\n  ") + 1); }},
        {"selection",
         [&] {
             runRange(script, {before.size(), statement.size()});
         }},
        {"whole script", [&] { runSelected(script); }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        document_.results.clear();
        road.run();
        for (const QString &result : std::as_const(document_.results))
            EXPECT_FALSE(result.startsWith("An error occurred")) << result.toStdString();
        EXPECT_EQ(rows(exists), QStringList{"1"});
        run(drop);
    }
    if (GetParam() == "SQLite")
        run("DROP TABLE vsr_t; DROP TABLE vsr_log");
}

// psql's reading of PostgreSQL scripts: an array slice without its lower bound asks for no parameter.
TEST_P(SQLEditorScriptRoadsTest, AnArraySliceIsNoParameter)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "array slices";
    const ServerTools tools{target()};
    const QString script = "DROP TABLE IF EXISTS vsr_arrays;\n"
                           "CREATE TABLE vsr_arrays (a int[]);\n"
                           "INSERT INTO vsr_arrays VALUES ('{1,2,3,4}');\n"
                           "UPDATE vsr_arrays SET a[:2] = '{9,8}';\n"
                           "SELECT (ARRAY[10,20,30,40])[:3] AS s, (ARRAY[1,2,3])[ :2] AS t, a[:n] AS u\n"
                           "  FROM vsr_arrays, (SELECT 3 AS n) AS k";
    QString expected;
    ASSERT_TRUE(tools.psql(script + ";", &expected));
    document_.parameters = {
        {"2", "1"}, {"3", "1"}, {"N", "1"}}; // what answering a wrongful question would send
    runSelected(script);
    ASSERT_EQ(document_.loaded.size(), 1) << document_.results.join('|').toStdString();
    const VornResultsetPtr result = root_->resultset();
    ASSERT_TRUE(result);
    const QVariantMap row = result->rowValues(1);
    EXPECT_EQ(QStringList({row.value("s").toString(), row.value("t").toString(), row.value("u").toString()})
                      .join('|') +
                  "\n",
              expected);
    EXPECT_EQ(expected, "{10,20,30}|{1,2}|{9,8,3}\n");
    EXPECT_EQ(controller_->getSqlParameterCache().size(), 0) << "nothing was asked for";
    run("DROP TABLE vsr_arrays");
}

// A blank line inside an ordinary statement is no break: Ctrl+Return on the DELETE line of this script
// deletes one row, not all, and the UPDATE sets one; where the words cannot tell whether the blank line
// ends the statement, nothing runs.
TEST_P(SQLEditorScriptRoadsTest, ABlankLineNeverCutsTheStatementAtTheCaret)
{
    run("DROP TABLE IF EXISTS vsr_keep");
    const QString script = "CREATE TABLE vsr_keep (id int); INSERT INTO vsr_keep VALUES (1),(2),(3);\n"
                           "\n"
                           "DELETE FROM vsr_keep\n"
                           "\n"
                           "WHERE id = 2;\n"
                           "\n"
                           "UPDATE vsr_keep SET id = 0\n"
                           "\n"
                           "WHERE id = 3;\n";
    runAt(script, 0);
    ASSERT_EQ(rows("SELECT id FROM vsr_keep ORDER BY id"), (QStringList{"1", "2", "3"}));
    runAt(script, script.indexOf("vsr_keep\n\nWHERE"));
    EXPECT_EQ(rows("SELECT id FROM vsr_keep ORDER BY id"), (QStringList{"1", "3"}));
    runAt(script, script.indexOf("UPDATE"));
    EXPECT_EQ(rows("SELECT id FROM vsr_keep ORDER BY id"), (QStringList{"0", "1"}));

    const QString unclear = "DELETE FROM vsr_keep\n\nk WHERE k.id = 1;";
    controller_->setContents(unclear);
    TextRange extended;
    EXPECT_FALSE(controller_->executeSQLInRange({3, 0}, &extended));
    EXPECT_EQ(extended, (TextRange{0, unclear.size()})) << "what would have run";
    EditorTestSupport::processEvents();
    EXPECT_EQ(threads_->numberOfRegisteredThreads(true), 0);
    EXPECT_EQ(rows("SELECT id FROM vsr_keep ORDER BY id"), (QStringList{"0", "1"}));
    run("DROP TABLE vsr_keep");
}

// The common table expressions of a WITH cannot end a statement at a blank line: the caret on either side
// of it runs the whole statement, which deletes by the expression and not by the table it hides. MariaDB
// has no WITH before a DELETE: the whole statement fails there, and deletes nothing.
TEST_P(SQLEditorScriptRoadsTest, AWithRunsWithItsStatementAtTheCaret)
{
    run("DROP TABLE IF EXISTS vsr_kk");
    run("DROP TABLE IF EXISTS vsr_keep");
    run("CREATE TABLE vsr_kk (id int)");
    run("CREATE TABLE vsr_keep (id int)");
    run("INSERT INTO vsr_keep VALUES (1),(3)");
    const QString script = "WITH vsr_keep AS (SELECT 2 AS id)\n"
                           "\n"
                           "DELETE FROM vsr_kk WHERE id IN (SELECT id FROM vsr_keep);\n";
    const QStringList left = GetParam() == "MySQL" ? QStringList{"1", "2", "3"} : QStringList{"1", "3"};
    for (const QString caretAt : {"DELETE", "WITH"}) {
        SCOPED_TRACE(caretAt.toStdString());
        run("DELETE FROM vsr_kk");
        run("INSERT INTO vsr_kk VALUES (1),(2),(3)");
        runAt(script, script.indexOf(caretAt));
        EXPECT_EQ(rows("SELECT id FROM vsr_kk ORDER BY id"), left);
    }
    run("DROP TABLE vsr_kk");
    run("DROP TABLE vsr_keep");
}

// Each statement reaches the server once on every road of the editor (the caret's block, a selection, the
// whole script): each query of the table takes a session lock of its own key once per time the server
// receives it, and the session counts how often it holds each.
TEST_P(SQLEditorScriptRoadsTest, EachStatementReachesTheServerOnceOnEveryRoad)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL streams a query in a transaction of its own";
    run("DROP TABLE IF EXISTS vsr_log; DROP SEQUENCE IF EXISTS vsr_seq;\n"
        "CREATE TABLE vsr_log (n int); CREATE SEQUENCE vsr_seq;\n"
        "CREATE OR REPLACE FUNCTION vsr_log_from(n int, first int) RETURNS int AS $$ BEGIN IF n >= first "
        "THEN "
        "INSERT INTO vsr_log VALUES (n); END IF; RETURN n; END $$ LANGUAGE plpgsql;\n"
        "CREATE OR REPLACE FUNCTION vsr_sent(k int) RETURNS int AS $$ SELECT pg_advisory_lock(k); SELECT k "
        "$$ "
        "LANGUAGE sql VOLATILE;\n"
        "CREATE OR REPLACE FUNCTION vsr_held(k int) RETURNS int AS $$ DECLARE n int := 0; BEGIN WHILE "
        "pg_advisory_unlock(k) LOOP n := n + 1; END LOOP; RETURN n; END $$ LANGUAGE plpgsql "
        "SET client_min_messages = error;");
    ASSERT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
    const QStringList queries{
        "SELECT (SELECT vsr_sent(1)) AS sent, g FROM generate_series(1, 3) g",
        "SELECT (SELECT vsr_sent(2)) AS sent, vsr_log_from(g, 1) AS n FROM generate_series(1, 3) g",
        "SELECT pg_advisory_lock(3), vsr_log_from(1, 1) AS n",
        "SELECT (SELECT vsr_sent(4)) AS sent,\n\nnextval('vsr_seq') AS next",
        "SELECT (SELECT vsr_sent(5)) AS sent, vsr_log_from(g, 500) AS n\n\nFROM generate_series(1, 600) g",
    };
    const QString script = queries.join(";\n\n") + ";\n";
    const auto held = [this](int key) {
        return rows(QString("SELECT vsr_held(%1)").arg(key)).value(0).toInt();
    };
    const struct {
        const char *road;
        std::function<void(const QString &query)> run;
    } roads[] = {
        {"caret on the query's last line",
         [&](const QString &query) { runAt(script, script.indexOf(query) + query.size()); }},
        {"selection",
         [&](const QString &query) {
             runRange(script, {script.indexOf(query), query.size()});
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        for (int key = 1; key <= queries.size(); ++key) {
            SCOPED_TRACE(queries[key - 1].toStdString());
            road.run(queries[key - 1]);
            EXPECT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
            for (int other = 1; other <= queries.size(); ++other)
                EXPECT_EQ(held(other), other == key ? 1 : 0) << "the server received query " << other;
        }
    }
    SCOPED_TRACE("whole script");
    runSelected(script);
    EXPECT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
    for (int key = 1; key <= queries.size(); ++key)
        EXPECT_EQ(held(key), 1) << "the server received query " << key;
    run("DROP FUNCTION vsr_log_from(int, int); DROP FUNCTION vsr_sent(int); DROP FUNCTION vsr_held(int); "
        "DROP SEQUENCE vsr_seq; DROP TABLE vsr_log");
}

// psql's commands at a line's end and its display commands: "\;" joins two statements into one
// query, "\g" sends one, COPY … FROM stdout reads the script's lines, the display commands are left
// out; the table holds what psql leaves with the same script.
TEST_P(SQLEditorScriptRoadsTest, PsqlCommandsInAScriptActAsInPsql)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "psql's commands";
    const ServerTools tools{target()};
    const QString script =
        "DROP TABLE IF EXISTS vsr_items;\n"
        "CREATE TABLE vsr_items (id int, note text);\n"
        "\\d vsr_items\n"
        "\\pset border 2\n"
        "\\x\n"
        "INSERT INTO vsr_items VALUES (1, 'a')\\; INSERT INTO vsr_items VALUES (2, 'b;c');\n"
        "INSERT INTO vsr_items VALUES (3, 'd')\\g\n"
        "COPY vsr_items FROM stdout;\n"
        "4\te\n"
        "5\t\\N\n"
        "\\.\n"
        "\\a\n"
        "\\a\\t\n"
        "INSERT INTO vsr_items\n"
        "\\p\n"
        "VALUES (6, 'f');\n";
    const QString read = "SELECT id, coalesce(note, '-') FROM vsr_items ORDER BY id;";
    QString byPsql;
    ASSERT_TRUE(tools.psql(script));
    ASSERT_TRUE(tools.psql(read, &byPsql));
    EXPECT_EQ(byPsql, "1|a\n2|b;c\n3|d\n4|e\n5|-\n6|f\n");
    ASSERT_TRUE(tools.psql("DROP TABLE vsr_items;"));

    runSelected(script);
    EXPECT_FALSE(lastResult().startsWith("An error occurred")) << lastResult().toStdString();
    QString byVorn;
    ASSERT_TRUE(tools.psql(read, &byVorn));
    EXPECT_EQ(byVorn, byPsql);

    // Commands that change what is sent refuse the run in words, and nothing of it is sent.
    for (const QString &command : QStringList{"SELECT 7 AS id \\gset", "\\set id 7", "\\gexec"}) {
        SCOPED_TRACE(command.toStdString());
        runSelected("INSERT INTO vsr_items VALUES (8, 'x');\n" + command + "\nSELECT 1;");
        EXPECT_TRUE(lastResult().contains(command.mid(command.indexOf('\\')))) << lastResult().toStdString();
        EXPECT_EQ(rows("SELECT count(*) FROM vsr_items WHERE id = 8"), QStringList{"0"});
    }
    run("DROP TABLE vsr_items");
}

// Whether a backslash escapes in string literals is the session's: after a statement that may change it
// (an expression, DEFAULT, RESET), the rest of the script and later runs read as the session answers,
// as the database's own client reads them.
TEST_P(SQLEditorScriptRoadsTest, LiteralsReadAsTheSessionReadsThem)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite's literals have no escapes";
    const ServerTools tools{target()};
    const bool mariaDB = GetParam() == "MySQL";
    const QString changing = mariaDB ? "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
                                     : "SET standard_conforming_strings = off;\n";
    const QString changed = mariaDB ? "SELECT 'C:\\' AS p;\nSELECT 'C:\\' AS p, 2 AS n;"
                                    : "SELECT 'it\\'s' AS p;\nSELECT 'it\\'s' AS p, 2 AS n;";
    const QString restoring = mariaDB ? "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nSET sql_mode = DEFAULT;\n"
                                      : "RESET standard_conforming_strings;\n";
    const QString restored = mariaDB ? "SELECT 'it\\'s' AS p;\nSELECT 'it\\'s' AS p, 4 AS n;"
                                     : "SELECT 'C:\\' AS p;\nSELECT 'C:\\' AS p, 4 AS n;";
    const auto lastValues = [this] {
        const VornResultsetPtr rows = root_->resultset();
        if (!rows || document_.loaded.isEmpty())
            return QString("<no rows> ") + document_.results.join('|');
        const QVariantMap row = rows->rowValues(1);
        return row.value("p").toString() + "|" + row.value("n").toString();
    };
    QString byClient;
    if (mariaDB)
        ASSERT_TRUE(tools.mariadb(changing + changed, &byClient));
    else
        ASSERT_TRUE(tools.psql(changing + changed, &byClient));
    EXPECT_EQ(byClient.split('\n', Qt::SkipEmptyParts).size(), 2) << byClient.toStdString();

    // The last statement shows only where the one before it ended where the session says.
    runSelected(changing + changed);
    EXPECT_EQ(lastValues(), mariaDB ? "C:\\|2" : "it's|2");
    // So does the editor afterwards.
    run(QString(changed).replace("2 AS n", "3 AS n"));
    EXPECT_EQ(lastValues(), mariaDB ? "C:\\|3" : "it's|3");
    // Back to the server's default, which the script's words do not tell.
    runSelected(restoring + restored);
    EXPECT_EQ(lastValues(), mariaDB ? "it's|4" : "C:\\|4");
    run(QString(restored).replace("4 AS n", "5 AS n"));
    EXPECT_EQ(lastValues(), mariaDB ? "it's|5" : "C:\\|5");
}

} // namespace
