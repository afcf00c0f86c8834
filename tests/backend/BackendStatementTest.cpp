// Statements through the root's SQL connection: parameters, counts and types, transactions and cancel.
#include "../bridge/JavaVm.h"
#include "BackendTestSupport.h"
#include "LongStatements.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "client/SqlConnectionClient.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornExportCursorClient.h"
#include "client/VornProcedureClient.h"
#include "client/VornResultset.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>

namespace
{
class BackendStatementTest : public DatabaseTest
{
protected:
    QVariant firstValue(const TestRootClient &root, const QString &sql, const QString &column)
    {
        EXPECT_TRUE(root.execute(sql)) << root.lastErrorMessage().toStdString();
        const VornResultsetPtr rows = root.resultset();
        return rows ? rows->rowValues(1).value(column) : QVariant();
    }

    QString longStatement() const { return longStatementFor(GetParam()); }
};

VORN_FOR_EVERY_DATABASE(BackendStatementTest);
} // namespace

TEST_P(BackendStatementTest, CountsAndTypesOfStatementsWithoutRows)
{
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbs_counts");
    struct Case {
        QString sql;
        QString type;
        int count;
    };
    const std::vector<Case> cases{
        {"CREATE TABLE vbs_counts (id INTEGER, name VARCHAR(40))", "CREATE", -2},
        {"INSERT INTO vbs_counts VALUES (1, 'a'), (2, 'b'), (3, 'c')", "INSERT", 3},
        {"  -- leading comment\n  update vbs_counts SET name = 'x' WHERE id > 1", "UPDATE", 2},
        {"/* block */ DELETE FROM vbs_counts WHERE id = 1", "DELETE", 1},
        {"DELETE FROM vbs_counts WHERE id = 99", "DELETE", 0},
        {"DROP TABLE vbs_counts", "DROP", -2},
    };
    const std::shared_ptr<SqlConnectionClient> sql = root->sqlConnection();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        EXPECT_FALSE(root->execute(c.sql));
        ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
        EXPECT_EQ(sql->statementType(), c.type);
        if (c.count != -2) {
            EXPECT_EQ(sql->resultCount(), c.count);
        }
        EXPECT_FALSE(root->resultset()) << "a statement without rows leaves no result set";
    }
    EXPECT_EQ(sql->executable("SELECT 1"), true);
    EXPECT_EQ(sql->executable("  -- only a comment\n"), false);
    EXPECT_EQ(sql->executable("/* only a comment */"), false);
    EXPECT_EQ(sql->executable("/*!40101 SET @vorn_x = 1 */"), true) << "a MySQL executable comment is sent";
}

TEST_P(BackendStatementTest, QuestionMarksTakeOneValuePerOccurrence)
{
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbs_params");
    ASSERT_TRUE(root->run("CREATE TABLE vbs_params (id INTEGER, name VARCHAR(40), note VARCHAR(40))"));
    ASSERT_TRUE(
        root->run("INSERT INTO vbs_params VALUES (?, ?, ?)", {"1", QString("Zoë ☃ 漢字"), QVariant()}));
    ASSERT_TRUE(root->run("INSERT INTO vbs_params VALUES (?, ?, ?)", {"2", "it's", "x"}));

    EXPECT_TRUE(root->execute("SELECT id, name, note FROM vbs_params WHERE id = ? OR name = ? ORDER BY id",
                              {"1", "it's"}));
    const VornResultsetPtr rows = root->resultset();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 2);
    const QVariantMap first = rows->rowValues(1);
    EXPECT_EQ(first.value("name").toString(), QString("Zoë ☃ 漢字"));
    EXPECT_FALSE(first.contains("note")) << "NULL is an absent key";
    EXPECT_EQ(rows->rowValues(2).value("name").toString(), "it's");

    EXPECT_FALSE(root->execute("SELECT nonexistent_column FROM vbs_params"));
    EXPECT_FALSE(root->lastActionSuccessful());
    EXPECT_TRUE(root->lastErrorMessage().contains("nonexistent_column"))
        << root->lastErrorMessage().toStdString();
    EXPECT_TRUE(root->isConnected()) << "a failed statement is not a broken connection";
    root->execute("DROP TABLE vbs_params");
}

TEST_P(BackendStatementTest, CommitRollbackAndUncommittedChanges)
{
    auto setup = connectedClient(1);
    setup->execute("DROP TABLE IF EXISTS vbs_tx");
    ASSERT_TRUE(setup->run("CREATE TABLE vbs_tx (id INTEGER)"));
    setup.reset();

    auto root = connectedClient(0);
    EXPECT_FALSE(root->dirty());
    ASSERT_TRUE(root->run("SELECT id FROM vbs_tx"));
    EXPECT_FALSE(root->dirty()) << "reading changes nothing";
    ASSERT_TRUE(root->run("INSERT INTO vbs_tx VALUES (1)"));
    EXPECT_TRUE(root->dirty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->dirtySeconds() >= 1; }, 5000));
    root->resetDirtySeconds();
    EXPECT_EQ(root->dirtySeconds(), 0);
    EXPECT_TRUE(root->dirty());

    root->rollback();
    ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_FALSE(root->dirty());
    EXPECT_EQ(firstValue(*root, "SELECT count(*) AS n FROM vbs_tx", "n").toString(), "0");

    ASSERT_TRUE(root->run("INSERT INTO vbs_tx VALUES (2)"));
    root->commit();
    ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_FALSE(root->dirty());
    root.reset();

    auto other = connectedClient(1);
    EXPECT_EQ(firstValue(*other, "SELECT count(*) AS n FROM vbs_tx", "n").toString(), "1");
    ASSERT_TRUE(other->run("INSERT INTO vbs_tx VALUES (3)"));
    EXPECT_FALSE(other->dirty()) << "auto-commit leaves nothing to commit";
    other->commit();
    EXPECT_TRUE(other->lastActionSuccessful());
    other->execute("DROP TABLE vbs_tx");
}

TEST_P(BackendStatementTest, AFailureLeavesNoTransactionToBeEnded)
{
    auto root = connectedClient(0);
    EXPECT_FALSE(root->execute("SELECT * FROM vbs_no_such_table"));
    // PostgreSQL's failure is rolled back to the statement's savepoint: the transaction goes on.
    EXPECT_FALSE(root->dirty());
    EXPECT_TRUE(root->run("SELECT 1"));
    root->rollback();
    EXPECT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_FALSE(root->dirty());
    EXPECT_TRUE(root->run("SELECT 1"));
}

TEST_P(BackendStatementTest, AnAutoCommitQueryWhoseCommitFailsIsAFailedStatement)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL defers foreign keys to the commit";
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbs_child");
    root->execute("DROP TABLE IF EXISTS vbs_parent");
    ASSERT_TRUE(root->run("CREATE TABLE vbs_parent (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(root->run("CREATE TABLE vbs_child (id INTEGER, parent INTEGER REFERENCES vbs_parent "
                          "DEFERRABLE INITIALLY DEFERRED)"));
    // One row, and more rows than the first portion: the check comes at the commit either way.
    for (const QString rows : {"VALUES (1, 99)", "SELECT g, 99 FROM generate_series(1, 500) g"}) {
        SCOPED_TRACE(rows.toStdString());
        const bool producedRows =
            root->execute("WITH ins AS (INSERT INTO vbs_child " + rows + " RETURNING id) SELECT id FROM ins");
        EXPECT_FALSE(root->lastActionSuccessful());
        EXPECT_TRUE(root->lastErrorMessage().contains("foreign key"))
            << root->lastErrorMessage().toStdString();
        EXPECT_FALSE(producedRows);
        EXPECT_FALSE(root->resultset()) << "no rows of a statement that did not happen";
        EXPECT_TRUE(root->isConnected());
    }
    EXPECT_EQ(firstValue(*root, "SELECT count(*) AS n FROM vbs_child", "n").toString(), "0");

    // A commit that holds keeps the statement's rows and changes.
    EXPECT_TRUE(
        root->execute("WITH ins AS (INSERT INTO vbs_parent VALUES (99) RETURNING id) SELECT id FROM ins"));
    EXPECT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    auto other = connectedClient(1);
    EXPECT_EQ(firstValue(*other, "SELECT count(*) AS n FROM vbs_parent", "n").toString(), "1");
    root->execute("DROP TABLE vbs_child");
    root->execute("DROP TABLE vbs_parent");
}

// An auto-commit query that writes nothing streams from a transaction of the backend's own, whatever its
// function took besides (a table lock): its rows come a portion at a time, and what it holds goes with its
// cursor, leaving no transaction behind.
TEST_P(BackendStatementTest, AnAutoCommitQueryThatOnlyLocksStreamsUntilItsCursorEnds)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL streams a query in a transaction of its own";
    auto root = connectedClient(1);
    auto observer = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbs_locked");
    ASSERT_TRUE(root->run("CREATE TABLE vbs_locked (n INTEGER)"));
    ASSERT_TRUE(root->run("CREATE OR REPLACE FUNCTION vbs_lock_then(n int) RETURNS int AS $$ "
                          "LOCK TABLE vbs_locked IN EXCLUSIVE MODE; SELECT n $$ LANGUAGE sql VOLATILE"));
    const QString pid = firstValue(*root, "SELECT pg_backend_pid() AS pid", "pid").toString();
    const QString held = "SELECT count(*) AS n FROM pg_locks WHERE pid = " + pid +
                         " AND relation = 'vbs_locked'::regclass AND mode = 'ExclusiveLock'";

    ASSERT_TRUE(root->execute("SELECT vbs_lock_then(g) AS n FROM generate_series(1, 1000) g"))
        << root->lastErrorMessage().toStdString();
    const VornResultsetPtr rows = root->resultset();
    ASSERT_TRUE(rows);
    EXPECT_FALSE(rows->fullyLoaded()) << "a query that wrote nothing is not read whole";
    EXPECT_EQ(firstValue(*observer, held, "n").toInt(), 1) << "the cursor still reads";
    EXPECT_FALSE(root->dirty());
    while (root->lastActionSuccessful() && !rows->fullyLoaded())
        rows->preload();
    EXPECT_EQ(rows->rowCount(), 1000);
    EXPECT_EQ(firstValue(*observer, held, "n").toInt(), 0) << "the lock went with the cursor";
    EXPECT_FALSE(root->transactionOpen());
    root->execute("DROP FUNCTION vbs_lock_then(int)");
    root->execute("DROP TABLE vbs_locked");
}

// Every statement reaches the server once, whatever it does: what a rollback does not undo (a session's
// advisory lock, a sequence's next value, a sleep) must never happen twice. Each query takes a session lock
// of its own key once per time the server receives it (a lock taken in a transaction that is rolled back
// stays), and the root counts how often it holds that lock. A write that comes only late in the rows
// lands once too, committed with the query.
TEST_P(BackendStatementTest, EveryStatementReachesTheServerOnce)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL streams a query in a transaction of its own";
    auto setup = connectedClient(1);
    setup->execute("DROP VIEW IF EXISTS vbs_sent_view");
    setup->execute("DROP TABLE IF EXISTS vbs_log");
    setup->execute("DROP SEQUENCE IF EXISTS vbs_seq");
    ASSERT_TRUE(setup->run("CREATE TABLE vbs_log (n INTEGER)"));
    ASSERT_TRUE(setup->run("CREATE SEQUENCE vbs_seq"));
    ASSERT_TRUE(setup->run("CREATE OR REPLACE FUNCTION vbs_log_from(n int, first int) RETURNS int AS $$ "
                           "BEGIN IF n >= first THEN INSERT INTO vbs_log VALUES (n); END IF; RETURN n; END "
                           "$$ LANGUAGE plpgsql"));
    ASSERT_TRUE(setup->run("CREATE OR REPLACE FUNCTION vbs_sent(k int) RETURNS int AS $$ "
                           "SELECT pg_advisory_lock(k); SELECT k $$ LANGUAGE sql VOLATILE"));
    ASSERT_TRUE(setup->run("CREATE OR REPLACE FUNCTION vbs_held(k int) RETURNS int AS $$ DECLARE n int := 0; "
                           "BEGIN WHILE pg_advisory_unlock(k) LOOP n := n + 1; END LOOP; RETURN n; END $$ "
                           "LANGUAGE plpgsql SET client_min_messages = error"));
    ASSERT_TRUE(setup->run("CREATE OR REPLACE FUNCTION vbs_sent_routine() RETURNS bigint AS $$ "
                           "SELECT vbs_sent(9); SELECT nextval('vbs_seq') $$ LANGUAGE sql VOLATILE"));
    ASSERT_TRUE(setup->run("CREATE VIEW vbs_sent_view AS SELECT (SELECT vbs_sent(8)) AS sent, "
                           "nextval('vbs_seq') AS next"));
    // Each read of the table's one row calls the policy's function once, its owner's reads too.
    setup->execute("DROP TABLE IF EXISTS vbs_sent_table");
    ASSERT_TRUE(setup->run("CREATE TABLE vbs_sent_table (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(setup->run("INSERT INTO vbs_sent_table VALUES (1)"));
    ASSERT_TRUE(setup->run("ALTER TABLE vbs_sent_table ENABLE ROW LEVEL SECURITY"));
    ASSERT_TRUE(setup->run("ALTER TABLE vbs_sent_table FORCE ROW LEVEL SECURITY"));
    ASSERT_TRUE(setup->run("CREATE POLICY vbs_sent_rows ON vbs_sent_table USING (vbs_sent(10) > 0)"));
    auto logged = [&] { return firstValue(*setup, "SELECT count(*) AS n FROM vbs_log", "n").toInt(); };
    // Whether another session can take the lock now (and gives it back at once).
    auto free = [&](int key) {
        return firstValue(*setup, QString("SELECT pg_try_advisory_lock(%1) AS got").arg(key), "got")
                   .toBool() &&
               firstValue(*setup, QString("SELECT pg_advisory_unlock(%1) AS gone").arg(key), "gone").toBool();
    };
    auto loadAll = [](TestRootClient &on) {
        const VornResultsetPtr rows = on.resultset();
        while (rows && on.lastActionSuccessful() && !rows->fullyLoaded())
            rows->preload();
        return rows ? rows->rowCount() : -1;
    };

    struct Query {
        QString what;
        int key;
        QString sql;
        int rows;
        int writes;
    };
    const std::vector<Query> queries{
        {"a plain SELECT", 1, "SELECT (SELECT vbs_sent(1)) AS sent, g FROM generate_series(1, 3) g", 3, 0},
        {"a write through a function", 2,
         "SELECT (SELECT vbs_sent(2)) AS sent, vbs_log_from(g, 1) AS n FROM generate_series(1, 3) g", 3, 3},
        {"an advisory lock", 77, "SELECT pg_advisory_lock(77), vbs_log_from(1, 1) AS n", 1, 1},
        {"a sequence's next value", 4, "SELECT (SELECT vbs_sent(4)) AS sent, nextval('vbs_seq') AS next", 1,
         0},
        {"a write only at row 500", 5,
         "SELECT (SELECT vbs_sent(5)) AS sent, vbs_log_from(g, 500) AS n FROM generate_series(1, 600) g", 600,
         101},
    };
    struct Mode {
        QString what;
        int flags;
        bool ownBegin;
    };
    const std::vector<Mode> modes{
        {"auto-commit", 1, false}, {"manual commit", 0, false}, {"the script's BEGIN", 1, true}};
    // How the driver sends it: once; again and again as text, which the driver never prepares on the
    // server; with a parameter again and again, past the driver's prepare threshold (5), when the server
    // keeps the statement prepared and runs it by name.
    struct Sending {
        QString what;
        int runs;
        bool parameter;
    };
    const std::vector<Sending> sendings{{"once", 1, false},
                                        {"again and again as text", 7, false},
                                        {"with a parameter, past the prepare threshold", 7, true}};
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.what.toStdString());
        auto root = connectedClient(mode.flags, 0);
        for (const Sending &sending : sendings) {
            SCOPED_TRACE(sending.what.toStdString());
            for (const Query &query : queries) {
                SCOPED_TRACE(query.what.toStdString());
                const int before = logged();
                const QString sql = query.sql + (sending.parameter ? " WHERE ? = 1" : " WHERE 1 = 1");
                const QVariantList parameters =
                    sending.parameter ? QVariantList{QVariant(QStringLiteral("1"))} : QVariantList{};
                for (int run = 0; run < sending.runs; ++run) {
                    if (mode.ownBegin) {
                        ASSERT_TRUE(root->run("BEGIN"));
                    }
                    ASSERT_TRUE(root->execute(sql, parameters)) << root->lastErrorMessage().toStdString();
                    EXPECT_EQ(loadAll(*root), query.rows);
                    EXPECT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
                    if (mode.ownBegin) {
                        EXPECT_TRUE(root->run("COMMIT"));
                    } else if (mode.flags == 0) {
                        root->commit();
                    }
                }
                EXPECT_EQ(logged() - before, query.writes * sending.runs)
                    << "the writes land once, committed";
                EXPECT_FALSE(free(query.key)) << "the query's session holds the lock";
                // As many unlocks as runs give it up: another session can take it then.
                EXPECT_EQ(firstValue(*root, QString("SELECT vbs_held(%1) AS n").arg(query.key), "n").toInt(),
                          sending.runs)
                    << "the server received the query once per run";
                EXPECT_TRUE(free(query.key));
                // Past the threshold the server holds a statement with parameters prepared, as sent.
                const QString sent = QString(sql).replace("?", "$1").replace("'", "''");
                EXPECT_EQ(firstValue(*root,
                                     "SELECT count(*) AS n FROM pg_prepared_statements WHERE statement = '" +
                                         sent + "'",
                                     "n")
                              .toInt(),
                          sending.parameter && sending.runs > 5 ? 1 : 0);
            }
        }
    }

    // The roads that do not pass the editor's statements: a view loaded from the browser and read again, a
    // table read again after Commit and after Rollback, a routine run as a procedure and an assistant's
    // script. The root commits by hand, as the table's road needs.
    auto root = connectedClient(0, 0);
    const QString schema = root->browser()->selectedSchema();
    struct Road {
        QString what;
        int key;
        int sent;
        std::function<void()> run;
    };
    const std::vector<Road> roads{
        {"a view loaded from the browser and read again", 8, 2,
         [&] {
             EXPECT_TRUE(root->browser()->selectElement(schema, "VIEW", "vbs_sent_view").successful);
             root->browser()->refresh();
         }},
        {"a table read again after Commit and after Rollback", 10, 3,
         [&] {
             EXPECT_TRUE(root->browser()->selectElement(schema, "TABLE", "vbs_sent_table").successful);
             root->commit();
             root->browser()->refresh();
             root->rollback();
             root->browser()->refresh();
         }},
        {"a routine run", 9, 1,
         [&] {
             root->browser()->selectElement(schema, "FUNCTION", "vbs_sent_routine");
             const std::shared_ptr<VornProcedureClient> procedure = root->procedure();
             ASSERT_TRUE(procedure);
             procedure->doExecute();
         }},
        {"an assistant's script", 11, 1,
         [&] {
             const std::shared_ptr<VornAssistantClient> assistant = VornAssistantClient::ofRoot(*root);
             ASSERT_TRUE(assistant);
             EXPECT_TRUE(assistant->executeScript({"SELECT vbs_sent(11)"}).outcome.successful);
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what.toStdString());
        road.run();
        EXPECT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
        EXPECT_EQ(firstValue(*root, QString("SELECT vbs_held(%1) AS n").arg(road.key), "n").toInt(),
                  road.sent)
            << "the server received each once";
    }
    root.reset();

    setup->execute("DROP VIEW vbs_sent_view");
    setup->execute("DROP TABLE vbs_sent_table");
    for (const QString function :
         {"vbs_log_from(int, int)", "vbs_sent_routine()", "vbs_sent(int)", "vbs_held(int)"})
        setup->execute("DROP FUNCTION " + function);
    setup->execute("DROP SEQUENCE vbs_seq");
    setup->execute("DROP TABLE vbs_log");
}

// A result is read again (Refresh, an export) by running its statement again: a statement whose words say
// it writes, though it answers rows, is refused that, so its write happens once.
TEST_P(BackendStatementTest, AResultWhoseStatementWritesIsNotReadAgain)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL's statements that write answer rows this way";
    auto setup = connectedClient(1);
    setup->execute("DROP TABLE IF EXISTS vbs_again");
    ASSERT_TRUE(setup->run("CREATE TABLE vbs_again (id INTEGER)"));
    auto count = [&] { return firstValue(*setup, "SELECT count(*) AS n FROM vbs_again", "n").toInt(); };
    const QStringList writing{
        "WITH ins AS (INSERT INTO vbs_again VALUES (1) RETURNING id) SELECT id FROM ins",
        "with keep as (select 1), ins as ( -- a new row\n insert into vbs_again values (2) returning *) "
        "select * from ins",
        "EXPLAIN (ANALYZE, COSTS OFF) INSERT INTO vbs_again VALUES (3)",
    };
    for (const int flags : {1, 0}) {
        SCOPED_TRACE(flags ? "auto-commit" : "manual commit");
        auto root = connectedClient(flags);
        for (const QString &sql : writing) {
            SCOPED_TRACE(sql.toStdString());
            const int before = count();
            ASSERT_TRUE(root->execute(sql)) << root->lastErrorMessage().toStdString();
            if (flags == 0)
                root->commit();
            EXPECT_EQ(count(), before + 1);
            EXPECT_FALSE(root->browser()->canRefresh());
            root->browser()->refresh();
            EXPECT_FALSE(root->lastActionSuccessful());
            const VornResultsetPtr rows = root->resultset();
            ASSERT_TRUE(rows);
            auto cursor = VornExportCursorClient::forResultset(*rows);
            ASSERT_TRUE(cursor);
            EXPECT_FALSE(cursor->beginCsvCopy({"id"}, ',', false, 0));
            EXPECT_FALSE(cursor->begin());
            EXPECT_TRUE(cursor->failure().contains("changes data")) << cursor->failure().toStdString();
            cursor->close();
            if (flags == 0)
                root->commit();
            EXPECT_EQ(count(), before + 1) << "written once";
        }
        // A query that only reads is read again.
        ASSERT_TRUE(root->execute("WITH w AS (SELECT id FROM vbs_again) SELECT id FROM w"));
        EXPECT_TRUE(root->browser()->canRefresh());
        auto cursor = VornExportCursorClient::forResultset(*root->resultset());
        ASSERT_TRUE(cursor);
        EXPECT_TRUE(cursor->begin()) << cursor->failure().toStdString();
        cursor->close();
    }
    setup->execute("DROP TABLE vbs_again");
}

// An export of a query's result runs the query again: in auto-commit mode where a function it calls would
// write (a row, a sequence's next value) the export is refused before it runs, and nothing is written a
// second time; the database's copy, which would commit the write, is not used for it.
TEST_P(BackendStatementTest, AnExportOfAQueryResultWritesNothingAgain)
{
    const QString type = GetParam();
    if (type == "SQLite")
        GTEST_SKIP() << "SQLite's queries call no function that writes";
    auto setup = connectedClient(1);
    setup->execute("DROP TABLE IF EXISTS vbs_export_log");
    setup->execute("DROP SEQUENCE IF EXISTS vbs_export_seq");
    ASSERT_TRUE(setup->run("CREATE TABLE vbs_export_log (n INTEGER)"));
    ASSERT_TRUE(setup->run("CREATE SEQUENCE vbs_export_seq"));
    if (type == "PostgreSQL") {
        ASSERT_TRUE(setup->run("CREATE OR REPLACE FUNCTION vbs_export_touch() RETURNS int AS $$ BEGIN "
                               "INSERT INTO vbs_export_log VALUES (1); RETURN 1; END $$ LANGUAGE plpgsql"));
    } else {
        setup->execute("DROP FUNCTION IF EXISTS vbs_export_touch");
        ASSERT_TRUE(setup->run("CREATE FUNCTION vbs_export_touch() RETURNS INT MODIFIES SQL DATA BEGIN "
                               "INSERT INTO vbs_export_log VALUES (1); RETURN 1; END"));
    }
    // Refused before it runs: the function and the sequence are named in the words.
    const QString refusal = QStringLiteral("it is not run again");
    auto logged = [&] { return firstValue(*setup, "SELECT count(*) AS n FROM vbs_export_log", "n").toInt(); };
    // How far the sequence went: another session's next value.
    auto following = [&] {
        return firstValue(*setup,
                          type == "PostgreSQL" ? "SELECT nextval('vbs_export_seq') AS n"
                                               : "SELECT NEXTVAL(vbs_export_seq) AS n",
                          "n")
            .toInt();
    };
    const QStringList queries{"SELECT vbs_export_touch() AS n", type == "PostgreSQL"
                                                                    ? "SELECT nextval('vbs_export_seq') AS n"
                                                                    : "SELECT NEXTVAL(vbs_export_seq) AS n"};
    auto root = connectedClient(1);
    for (const QString &sql : queries) {
        SCOPED_TRACE(sql.toStdString());
        ASSERT_TRUE(root->execute(sql)) << root->lastErrorMessage().toStdString();
        const int rows = logged();
        const int next = following();
        const VornResultsetPtr result = root->resultset();
        ASSERT_TRUE(result);
        auto copy = VornExportCursorClient::forResultset(*result);
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->beginCsvCopy({"n"}, ',', false, 0));
        copy->close();
        auto cursor = VornExportCursorClient::forResultset(*result);
        ASSERT_TRUE(cursor);
        EXPECT_FALSE(cursor->begin());
        EXPECT_TRUE(cursor->failure().contains(refusal)) << cursor->failure().toStdString();
        cursor->close();
        EXPECT_EQ(logged(), rows) << "no row written again";
        EXPECT_EQ(following(), next + 1) << "no value taken again";
        EXPECT_TRUE(root->run("INSERT INTO vbs_export_log VALUES (2)")) << "the connection writes on";
        EXPECT_EQ(logged(), rows + 1) << "committed by itself";
    }
    // A query that only reads is exported.
    ASSERT_TRUE(root->execute("SELECT n FROM vbs_export_log"));
    auto cursor = VornExportCursorClient::forResultset(*root->resultset());
    ASSERT_TRUE(cursor);
    EXPECT_TRUE(cursor->begin()) << cursor->failure().toStdString();
    cursor->close();
    root.reset();
    setup->execute("DROP FUNCTION vbs_export_touch" + QString(type == "PostgreSQL" ? "()" : ""));
    setup->execute("DROP SEQUENCE vbs_export_seq");
    setup->execute("DROP TABLE vbs_export_log");
}

// Where every transaction is read-only, a query that writes fails with the server's own word, once.
TEST_P(BackendStatementTest, AWriteOnAServerThatRefusesWritesFailsWithItsWord)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "a read-only default for every transaction";
    auto setup = connectedClient(1);
    setup->execute("DROP TABLE IF EXISTS vbs_refused");
    ASSERT_TRUE(setup->run("CREATE TABLE vbs_refused (n INTEGER)"));
    ASSERT_TRUE(setup->run("CREATE OR REPLACE FUNCTION vbs_refused_write() RETURNS int AS $$ "
                           "BEGIN INSERT INTO vbs_refused VALUES (1); RETURN 1; END $$ LANGUAGE plpgsql"));
    auto root = connectedClient(1, 0);
    ASSERT_TRUE(root->run("SET default_transaction_read_only = on"));
    EXPECT_FALSE(root->execute("SELECT vbs_refused_write() AS n"));
    EXPECT_FALSE(root->lastActionSuccessful());
    EXPECT_TRUE(root->lastErrorMessage().contains("read-only")) << root->lastErrorMessage().toStdString();
    ASSERT_TRUE(root->run("SET default_transaction_read_only = off"));
    EXPECT_TRUE(root->run("SELECT 1")) << "the connection works on";
    EXPECT_EQ(firstValue(*setup, "SELECT count(*) AS n FROM vbs_refused", "n").toInt(), 0);
    root.reset();
    setup->execute("DROP FUNCTION vbs_refused_write()");
    setup->execute("DROP TABLE vbs_refused");
}

TEST_P(BackendStatementTest, ManualCommitCountsEveryStatementThatMayHaveWritten)
{
    const QString type = GetParam();
    auto setup = connectedClient(1);
    setup->execute("DROP TABLE IF EXISTS vbs_work");
    setup->execute("DROP TABLE IF EXISTS vbs_copy");
    ASSERT_TRUE(setup->run("CREATE TABLE vbs_work (id INTEGER)"));
    ASSERT_TRUE(setup->run("INSERT INTO vbs_work VALUES (1)"));
    if (type == "PostgreSQL") {
        ASSERT_TRUE(setup->run("CREATE OR REPLACE FUNCTION vbs_touch() RETURNS int AS $$ BEGIN "
                               "INSERT INTO vbs_work VALUES (0); RETURN 1; END $$ LANGUAGE plpgsql"));
    } else if (type == "MySQL") {
        setup->execute("DROP FUNCTION IF EXISTS vbs_touch");
        ASSERT_TRUE(setup->run("CREATE FUNCTION vbs_touch() RETURNS INT MODIFIES SQL DATA BEGIN "
                               "INSERT INTO vbs_work VALUES (0); RETURN 1; END"));
    }
    struct Case {
        QString sql;
        bool dirty;
    };
    std::vector<Case> cases{
        {"SELECT id FROM vbs_work", false},
        {"WITH w AS (SELECT id FROM vbs_work) SELECT id FROM w", false},
        {"INSERT INTO vbs_work VALUES (2)", true},
    };
    if (type == "PostgreSQL") {
        cases.push_back({"SELECT vbs_touch()", true});
        cases.push_back({"SELECT vbs_touch() FROM generate_series(1, 150)", true});
        cases.push_back(
            {"WITH ins AS (INSERT INTO vbs_work VALUES (3) RETURNING id) SELECT id FROM ins", true});
        cases.push_back({"SELECT id INTO vbs_copy FROM vbs_work", true});
        cases.push_back({"UPDATE vbs_work SET id = 4 WHERE 1 = 0", false});
    } else if (type == "MySQL") {
        cases.push_back({"SELECT vbs_touch()", true});
        cases.push_back({"SELECT vbs_touch() FROM seq_1_to_150", true});
        cases.push_back({"SELECT id INTO @vbs_id FROM vbs_work LIMIT 1", false});
        cases.push_back({"UPDATE vbs_work SET id = 4 WHERE 1 = 0", false});
    }
    auto root = connectedClient(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        ASSERT_TRUE(root->run(c.sql));
        // MariaDB's driver would read a result that still streams whole to ask about it: the server is
        // asked once its rows are read, or when it closes after a moment left idle.
        if (c.dirty) {
            ASSERT_WAIT_FOR_MS(root->dirty(), 5000);
        } else {
            EXPECT_FALSE(root->dirty());
        }
        // A read after a change leaves the change counted.
        ASSERT_TRUE(root->run("SELECT id FROM vbs_work"));
        EXPECT_EQ(root->dirty(), c.dirty);
        root->rollback();
        ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
        EXPECT_FALSE(root->dirty());
    }
    // Committing leaves nothing counted, for the statements after it too.
    ASSERT_TRUE(root->run("INSERT INTO vbs_work VALUES (5)"));
    root->commit();
    ASSERT_TRUE(root->run("SELECT id FROM vbs_work"));
    EXPECT_FALSE(root->dirty());
    ASSERT_TRUE(root->run("INSERT INTO vbs_work VALUES (6)"));
    ASSERT_TRUE(root->run("COMMIT"));
    ASSERT_TRUE(root->run("SELECT id FROM vbs_work"));
    EXPECT_FALSE(root->dirty());
    root.reset();

    if (type != "SQLite")
        setup->execute(type == "PostgreSQL" ? "DROP FUNCTION vbs_touch()" : "DROP FUNCTION vbs_touch");
    setup->execute("DROP TABLE IF EXISTS vbs_copy");
    setup->execute("DROP TABLE vbs_work");
}

// A root given up ends its connection, and with it the transaction open there, at once: nothing is left
// to the VM's collector, whose finalizer of the driver's connection would close it only once a collection
// found it unreachable, and never while anything still reaches it (here a result the test still holds,
// as a grid may). Until then the transaction would hold what it took, and another session's DROP TABLE
// would wait for it.
TEST_P(BackendStatementTest, ARootGivenUpEndsItsTransactionAtOnce)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "the server's list of sessions and their transactions";
    auto observer = connectedClient(1);
    observer->execute("DROP TABLE IF EXISTS vbs_given_up");
    ASSERT_TRUE(observer->run("CREATE TABLE vbs_given_up (id INTEGER)"));
    const QString name = "Vorn given up";
    const QString openTransactions = "SELECT count(*) AS n FROM pg_stat_activity WHERE application_name = '" +
                                     name + "' AND state LIKE 'idle in transaction%'";
    auto root = connectedClient(0, 2000, true, name);
    ASSERT_TRUE(root->execute("SELECT id FROM vbs_given_up"));
    const VornResultsetPtr held = root->resultset();
    ASSERT_TRUE(held);
    EXPECT_EQ(valueOf(*observer, openTransactions), "1") << "the user's transaction stays open";
    root.reset();
    VORN_WAIT_UNTIL(valueOf(*observer, openTransactions) == "0", 20000);
    EXPECT_EQ(valueOf(*observer, openTransactions), "0");
    EXPECT_TRUE(observer->run("SET lock_timeout = '20s'"));
    EXPECT_TRUE(observer->run("DROP TABLE vbs_given_up"));
}

TEST_P(BackendStatementTest, DataDefinitionCommitsWhereTheDatabaseSaysSo)
{
    auto root = connectedClient(0);
    root->execute("DROP TABLE IF EXISTS vbs_ddl");
    root->commit();
    ASSERT_TRUE(root->run("CREATE TABLE vbs_ddl (id INTEGER)"));
    const bool implicitCommit = root->dataDefinitionCausesTransactionCommit();
    EXPECT_EQ(implicitCommit, GetParam() == "MySQL");
    EXPECT_EQ(root->dirty(), !implicitCommit);
    root->commit();
    root->execute("DROP TABLE vbs_ddl");
    root->commit();
}

TEST_P(BackendStatementTest, ALongStatementIsCancelledFromAnotherThread)
{
    auto root = connectedClient(1);
    bool producedRows = true;
    QString outcome;
    JavaThread statement([&] {
        producedRows = root->execute(longStatement());
        outcome = root->lastErrorMessage();
    });
    const std::shared_ptr<VornBrowserClient> browser = root->browser();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->canStopStoppableStatement(); }, 10000));
    // Getters answer while the statement holds the connection.
    EXPECT_TRUE(root->hasConnection());
    EXPECT_FALSE(root->dirty());
    root->sqlConnection()->cancelQuery();
    statement.join();
    EXPECT_FALSE(producedRows);
    EXPECT_EQ(outcome, "CANCELLED");
    EXPECT_TRUE(root->isConnected());
    EXPECT_TRUE(root->run("SELECT 1")) << "the connection works after a cancel";
}

TEST_P(BackendStatementTest, AStopBeforeTheStatementReachesTheServerStopsIt)
{
    auto root = connectedClient(1);
    const std::shared_ptr<SqlConnectionClient> sql = root->sqlConnection();
    // The editor reserves the root, starts its worker, and the user stops before the statement is sent.
    ASSERT_TRUE(root->reserveRoot("SQL Statement Execution"));
    sql->cancelQuery();
    std::atomic<bool> done{false};
    QString outcome;
    JavaThread statement([&] {
        root->execute(longStatement());
        outcome = root->lastErrorMessage();
        done = true;
    });
    VORN_WAIT_UNTIL(done, 20000);
    const bool stopped = done;
    if (!stopped)
        sql->cancelQuery(); // ends the statement that ran on
    statement.join();
    EXPECT_TRUE(stopped) << "the early Stop was lost";
    EXPECT_EQ(outcome, "CANCELLED");
    root->releaseReservedRoot();

    // The Stop belonged to that action: neither the next reserved action nor an unreserved one is stopped.
    ASSERT_TRUE(root->reserveRoot("SQL Statement Execution"));
    EXPECT_TRUE(root->run("SELECT 1"));
    root->releaseReservedRoot();
    sql->cancelQuery(); // nothing runs and nothing is reserved
    EXPECT_TRUE(root->run("SELECT 1"));
}

TEST_P(BackendStatementTest, AConnectionKilledByTheServerIsFoundBrokenByTheNextAction)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a local file has no server to end the connection";
    auto root = connectedClient(1);
    auto killer = connectedClient(1);
    const QString ownId =
        GetParam() == "PostgreSQL" ? "SELECT pg_backend_pid() AS id" : "SELECT CONNECTION_ID() AS id";
    const QString id = firstValue(*root, ownId, "id").toString();
    ASSERT_TRUE(
        killer->run(GetParam() == "PostgreSQL" ? "SELECT pg_terminate_backend(" + id + ")" : "KILL " + id));

    EXPECT_TRUE(root->isConnected()) << "nothing is known before the next action";
    EXPECT_FALSE(root->execute("SELECT 1"));
    EXPECT_FALSE(root->lastActionSuccessful());
    EXPECT_FALSE(root->isConnected());
    EXPECT_TRUE(root->hasConnection()) << "the connection object stays until it is ended";
    root->endConnection();
    EXPECT_FALSE(root->hasConnection());
}

TEST_P(BackendStatementTest, EachThreadReadsTheOutcomeOfItsOwnLastAction)
{
    auto root = connectedClient(1);
    std::promise<void> executed;
    std::promise<void> focusChecked;
    bool workerSucceeded = true;
    QString workerMessage;
    JavaThread worker([&] {
        root->execute("SELECT * FROM vbs_no_such_table");
        executed.set_value();
        focusChecked.get_future().wait();
        workerSucceeded = root->lastActionSuccessful();
        workerMessage = root->lastErrorMessage();
    });
    executed.get_future().wait();
    bool readerSucceeded = true;
    // A thread that made no action of its own sees the latest one.
    JavaThread([&] { readerSucceeded = root->lastActionSuccessful(); }).join();
    EXPECT_FALSE(readerSucceeded);
    // The main thread's focus check in between must not hide the worker's failure from the worker.
    EXPECT_TRUE(root->allowFocusChange());
    EXPECT_TRUE(root->lastActionSuccessful());
    focusChecked.set_value();
    worker.join();
    EXPECT_FALSE(workerSucceeded);
    EXPECT_TRUE(workerMessage.contains("vbs_no_such_table")) << workerMessage.toStdString();
}

TEST(BackendStatementErrorTest, AJavaErrorInsideAnActionIsAFailure)
{
    // Two lists that hold each other: the SQLite driver binds an unknown value through its text, and
    // writing that text overflows the stack.
    QTemporaryDir folder;
    TestRootClient root;
    ASSERT_TRUE(root.connect(sqliteTarget(folder)));
    const QoJavaObjectPtr lists = JavaVm::listsHoldingEachOther(startedBackend());
    ASSERT_TRUE(lists);

    EXPECT_FALSE(root.execute("SELECT ? AS v", {QVariant::fromValue(lists)}));
    EXPECT_FALSE(root.lastActionSuccessful());
    EXPECT_EQ(root.lastErrorMessage(), "StackOverflowError");
    EXPECT_TRUE(root.run("SELECT 1")) << "the connection is free again";
}

// SQLite's driver runs the first statement of a text and drops the rest without a word: such a text is
// refused before anything runs, naming what would have been lost. A NUL is refused everywhere.
TEST_P(BackendStatementTest, TextThatWouldRunOnlyInPartIsRefusedBeforeAnythingRuns)
{
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbs_part");
    const QString nul = "SELECT 'a" + QString(QChar(0)) + "b'";
    EXPECT_FALSE(root->execute(nul));
    EXPECT_FALSE(root->lastActionSuccessful());
    EXPECT_TRUE(root->lastErrorMessage().contains("NUL character (code 0) at position 10"))
        << root->lastErrorMessage().toStdString();
    EXPECT_TRUE(root->run("SELECT 1")) << "the connection is still there";
    if (GetParam() != "SQLite")
        return;
    struct Case {
        QString sql;
        QString leftOut; // empty: the whole text runs
    };
    const Case cases[] = {
        {"CREATE TABLE vbs_part (x); INSERT INTO vbs_part VALUES (42)", "INSERT INTO vbs_part VALUES (42)"},
        {"CREATE TABLE [it's; here] (x); CREATE TABLE `semi;colon` (y);", "CREATE TABLE `semi;colon` (y);"},
        {"CREATE TRIGGER vbs_t AFTER INSERT ON vbs_part BEGIN SELECT 1; SELECT 2; END; SELECT 3", "SELECT 3"},
        {"SELECT 'a;' AS \"b;\", [c;] FROM (SELECT 1 AS [c;]); -- done\n;", ""},
        {"/* ; */ SELECT 1 -- ;\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        root->execute(c.sql);
        if (c.leftOut.isEmpty()) {
            EXPECT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
            continue;
        }
        EXPECT_FALSE(root->lastActionSuccessful());
        EXPECT_TRUE(root->lastErrorMessage().endsWith("The text after the first statement: " + c.leftOut))
            << root->lastErrorMessage().toStdString();
    }
    EXPECT_EQ(firstValue(*root,
                         "SELECT count(*) AS n FROM sqlite_master WHERE name IN ('vbs_part', 'it''s; here')",
                         "n")
                  .toInt(),
              0)
        << "no statement of a refused text ran";
}
