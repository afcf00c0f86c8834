// The user's transaction is the user's. In manual-commit mode what a statement of the user's took (a
// row locked FOR UPDATE, a table lock, an advisory lock, an isolation level, also one set right after
// BEGIN) holds until the user's Commit or Rollback, however many of the program's own reads run
// meanwhile; a second session watches (pg_locks, an update that waits for the row). In auto-commit mode a
// script's own BEGIN ... COMMIT runs as the database's own client runs it, and a failure inside it does
// not take the earlier work with it.
#include "BackendTestSupport.h"
#include "WaitFor.h"
#include "client/SqlConnectionClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

const QString table = QStringLiteral("ut_rows");
const QString otherTable = QStringLiteral("ut_other");

class BackendUserTransactionTest : public ObservedDatabaseTest
{
protected:
    void SetUp() override
    {
        startedBackend();
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        observe({table, otherTable}, {"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                                      "INSERT INTO " + table + " VALUES (1, 'one'), (2, 'two')",
                                      "CREATE TABLE " + otherTable + " (id INTEGER PRIMARY KEY)"});
        // A write that waits for a lock gives up at once: the lock is then held.
        if (GetParam() == "PostgreSQL") {
            ASSERT_TRUE(observer->run("SET lock_timeout = '300ms'"));
        } else if (GetParam() == "MySQL") {
            ASSERT_TRUE(observer->run("SET SESSION innodb_lock_wait_timeout = 1"));
        }
    }

    void connectManual()
    {
        root = connectedClient(0);
        ASSERT_TRUE(root);
        schema = root->browser()->selectedSchema();
        sessionId =
            valueOf(*root, GetParam() == "PostgreSQL" ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
        ASSERT_TRUE(root->rollback().successful);
    }

    // What the program reads on its own while the user's transaction is open: a table from the browser,
    // a definition, the result let go of. Each ends a transaction it began itself.
    void programReads()
    {
        root->clearResultset();
        root->browser()->selectElement(schema, "TABLE", otherTable);
        root->browser()->elementDescription(schema, "TABLE", otherTable);
        root->clearResultset();
        root->browser()->elementDescription(schema, "TABLE", table);
    }

    // Another session's update of the row waits for the lock (and gives up).
    bool rowLockedForOthers()
    {
        return !observer->run("UPDATE " + table + " SET name = 'other' WHERE id = 1");
    }

    QString locksOfSession(const QString &condition)
    {
        return valueOf(*observer,
                       "SELECT COUNT(*) FROM pg_locks WHERE pid = " + sessionId + " AND " + condition);
    }

    QString schema;
    QString sessionId;
};

// What the user's statement took stays until the user ends the transaction, by Commit or by Rollback;
// Commit and Rollback are offered all the while, and nothing is left once it has ended.
TEST_P(BackendUserTransactionTest, WhatTheUsersStatementTookHoldsUntilTheUserEndsIt)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite takes no row or table locks of the user's";
    connectManual();
    const bool postgres = GetParam() == "PostgreSQL";
    const struct {
        const char *what;
        bool onMariaDb;
        std::function<void()> take;
        std::function<bool()> held;
    } cases[] = {
        {"row FOR UPDATE", true,
         [&] { EXPECT_TRUE(root->execute("SELECT * FROM " + table + " WHERE id = 1 FOR UPDATE")); },
         [&] { return rowLockedForOthers(); }},
        {"LOCK TABLE", false,
         [&] { EXPECT_TRUE(root->run("LOCK TABLE " + table + " IN ROW EXCLUSIVE MODE")); },
         [&] {
             return locksOfSession("relation = '" + table + "'::regclass AND mode = 'RowExclusiveLock'") ==
                    "1";
         }},
        {"advisory lock", false, [&] { EXPECT_TRUE(root->execute("SELECT pg_advisory_xact_lock(42)")); },
         [&] { return locksOfSession("locktype = 'advisory'") == "1"; }},
        {"isolation level", false,
         [&] { EXPECT_TRUE(root->run("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE")); },
         [&] { return valueOf(*root, "SHOW transaction_isolation") == "serializable"; }},
        {"isolation level after BEGIN", false,
         [&] {
             EXPECT_TRUE(root->run("BEGIN"));
             EXPECT_TRUE(root->run("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
         },
         [&] { return valueOf(*root, "SHOW transaction_isolation") == "repeatable read"; }},
    };
    for (const auto &c : cases) {
        if (!postgres && !c.onMariaDb)
            continue;
        for (const bool commit : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (commit ? ", then Commit" : ", then Rollback"));
            c.take();
            EXPECT_TRUE(root->transactionOpen()) << "Commit and Rollback are offered";
            EXPECT_GE(root->transactionSeconds(), 0);
            programReads();
            EXPECT_TRUE(c.held()) << "still held after the program's own reads";
            EXPECT_TRUE(root->transactionOpen());
            const BackendOutcome ended = commit ? root->commit() : root->rollback();
            ASSERT_TRUE(ended.successful) << ended.errorMessage.toStdString();
            EXPECT_FALSE(root->transactionOpen());
            EXPECT_EQ(root->transactionSeconds(), -1);
            EXPECT_FALSE(c.held()) << "gone once the user ended the transaction";
            root->rollback();
            observer->run("UPDATE " + table + " SET name = 'one' WHERE id = 1");
        }
    }
}

// A read of the browser in manual-commit mode still leaves no transaction behind, and offers nothing to
// commit; the user's statement does, until the user ends it.
TEST_P(BackendUserTransactionTest, OnlyTheProgramsOwnReadsEndTheirTransaction)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "another session cannot see what a SQLite connection holds";
    connectManual();
    programReads();
    EXPECT_FALSE(root->transactionOpen());
    EXPECT_FALSE(root->dirty());
    if (GetParam() == "PostgreSQL") {
        EXPECT_EQ(valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + sessionId), "idle");
    }
    EXPECT_TRUE(root->run("SELECT name FROM " + table + " WHERE id = 2"));
    programReads();
    if (GetParam() == "PostgreSQL") {
        EXPECT_TRUE(root->transactionOpen()) << "PostgreSQL opened a transaction for the user's read";
        EXPECT_EQ(valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + sessionId),
                  "idle in transaction");
    }
    EXPECT_FALSE(root->dirty()) << "a read changes nothing";
    ASSERT_TRUE(root->commit().successful);
    EXPECT_FALSE(root->transactionOpen());
    if (GetParam() == "PostgreSQL") {
        EXPECT_EQ(valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + sessionId), "idle");
    }
}

// In auto-commit mode a script's own BEGIN opens the transaction its statements run in, the queries too;
// a statement that fails inside it takes back only itself, and the script's COMMIT keeps all the rest.
TEST_P(BackendUserTransactionTest, AScriptsOwnBeginRunsInAutoCommitMode)
{
    root = connectedClient(1);
    ASSERT_TRUE(root);
    const QString count = "SELECT COUNT(*) FROM " + table;
    ASSERT_TRUE(root->run("BEGIN"));
    ASSERT_TRUE(root->run("INSERT INTO " + table + " VALUES (3, 'three')"));
    EXPECT_EQ(valueOf(*root, count), "3") << "the query reads inside the script's transaction";
    ASSERT_TRUE(root->run("INSERT INTO " + table + " VALUES (4, 'four')"));
    EXPECT_EQ(valueOf(*observer, count), "2") << "nothing is committed before the script's COMMIT";
    EXPECT_FALSE(root->execute("SELECT * FROM ut_missing"));
    EXPECT_FALSE(root->lastActionSuccessful());
    EXPECT_EQ(valueOf(*root, count), "4") << "the failure took back only itself";
    ASSERT_TRUE(root->run("INSERT INTO " + table + " VALUES (5, 'five')"));
    ASSERT_TRUE(root->run("COMMIT"));
    EXPECT_EQ(valueOf(*observer, count), "5");

    // The script's ROLLBACK undoes its work, reads and all.
    ASSERT_TRUE(root->run("BEGIN"));
    ASSERT_TRUE(root->run("DELETE FROM " + table));
    EXPECT_EQ(valueOf(*root, count), "0");
    ASSERT_TRUE(root->run("ROLLBACK"));
    EXPECT_EQ(valueOf(*observer, count), "5");

    if (GetParam() == "PostgreSQL") {
        // A SET TRANSACTION right after the script's BEGIN, as psql runs it.
        ASSERT_TRUE(root->run("BEGIN"));
        EXPECT_TRUE(root->run("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        EXPECT_EQ(valueOf(*root, "SHOW transaction_isolation"), "repeatable read");
        ASSERT_TRUE(root->run("COMMIT"));
        EXPECT_EQ(valueOf(*root, "SHOW transaction_isolation"), "read committed");
    }
}

// In auto-commit mode the transaction a script's own BEGIN opened is the user's as in manual commit: it
// shows as open, and the program's Commit and Rollback end it. A statement that ends it (the script's
// COMMIT, MariaDB's DDL) leaves nothing open.
TEST_P(BackendUserTransactionTest, AScriptsOwnTransactionInAutoCommitModeIsShownAndEndedByTheProgram)
{
    root = connectedClient(1);
    ASSERT_TRUE(root);
    schema = root->browser()->selectedSchema();
    const QString name = "SELECT name FROM " + table + " WHERE id = 1";
    // A change of the user's inside the transaction, on the editor's road and on the grid's.
    const struct {
        const char *road;
        std::function<void(const QString &)> write;
    } roads[] = {
        {"editor",
         [&](const QString &value) {
             ASSERT_TRUE(root->run("UPDATE " + table + " SET name = '" + value + "' WHERE id = 1"));
         }},
        {"grid",
         [&](const QString &value) {
             root->browser()->selectElement(schema, "TABLE", table);
             const VornResultsetPtr rows = root->resultset();
             ASSERT_TRUE(rows);
             // The table is read in the database's order, which an UPDATE changes on PostgreSQL.
             int row = 1;
             while (row <= rows->rowCount() && rows->rowValues(row).value("id").toString() != "1")
                 ++row;
             ASSERT_LE(row, rows->rowCount());
             ASSERT_TRUE(rows->canStartEditing("name", row));
             rows->setValueForColumnOnRow("name", row, value);
             rows->canEndEditing(row);
             ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
         }},
    };
    const struct {
        const char *name;
        bool commit;
    } endings[] = {{"Commit", true}, {"Rollback", false}};
    QString stored = "one";
    for (const auto &road : roads) {
        for (const auto &ending : endings) {
            SCOPED_TRACE(std::string(road.road) + ", " + ending.name);
            const QString value = QString(road.road) + "-" + ending.name;
            ASSERT_TRUE(root->run("BEGIN"));
            ASSERT_NO_FATAL_FAILURE(road.write(value));
            EXPECT_EQ(valueOf(*root, name), value) << "the session sees its own change";
            // The program's own reads beside it end nothing of the user's.
            programReads();
            EXPECT_TRUE(root->transactionOpen());
            EXPECT_EQ(valueOf(*observer, name), stored) << "nothing committed yet";
            const BackendOutcome ended = ending.commit ? root->commit() : root->rollback();
            EXPECT_TRUE(ended.successful) << ended.errorMessage.toStdString();
            EXPECT_FALSE(root->transactionOpen());
            if (ending.commit)
                stored = value;
            EXPECT_EQ(valueOf(*observer, name), stored);
        }
    }

    ASSERT_TRUE(root->run("BEGIN"));
    ASSERT_TRUE(root->run("COMMIT"));
    EXPECT_FALSE(root->transactionOpen()) << "the script's COMMIT ended it";
    if (GetParam() == "MySQL") {
        ASSERT_TRUE(root->run("BEGIN"));
        ASSERT_TRUE(root->run("CREATE TABLE ut_committing (id INTEGER)"));
        EXPECT_FALSE(root->transactionOpen()) << "the DDL committed it";
        ASSERT_TRUE(root->run("DROP TABLE ut_committing"));
    }
}

// A failure that ends the transaction nevertheless (a ROLLBACK TO a savepoint that is not there) leaves
// only its rollback, whether the transaction is manual commit's (also past a savepoint the user set) or
// one a script's own BEGIN opened in auto-commit mode: the program says so, and a Commit fails with the
// failure that ended it, commits nothing and ends the transaction whole: the program's own reads then
// leave none open, and the connection goes on.
TEST_P(BackendUserTransactionTest, ACommitOfATransactionAFailureEndedCommitsNothing)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL ends a transaction at a failure";
    const QString name = "SELECT name FROM " + table + " WHERE id = 1";
    const struct {
        const char *mode;
        int flags;
        QStringList opening;
    } modes[] = {{"manual commit", 0, {}},
                 {"manual commit, past the user's own savepoint", 0, {"SAVEPOINT ut_mark"}},
                 {"the script's own BEGIN", 1, {"BEGIN"}}};
    for (const auto &mode : modes) {
        SCOPED_TRACE(mode.mode);
        if (root)
            root->endConnection();
        root = connectedClient(mode.flags);
        ASSERT_TRUE(root);
        schema = root->browser()->selectedSchema();
        sessionId = valueOf(*root, "SELECT pg_backend_pid()");
        ASSERT_TRUE(root->rollback().successful);
        for (const QString &sql : mode.opening)
            ASSERT_TRUE(root->run(sql));
        ASSERT_TRUE(root->run("UPDATE " + table + " SET name = 'lost' WHERE id = 1"));
        EXPECT_FALSE(root->run("ROLLBACK TO SAVEPOINT ut_none"));
        EXPECT_TRUE(root->transactionAborted()) << "only the rollback is left";
        EXPECT_TRUE(root->transactionOpen());
        const BackendOutcome committed = root->commit();
        EXPECT_FALSE(committed.successful) << "a commit the database turned into a rollback";
        EXPECT_TRUE(committed.errorMessage.contains("nothing was committed"))
            << committed.errorMessage.toStdString();
        EXPECT_TRUE(committed.errorMessage.contains("ut_none")) << "the failure that ended it";
        EXPECT_FALSE(root->transactionAborted());
        EXPECT_FALSE(root->transactionOpen());
        EXPECT_FALSE(root->dirty());
        EXPECT_EQ(valueOf(*observer, name), "one");
        programReads();
        EXPECT_EQ(valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + sessionId), "idle")
            << "the program's own reads end their transaction";
        EXPECT_EQ(valueOf(*root, name), "one") << "the connection goes on";
    }
}

// A grid write that fails because the server ended the session leaves nothing to commit; a Commit
// afterwards says the connection is lost instead of reporting success.
TEST_P(BackendUserTransactionTest, ACommitOnALostConnectionSaysSo)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a SQLite file cannot be taken away";
    connectManual();
    root->browser()->selectElement(schema, "TABLE", table);
    const VornResultsetPtr rows = root->resultset();
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->canStartEditing("name", 1));
    ASSERT_TRUE(observer->run(GetParam() == "PostgreSQL" ? "SELECT pg_terminate_backend(" + sessionId + ")"
                                                         : "KILL " + sessionId));
    rows->setValueForColumnOnRow("name", 1, "lost");
    rows->canEndEditing(1);
    EXPECT_FALSE(root->lastActionSuccessful()) << "the write fails with the connection";
    const BackendOutcome committed = root->commit();
    EXPECT_FALSE(committed.successful);
    EXPECT_TRUE(committed.errorMessage.contains("connection to the server was lost"))
        << committed.errorMessage.toStdString();
    EXPECT_EQ(valueOf(*observer, "SELECT name FROM " + table + " WHERE id = 1"), "one");
}

// A result left alone closes its cursor after a moment, the rest of its rows read ahead first. In the
// user's own transaction (manual commit, or a script's own BEGIN in auto-commit) that close must neither
// end the transaction nor let go of what the user's statements took: the rows a FOR UPDATE locks as the
// cursor reaches them, or a row locked before the browser opened a table in the same transaction. A
// second session watches: the session's last change of state shows when the close read on.
TEST_P(BackendUserTransactionTest, AResultLeftAloneKeepsTheUsersTransaction)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL streams a result inside the transaction, as another session sees";
    const QString many = QStringLiteral("ut_many");
    ASSERT_TRUE(observer->run("DROP TABLE IF EXISTS " + many));
    ASSERT_TRUE(observer->run("CREATE TABLE " + many +
                              " AS SELECT g AS id, 'row ' || g AS name FROM generate_series(1, 1500) g"));
    ASSERT_TRUE(observer->run("ALTER TABLE " + many + " ADD PRIMARY KEY (id)"));
    const auto locked = [&](const QString &in, int id) {
        return !observer->run(QString("UPDATE %1 SET name = name WHERE id = %2").arg(in).arg(id));
    };
    const auto sessionState = [&] {
        return valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + sessionId);
    };
    const auto lastStateChange = [&] {
        return valueOf(*observer, "SELECT state_change FROM pg_stat_activity WHERE pid = " + sessionId);
    };
    // Whether the close reads the rest from the server: not inside a script's own BEGIN, where the
    // connection is in auto-commit mode and the driver holds all the rows from the execute on; not once
    // the transaction holds a change before the result is opened (a FOR UPDATE counts as one), when the
    // cursor stays open for the user to end the transaction with.
    const struct {
        const char *road;
        int flags;
        bool ownBegin;
        bool fromBrowser;
        bool readsOnFromServer;
    } roads[] = {
        {"manual commit, the user's query FOR UPDATE", 0, false, false, true},
        {"a script's own BEGIN in auto-commit, the user's query FOR UPDATE", 1, true, false, false},
        {"manual commit, a table from the browser after the user's row FOR UPDATE", 0, false, true, false},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        root = connectedClient(road.flags);
        ASSERT_TRUE(root);
        sessionId = valueOf(*root, "SELECT pg_backend_pid()");
        if (road.flags == 0) {
            ASSERT_TRUE(root->rollback().successful);
        }
        if (road.ownBegin) {
            ASSERT_TRUE(root->run("BEGIN"));
        }
        if (road.fromBrowser) {
            ASSERT_TRUE(root->execute("SELECT * FROM " + table + " WHERE id = 1 FOR UPDATE"));
            root->browser()->selectElement(root->browser()->selectedSchema(), "TABLE", many);
        } else {
            ASSERT_TRUE(root->execute("SELECT * FROM " + many + " ORDER BY id FOR UPDATE"));
        }
        const VornResultsetPtr rows = root->resultset();
        ASSERT_TRUE(rows);
        ASSERT_FALSE(rows->fullyLoaded()) << "the cursor streams";
        const QString opened = lastStateChange();
        // The session is active while the close reads on; any other state but its transaction's is an end.
        const auto endedWrongly = [&] {
            const QString state = sessionState();
            return state != "idle in transaction" && state != "active";
        };
        if (road.readsOnFromServer) {
            // The close reads the rest in the user's transaction, as the lock it takes on the last row shows,
            // however long a loaded machine makes it take; then the session waits for the user again.
            VORN_WAIT_UNTIL(endedWrongly() || locked(many, 1500), 60000);
            VORN_WAIT_UNTIL(sessionState() != "active", 60000);
            EXPECT_NE(lastStateChange(), opened) << "the close read the rest from the server";
        } else {
            // Nothing is to be seen when the close keeps the transaction as it should: wait for it to end
            // wrongly, or past the close (a second after the last read).
            VORN_WAIT_UNTIL(endedWrongly(), 2500);
        }
        EXPECT_EQ(sessionState(), "idle in transaction");
        EXPECT_TRUE(root->transactionOpen()) << "Commit and Rollback are still offered";
        if (road.fromBrowser) {
            EXPECT_TRUE(locked(table, 1)) << "the user's lock beside the program's read";
        } else {
            EXPECT_TRUE(locked(many, 1));
            EXPECT_TRUE(locked(many, 1500)) << "the rest was read inside the user's transaction";
        }
        while (!rows->fullyLoaded())
            rows->preload();
        EXPECT_EQ(rows->rowCount(), 1500);
        ASSERT_TRUE(root->rollback().successful);
        EXPECT_FALSE(locked(road.fromBrowser ? table : many, 1)) << "gone once the user ended it";
        root->endConnection();
    }
    observer->run("DROP TABLE " + many);
}

VORN_FOR_EVERY_DATABASE(BackendUserTransactionTest);

} // namespace
