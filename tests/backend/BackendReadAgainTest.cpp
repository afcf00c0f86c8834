// A shown result read again (Refresh, an export of the result) changes nothing: a query whose function
// writes, takes a sequence's next value (itself or inside a function) or a lock that outlasts a rollback
// (PostgreSQL's session advisory lock, MariaDB's GET_LOCK), itself or through a view, is refused in every
// commit mode, before it runs again or by the database; the user's own transaction keeps its uncommitted
// row and its lock, and a second session sees the user's locks as the first run left them. Queries that
// only read, tables and views, stable functions and a lock a rollback gives back, are read again in every
// mode and on SQLite.
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornExportCursorClient.h"
#include "client/VornResultset.h"

#include <gtest/gtest.h>

namespace
{

const QString table = QStringLiteral("ra_rows");
const QString logTable = QStringLiteral("ra_log");
const QString readingView = QStringLiteral("ra_reading");
const QString lockingView = QStringLiteral("ra_locking");

class BackendReadAgainTest : public ObservedDatabaseTest
{
protected:
    void SetUp() override
    {
        startedBackend();
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // The views go before the tables they read, at the start and at the end.
        observe({},
                {"DROP VIEW IF EXISTS " + lockingView, "DROP VIEW IF EXISTS " + readingView,
                 "DROP TABLE IF EXISTS " + table, "DROP TABLE IF EXISTS " + logTable,
                 "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                 "INSERT INTO " + table + " VALUES (1, 'one')", "CREATE TABLE " + logTable + " (n INTEGER)"});
        if (sqlite()) {
            ASSERT_TRUE(observer->run("CREATE VIEW " + readingView +
                                      " AS SELECT name, upper(name) AS up FROM " + table));
            return;
        }
        dropRoutines();
        observer->execute("DROP SEQUENCE IF EXISTS ra_seq");
        ASSERT_TRUE(observer->run("CREATE SEQUENCE ra_seq"));
        const QStringList routines =
            postgres()
                ? QStringList{"CREATE FUNCTION ra_touch() RETURNS int AS $$ BEGIN INSERT INTO " + logTable +
                                  " VALUES (1); RETURN 1; END $$ LANGUAGE plpgsql",
                              "CREATE FUNCTION ra_lock() RETURNS int AS $$ BEGIN PERFORM "
                              "pg_advisory_lock(4711); "
                              "RETURN 1; END $$ LANGUAGE plpgsql",
                              "CREATE FUNCTION ra_next() RETURNS bigint AS $$ BEGIN RETURN "
                              "nextval('ra_seq'); END "
                              "$$ LANGUAGE plpgsql",
                              "SET lock_timeout = '300ms'"}
                : QStringList{"CREATE FUNCTION ra_touch() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO " +
                                  logTable + " VALUES (1); RETURN 1; END",
                              "CREATE FUNCTION ra_lock() RETURNS INT RETURN GET_LOCK('ra_lock', 0)",
                              "CREATE FUNCTION ra_next() RETURNS BIGINT RETURN NEXTVAL(ra_seq)",
                              "SET SESSION innodb_lock_wait_timeout = 1"};
        for (const QString &sql : routines)
            ASSERT_TRUE(observer->run(sql)) << sql.toStdString();
        ASSERT_TRUE(observer->run("CREATE VIEW " + readingView +
                                  " AS SELECT name, upper(name) AS up, now() AS at "
                                  "FROM " +
                                  table));
        ASSERT_TRUE(observer->run("CREATE VIEW " + lockingView + " AS SELECT ra_lock() AS n"));
    }

    void TearDown() override
    {
        if (observer) {
            root.reset();
            observer->execute("DROP VIEW IF EXISTS " + lockingView);
            observer->execute("DROP VIEW IF EXISTS " + readingView);
            observer->execute("DROP TABLE IF EXISTS " + table);
            observer->execute("DROP TABLE IF EXISTS " + logTable);
            if (!sqlite()) {
                dropRoutines();
                observer->execute("DROP SEQUENCE IF EXISTS ra_seq");
            }
        }
        ObservedDatabaseTest::TearDown();
    }

    void dropRoutines()
    {
        observer->execute("DROP VIEW IF EXISTS " + lockingView);
        for (const char *name : {"ra_touch", "ra_lock", "ra_next"})
            observer->execute("DROP FUNCTION IF EXISTS " + QString(name) + (postgres() ? "()" : ""));
    }

    bool postgres() const { return GetParam() == "PostgreSQL"; }
    bool sqlite() const { return GetParam() == "SQLite"; }

    QString nextValue() const
    {
        return postgres() ? "SELECT nextval('ra_seq') AS n" : "SELECT NEXTVAL(ra_seq) AS n";
    }

    // Whether a second session finds the lock the user's query takes free (and leaves it so).
    bool sessionLockFree() const
    {
        if (!postgres())
            return valueOf(*observer, "SELECT IS_FREE_LOCK('ra_lock')") == "1";
        const bool taken = valueOf(*observer, "SELECT pg_try_advisory_lock(4711)") == "true";
        if (taken) {
            EXPECT_TRUE(observer->run("SELECT pg_advisory_unlock(4711)"));
        }
        return taken;
    }
};

enum class Road { Refresh, Export };
enum class Mode { AutoCommit, ManualCommit, OwnBegin };
enum class Query {
    Writes,
    TakesSequenceValue,
    TakesTemporarySequenceValue,
    SequenceInFunction,
    SessionLock,
    LockThroughView,
    TransactionLock,
    InsertReturning,
    Reads
};
// What reading the result again comes to: its rows read once more, a refusal by the statement's words before
// anything is sent (a statement that changes data), or a refusal of what it would do run again.
enum class Outcome { ReadAgain, RefusedByWords, Refused };

// Reads the shown result again by the road; the failure's words, empty when it succeeded.
QString readAgain(Road road, TestRootClient &root)
{
    if (road == Road::Refresh) {
        root.browser()->refresh();
        return root.lastOutcome() ? QString() : root.lastErrorMessage();
    }
    auto cursor = VornExportCursorClient::forResultset(*root.resultset());
    if (!cursor)
        return QStringLiteral("no cursor");
    if (cursor->begin()) {
        while (cursor->nextRows()) {
        }
    }
    cursor->close();
    return cursor->failure();
}

TEST_P(BackendReadAgainTest, AResultReadAgainChangesNothingOnEveryRoad)
{
    const bool pg = postgres();
    struct QueryCase {
        Query query;
        QString sql; // empty: not on this database
        Outcome outcome;
    };
    const QString plain = "SELECT name, up FROM " + readingView + " ORDER BY name";
    const QueryCase insertReturning{Query::InsertReturning,
                                    "INSERT INTO " + logTable + " VALUES (1) RETURNING n",
                                    Outcome::RefusedByWords};
    // What a statement with rows can do in SQLite: no function of the program's writes, and one that writes
    // says so by its words.
    const QList<QueryCase> queries =
        sqlite() ? QList<QueryCase>{insertReturning, {Query::Reads, plain, Outcome::ReadAgain}}
                 : QList<QueryCase>{
                       {Query::Writes, "SELECT ra_touch() AS n", Outcome::Refused},
                       {Query::TakesSequenceValue, nextValue(), Outcome::Refused},
                       {Query::TakesTemporarySequenceValue, pg ? "SELECT nextval('ra_temp_seq') AS n" : "",
                        Outcome::Refused},
                       {Query::SequenceInFunction, "SELECT ra_next() AS n", Outcome::Refused},
                       {Query::SessionLock, "SELECT ra_lock() AS n", Outcome::Refused},
                       {Query::LockThroughView, "SELECT n FROM " + lockingView, Outcome::Refused},
                       {Query::TransactionLock, pg ? "SELECT 1 AS n FROM pg_advisory_xact_lock(4712)" : "",
                        Outcome::ReadAgain},
                       insertReturning,
                       {Query::Reads, plain, Outcome::ReadAgain}};
    for (const Road road : {Road::Refresh, Road::Export}) {
        for (const Mode mode : {Mode::AutoCommit, Mode::ManualCommit, Mode::OwnBegin}) {
            for (const QueryCase &c : queries) {
                if (c.sql.isEmpty())
                    continue;
                const bool inTransaction = mode != Mode::AutoCommit;
                SCOPED_TRACE(testing::Message() << (road == Road::Refresh ? "Refresh" : "export") << ", mode "
                                                << int(mode) << ": " << c.sql.toStdString());
                root = connectedClient(mode == Mode::ManualCommit ? 0 : 1);
                ASSERT_TRUE(root);
                if (mode == Mode::OwnBegin) {
                    ASSERT_TRUE(root->run(pg || sqlite() ? "BEGIN" : "START TRANSACTION"));
                }
                if (inTransaction) {
                    // The user's own work before the query: a row not committed, a row locked.
                    ASSERT_TRUE(root->run("INSERT INTO " + table + " VALUES (2, 'mine')"));
                    if (!sqlite()) {
                        ASSERT_TRUE(root->execute("SELECT name FROM " + table + " WHERE id = 1 FOR UPDATE"));
                    }
                }
                if (c.query == Query::TakesTemporarySequenceValue) {
                    // A read-only transaction lets a temporary sequence give its next value.
                    ASSERT_TRUE(root->run("CREATE TEMPORARY SEQUENCE ra_temp_seq"));
                }
                const int loggedBefore = valueOf(*root, "SELECT count(*) FROM " + logTable).toInt();
                ASSERT_TRUE(root->execute(c.sql)) << root->lastErrorMessage().toStdString();
                const VornResultsetPtr shown = root->resultset();
                ASSERT_TRUE(shown);
                const QString failure = readAgain(road, *root);

                if (c.outcome == Outcome::ReadAgain) {
                    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
                    EXPECT_TRUE(root->browser()->canRefresh());
                } else {
                    EXPECT_FALSE(failure.isEmpty()) << "the re-read is refused, and says so";
                    EXPECT_EQ(shown->writesWhenRunAgain(), c.outcome == Outcome::Refused);
                    EXPECT_EQ(root->resultset().get(), shown.get()) << "the rows shown stay";
                    EXPECT_FALSE(root->browser()->canRefresh()) << "not offered again";
                    EXPECT_FALSE(VornExportCursorClient::forResultset(*shown)->begin())
                        << "nor exported again";
                }
                // Nothing was written a second time, no second value or lock taken; the user's transaction
                // goes on.
                EXPECT_EQ(valueOf(*root, "SELECT count(*) FROM " + logTable).toInt(),
                          loggedBefore +
                              (c.query == Query::Writes || c.query == Query::InsertReturning ? 1 : 0));
                if (c.query == Query::TakesSequenceValue || c.query == Query::SequenceInFunction) {
                    EXPECT_EQ(valueOf(*root, nextValue()).toInt(), 2) << "the first value was 1";
                }
                if (c.query == Query::TakesTemporarySequenceValue) {
                    EXPECT_EQ(valueOf(*root, "SELECT nextval('ra_temp_seq')").toInt(), 2)
                        << "the first value was 1";
                }
                if (c.query == Query::SessionLock || c.query == Query::LockThroughView) {
                    EXPECT_FALSE(sessionLockFree()) << "the user's lock holds";
                    ASSERT_TRUE(
                        root->run(pg ? "SELECT pg_advisory_unlock(4711)" : "SELECT RELEASE_LOCK('ra_lock')"));
                    EXPECT_TRUE(sessionLockFree()) << "the user's one unlock frees it";
                }
                if (c.query == Query::TransactionLock) {
                    EXPECT_EQ(valueOf(*observer, "SELECT pg_try_advisory_xact_lock(4712)"),
                              inTransaction ? "false" : "true")
                        << "held by the user's transaction only";
                }
                if (inTransaction) {
                    EXPECT_EQ(valueOf(*root, "SELECT name FROM " + table + " WHERE id = 2"), "mine");
                    if (!sqlite()) {
                        EXPECT_FALSE(observer->run("UPDATE " + table + " SET name = 'theirs' WHERE id = 1"))
                            << "the user's lock holds";
                    }
                    ASSERT_TRUE(root->rollback().successful);
                }
                root.reset();
                ASSERT_TRUE(observer->run("DELETE FROM " + logTable));
                ASSERT_TRUE(observer->run("DELETE FROM " + table + " WHERE id <> 1"));
                if (!sqlite()) {
                    observer->execute("DROP SEQUENCE ra_seq");
                    ASSERT_TRUE(observer->run("CREATE SEQUENCE ra_seq"));
                }
            }
        }
    }
}

// Past the driver's threshold for statements prepared on the server, a query with parameters is read
// again in the user's transaction each time, and one whose function writes is still refused.
TEST_P(BackendReadAgainTest, AQueryWithParametersIsReadAgainPastThePrepareThreshold)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite's queries call no function that writes";
    root = connectedClient(0);
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->run("INSERT INTO " + table + " VALUES (2, 'mine')"));
    ASSERT_TRUE(root->execute("SELECT name FROM " + table + " WHERE id = ?", {2}));
    for (int round = 1; round <= 8; ++round) {
        root->browser()->refresh();
        ASSERT_TRUE(root->lastOutcome().successful)
            << round << ": " << root->lastErrorMessage().toStdString();
        ASSERT_EQ(root->resultset()->rowCount(), 1) << round;
    }
    const QString writes = "SELECT ra_touch() + ? AS n";
    for (int round = 1; round <= 6; ++round)
        ASSERT_TRUE(root->execute(writes, {round})) << root->lastErrorMessage().toStdString();
    root->browser()->refresh();
    EXPECT_FALSE(root->lastOutcome().successful);
    EXPECT_EQ(valueOf(*root, "SELECT count(*) FROM " + logTable).toInt(), 6);
    EXPECT_EQ(valueOf(*root, "SELECT name FROM " + table + " WHERE id = 2"), "mine");
    ASSERT_TRUE(root->rollback().successful);
}

// A statement whose rows are no query's (a SHOW) is read again in either commit mode.
TEST_P(BackendReadAgainTest, RowsOfAShowAreReadAgainInEitherMode)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite has no SHOW";
    for (const int flags : {0, 1}) {
        SCOPED_TRACE(flags);
        root = connectedClient(flags);
        ASSERT_TRUE(root);
        ASSERT_TRUE(root->execute(postgres() ? "SHOW search_path" : "SHOW TABLES"));
        root->browser()->refresh();
        EXPECT_TRUE(root->lastOutcome().successful) << root->lastErrorMessage().toStdString();
        EXPECT_TRUE(root->browser()->canRefresh());
    }
}

VORN_FOR_EVERY_DATABASE(BackendReadAgainTest);

} // namespace
