// The backend in a VM with a small heap, against the real servers: a result too large for the memory the
// backend has fails its statement, and the connection it came from is either usable afterwards or known
// to be lost, never left half-read while the document still counts it connected.
#include "BackendTestSupport.h"
#include "SessionRoots.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "bridge/QoJavaBridge.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

namespace
{

// The build tree's VM with its heap cut to the size given: large results run out of it quickly.
QoJavaBridge *backendWithHeap(const QString &maxHeap)
{
    static QoJavaBridge *bridge = [&] {
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QVariantMap info = build.infoDictionary();
        QVariantMap settings = info.value("QoJavaBridge").toMap();
        QStringList options = settings.value("JavaOptions").toString().split(' ');
        for (QString &option : options)
            if (option.startsWith("-Xmx") || option.startsWith("-Xms"))
                option = option.left(4) + maxHeap;
        settings.insert("JavaOptions", options.join(' '));
        info.insert("QoJavaBridge", settings);
        QoJavaBridge::setSharedConfiguration(info, build.bundlePath());
        return QoJavaBridge::javaBridge();
    }();
    return bridge;
}

class BackendMemoryTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(backendWithHeap("48m"), nullptr);
        DatabaseTest::SetUp();
    }

    // A document's root, with a row limit that lets a result grow past the heap.
    VornRootClientPtr connectedRoot(int flags, int rowLimit = 1000000)
    {
        VornRootClientPtr root = VornRootClient::create();
        if (!root)
            return nullptr;
        root->initRoot({QDir::tempPath(), "dd-MM-yyyy HH:mm:ss.S", true, true, true, rowLimit});
        const BackendOutcome outcome =
            root->startNewConnection({target_.server, target_.port, target_.database, target_.user,
                                      target_.password, target_.type, "Vorn test", 10, flags});
        EXPECT_TRUE(outcome.successful) << outcome.errorMessage.toStdString();
        return outcome.successful ? root : nullptr;
    }
};

// Several times the heap: ten thousand rows of ten kilobytes.
QString hugeResult(const QString &type)
{
    if (type == "PostgreSQL")
        return "SELECT g, repeat('x', 10000) FROM generate_series(1, 10000) g";
    if (type == "MySQL")
        return "SELECT seq, REPEAT('x', 10000) FROM seq_1_to_10000";
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
           "SELECT i, printf('%.*c', 10000, 'x') FROM n";
}

// The driver may be left in the middle of the server's answer (MariaDB's reads the rest of a streamed
// result into memory before the next statement): every later statement then failed while the
// connection still counted as connected.
TEST_P(BackendMemoryTest, AResultLargerThanTheHeapLeavesTheConnectionUsableOrLost)
{
    const struct {
        const char *mode;
        int flags;
    } cases[] = {{"manual commit", 0}, {"auto-commit", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        const VornRootClientPtr root = connectedRoot(c.flags);
        ASSERT_TRUE(root);
        const std::shared_ptr<SqlConnectionClient> sql = root->sqlConnection();
        if (sql->executeQuery(hugeResult(GetParam()), {})) {
            // Rows cross as the grid takes them, a portion at a time.
            const VornResultsetPtr rows = root->resultset();
            while (rows && root->lastOutcome() && !rows->fullyLoaded())
                rows->preload();
        }
        const BackendOutcome failure = root->lastOutcome();
        EXPECT_FALSE(failure.successful);
        EXPECT_TRUE(failure.errorMessage.startsWith("The result does not fit in the memory"))
            << failure.errorMessage.toStdString();
        if (GetParam() == "MySQL") {
            EXPECT_FALSE(root->hasConnection())
                << "MariaDB's driver stopped in the middle of the result: the rest of it is still on its way";
        }

        sql->executeQuery("SELECT 1", {});
        const BackendOutcome next = root->lastOutcome();
        if (root->hasConnection()) {
            EXPECT_TRUE(root->isConnected());
            EXPECT_TRUE(next.successful) << "recovered: " << next.errorMessage.toStdString();
        } else {
            EXPECT_TRUE(failure.errorMessage.contains("Reconnect")) << failure.errorMessage.toStdString();
        }
        endSessionRoots({root});

        // What the failed result held is let go: the backend goes on working.
        const VornRootClientPtr other = connectedRoot(1);
        ASSERT_TRUE(other);
        EXPECT_TRUE(other->sqlConnection()->executeQuery(hugeResult(GetParam()) + " LIMIT 10", {}));
        EXPECT_TRUE(other->lastOutcome().successful) << other->lastOutcome().errorMessage.toStdString();
        endSessionRoots({other});
    }
}

// A table of the rows given, keyed by the key given: "{n}", the row's number, in an expression of the
// key's type.
QStringList keyedTable(const QString &type, const QString &table, int rows, QString key,
                       const QString &keyType)
{
    const QString count = QString::number(rows);
    key.replace("{n}", type == "MySQL" ? "seq" : "n");
    if (type == "PostgreSQL")
        return {
            "DROP TABLE IF EXISTS " + table,
            "CREATE TABLE " + table + " AS SELECT " + key +
                " AS id, 'name ' || n AS name, n / 100.0 AS amount, TIMESTAMP '2024-01-01' + n * INTERVAL "
                "'1 second' AS created, n % 2 = 0 AS flag FROM generate_series(1, " +
                count + ") n",
            "ALTER TABLE " + table + " ADD PRIMARY KEY (id)"};
    if (type == "MySQL")
        return {"DROP TABLE IF EXISTS " + table,
                "CREATE TABLE " + table + " (id " + keyType +
                    " PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12, 2), created DATETIME, flag BOOLEAN) "
                    "SELECT " +
                    key +
                    " AS id, CONCAT('name ', seq) AS name, seq / 100 AS amount, TIMESTAMP '2024-01-01 "
                    "00:00:00' + "
                    "INTERVAL seq SECOND AS created, seq % 2 = 0 AS flag FROM seq_1_to_" +
                    count};
    return {
        "DROP TABLE IF EXISTS " + table,
        "CREATE TABLE " + table + " (id " + keyType +
            " PRIMARY KEY, name TEXT, amount REAL, created TIMESTAMP, flag INTEGER)",
        "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " + count +
            ") INSERT INTO " + table + " SELECT " + key +
            ", 'name ' || n, n / 100.0, datetime('2024-01-01', '+' || n || ' seconds'), n % 2 = 0 FROM g"};
}

// Opens the table from the browser and reads on as the grid does, until every row is in or a read fails:
// the outcome of the last read.
BackendOutcome loadFromTheBrowser(VornRootClient &root, const QString &table, VornResultsetPtr &rows)
{
    const BackendOutcome opened =
        root.browser()->selectElement(root.browser()->selectedSchema(), "TABLE", table);
    if (!opened)
        return opened;
    rows = root.resultset();
    BackendOutcome read = BackendOutcome::success();
    while (rows && read && !rows->fullyLoaded()) {
        rows->preload();
        read = root.lastOutcome();
    }
    return read;
}

// A table opened from the browser is read with the identities its rows are edited by: kept one object
// a row, they filled the heap long before the rows did, and MariaDB's driver read the whole table into
// memory when the key was looked up while the rows streamed. A result either loads to the row limit or
// stops saying why, keeping the rows that came.
TEST_P(BackendMemoryTest, ATableOpenedFromTheBrowserLoadsToTheRowLimitOrStopsInWords)
{
    const VornRootClientPtr setup = connectedRoot(1);
    ASSERT_TRUE(setup);
    const struct {
        const char *what;
        const char *table;
        int rows;
        QString key;
        const char *keyType;
        bool fits;
    } cases[] = {
        // Some 150 bytes a row kept as objects: past the heap; packed, they fit (the servers' drivers hold
        // a whole portion of rows besides).
        {"numbered rows", "memory_browsed_numbers", GetParam() == "SQLite" ? 300000 : 250000, "{n}", "BIGINT",
         true},
        // Keys of 300 characters: not even packed do they fit.
        {"long text keys", "memory_browsed_texts", 120000,
         GetParam() == "SQLite" ? "printf('%0300d', {n})" : "LPAD(CAST({n} AS CHAR(12)), 300, '0')",
         "VARCHAR(400)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &statement : keyedTable(GetParam(), c.table, c.rows, c.key, c.keyType)) {
            setup->sqlConnection()->executeQuery(statement, {});
            ASSERT_TRUE(setup->lastOutcome().successful) << statement.toStdString();
        }
        const VornRootClientPtr root = connectedRoot(1);
        ASSERT_TRUE(root);
        VornResultsetPtr rows;
        const BackendOutcome outcome = loadFromTheBrowser(*root, c.table, rows);
        ASSERT_TRUE(rows) << outcome.errorMessage.toStdString();
        const qint32 kept = rows->rowCount();
        if (c.fits) {
            EXPECT_TRUE(outcome.successful) << outcome.errorMessage.toStdString();
            EXPECT_EQ(kept, c.rows);
            EXPECT_FALSE(rows->readOnly()) << rows->readOnlyReason().toStdString();
        } else if (outcome.successful) {
            EXPECT_EQ(kept, c.rows);
        } else {
            EXPECT_TRUE(outcome.errorMessage.startsWith("The result does not fit in the memory") ||
                        outcome.errorMessage.startsWith("The Java VM ran out of memory"))
                << outcome.errorMessage.toStdString();
            ASSERT_GT(kept, 0);
            EXPECT_TRUE(rows->getRow(kept)->cell(1).string().startsWith("name ")) << kept;
        }
        endSessionRoots({root});
        // What a stopped read held is let go, and so is all a closed connection's result kept for edits,
        // at once rather than when the native side's reference goes: the backend goes on working.
        setup->sqlConnection()->executeQuery("DROP TABLE " + QString(c.table), {});
        EXPECT_TRUE(setup->lastOutcome().successful) << setup->lastOutcome().errorMessage.toStdString();
    }
    endSessionRoots({setup});
}

// A result left alone in auto-commit mode has its rest read ahead and its cursor closed, which ends the
// transaction it streams in. Rows beyond the share of memory the read ahead fills are left to the cursor;
// left idle, the cursor closes all the same after a while: the transaction ends (another session's ALTER
// TABLE would wait on it for good), the rows read stay, and asking for more says how to read the rest.
TEST_P(BackendMemoryTest, AResultTooLargeToReadAheadEndsItsTransactionWhenLeftIdle)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "PostgreSQL's cursor streams in a transaction of its own in auto-commit mode";
    const VornRootClientPtr watcher = connectedRoot(1);
    const VornRootClientPtr root = connectedRoot(1);
    ASSERT_TRUE(watcher && root);
    // The session is watched by its process, as its last query is the program's own question once rows came.
    ASSERT_TRUE(root->sqlConnection()->executeQuery("SELECT pg_backend_pid() AS pid", {}));
    const QString pid = root->resultset()->rowValues(1).value("pid").toString();
    ASSERT_FALSE(pid.isEmpty());
    // Some 20 million characters of rows: several times the share of the 48 MB heap the read ahead fills.
    ASSERT_TRUE(root->sqlConnection()->executeQuery(
        "SELECT g AS held_marker FROM generate_series(1, 3000000) g", {}));
    const VornResultsetPtr rows = root->resultset();
    ASSERT_TRUE(rows);
    const auto heldOpen = [&] {
        watcher->sqlConnection()->executeQuery(
            "SELECT count(*) AS n FROM pg_stat_activity WHERE xact_start IS NOT NULL AND pid = " + pid, {});
        return watcher->resultset()->rowValues(1).value("n").toInt() == 1;
    };
    EXPECT_TRUE(heldOpen()) << "the cursor streams in a transaction";
    ASSERT_WAIT_FOR_MS(!heldOpen(), 120000);

    // The rows read ahead come; then asking for more says how to read the rest.
    BackendOutcome read = BackendOutcome::success();
    for (int portion = 0; portion < 1000 && read && !rows->fullyLoaded(); ++portion) {
        rows->preload();
        read = root->lastOutcome();
    }
    EXPECT_FALSE(read.successful);
    EXPECT_TRUE(read.errorMessage.contains("Execute the statement again")) << read.errorMessage.toStdString();
    EXPECT_FALSE(rows->fullyLoaded()) << "the rows read do not pass for the whole result";
    EXPECT_GT(rows->rowCount(), 100);
    EXPECT_LT(rows->rowCount(), 3000000);
    EXPECT_TRUE(root->isConnected());
    endSessionRoots({root, watcher});
}

// The same cursor, the row limit raised as far as the preferences allow, on a table. While it holds its
// rest it says so and asks whether another session waits for its transaction: the asking leaves the cursor
// reading on as before when the rows are asked for, and it closes as soon as another session waits (an
// ALTER TABLE that gives up long before the cursor's bounded time), not only after that time. The rows
// read stay, and asking for more says how to read the rest.
TEST_P(BackendMemoryTest, AHeldCursorClosesWhenAnotherSessionWaitsForIt)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP()
            << "MariaDB's connection cannot be asked beside the rows it streams; SQLite has no waiters";
    const VornRootClientPtr other = connectedRoot(1);
    ASSERT_TRUE(other);
    for (const QString &statement : {QString("DROP TABLE IF EXISTS memory_held_big"),
                                     QString("CREATE TABLE memory_held_big AS SELECT g AS n FROM "
                                             "generate_series(1, 3000000) g")}) {
        other->sqlConnection()->executeQuery(statement, {});
        ASSERT_TRUE(other->lastOutcome().successful) << other->lastOutcome().errorMessage.toStdString();
    }
    other->sqlConnection()->executeQuery("SET lock_timeout = '15s'", {});
    const auto readOn = [](VornRootClient &root, const VornResultsetPtr &rows) {
        BackendOutcome more = BackendOutcome::success();
        for (int portion = 0; portion < 1000 && more && !rows->fullyLoaded(); ++portion) {
            rows->preload();
            more = root.lastOutcome();
        }
        return more;
    };
    const struct {
        const char *what;
        bool waits;
    } cases[] = {{"read on", false}, {"another session waits", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const VornRootClientPtr root = connectedRoot(1, 100000000);
        ASSERT_TRUE(root);
        ASSERT_TRUE(root->sqlConnection()->executeQuery("SELECT pg_backend_pid() AS pid", {}));
        const QString pid = root->resultset()->rowValues(1).value("pid").toString();
        ASSERT_TRUE(root->sqlConnection()->executeQuery("SELECT n FROM memory_held_big", {}));
        const VornResultsetPtr rows = root->resultset();
        ASSERT_TRUE(rows);
        ASSERT_WAIT_FOR_MS(rows->unreadRest() == VornResultset::UnreadRest::Held, 120000);
        const qint32 read = rows->rowsRead();
        EXPECT_GT(read, 100);
        EXPECT_LT(read, 3000000);

        if (!c.waits) {
            // Once the question was asked beside the open cursor, every row still comes, in order.
            const auto asked = [&] {
                other->sqlConnection()->executeQuery("SELECT count(*) AS n FROM pg_stat_activity WHERE query "
                                                     "LIKE '%pg_blocking_pids%' AND pid = " +
                                                         pid,
                                                     {});
                return other->resultset()->rowValues(1).value("n").toInt() == 1;
            };
            ASSERT_WAIT_FOR_MS(asked(), 20000);
            const BackendOutcome more = readOn(*root, rows);
            EXPECT_TRUE(more.successful) << more.errorMessage.toStdString();
            EXPECT_TRUE(rows->fullyLoaded());
            ASSERT_EQ(rows->rowCount(), 3000000);
            EXPECT_EQ(rows->getRow(3000000)->cell(0).string(), "3000000");
            EXPECT_EQ(rows->unreadRest(), VornResultset::UnreadRest::None);
            endSessionRoots({root});
            continue;
        }
        // The cursor would hold its transaction for half a minute; the ALTER TABLE waits 15 seconds at most.
        other->sqlConnection()->executeQuery("ALTER TABLE memory_held_big ADD COLUMN x int", {});
        EXPECT_TRUE(other->lastOutcome().successful) << other->lastOutcome().errorMessage.toStdString();
        EXPECT_EQ(rows->unreadRest(), VornResultset::UnreadRest::Gone);
        EXPECT_EQ(rows->rowsRead(), read);

        const BackendOutcome more = readOn(*root, rows);
        EXPECT_FALSE(more.successful);
        EXPECT_TRUE(more.errorMessage.contains("Execute the statement again"))
            << more.errorMessage.toStdString();
        EXPECT_EQ(rows->rowCount(), read) << "every row read stays";
        EXPECT_EQ(rows->getRow(read)->cell(0).string(), QString::number(read));
        EXPECT_TRUE(root->isConnected());
        endSessionRoots({root});
    }
    other->sqlConnection()->executeQuery("DROP TABLE memory_held_big", {});
    endSessionRoots({other});
}

VORN_FOR_EVERY_DATABASE(BackendMemoryTest);

} // namespace
