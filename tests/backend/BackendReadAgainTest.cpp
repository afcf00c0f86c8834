// A shown result read again (Refresh, an export of the result) changes nothing: a query whose function
// writes, or that takes a sequence's next value, is refused by the database (or, where MariaDB cannot be
// asked inside an open transaction, undone and refused), in every commit mode; the user's own transaction
// keeps its uncommitted row and its lock, watched from a second session; queries that only read are read
// again in every mode.
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornExportCursorClient.h"
#include "client/VornResultset.h"

#include <gtest/gtest.h>

namespace
{

const QString table = QStringLiteral("ra_rows");
const QString logTable = QStringLiteral("ra_log");

class BackendReadAgainTest : public ObservedDatabaseTest
{
protected:
    void SetUp() override
    {
        startedBackend();
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        if (GetParam() == "SQLite")
            GTEST_SKIP() << "SQLite's queries call no function that writes";
        observe({table, logTable},
                {"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                 "INSERT INTO " + table + " VALUES (1, 'one')", "CREATE TABLE " + logTable + " (n INTEGER)"});
        observer->execute("DROP SEQUENCE IF EXISTS ra_seq");
        ASSERT_TRUE(observer->run("CREATE SEQUENCE ra_seq"));
        if (postgres()) {
            ASSERT_TRUE(
                observer->run("CREATE OR REPLACE FUNCTION ra_touch() RETURNS int AS $$ BEGIN INSERT INTO " +
                              logTable + " VALUES (1); RETURN 1; END $$ LANGUAGE plpgsql"));
            ASSERT_TRUE(observer->run("SET lock_timeout = '300ms'"));
        } else {
            observer->execute("DROP FUNCTION IF EXISTS ra_touch");
            ASSERT_TRUE(
                observer->run("CREATE FUNCTION ra_touch() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO " +
                              logTable + " VALUES (1); RETURN 1; END"));
            ASSERT_TRUE(observer->run("SET SESSION innodb_lock_wait_timeout = 1"));
        }
    }

    void TearDown() override
    {
        if (observer) {
            root.reset();
            observer->execute(postgres() ? "DROP FUNCTION IF EXISTS ra_touch()"
                                         : "DROP FUNCTION IF EXISTS ra_touch");
            observer->execute("DROP SEQUENCE IF EXISTS ra_seq");
        }
        ObservedDatabaseTest::TearDown();
    }

    bool postgres() const { return GetParam() == "PostgreSQL"; }

    QString nextValue() const
    {
        return postgres() ? "SELECT nextval('ra_seq') AS n" : "SELECT NEXTVAL(ra_seq) AS n";
    }
};

enum class Road { Refresh, Export };
enum class Mode { AutoCommit, ManualCommit, OwnBegin };
enum class Query { Writes, TakesSequenceValue, Reads };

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
    const struct {
        Road road;
        Mode mode;
        Query query;
    } cases[] = {
        {Road::Refresh, Mode::AutoCommit, Query::Writes},
        {Road::Refresh, Mode::AutoCommit, Query::TakesSequenceValue},
        {Road::Refresh, Mode::AutoCommit, Query::Reads},
        {Road::Refresh, Mode::ManualCommit, Query::Writes},
        {Road::Refresh, Mode::ManualCommit, Query::TakesSequenceValue},
        {Road::Refresh, Mode::ManualCommit, Query::Reads},
        {Road::Refresh, Mode::OwnBegin, Query::Writes},
        {Road::Refresh, Mode::OwnBegin, Query::TakesSequenceValue},
        {Road::Refresh, Mode::OwnBegin, Query::Reads},
        {Road::Export, Mode::AutoCommit, Query::Writes},
        {Road::Export, Mode::AutoCommit, Query::TakesSequenceValue},
        {Road::Export, Mode::AutoCommit, Query::Reads},
        {Road::Export, Mode::ManualCommit, Query::Writes},
        {Road::Export, Mode::ManualCommit, Query::TakesSequenceValue},
        {Road::Export, Mode::ManualCommit, Query::Reads},
        {Road::Export, Mode::OwnBegin, Query::Writes},
        {Road::Export, Mode::OwnBegin, Query::TakesSequenceValue},
        {Road::Export, Mode::OwnBegin, Query::Reads},
    };
    for (const auto &c : cases) {
        const bool inTransaction = c.mode != Mode::AutoCommit;
        SCOPED_TRACE(testing::Message() << (c.road == Road::Refresh ? "Refresh" : "export") << ", mode "
                                        << int(c.mode) << ", query " << int(c.query));
        root = connectedClient(c.mode == Mode::ManualCommit ? 0 : 1);
        ASSERT_TRUE(root);
        if (c.mode == Mode::OwnBegin) {
            ASSERT_TRUE(root->run(pg ? "BEGIN" : "START TRANSACTION"));
        }
        if (inTransaction) {
            // The user's own work before the query: a row not committed, a row locked.
            ASSERT_TRUE(root->run("INSERT INTO " + table + " VALUES (2, 'mine')"));
            ASSERT_TRUE(root->execute("SELECT name FROM " + table + " WHERE id = 1 FOR UPDATE"));
        }
        const int loggedBefore = valueOf(*root, "SELECT count(*) FROM " + logTable).toInt();
        const QString sql = c.query == Query::Writes ? "SELECT ra_touch() AS n"
                            : c.query == Query::TakesSequenceValue
                                ? nextValue()
                                : "SELECT name FROM " + table + " ORDER BY id";
        ASSERT_TRUE(root->execute(sql)) << root->lastErrorMessage().toStdString();
        const VornResultsetPtr shown = root->resultset();
        ASSERT_TRUE(shown);
        const QString failure = readAgain(c.road, *root);

        if (c.query == Query::Reads) {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_TRUE(root->browser()->canRefresh());
        } else {
            EXPECT_FALSE(failure.isEmpty()) << "the write is refused, and says so";
            EXPECT_TRUE(shown->writesWhenRunAgain());
            EXPECT_EQ(root->resultset().get(), shown.get()) << "the rows shown stay";
            EXPECT_FALSE(root->browser()->canRefresh()) << "not offered again";
            EXPECT_FALSE(VornExportCursorClient::forResultset(*shown)->begin()) << "nor exported again";
        }
        // Nothing was written a second time, no second value taken; the user's transaction goes on.
        EXPECT_EQ(valueOf(*root, "SELECT count(*) FROM " + logTable).toInt(),
                  loggedBefore + (c.query == Query::Writes ? 1 : 0));
        if (c.query == Query::TakesSequenceValue) {
            EXPECT_EQ(valueOf(*root, nextValue()).toInt(), 2) << "the first value was 1";
        }
        if (inTransaction) {
            EXPECT_EQ(valueOf(*root, "SELECT name FROM " + table + " WHERE id = 2"), "mine");
            EXPECT_FALSE(observer->run("UPDATE " + table + " SET name = 'theirs' WHERE id = 1"))
                << "the user's lock holds";
            ASSERT_TRUE(root->rollback().successful);
        }
        root.reset();
        ASSERT_TRUE(observer->run("DELETE FROM " + logTable));
        ASSERT_TRUE(observer->run("DELETE FROM " + table + " WHERE id <> 1"));
        observer->execute("DROP SEQUENCE ra_seq");
        ASSERT_TRUE(observer->run("CREATE SEQUENCE ra_seq"));
    }
}

// Past the driver's threshold for statements prepared on the server, a query with parameters is read
// again in the user's transaction each time, and one whose function writes is still refused.
TEST_P(BackendReadAgainTest, AQueryWithParametersIsReadAgainPastThePrepareThreshold)
{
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
