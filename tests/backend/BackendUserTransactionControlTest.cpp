// In manual-commit mode a statement of the user's that ends or begins a transaction itself (a COMMIT,
// ROLLBACK or END typed in the editor, a script's BEGIN ... COMMIT) leaves the session in manual commit:
// the user's next write waits for the user's Commit, the user's Rollback takes it back, and until then a
// second session sees nothing of it. The program says a transaction is open exactly while the database
// holds one.
#include "BackendTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

namespace
{

const QString table = QStringLiteral("utc_rows");

class BackendUserTransactionControlTest : public ObservedDatabaseTest
{
protected:
    void SetUp() override
    {
        startedBackend();
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        observe({table}, {"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY)"});
    }

    QString rowsSeenBy(TestRootClient &session, int from, int to)
    {
        return valueOf(
            session,
            QString("SELECT COUNT(*) FROM %1 WHERE id BETWEEN %2 AND %3").arg(table).arg(from).arg(to));
    }

    void insert(int id) { ASSERT_TRUE(root->run(QString("INSERT INTO %1 VALUES (%2)").arg(table).arg(id))); }

    // Whether the server holds a transaction of the root's session open, as PostgreSQL shows it (MariaDB
    // lists a transaction that has done nothing alike, and SQLite's file keeps no such record: there what a
    // second session sees tells).
    std::optional<bool> serverTransactionOpen(const QString &sessionId)
    {
        if (GetParam() != "PostgreSQL")
            return std::nullopt;
        return valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + sessionId) ==
               "idle in transaction";
    }
};

// One table of the statements that end or begin a transaction, each typed as the user types them, then a
// write of the user's, then the user's Rollback.
TEST_P(BackendUserTransactionControlTest, AUsersTransactionStatementLeavesManualCommit)
{
    root = connectedClient(0);
    ASSERT_TRUE(root);
    const bool postgres = GetParam() == "PostgreSQL";
    const QString sessionId = postgres ? valueOf(*root, "SELECT pg_backend_pid()") : QString();
    ASSERT_TRUE(root->rollback().successful);

    // "INSERT" stands for a write of the user's at that point; what a second session sees of them after
    // the statements.
    const struct {
        const char *what;
        bool onMariaDb; // MariaDB knows no END statement
        QStringList statements;
        const char *committed;
    } cases[] = {
        {"COMMIT", true, {"INSERT", "COMMIT"}, "1"},
        {"ROLLBACK", true, {"INSERT", "ROLLBACK"}, "0"},
        {"END", false, {"INSERT", "END"}, "1"},
        {"script BEGIN ... COMMIT", true, {"BEGIN", "INSERT", "INSERT", "COMMIT"}, "2"},
    };
    int id = 0;
    for (const auto &c : cases) {
        if (GetParam() == "MySQL" && !c.onMariaDb)
            continue;
        SCOPED_TRACE(c.what);
        const int first = id += 10;
        int written = first;
        for (const QString &statement : c.statements) {
            if (statement == "INSERT")
                insert(written++);
            else
                ASSERT_TRUE(root->run(statement));
        }
        EXPECT_EQ(rowsSeenBy(*observer, first, first + 4), c.committed);
        EXPECT_FALSE(root->transactionOpen()) << "the statement ended the transaction";
        EXPECT_NE(serverTransactionOpen(sessionId), true);

        const int later = first + 5;
        insert(later);
        EXPECT_TRUE(root->transactionOpen()) << "the later write waits for the user's Commit";
        EXPECT_NE(serverTransactionOpen(sessionId), false);
        EXPECT_EQ(rowsSeenBy(*observer, later, later), "0")
            << "nothing is committed before the user's Commit";

        const BackendOutcome ended = root->rollback();
        ASSERT_TRUE(ended.successful) << ended.errorMessage.toStdString();
        EXPECT_FALSE(root->transactionOpen());
        EXPECT_NE(serverTransactionOpen(sessionId), true);
        EXPECT_EQ(rowsSeenBy(*observer, later, later), "0");
        EXPECT_EQ(rowsSeenBy(*root, later, later), "0") << "the user's Rollback took the write back";

        // A write after that still waits for the user's Commit, which keeps it.
        insert(later);
        EXPECT_EQ(rowsSeenBy(*observer, later, later), "0");
        const BackendOutcome committed = root->commit();
        ASSERT_TRUE(committed.successful) << committed.errorMessage.toStdString();
        EXPECT_EQ(rowsSeenBy(*observer, later, later), "1");
    }
}

// On SQLite the user's BEGIN takes the place of the driver's transaction only while that holds nothing of
// the user's: inside the user's work SQLite refuses it as nested, and the work stays, uncommitted, for the
// user's Rollback.
TEST_P(BackendUserTransactionControlTest, ABeginInsideTheUsersWorkCommitsNothing)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "a server answers a nested BEGIN by its own rule (a warning, an implicit commit)";
    root = connectedClient(0);
    ASSERT_TRUE(root);
    insert(1);
    EXPECT_FALSE(root->run("BEGIN"));
    EXPECT_TRUE(root->transactionOpen());
    EXPECT_EQ(rowsSeenBy(*observer, 1, 1), "0") << "the BEGIN committed nothing";
    ASSERT_TRUE(root->rollback().successful);
    EXPECT_EQ(rowsSeenBy(*observer, 1, 1), "0");
    EXPECT_EQ(rowsSeenBy(*root, 1, 1), "0") << "the user's Rollback took the write back";
}

VORN_FOR_EVERY_DATABASE(BackendUserTransactionControlTest);

} // namespace
