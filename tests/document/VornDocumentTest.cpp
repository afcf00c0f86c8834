/*
 * Tests how a VornDocument connects and disconnects, what it reports in its status bar, log,
 * alerts and tab title, and how it closes. Each test builds its own document. It then drives it
 * through the session, the connection-life role or its window, and reads the outcome from the same
 * objects. The fixture starts the document backend and puts three user defaults at fixed values.
 * connectAndWait runs a connect to its end and applies the worker's posted reports, and alerts
 * applies pending events before reading the status manager's queue. Documents built with
 * testRootClass let DocumentTestRootClient read the last connect string and fake the transaction
 * timers.
 */
#include "document/VornDocument.h"
#include "../connection/RefusingKeychain.h"
#include "BackendTestSupport.h"
#include "DocumentTestRootClient.h"
#include "DocumentTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "client/SqlConnectionClient.h"
#include "connection/ConnectionDetails.h"
#include "connection/ConnectionHelper.h"
#include "connection/ConnectionPanel.h"
#include "document/ConnectionLife.h"
#include "document/DocumentSession.h"
#include "document/LoggerViewController.h"
#include "document/StatusManagerButtonCell.h"
#include "document/StatusManagerPaneViewController.h"
#include "document/StatusManagerViewController.h"
#include "document/StatusManagerViewPart.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "platform/UserDefaults.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"
#include "tabs/TabbedWindowController.h"
#include "window/VornTabbedWindowController.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <optional>

#include <gtest/gtest.h>

namespace
{

// Documents built with this root class expose, through DocumentTestRootClient, the string their
// last connect sent and fake counters for the uncommitted-transaction reminder; the plain
// VornDocument constructor does not use it.
const QString testRootClass = QStringLiteral("nl/dalmerik/vorn/DirtyTestRoot");

// Calls back when the widget is first shown.
class ShowWatcher : public QObject
{
public:
    // The watcher installs itself as an event filter on the widget, so it must be made before the
    // widget is first shown, as AConnectThatAsksNothingStartsBeforeTheWindowShows does before
    // showWindows.
    ShowWatcher(QWidget &widget, std::function<void()> shown) : shown_(std::move(shown))
    {
        widget.installEventFilter(this);
    }

protected:
    // std::exchange empties shown_ before the call, so a second Show event finds no callback and
    // the callback runs at most once; returning false lets the widget handle the Show event as
    // usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && shown_)
            std::exchange(shown_, nullptr)();
        return false;
    }

private:
    std::function<void()> shown_;
};

// Fixture for documents that may really connect: SQLite files go in the temporary folder, server
// targets come from serverTarget.
class VornDocumentTest : public ::testing::Test
{
protected:
    // Runs before each test, so every test starts with time-out while connecting on, keep-alive on
    // and index hints off, whatever values an earlier test set on the shared UserDefaults.
    void SetUp() override
    {
        startedDocumentBackend();
        ASSERT_TRUE(folder.isValid());
        UserDefaults &defaults = UserDefaults::standard();
        // With these three values a connect sends flags 2 plus 1 when auto-commit is 1, which is
        // why an auto-commit answer of "Use Auto-Commit" ends the connect string with "|3".
        defaults.setObject(true, "timeOutWhileConnecting");
        defaults.setObject(true, "keepConnectionAlive");
        defaults.setObject(false, "oracleIndexHints");
    }

    // Connects and waits until the attempt has ended, whatever its outcome. The attempt may end before
    // this thread looks (a refusal comes at once), so each caller checks the outcome, not the attempt.
    static void connectAndWait(VornDocument &document, ConnectionParametersPtr parameters)
    {
        // The parameters are moved into the session, so a caller that wants to read them
        // afterwards (as the auto-commit cases do) keeps its own copy of the shared pointer.
        document.session().setConnectionParameters(std::move(parameters));
        document.roles().connectionLife().goStartupConnection();
        // The connecting flag can already be false when this first looks, because a refused
        // connect ends at once; the wait then passes straight through, which is why callers check
        // connected and the alerts rather than the attempt itself.
        ASSERT_WAIT_FOR_MS(!document.session().connecting(), 30000);
        // Waiting for zero registered threads as well makes sure the connect's worker has
        // finished, so everything it posted is queued before sendPostedEvents runs.
        ASSERT_WAIT_FOR_EQ(document.session().threadController->numberOfRegisteredThreads(true), 0);
        // The worker posted its reports before it unregistered: they apply now.
        QCoreApplication::sendPostedEvents();
    }

    // processEvents first applies messages handed to the status manager through the event loop;
    // the queue is returned as a list of shared pointers, so a test can still call a message's
    // action after more events run.
    static QList<std::shared_ptr<StatusManagerMessage>> alerts(const VornDocument &document)
    {
        QCoreApplication::processEvents();
        return document.session().statusManager->messageQueue();
    }

    // QTemporaryDir removes the folder and the SQLite files made in it when the fixture is
    // destroyed; SetUp fails the test if the folder could not be made.
    QTemporaryDir folder;
};

// A SQLite target is shown by its file name, here shop.db, in the status text, the tab title and
// the three log lines, whose first characters are "+" for the start, "." for a step and "-" for
// the outcome.
TEST_F(VornDocumentTest, ConnectingToSqliteShowsTheFileInEveryStatus)
{
    VornDocument document;
    connectAndWait(document, parametersFor(sqliteTarget(folder, "shop.db")));

    EXPECT_TRUE(document.session().connected.load());
    EXPECT_EQ(document.statusBar().statusManagerConnectionStatus(nullptr), DocumentStatusBar::Connected);
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Connected with shop.db");
    const QStringList log = logEntries(document);
    EXPECT_TRUE(log.contains("+ Connecting to shop.db")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(". Retrieving connection info for shop.db")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("- Connected with shop.db")) << log.join('\n').toStdString();
    EXPECT_TRUE(alerts(document).isEmpty());
    EXPECT_FALSE(document.session().vornRoot->reserved()) << "the connect gives its reservation back";
    EXPECT_EQ(document.contextDisplayName(), "shop.db");
}

// Each server type is skipped by VORN_REQUIRE_SERVER when no server of that type is set up. The
// expected title lowercases user, database and server, then appends ":" and the port: user App,
// database Sales, server Host and port 5432 give "app@sales on host:5432".
TEST_F(VornDocumentTest, ConnectingToAServerShowsUserAtDatabase)
{
    // Two servers with the same user and database on one host have tabs that tell them apart.
    QStringList titles;
    for (const QString type : {"PostgreSQL", "MySQL"}) {
        const std::optional<DatabaseTarget> target = serverTarget(type);
        VORN_REQUIRE_SERVER(target, type.toStdString());
        VornDocument document;
        connectAndWait(document, parametersFor(*target));

        const QString who = target->user + '@' + target->database;
        EXPECT_TRUE(document.session().connected.load()) << type.toStdString();
        const QStringList log = logEntries(document);
        EXPECT_TRUE(log.contains("+ Connecting as " + who)) << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains(". Retrieving connection info for " + who)) << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains("- Connected as " + who)) << log.join('\n').toStdString();
        EXPECT_EQ(document.contextDisplayName(),
                  QString("%1@%2 on %3").arg(target->user, target->database, target->server).toLower() + ":" +
                      target->port);
        titles << document.contextDisplayName();
        document.close();
    }
    // The titles are compared only when both servers ran; with one or none there is nothing to
    // tell apart.
    if (titles.size() == 2) {
        EXPECT_NE(titles.first(), titles.last());
    }
}

// The port is taken from a listener that is then closed, so the connect reaches a port nobody
// listens on and fails fast with the driver's own message.
TEST_F(VornDocumentTest, ABadTargetLeavesTheDocumentUnconnectedWithOneRetryAlert)
{
    QTcpServer closedPort;
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost));
    // The number is read before close, so the target below names the very port that was just
    // freed.
    const QString port = QString::number(closedPort.serverPort());
    closedPort.close(); // nobody listens there now: the connection is refused

    VornDocument document;
    connectAndWait(document, parametersFor({"PostgreSQL", "127.0.0.1", port, "nothing", "nobody", "secret"}));

    EXPECT_FALSE(document.session().connected.load());
    EXPECT_EQ(document.statusBar().statusManagerConnectionStatus(nullptr), DocumentStatusBar::NotConnected);
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Not connected");
    const QList<std::shared_ptr<StatusManagerMessage>> queued = alerts(document);
    ASSERT_EQ(queued.size(), 1);
    // One alert is queued for the failure, with Retry, Cancel and Change Connection; the tests
    // below call its action with 1 for the default button, 0 for the alternate and -1 for the
    // other.
    EXPECT_EQ(queued[0]->title, "Vorn wasn't able to connect to the database, do you want to retry?");
    EXPECT_EQ(queued[0]->defaultButton, "Retry");
    EXPECT_EQ(queued[0]->alternateButton, "Cancel");
    EXPECT_EQ(queued[0]->otherButton, "Change Connection");
    // section with start 1 keeps everything after the first "Message: ", which is the backend's
    // text; the same text must appear in the log with the "~ " prefix.
    const QString backendMessage = queued[0]->message.section("Message: ", 1);
    EXPECT_FALSE(backendMessage.trimmed().isEmpty()) << queued[0]->message.toStdString();
    EXPECT_TRUE(logEntries(document).contains("~ " + backendMessage))
        << "the status carries the same message";
    // An unconnected document still names its target in the tab title, prefixed "Not connected -
    // ".
    EXPECT_EQ(document.contextDisplayName(), "Not connected - nobody@nothing on 127.0.0.1:" + port);

    // Cancel in the alert does nothing; Retry starts over with the same parameters.
    queued[0]->action(0);
    EXPECT_FALSE(document.session().connecting());
    queued[0]->action(1);
    EXPECT_TRUE(document.session().connecting());
    ASSERT_WAIT_FOR_MS(!document.session().connecting(), 30000);
    ASSERT_WAIT_FOR_EQ(alerts(document).size(), 1); // the same alert again is not queued twice
}

// The first connect succeeds and a content pane is shown; the second connect, to a file under a
// folder that does not exist, fails and must leave the document as if it had never connected, with
// the pane cleared.
TEST_F(VornDocumentTest, AFailedConnectOverALiveOneLeavesTheDocumentUnconnected)
{
    VornDocument document;
    connectAndWait(document, parametersFor(sqliteTarget(folder)));
    ASSERT_TRUE(document.session().connected.load());
    document.roles().paneSelection().show(ContentPane::SimpleText);
    connectAndWait(document, parametersFor({"SQLite", "", "", folder.filePath("missing/dir/x.db"), "", ""}));
    EXPECT_FALSE(document.closing().hasConnection());
    EXPECT_FALSE(document.session().connected.load());
    ASSERT_WAIT_FOR_EQ(document.roles().paneSelection().active(), ContentPane::Nothing);
    // The one alert is the failed connect's retry alert; the reservation asked for after it is
    // refused, because there is no connection, and must not queue a second alert about a lost
    // connection.
    EXPECT_EQ(alerts(document).size(), 1);
    EXPECT_FALSE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Executing"));
    EXPECT_EQ(alerts(document).size(), 1) << "no lost connection is reported for it";
}

// The flag word is a sum: 1 when auto-commit is exactly 1, 2 for keep-alive, 4 for index hints. So
// {1, true, false} gives 3, and auto-commit 2 or 3 adds nothing: {2, true, true} gives 6.
TEST_F(VornDocumentTest, FlagWordCombinesAutoCommitKeepAliveAndIndexHints)
{
    struct Case {
        quint64 autoCommit;
        bool keepAlive;
        bool indexHints;
        qint32 flags;
    };
    const Case cases[] = {
        {0, false, false, 0}, {1, false, false, 1}, {0, true, false, 2}, {1, true, false, 3},
        {0, false, true, 4},  {1, false, true, 5},  {0, true, true, 6},  {1, true, true, 7},
        {2, true, true, 6},   {3, false, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocumentSession::connectionFlags(c.autoCommit, c.keepAlive, c.indexHints), c.flags)
            << c.autoCommit << ' ' << c.keepAlive << ' ' << c.indexHints;
}

// The time-out is for a server that may not answer: a local file is never cut short by it, however long
// its driver takes on a busy machine.
TEST_F(VornDocumentTest, ConnectStartHandsTheBackendItsFlagsTimeOutAndClientName)
{
    QTcpServer closedPort;
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost));
    // The listener is closed before any case connects, so every server case is refused, yet the
    // connect string has already been handed to the root.
    const DatabaseTarget server{"PostgreSQL", "127.0.0.1", QString::number(closedPort.serverPort()),
                                "nothing",    "nobody",    "secret"};
    closedPort.close(); // refused at once: the attempt ends with the driver's answer
    const DatabaseTarget file = sqliteTarget(folder);
    struct Case {
        const DatabaseTarget *target;
        quint64 autoCommit;
        bool keepAlive;
        bool indexHints;
        bool timeOut;
        QString expected; // time-out|flags
        // The auto-commit value the parameters hold after the connect. In the case of 3 it becomes
        // 1, so its flags are 1 + 4 = 5, unlike connectionFlags(3, …), which adds no auto-commit
        // bit.
        quint64 storedAutoCommit;
    };
    const Case cases[] = {
        {&server, 1, true, true, true, "20|7", 1},  {&server, 0, false, false, false, "0|0", 0},
        {&server, 3, false, true, true, "20|5", 1}, // any non-zero value but "ask" is auto-commit on
        {&server, 0, true, false, true, "20|2", 0}, {&file, 1, true, true, true, "0|7", 1},
        {&file, 0, true, false, true, "0|2", 0},    {&file, 0, false, false, false, "0|0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target->type.toStdString() + " " + c.expected.toStdString());
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setObject(c.keepAlive, "keepConnectionAlive");
        defaults.setObject(c.indexHints, "oracleIndexHints");
        defaults.setObject(c.timeOut, "timeOutWhileConnecting");
        VornDocument document(testRootClass, nullptr);
        ConnectionParametersPtr parameters = parametersFor(*c.target, c.autoCommit);
        connectAndWait(document, parameters);
        // Only documents built with testRootClass record this string; the comparison uses
        // clientName() itself, so it holds whatever version the name carries.
        EXPECT_EQ(DocumentTestRootClient(*document.session().vornRoot).lastConnect(),
                  DocumentSession::clientName() + '|' + c.expected);
        EXPECT_EQ(parameters->autoCommit(), c.storedAutoCommit);
        document.close();
    }
    EXPECT_TRUE(DocumentSession::clientName().startsWith("Vorn "));
    EXPECT_FALSE(DocumentSession::clientName().contains('('));
}

// A document that never connected refuses a reservation quietly, with no alert and no
// "Disconnected" log line. A connected one grants one reservation at a time: a second request is
// refused and logged as not started, without touching the connection.
TEST_F(VornDocumentTest, ReservationIsGrantedRefusedWhenBusyAndSilentWhenNeverConnected)
{
    VornDocument never;
    EXPECT_FALSE(never.session().connectedControllerWantsRootReservationFor(nullptr, "Loading"));
    EXPECT_TRUE(alerts(never).isEmpty());
    EXPECT_FALSE(logEntries(never).join('\n').contains("Disconnected"));

    VornDocument document;
    connectAndWait(document, parametersFor(sqliteTarget(folder)));
    ASSERT_TRUE(document.session().connected.load());
    ASSERT_TRUE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Executing"));
    // A second action while the first holds the root is not started, and nothing is disconnected.
    EXPECT_FALSE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Refreshing"));
    EXPECT_TRUE(document.session().connected.load());
    EXPECT_TRUE(document.closing().hasConnection());
    EXPECT_TRUE(alerts(document).isEmpty());
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Connected with test.db");
    EXPECT_TRUE(logEntries(document).join('\n').contains("\"Refreshing\" was not started"));

    // Ending the reservation makes the root free again, so the same request that was refused above
    // is now granted; the last end leaves the root free before the document is destroyed.
    document.session().connectedControllerWantsEndRootReservation(nullptr);
    EXPECT_TRUE(document.session().connected.load());
    EXPECT_TRUE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Refreshing"));
    document.session().connectedControllerWantsEndRootReservation(nullptr);
}

// Ending the root's connection directly means the document only learns of the loss from the next
// reservation request; that request reports it, and the second request finds the state already
// cleared and adds no alert.
TEST_F(VornDocumentTest, ALostConnectionIsReportedOnceAndClearsTheState)
{
    VornDocument document;
    connectAndWait(document, parametersFor(sqliteTarget(folder)));
    ASSERT_TRUE(document.session().connected.load());
    document.roles().paneSelection().show(ContentPane::SimpleText);
    document.session().vornRoot->endConnection(); // the connection goes away behind the document's back

    EXPECT_FALSE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Executing"));
    EXPECT_FALSE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Executing"));
    const QList<std::shared_ptr<StatusManagerMessage>> queued = alerts(document);
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0]->title, "Database error");
    EXPECT_EQ(queued[0]->message, "Vorn lost the connection with the database.");
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Disconnected from the database");
    EXPECT_FALSE(document.session().connected.load());
    ASSERT_WAIT_FOR_EQ(document.roles().paneSelection().active(), ContentPane::Nothing);
}

// With time-out while connecting off and a listener that accepts but never answers, the connect
// stays under way until the document is closed. The thread controller, status manager and root are
// held here so they can be checked after the document is deleted.
TEST_F(VornDocumentTest, ClosingDuringAConnectLeavesNoAlertAndNoConnection)
{
    // A server that accepts and never answers keeps the connect waiting.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    UserDefaults::standard().setObject(false, "timeOutWhileConnecting");
    auto *document = new VornDocument;
    const std::shared_ptr<ThreadController> threads = document->session().threadController;
    const std::shared_ptr<StatusManager> status = document->session().statusManager;
    const VornRootClientPtr root = document->session().vornRoot;
    document->session().setConnectionParameters(
        parametersFor({"PostgreSQL", "127.0.0.1", QString::number(silent.serverPort()), "db", "user", "pw"}));
    document->roles().connectionLife().goStartupConnection();
    // The accepted TCP connection shows the driver has reached the server, so the document is
    // really in the middle of a connect when it is closed.
    ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 10000);
    QTcpSocket *socket = silent.nextPendingConnection();
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(document->session().connecting());

    // The order of destroyResources, close and delete is the order the closing path uses; nothing
    // may be queued on the status manager by the abandoned connect afterwards.
    document->destroyResources();
    document->close();
    delete document; // as the document controller does right after closing

    // The worker unregisters before the driver gives up: the socket is aborted only after this
    // wait, and the up-to-20-second limit covers the worker's own exit.
    ASSERT_WAIT_FOR_EQ_MS(threads->numberOfRegisteredThreads(true), 0, 20000);
    socket->abort(); // the driver, still waiting in the backend, gives up too
    // The worker posted its last steps before it unregistered: they all run now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->messageQueue().isEmpty());
    EXPECT_FALSE(root->hasConnection());
    // The root was de-initialised: it refuses to connect again.
    root->startNewConnection({"", "", sqliteTarget(folder).database, "", "", "SQLite", "t", 0, 0});
    EXPECT_FALSE(root->lastActionSuccessful());
}

// The test takes the root's reservation itself, under "Importing", before the document connects;
// the reservation is attempted only once waitUntilMade reports true.
TEST_F(VornDocumentTest, ARootHeldByAnotherActionFailsTheConnectAndStaysWithItsHolder)
{
    VornDocument document;
    ASSERT_TRUE(document.session().vornRoot->waitUntilMade());
    ASSERT_TRUE(document.session().vornRoot->reserveRoot("Importing"));
    // The connect cannot reserve the root, so it fails with one alert naming the other action, and
    // the reservation taken above is still held afterwards.
    connectAndWait(document, parametersFor(sqliteTarget(folder)));
    EXPECT_FALSE(document.session().connected.load());
    EXPECT_FALSE(document.closing().hasConnection());
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Not connected");
    const QList<std::shared_ptr<StatusManagerMessage>> queued = alerts(document);
    ASSERT_EQ(queued.size(), 1);
    EXPECT_TRUE(queued[0]->message.contains("Another action is still using this connection"));
    EXPECT_TRUE(document.session().vornRoot->reserved()) << "the holder keeps its reservation";
}

// As in the closing test, the silent listener and time-out off keep the connect waiting, and the
// status bar must show Connecting and offer Cancel while it does.
TEST_F(VornDocumentTest, CancellingAConnectFromTheStatusBarWaitsWithoutBlocking)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    UserDefaults::standard().setObject(false, "timeOutWhileConnecting");
    VornDocument document;
    document.session().setConnectionParameters(
        parametersFor({"PostgreSQL", "127.0.0.1", QString::number(silent.serverPort()), "db", "user", "pw"}));
    document.roles().connectionLife().goStartupConnection();
    ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 10000);
    EXPECT_EQ(document.statusBar().statusManagerConnectionStatus(nullptr), DocumentStatusBar::Connecting);
    EXPECT_EQ(document.contextDisplayName(), "Connecting…");
    ASSERT_TRUE(document.statusBar().statusManagerCanCancelAction(nullptr));

    bool done = false;
    // cancelConnectingWait returns before its callback runs; the callback is only called later
    // from a timer, so the main thread keeps handling events while the attempt ends.
    document.roles().connectionLife().cancelConnectingWait(true, [&] { done = true; });
    EXPECT_FALSE(done) << "the wait runs on a timer";
    ASSERT_WAIT_FOR_MS(done, 10000);
    EXPECT_FALSE(document.session().connecting());
    EXPECT_TRUE(logEntries(document).contains("~ The user cancelled the connection"));
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Not connected");
    ASSERT_WAIT_FOR_EQ(document.session().threadController->numberOfRegisteredThreads(true), 0);
    // The socket the listener accepted is deleted here, after the worker has gone, so the test
    // leaves no connection queued on the server.
    delete silent.nextPendingConnection();
}

// The reminder timer ticks every 30000 ms, and each tick calls checkForOutstandingTransaction. The
// test calls it directly with faked seconds: 299 is below the limit, 300 reaches it, so the alert
// comes at exactly five minutes.
TEST_F(VornDocumentTest, ReminderWaitsForThreeHundredSecondsThenAlertsOnceAndResets)
{
    VornDocument document(testRootClass, nullptr);
    EXPECT_TRUE(document.roles().connectionLife().dirtyCheckTimer().isActive());
    EXPECT_EQ(document.roles().connectionLife().dirtyCheckTimer().interval(), 30000);
    ASSERT_TRUE(document.session().vornRoot->waitUntilMade());
    const DocumentTestRootClient root(*document.session().vornRoot);

    // With no transaction and no faked seconds, the check does nothing and resets no count.
    document.roles().connectionLife().checkForOutstandingTransaction(); // no transaction at all
    root.setFakeDirtySeconds(299);
    document.roles().connectionLife().checkForOutstandingTransaction();
    EXPECT_TRUE(alerts(document).isEmpty());
    EXPECT_EQ(root.resetCount(), 0);

    root.setFakeDirtySeconds(300);
    document.roles().connectionLife().checkForOutstandingTransaction();
    QList<std::shared_ptr<StatusManagerMessage>> queued = alerts(document);
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0]->title, "This connection has had uncommitted changes for more than 5 minutes.");
    EXPECT_EQ(queued[0]->defaultButton, "Commit");
    EXPECT_EQ(queued[0]->alternateButton, "Cancel");
    EXPECT_EQ(queued[0]->otherButton, "Rollback");
    // Showing the alert restarts the count once, so the next check right after finds nothing to
    // report and the queue stays at one alert.
    EXPECT_EQ(root.resetCount(), 1);

    document.roles().connectionLife().checkForOutstandingTransaction(); // the next tick: the count was reset
    EXPECT_EQ(alerts(document).size(), 1);

    // action(0) is Cancel; it too restarts the count, which brings the reset count to 2.
    queued[0]->action(0); // Cancel still restarts the count
    EXPECT_EQ(root.resetCount(), 2);
    root.setFakeDirtySeconds(-1);
}

// The reminder names what is open, as the status bar does: a transaction the user's statements opened
// that holds no change yet (the user's own BEGIN and a read: a read alone keeps no transaction of
// SQLite's open), or uncommitted changes.
TEST_F(VornDocumentTest, ReminderNamesWhatTheOpenTransactionHolds)
{
    const struct {
        quint64 autoCommit;
        QStringList statements;
        bool changes;
        QString title;
    } cases[] = {
        {1,
         {"BEGIN", "SELECT count(*) FROM t"},
         false,
         "This connection has had a transaction open for more than 5 minutes."},
        {0,
         {"INSERT INTO t VALUES (1)"},
         true,
         "This connection has had uncommitted changes for more than 5 minutes."},
    };
    {
        // The table is made by a separate client in its own block, so that client is destroyed
        // before the documents open the same file.
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(sqliteTarget(folder), 10, 1));
        ASSERT_TRUE(setup.run("CREATE TABLE t (v INTEGER)"));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statements.join("; ").toStdString());
        VornDocument document(testRootClass, nullptr);
        connectAndWait(document, parametersFor(sqliteTarget(folder), c.autoCommit));
        ASSERT_TRUE(document.session().connected.load());
        // The statements run straight on the root's SQL connection, so the test holds the root's
        // reservation around them as an action would, and gives it back before the check.
        ASSERT_TRUE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Executing"));
        for (const QString &statement : c.statements)
            document.session().vornRoot->sqlConnection()->executeQuery(statement, {});
        document.session().connectedControllerWantsEndRootReservation(nullptr);
        VornRootClient &root = *document.session().vornRoot;
        ASSERT_TRUE(root.transactionOpen());
        EXPECT_EQ(root.dirty(), c.changes);

        // setFakeReminderSeconds(300) makes the next check treat the open transaction as five
        // minutes old; it is put back to -1 before the alert's action runs.
        DocumentTestRootClient(root).setFakeReminderSeconds(300);
        document.roles().connectionLife().checkForOutstandingTransaction();
        const QList<std::shared_ptr<StatusManagerMessage>> queued = alerts(document);
        ASSERT_EQ(queued.size(), 1);
        EXPECT_EQ(queued[0]->title, c.title);
        // Nothing failed: it is a warning, with its choices.
        EXPECT_EQ(queued[0]->messageType, StatusManagerMessage::WarningWithChoice);
        // Only the uncommitted-changes case may mention "these changes" in the message; the
        // transaction with no change must not.
        EXPECT_EQ(queued[0]->message.contains("these changes"), c.changes)
            << queued[0]->message.toStdString();
        EXPECT_EQ(queued[0]->defaultButton, "Commit");
        EXPECT_EQ(queued[0]->otherButton, "Rollback");
        DocumentTestRootClient(root).setFakeReminderSeconds(-1);
        // action(-1) is the other button, Rollback; the transaction closes and the reservation is
        // given back on their own schedule, so both are waited for before the document closes.
        queued[0]->action(-1); // Rollback
        ASSERT_WAIT_FOR_MS(!root.transactionOpen(), 10000);
        ASSERT_WAIT_FOR(!root.reserved());
        document.close();
    }
}

// With auto-commit 0 the CREATE and INSERT stay uncommitted, so the connection is dirty. Passing
// 1, the default button Commit, to checkForOutstandingTransactionResponse commits them on a
// worker, which is why the outcome is waited for rather than checked at once.
TEST_F(VornDocumentTest, ReminderCommitEndsTheTransactionOnAWorker)
{
    VornDocument document;
    connectAndWait(document, parametersFor(sqliteTarget(folder), 0));
    TestRootClient check;
    ASSERT_TRUE(check.connect(sqliteTarget(folder)));
    ASSERT_TRUE(document.session().connectedControllerWantsRootReservationFor(nullptr, "Setup"));
    const std::shared_ptr<SqlConnectionClient> sql = document.session().vornRoot->sqlConnection();
    sql->executeQuery("CREATE TABLE t (v INTEGER)", {});
    sql->executeQuery("INSERT INTO t VALUES (1)", {});
    document.session().connectedControllerWantsEndRootReservation(nullptr);
    ASSERT_TRUE(document.closing().hasDirtyConnection());

    document.roles().connectionLife().checkForOutstandingTransactionResponse(1);
    ASSERT_WAIT_FOR_MS(!document.closing().hasDirtyConnection(), 10000);
    ASSERT_WAIT_FOR(!document.session().vornRoot->reserved());
    ASSERT_WAIT_FOR_EQ(document.session().statusManager->connectionStatusText(),
                       "Successfully committed changes to the database");
}

// The panes registered by registerPanes are built for the document's window, and each one must use
// the document's own status manager, SQL editor controller and logger.
TEST_F(VornDocumentTest, ClosingTheTabAsksAboutTheTransactionThenTheText)
{
    using Pane = VornTabbedWindowController::Pane;
    DocumentTabWindow::registerPanes();
    auto document = std::make_unique<VornDocument>();
    document->makeWindowControllers();
    // Preventing the connection on show keeps showWindows from opening the connection choice, so
    // the only connect is the one the test starts.
    document->setPreventConnectionOnShowWindows(true);
    document->showWindows();
    VornTabbedWindowController *controller = document->vornWindowController();
    ASSERT_NE(controller, nullptr);
    auto *status = qobject_cast<StatusManagerPaneViewController *>(controller->pane(Pane::Status));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->statusManagerViewController()->statusManager(),
              document->session().statusManager.get());
    auto *editor = qobject_cast<SQLEditorViewController *>(controller->pane(Pane::SqlEditor));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->sqlEditorController(), document->roles().sqlEditorController());
    auto *log = qobject_cast<LoggerViewController *>(controller->pane(Pane::Logger));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->loggerController(), document->session().statusManager->loggerController());

    connectAndWait(*document, parametersFor(sqliteTarget(folder), 0));
    ASSERT_TRUE(document->session().connectedControllerWantsRootReservationFor(nullptr, "Setup"));
    const std::shared_ptr<SqlConnectionClient> sql = document->session().vornRoot->sqlConnection();
    sql->executeQuery("CREATE TABLE t (v INTEGER)", {});
    document->session().connectedControllerWantsEndRootReservation(nullptr);
    // With an uncommitted CREATE and the text marked edited, closing must ask twice: first about
    // the transaction, answered with Rollback, then about saving the text, answered with Don't
    // Save.
    document->setDocumentEdited(true);
    ASSERT_TRUE(document->closing().hasDirtyConnection());
    EXPECT_TRUE(document->isDocumentEdited());

    std::optional<bool> answer;
    document->canCloseDocumentWithDelegate([&](TabbedDocument *closing, bool shouldClose) {
        EXPECT_EQ(closing, document.get());
        answer = shouldClose;
    });
    QString text;
    ASSERT_TRUE(answerMessageBox("Rollback", &text));
    EXPECT_TRUE(text.contains("uncommitted changes")) << text.toStdString();
    ASSERT_TRUE(answerMessageBox("Don't Save", &text));
    EXPECT_TRUE(text.contains("save changes")) << text.toStdString();
    // The delegate is called only after both questions are answered, with true, and by then both
    // the transaction and the edited mark are gone.
    ASSERT_WAIT_FOR(answer.has_value());
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(document->closing().hasDirtyConnection());
    EXPECT_FALSE(document->isDocumentEdited());

    controller->doCloseDoc(document.get(), true);
    EXPECT_TRUE(document->isClosed());
    EXPECT_FALSE(document->session().vornRoot->hasConnection());
    // The makers for the three panes used here are cleared, so they are not left set after this
    // test.
    for (Pane pane : {Pane::Status, Pane::Logger, Pane::SqlEditor})
        VornTabbedWindowController::setPaneMaker(pane, nullptr);
}

// For SQLite the status bar's database field shows the schema, "main", once connected. The connect
// button's tooltip names the file, first as connected and, after the disconnect, as the target to
// reconnect to.
TEST_F(VornDocumentTest, TheStatusBarShowsTheSchemaAndWhereItIsConnected)
{
    using Pane = VornTabbedWindowController::Pane;
    DocumentTabWindow::registerPanes();
    auto document = std::make_unique<VornDocument>();
    document->makeWindowControllers();
    document->setPreventConnectionOnShowWindows(true);
    document->showWindows();
    VornTabbedWindowController *controller = document->vornWindowController();
    auto *pane = qobject_cast<StatusManagerPaneViewController *>(controller->pane(Pane::Status));
    ASSERT_NE(pane, nullptr);
    StatusManagerViewController *bar = pane->statusManagerViewController();
    EXPECT_EQ(bar->databaseView()->text(), "Not connected");

    const DatabaseTarget target = sqliteTarget(folder, "shop.db");
    connectAndWait(*document, parametersFor(target));
    ASSERT_WAIT_FOR_EQ(bar->databaseView()->text(), QString("main"));
    EXPECT_EQ(bar->connectView()->buttonField()->toolTip(),
              QString("Connected to %1, click to disconnect").arg(target.database));

    document->roles().connectionLife().documentShouldDisconnect(true);
    ASSERT_WAIT_FOR_EQ(bar->databaseView()->text(), QString("Not connected"));
    EXPECT_EQ(bar->connectView()->buttonField()->toolTip(),
              QString("Not connected, click to (re)connect to %1").arg(target.database));
    controller->doCloseDoc(document.get(), true);
    for (Pane pane : {Pane::Status, Pane::Logger, Pane::SqlEditor})
        VornTabbedWindowController::setPaneMaker(pane, nullptr);
}

// setSqlContents puts text in without marking the document dirty; text typed through a cursor on
// the editor's text storage does mark it, and sqlContents returns both parts.
TEST_F(VornDocumentTest, TypingInTheEditorIsAnEditSettingTheTextIsNot)
{
    VornDocument document;
    document.setSqlContents("SELECT 1;");
    EXPECT_FALSE(document.closing().hasDirtyDocument());
    QTextCursor cursor(document.roles().sqlEditorController()->sqlEditorTextStorage());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\nSELECT 2;");
    EXPECT_TRUE(document.closing().hasDirtyDocument());
    EXPECT_EQ(document.sqlContents(), "SELECT 1;\nSELECT 2;");
}

// showWindows on a document with no parameters opens the connection panel. Its connect request
// closes the panel and starts the connect, so the waits of connectAndWait are repeated here by
// hand.
TEST_F(VornDocumentTest, ConnectAsksForAConnectionAndConnectsToTheChosenOne)
{
    VornDocument document;
    document.showWindows(); // without parameters the connection choice opens
    ASSERT_WAIT_FOR(document.roles().connectionLife().connectionPanel() &&
                    document.roles().connectionLife().connectionPanel()->panel()->isVisible());
    ConnectionPanel *panel = document.roles().connectionLife().connectionPanel();
    panel->connectionViewControllerWantsToConnect(panel->connectionViewController(),
                                                  parametersFor(sqliteTarget(folder)));
    EXPECT_FALSE(panel->panel()->isVisible());
    ASSERT_WAIT_FOR_MS(!document.session().connecting(), 30000);
    ASSERT_WAIT_FOR_EQ(document.session().threadController->numberOfRegisteredThreads(true), 0);
    QCoreApplication::sendPostedEvents(); // the connect's own reports
    EXPECT_TRUE(document.session().connected.load());

    // Choosing another connection ends the live one first.
    document.connect(nullptr);
    EXPECT_FALSE(document.closing().hasConnection());
    EXPECT_FALSE(document.session().connected.load());
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Disconnected from the database");
    ASSERT_NE(document.roles().connectionLife().connectionPanel(), panel);
    ASSERT_WAIT_FOR(document.roles().connectionLife().connectionPanel()->panel()->isVisible());
    document.roles().connectionLife().connectionPanel()->cancel();
}

// Auto-commit 2 means the user is asked each time. A cancelled question starts nothing and leaves
// 2 in place; "Use Auto-Commit" stores 1, and with keep-alive on from SetUp the flags are 1 + 2 =
// 3.
TEST_F(VornDocumentTest, AutoCommitAskedEveryTimeIsAnsweredBeforeConnecting)
{
    VornDocument document(testRootClass, nullptr);
    ConnectionParametersPtr parameters = parametersFor(sqliteTarget(folder), 2);
    document.session().setConnectionParameters(parameters);
    document.roles().connectionLife().goStartupConnection();
    QString text;
    ASSERT_TRUE(answerMessageBox("Cancel", &text));
    EXPECT_TRUE(text.startsWith("Do you wish to use Auto-Commit?")) << text.toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(document.session().connecting()) << "a cancelled question starts no connect";
    EXPECT_EQ(parameters->autoCommit(), 2u);

    document.roles().connectionLife().goStartupConnection();
    ASSERT_TRUE(answerMessageBox("Use Auto-Commit"));
    EXPECT_EQ(parameters->autoCommit(), 1u);
    ASSERT_WAIT_FOR_MS(document.session().connected.load(), 30000);
    EXPECT_TRUE(DocumentTestRootClient(*document.session().vornRoot).lastConnect().endsWith("|3"));
    document.close();
}

// The first showing of a document that connects at once: a connect that asks nothing is under way
// before the window goes on screen; one that asks whether to use auto-commit asks on the shown window.
TEST_F(VornDocumentTest, AConnectThatAsksNothingStartsBeforeTheWindowShows)
{
    struct Case {
        quint64 autoCommit;
        bool connectingWhenShown;
    };
    const Case cases[] = {{1, true}, {0, true}, {2, false}};
    DocumentTabWindow::registerPanes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.autoCommit);
        // The parameters arrive through the initialization info, as a document opened with a
        // connection gets them, so showWindows itself starts the connect.
        auto document = std::make_unique<VornDocument>(testRootClass, nullptr);
        document->setInitializationInfo(
            {{DocumentStartInfo::connectionParametersKey,
              parametersFor(sqliteTarget(folder, "shop.db"), c.autoCommit)->dictionary()}});
        document->makeWindowControllers();
        QWidget *window = document->vornWindowController()->window();
        std::optional<bool> connectingWhenShown;
        ShowWatcher watcher(*window, [&] { connectingWhenShown = document->session().connecting(); });
        document->showWindows();
        ASSERT_TRUE(connectingWhenShown.has_value());
        EXPECT_EQ(*connectingWhenShown, c.connectingWhenShown);
        if (c.autoCommit == 2) {
            QString text;
            ASSERT_TRUE(answerMessageBox("Use Auto-Commit", &text));
            EXPECT_TRUE(text.startsWith("Do you wish to use Auto-Commit?")) << text.toStdString();
        }
        ASSERT_WAIT_FOR_MS(!document->session().connecting(), 30000);
        // WAIT_FOR does not fail the test if the status text never shows; the checks that count
        // are the ASSERTs around it.
        WAIT_FOR(document->session().statusManager->connectionStatusText() == "Connected with shop.db");
        document->close();
        ASSERT_WAIT_FOR_EQ(document->session().threadController->numberOfRegisteredThreads(true), 0);
    }
}

// After a disconnect, reconnect(nullptr) asks first, naming the previous database in a question
// that starts "Do you wish to reconnect to" and ends its first line there.
TEST_F(VornDocumentTest, ReconnectOffersThePreviousConnection)
{
    VornDocument document;
    connectAndWait(document, parametersFor(sqliteTarget(folder)));
    document.roles().connectionLife().documentShouldDisconnect(true);
    ASSERT_FALSE(document.closing().hasConnection());
    document.reconnect(nullptr);
    QString text;
    ASSERT_TRUE(answerMessageBox("Reconnect", &text));
    EXPECT_TRUE(text.startsWith("Do you wish to reconnect to " + sqliteTarget(folder).database + "?\n"))
        << text.toStdString();
    ASSERT_WAIT_FOR_MS(document.session().connected.load(), 30000);
}

// Without a keyring the password typed at Save and Connect is kept for the run: a restored tab's
// Reconnect uses it, as File > Connect… does, instead of sending none.
TEST_F(VornDocumentTest, ReconnectWithoutAKeyringUsesThePasswordKeptForTheRun)
{
    const std::optional<DatabaseTarget> target = serverTarget("PostgreSQL");
    VORN_REQUIRE_SERVER(target, "PostgreSQL");
    RefusingKeychainScope keyring;
    keyring.keychain().refuses = true;
    ASSERT_FALSE(ConnectionHelper::storePasswordInKeychainType(
        target->type, target->server, target->port, target->database, target->user, target->password));
    const ConnectionParametersPtr restored = parametersFor(*target);
    restored->setPassword(std::nullopt); // a restored definition carries none
    VornDocument document;
    document.session().setConnectionParameters(restored);
    document.reconnect(nullptr);
    ASSERT_TRUE(answerMessageBox("Reconnect"));
    ASSERT_WAIT_FOR_MS(!document.session().connecting() &&
                           document.session().threadController->numberOfRegisteredThreads(true) == 0,
                       30000);
    EXPECT_TRUE(document.session().connected.load());
    EXPECT_TRUE(alerts(document).isEmpty()) << "no retry alert: the kept password was sent";
    document.close();
}

// While the first close is still waiting for its question, a second close request is answered
// false at once, without a second question. The first gets true after Don't Save.
TEST_F(VornDocumentTest, ASecondCloseWhileTheChecksAskIsRefused)
{
    VornDocument document;
    document.setDocumentEdited(true);
    std::optional<bool> first;
    std::optional<bool> second;
    document.canCloseDocumentWithDelegate([&](TabbedDocument *, bool answer) { first = answer; });
    ASSERT_NE(waitForMessageBox(), nullptr);
    document.canCloseDocumentWithDelegate([&](TabbedDocument *, bool answer) { second = answer; });
    EXPECT_EQ(second, false);
    ASSERT_TRUE(answerMessageBox("Don't Save"));
    ASSERT_WAIT_FOR_EQ(first, std::optional<bool>(true));
}

// After a disconnect the tab title still names the file, here test.db, the file
// sqliteTarget(folder) uses.
TEST_F(VornDocumentTest, DisconnectEndsTheConnection)
{
    VornDocument document;
    connectAndWait(document, parametersFor(sqliteTarget(folder)));
    document.roles().connectionLife().documentShouldDisconnect(true);
    EXPECT_FALSE(document.closing().hasConnection());
    EXPECT_FALSE(document.session().connected.load());
    EXPECT_EQ(document.session().statusManager->connectionStatusText(), "Disconnected from the database");
    EXPECT_EQ(document.contextDisplayName(), "Not connected - test.db");
}

// The connection identifier joins server, port, database and user with "_" in capitals: db1, 1521,
// sales, app give "DB1_1521_SALES_APP". The reconnect name is database "as" user, and only the
// parts that are filled in are used.
TEST_F(VornDocumentTest, IdentityAndDisplay)
{
    ConnectionParameters parameters;
    parameters.setServer("db1");
    parameters.setPort("1521");
    parameters.setDatabase("sales");
    parameters.setUserName("app");
    EXPECT_EQ(DocumentSession::uniqueConnectionIdentifier(&parameters), "DB1_1521_SALES_APP");

    VornDocument document;
    EXPECT_EQ(document.contextDisplayName(), "Not connected");
    EXPECT_EQ(document.roles().connectionLife().reconnectName(), QString());
    document.session().setConnectionParameters(std::make_shared<ConnectionParameters>(parameters));
    EXPECT_EQ(document.roles().connectionLife().reconnectName(), "sales as app");
    // The name is made of what the parameters hold, never of blanks ("as ,").
    const struct {
        const char *database;
        const char *server;
        const char *user;
        QString name;
    } names[] = {
        {"/data/shop.db", "", "", "/data/shop.db"},
        {"", "db1", "app", "db1 as app"},
        {"", "db1", "", "db1"},
        {"", "", "app", QString()},
    };
    for (const auto &n : names) {
        auto named = std::make_shared<ConnectionParameters>();
        named->setDatabase(n.database);
        named->setServer(n.server);
        named->setUserName(n.user);
        VornDocument unnamed;
        unnamed.session().setConnectionParameters(named);
        EXPECT_EQ(unnamed.roles().connectionLife().reconnectName(), n.name)
            << n.database << n.server << n.user;
    }
    // Only the change is checked: 46 + 1 before auto-commit is set to 1, then 46 + 64 with
    // auto-commit 1 and the Procedure pane shown.
    EXPECT_EQ(document.toolbarFeatures(), 46 + 1) << "auto-commit off offers commit and rollback";
    document.session().connectionParameters()->setAutoCommit(1);
    document.roles().paneSelection().show(ContentPane::Procedure);
    EXPECT_EQ(document.toolbarFeatures(), 46 + 64);
    // The state goes from none to dirty when edited, to alert while an error waits, and back to
    // dirty once the tab becomes main.
    EXPECT_EQ(document.documentState(), TabbedDocumentStateNone);
    document.setDocumentEdited(true);
    EXPECT_EQ(document.documentState(), TabbedDocumentStateDirty);
    // A waiting alert outranks the unsaved text until the tab is looked at.
    document.session().statusManager->runErrorWithTitle("Database error", "Something");
    ASSERT_WAIT_FOR_EQ(document.documentState(), TabbedDocumentStateAlert);
    document.documentTabDidBecomeMain();
    EXPECT_EQ(document.documentState(), TabbedDocumentStateDirty);

    // Two documents given the same parameters still get their own root, thread controller and
    // status manager; the root objects are compared only after both report made.
    VornDocument other;
    other.session().setConnectionParameters(document.session().connectionParameters());
    EXPECT_NE(other.session().vornRoot, document.session().vornRoot);
    ASSERT_TRUE(other.session().vornRoot->waitUntilMade());
    ASSERT_TRUE(document.session().vornRoot->waitUntilMade());
    EXPECT_FALSE(other.session().vornRoot->object()->isEqualTo(document.session().vornRoot->object()));
    EXPECT_NE(other.session().threadController, document.session().threadController);
    EXPECT_NE(other.session().statusManager, document.session().statusManager);
}

// The connection details sheet comes from the window controller itself, so any controller built
// after registerPanes offers one, whether or not a document is connected.
TEST(VornDocumentWindowPanes, EveryWindowCanShowTheConnectionDetailsSheet)
{
    DocumentTabWindow::registerPanes();
    VornTabbedWindowController controller;
    EXPECT_TRUE(qobject_cast<ConnectionDetails *>(controller.sharedConnectionDetailsViewController()));
}

} // namespace
