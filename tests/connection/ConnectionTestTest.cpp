/*
 * Runs ConnectionTest against a backend started once for the suite and checks the two values of
 * its finished signal: success and the text shown to the user. run starts a test, waits up to a
 * minute for finished and returns those values. The target helpers build PostgreSQL targets,
 * either for a live test server or for a SilentServer that never answers, and SQLite targets whose
 * database is a file URL. Further tests cover a missing driver, a bridge failure on the worker
 * thread, and a stop, cancel or destruction while the connect is pending, mostly waiting for
 * runningThreads to reach zero before the next run.
 */
#include "connection/ConnectionTest.h"
#include "WaitFor.h"

#include "BackendTestSupport.h"
#include "TestServers.h"
#include "platform/AppFolders.h"
#include "platform/FileBookmarks.h"
#include "settings/ConnectionParameters.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// The defaults stand for a test that never finished: not successful, and no text.
struct Result {
    bool successful = false;
    QString text;
};

// The start of every failure text; the detail or the time-out sentence follows the blank line.
const QString couldNotConnect = "Vorn couldn't connect to the database:\n\n";

class ConnectionTestTest : public ::testing::Test
{
protected:
    // Every test needs the backend, so a failure to start it is reported once for the suite.
    static void SetUpTestSuite() { ASSERT_NE(startedBackend(), nullptr); }

    // Runs a test to its end.
    static Result run(const ConnectionTest::Target &target)
    {
        ConnectionTest test;
        QSignalSpy finished(&test, &ConnectionTest::finished);
        test.start(target);
        // start must mark the test running before it returns; the outcome arrives only later,
        // through the event loop that wait spins.
        EXPECT_TRUE(test.isRunning());
        EXPECT_TRUE(finished.wait(60000));
        // After a time-out the default Result is returned, so the later checks fail on success and
        // text instead of reading an empty spy.
        if (finished.isEmpty())
            return {};
        EXPECT_FALSE(test.isRunning());
        // Argument 0 of finished is the success flag, argument 1 the text.
        return {finished.first().at(0).toBool(), finished.first().at(1).toString()};
    }

    static ConnectionTest::Target postgres(const TestServer &server)
    {
        ConnectionTest::Target target;
        target.type = "PostgreSQL";
        target.server = server.host;
        target.port = server.port;
        target.database = server.database;
        target.userName = server.user;
        target.password = server.password;
        return target;
    }

    // A PostgreSQL target on a server that never answers.
    static ConnectionTest::Target silentTarget(const SilentServer &silent, int timeoutSeconds)
    {
        ConnectionTest::Target target;
        target.type = "PostgreSQL";
        target.server = "127.0.0.1";
        target.port = silent.port();
        target.database = "db";
        target.userName = "user";
        // Bounds the connect, which the silent server would otherwise keep waiting.
        target.timeoutSeconds = timeoutSeconds;
        return target;
    }

    // A local-file target for the file, bookmarked as the browse button does.
    static ConnectionTest::Target sqlite(const QString &path, bool bookmarked = true)
    {
        ConnectionTest::Target target;
        target.type = "SQLite";
        target.localFile = true;
        // A fully encoded file URL, so a space in the name becomes %20. With bookmarked true, a
        // bookmark is stored under this URL, as choosing the file with Browse does; false gives a
        // typed value that has no bookmark.
        target.database = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        if (bookmarked)
            ConnectionParameters::storeBookmark(FileBookmarks::bookmarkDataForFile(target.database),
                                                target.database);
        return target;
    }

    QTemporaryDir folder;
};

TEST_F(ConnectionTestTest, ResultTextsTellSuccessFailureAndTimeOut)
{
    // On success the detail text is ignored; on failure the detail is appended to the prefix, and
    // the TIME_OUT marker becomes a readable sentence.
    EXPECT_EQ(ConnectionTest::resultText(true, "ignored"), "Vorn successfully made a connection");
    EXPECT_EQ(ConnectionTest::resultText(false, "FATAL: no such role"),
              couldNotConnect + "FATAL: no such role");
    EXPECT_EQ(ConnectionTest::resultText(false, "TIME_OUT"),
              couldNotConnect + "A time-out occurred before a connection could be made.");
}

TEST_F(ConnectionTestTest, LocalFileConnects)
{
    const QString path = folder.filePath("shop.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // An empty file is an empty SQLite database.
    file.close();
    const Result result = run(sqlite(path));
    EXPECT_TRUE(result.successful) << result.text.toStdString();
    EXPECT_EQ(result.text, "Vorn successfully made a connection");
}

// A file typed into the field, never chosen with Browse: as a path or a file URL it connects when it
// exists and is said not to exist otherwise (and is not created); text that names no local file
// asks to choose the file again.
TEST_F(ConnectionTestTest, TypedLocalFileConnectsWhenItExistsAndIsToldMissingOtherwise)
{
    const QString present = folder.filePath("typed ✓.db");
    // The non-ASCII name checks that the path survives encoding into a URL and back.
    QFile(present).open(QIODevice::WriteOnly);
    const QString missing = folder.filePath("missing.db");
    // The missing file is given both as a plain path and as an unencoded URL, next to the encoded
    // URL of the present file, so each typed form is covered.
    const struct {
        QString typed;
        bool successful;
        QString says;
    } cases[] = {
        {present, true, "Vorn successfully made a connection"},
        {QUrl::fromLocalFile(present).toString(QUrl::FullyEncoded), true,
         "Vorn successfully made a connection"},
        {missing, false, "The database file '" + missing + "' does not exist."},
        {QUrl::fromLocalFile(missing).toString(), false,
         "The database file '" + missing + "' does not exist."},
        {"https://example.org/shop.db", false, "use 'Browse' to re-select the local database file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Built without a bookmark, and only the database text changes from case to case.
        ConnectionTest::Target target = sqlite(present, false);
        target.database = c.typed;
        const Result result = run(target);
        EXPECT_EQ(result.successful, c.successful);
        EXPECT_TRUE(result.text.contains(c.says)) << result.text.toStdString();
    }
    // Testing a missing file must not leave an empty database behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ConnectionTestTest, MovedLocalFileFailsWithTheBackendsMessageAndIsNotCreated)
{
    const QString path = folder.filePath("moved.db");
    QFile(path).open(QIODevice::WriteOnly);
    const ConnectionTest::Target target = sqlite(path);
    // Removed after the bookmark was stored, as if the file had been moved since it was chosen.
    ASSERT_TRUE(QFile::remove(path));
    const Result result = run(target);
    EXPECT_FALSE(result.successful);
    EXPECT_TRUE(result.text.startsWith(couldNotConnect)) << result.text.toStdString();
    EXPECT_TRUE(result.text.contains("does not exist")) << result.text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ConnectionTestTest, MissingDriverNamesItsClassAndTheDriversFolder)
{
    ConnectionTest::Target oracle;
    oracle.type = "Oracle";
    oracle.server = "127.0.0.1";
    oracle.port = "1521";
    oracle.database = "orcl";
    oracle.userName = "scott";
    const Result result = run(oracle);
    EXPECT_FALSE(result.successful);
    // The expected folder comes from AppFolders, so the text matches on any machine.
    EXPECT_EQ(result.text, couldNotConnect +
                               "No Oracle JDBC driver (oracle.jdbc.OracleDriver) was found. Put the "
                               "driver's jar in the folder " +
                               AppFolders::drivers() + " and restart Vorn.");
}

TEST_F(ConnectionTestTest, PostgreSQLConnectsAndAWrongPasswordIsTold)
{
    const std::optional<TestServer> server = TestServers::postgres();
    VORN_REQUIRE_SERVER(server, "PostgreSQL");
    const Result good = run(postgres(*server));
    EXPECT_TRUE(good.successful) << good.text.toStdString();
    EXPECT_EQ(good.text, "Vorn successfully made a connection");

    ConnectionTest::Target wrong = postgres(*server);
    wrong.password = "not-the-password";
    const Result bad = run(wrong);
    EXPECT_FALSE(bad.successful);
    EXPECT_TRUE(bad.text.startsWith(couldNotConnect)) << bad.text.toStdString();
    EXPECT_TRUE(bad.text.contains("password")) << bad.text.toStdString();
}

TEST_F(ConnectionTestTest, SilentServerTimesOut)
{
    SilentServer silent;
    // A two-second limit keeps the test short; the failure must come from the time-out, not from a
    // cancel.
    const Result result = run(silentTarget(silent, 2));
    EXPECT_FALSE(result.successful);
    EXPECT_EQ(result.text, couldNotConnect + "A time-out occurred before a connection could be made.");
}

// A bridge failure on the test's thread is the test's failed outcome, told in the bridge's words;
// the thread still leaves the VM, and the next test runs as usual.
TEST_F(ConnectionTestTest, BridgeFailureOnTheTestsThreadIsItsFailedOutcome)
{
    const struct {
        QString backendClassName;
        QString message;
    } cases[] = {
        {"nl/dalmerik/vorn/NoSuchRoot", "Class 'nl/dalmerik/vorn/NoSuchRoot' couldn't be found"},
        {"java/lang/Integer", "Empty constructor not found for"},
    };
    for (const auto &failing : cases) {
        SCOPED_TRACE(failing.backendClassName.toStdString());
        const QString path = folder.filePath("unreached.db");
        QFile(path).open(QIODevice::WriteOnly);
        ConnectionTest::Target target = sqlite(path);
        // An unknown class and a class without an empty constructor both make the bridge fail on
        // the worker thread, before any connect.
        target.backendClassName = failing.backendClassName;
        const Result result = run(target);
        EXPECT_FALSE(result.successful);
        EXPECT_TRUE(result.text.startsWith(couldNotConnect + failing.message)) << result.text.toStdString();
        // The worker thread must end even after the bridge failure, before the next run uses the
        // backend.
        ASSERT_WAIT_FOR_EQ_MS(ConnectionTest::runningThreads(), 0, 10000);

        // The same file with the default backend class connects, so the failure left nothing
        // behind.
        const Result next = run(sqlite(path));
        EXPECT_TRUE(next.successful) << next.text.toStdString();
    }
}

TEST_F(ConnectionTestTest, CancelledTestEndsItsThreadAtOnceAndANewerTestIsUnaffected)
{
    SilentServer silent;
    const ConnectionTest::Target hanging = silentTarget(silent, 60);

    auto cancelled = std::make_unique<ConnectionTest>();
    QSignalSpy cancelledFinished(cancelled.get(), &ConnectionTest::finished);
    cancelled->start(hanging);
    // The driver is inside its connect once the server has the connection.
    ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 20000);
    // Cancels while the driver is blocked in its connect.
    cancelled->cancel();

    const QString path = folder.filePath("newer.db");
    QFile(path).open(QIODevice::WriteOnly);
    ConnectionTest newer;
    QSignalSpy newerFinished(&newer, &ConnectionTest::finished);
    // Started while the cancelled test is still pending, to show that the cancel does not reach
    // the newer test.
    newer.start(sqlite(path));

    // Far sooner than the minute the cancelled one would have waited.
    ASSERT_TRUE(cancelledFinished.wait(10000));
    EXPECT_FALSE(cancelledFinished.first().at(0).toBool());
    EXPECT_FALSE(cancelled->isRunning());
    // The newer test may already have finished during the previous wait, so its spy is checked
    // before waiting again.
    ASSERT_TRUE(newerFinished.count() == 1 || newerFinished.wait(30000));
    EXPECT_TRUE(newerFinished.first().at(0).toBool()) << newerFinished.first().at(1).toString().toStdString();
    ASSERT_WAIT_FOR_EQ_MS(ConnectionTest::runningThreads(), 0, 10000);
}

// A Stop that comes before the worker has reached the connect, or while the connect waits for the
// server, gives the test up far sooner than the server's minute, as failed; the next test runs as usual.
TEST_F(ConnectionTestTest, StopRightAfterTheStartGivesUpWithoutWaitingForTheServer)
{
    SilentServer silent;
    ConnectionTest stopped;
    QSignalSpy stoppedFinished(&stopped, &ConnectionTest::finished);
    stopped.start(silentTarget(silent, 60));
    // Cancelled right after start, possibly before the worker reaches the connect.
    stopped.cancel();
    ASSERT_TRUE(stoppedFinished.wait(10000));
    EXPECT_FALSE(stoppedFinished.first().at(0).toBool());
    EXPECT_TRUE(stoppedFinished.first().at(1).toString().startsWith(couldNotConnect));
    EXPECT_FALSE(stopped.isRunning());
    EXPECT_EQ(ConnectionTest::runningThreads(), 0) << "its outcome was handed over: nothing of it is left";

    const QString path = folder.filePath("after.db");
    QFile(path).open(QIODevice::WriteOnly);
    const Result next = run(sqlite(path));
    EXPECT_TRUE(next.successful) << next.text.toStdString();
}

TEST_F(ConnectionTestTest, TestObjectGoneBeforeItsThreadEndsDropsTheResult)
{
    SilentServer silent;
    const ConnectionTest::Target hanging = silentTarget(silent, 60);
    {
        ConnectionTest test;
        test.start(hanging);
        ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 20000);
    } // Destroying the test cancels it.
    // The destructor's cancel must still end the worker thread, even though no object is left to
    // receive its result.
    ASSERT_WAIT_FOR_EQ_MS(ConnectionTest::runningThreads(), 0, 10000);
    // The posted result finds no object: nothing happens.
    QCoreApplication::processEvents();
}

} // namespace
