/*
 * Exercises the connection test panel against a real backend, from starting a test to its result,
 * replacement, stopping and destruction. The fixture shows the panel and builds two kinds of
 * target. SQLite targets are empty files in a temporary folder, which connect at once. PostgreSQL
 * targets point at a SilentServer that accepts the connection but never answers, so those tests
 * stay running until replaced, stopped or the view goes. Tests that expect a late result to be
 * dropped first wait for ConnectionTest::runningThreads() to reach zero. They then pump events so
 * any queued result has had its chance to arrive.
 */
#include "connection/ConnectionTestView.h"
#include "WaitFor.h"

#include "BackendTestSupport.h"
#include "SilentServer.h"
#include "platform/FileBookmarks.h"
#include "settings/ConnectionParameters.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

class ConnectionTestViewTest : public ::testing::Test
{
protected:
    // The backend is started once for the whole suite; a null from startedBackend() stops every
    // test before any panel is shown.
    static void SetUpTestSuite() { ASSERT_NE(startedBackend(), nullptr); }

    void SetUp() override
    {
        view.view()->show();
        // Waiting for exposure makes the isVisible checks on the progress bar, and the focus used
        // by the key test, reflect a real window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.view()));
    }
    // Only the widget is deleted here; the ConnectionTestView member itself is destroyed with the
    // fixture.
    void TearDown() override { delete view.view(); }

    // Creates an empty file, turns it into its fully encoded file URL and stores bookmark data for
    // that URL under the same URL, so the target carries a local file the panel can open.
    ConnectionTest::Target sqlite(const QString &name)
    {
        const QString path = folder.filePath(name);
        // Opening for writing creates the empty file; the temporary QFile closes it at the end of
        // the statement.
        QFile(path).open(QIODevice::WriteOnly);
        ConnectionTest::Target target;
        target.type = "SQLite";
        target.localFile = true;
        target.database = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        ConnectionParameters::storeBookmark(FileBookmarks::bookmarkDataForFile(target.database),
                                            target.database);
        return target;
    }

    // Points the target at the silent server's local port with fixed database and user names;
    // timeoutSeconds keeps the Target default unless a test sets it.
    static ConnectionTest::Target silentTarget(const SilentServer &silent)
    {
        ConnectionTest::Target target;
        target.type = "PostgreSQL";
        target.server = "127.0.0.1";
        target.port = silent.port();
        target.database = "db";
        target.userName = "user";
        return target;
    }

    // Counts calls of the continue callback handed to the panel; fields are initialised in
    // declaration order, so it is zero before the view below is built.
    int continued = 0;
    ConnectionTestView view{[this] { ++continued; }};
    // QTemporaryDir removes the folder and every file made by sqlite() when the fixture is
    // destroyed.
    QTemporaryDir folder;
};

TEST_F(ConnectionTestViewTest, ShowsTheTestGoingOnThenItsResult)
{
    view.start(sqlite("shop.db"));
    EXPECT_EQ(view.title()->text(), "Testing connection");
    EXPECT_EQ(view.continueButton()->text(), "Cancel");
    EXPECT_TRUE(view.progress()->isVisible());
    // The result can take up to 60000 ms, so the title is polled rather than read at once.
    ASSERT_WAIT_FOR_MS(view.title()->text() == "Connection test results", 60000);
    EXPECT_EQ(view.resultView()->text(), "Vorn successfully made a connection");
    EXPECT_EQ(view.continueButton()->text(), "Continue");
    EXPECT_FALSE(view.progress()->isVisible());
    // One click on Continue must reach the callback exactly once.
    QTest::mouseClick(view.continueButton(), Qt::LeftButton);
    EXPECT_EQ(continued, 1);
}

// A test started while another still waits for its server replaces it: the older one's late end
// never shows over the newer result.
TEST_F(ConnectionTestViewTest, NewerTestReplacesOneStillRunning)
{
    SilentServer silent;
    view.start(silentTarget(silent));
    // The pending connection proves the first test is really blocked on the server before the
    // second start replaces it.
    ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 20000);
    view.start(sqlite("newer.db"));
    ASSERT_WAIT_FOR_MS(view.title()->text() == "Connection test results", 60000);
    ASSERT_WAIT_FOR_EQ_MS(ConnectionTest::runningThreads(), 0, 15000);
    // The replaced test's thread has ended, and this delivers any result it queued before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.resultView()->text(), "Vorn successfully made a connection");
}

// Stopping gives up a running test and leaves a finished result as it is.
TEST_F(ConnectionTestViewTest, StopGivesUpOnlyARunningTest)
{
    view.start(sqlite("done.db"));
    ASSERT_WAIT_FOR_MS(view.title()->text() == "Connection test results", 60000);
    // Stopping after the result shows must leave the result text in place.
    view.stop();
    EXPECT_EQ(view.resultView()->text(), "Vorn successfully made a connection");

    SilentServer silent;
    view.start(silentTarget(silent));
    ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 20000);
    view.stop();
    ASSERT_WAIT_FOR_EQ_MS(ConnectionTest::runningThreads(), 0, 15000);
    QCoreApplication::processEvents();
    // The title stays at its running text because the stopped test's result never arrives to
    // replace it.
    EXPECT_EQ(view.title()->text(), "Testing connection") << "the given-up test's result is dropped";
}

// Closing the view (its window went) during a test gives the test up: nothing reaches the view that
// has gone, and the worker ends its root far sooner than the server's minute.
TEST_F(ConnectionTestViewTest, ClosingTheViewDuringATestGivesItUpAndDeliversNothing)
{
    SilentServer silent;
    // The panel is built on the heap so it can be destroyed mid-test; it shares the fixture's
    // counter.
    auto *closing = new ConnectionTestView([this] { ++continued; });
    closing->view()->show();
    ConnectionTest::Target target = silentTarget(silent);
    // With a 60 second timeout, the 15000 ms wait below can only pass if closing ends the worker
    // early.
    target.timeoutSeconds = 60;
    closing->start(target);
    ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 20000);
    // The widget goes first, then the controller object that made it.
    delete closing->view();
    delete closing;
    ASSERT_WAIT_FOR_EQ_MS(ConnectionTest::runningThreads(), 0, 15000);
    VORN_WAIT_EVENTS_HANDLED();
    // A count of zero after events are handled shows that no callback reached the destroyed panel.
    EXPECT_EQ(continued, 0);
}

// Continue is the default button of the results: Return and keypad Enter press it from the view; while
// the test runs they do not cancel it.
TEST_F(ConnectionTestViewTest, ReturnAndKeypadEnterPressContinueOnceTheResultShows)
{
    // Key clicks need an active window so that QApplication::focusWidget() is not null.
    view.view()->activateWindow();
    ASSERT_WAIT_FOR(QApplication::activeWindow() == view.view());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    // The expected count rises by one per key, and only after a result shows.
    int expected = 0;
    for (const auto &[key, modifiers] : keys) {
        SCOPED_TRACE(key);
        SilentServer silent;
        view.start(silentTarget(silent));
        ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 20000);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Pressed while the silent test runs, the key must neither continue nor cancel.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EXPECT_EQ(continued, expected) << "a key while testing cancels nothing";
        // Starting the SQLite test replaces the still-running silent one.
        view.start(sqlite("shop.db"));
        ASSERT_WAIT_FOR_MS(view.title()->text() == "Connection test results", 60000);
        EXPECT_TRUE(view.continueButton()->isDefault());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EXPECT_EQ(continued, ++expected);
    }
}

} // namespace
