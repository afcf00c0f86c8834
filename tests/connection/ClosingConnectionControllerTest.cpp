// The closing checks over every branch, with the sheets answered by the test, against a SQLite
// file through the real backend.
#include "FakeVornRootClient.h"
#include "WaitFor.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/ThreadController.h"
#include "client/SqlConnectionClient.h"
#include "client/VornRootClient.h"
#include "connection/ClosingDocumentController.h"
#include "connection/ClosingDocumentControllerDelegate.h"
#include "connection/ConnectedControllerDelegate.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{

// Builds the real root every fixture uses. It returns nullptr when VornRootClient::create fails,
// and SetUp asserts against that, so a test never runs on a missing root.
VornRootClientPtr newRoot()
{
    // A function-local static is initialised once per process, so the bridge's shared
    // configuration is read from the bundle in VORN_BUILD_DIR on the first call only. Later calls
    // go straight to creating a root.
    static bool configured = [] {
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QoJavaBridge::setSharedConfiguration(build.infoDictionary(), build.bundlePath());
        return true;
    }();
    // The static exists only for the side effect of its initialiser; this marks it used.
    Q_UNUSED(configured);
    VornRootClientPtr root = VornRootClient::create();
    if (!root)
        return nullptr;
    RootSettings settings;
    // Support files go to the system temporary folder rather than the user's support folder.
    settings.supportFolder = QDir::tempPath();
    settings.quickFilterUseLikeMatchOnNumeric = false;
    root->initRoot(settings);
    return root;
}

// The document as the checks see it; every answer is the test's to set.
class FakeDocument : public ConnectedControllerDelegate, public ClosingDocumentControllerDelegate
{
public:
    // The real root is kept so that reservation requests reach the backend and can actually
    // succeed or fail.
    explicit FakeDocument(VornRootClientPtr root) : root_(std::move(root)) {}

    QString uncompiledProcedureName() const override { return uncompiledProcedure; }
    // Clearing the name here is what lets canChangeFocus return true afterwards. A Discard press
    // therefore unblocks the remaining checks.
    void discardUncompiledProcedure() override
    {
        ++procedureDiscards;
        uncompiledProcedure.clear();
    }
    // Edited stored code keeps the focus, as the backend does.
    bool canChangeFocus() override { return focus && uncompiledProcedure.isEmpty(); }
    bool hasConnection() override { return true; }
    // The counter lets a test tell "the uncommitted-changes question was skipped" (0) from "it was
    // asked once" (1). Several tests use that to prove an earlier answer stopped the checks.
    bool hasDirtyConnection() override
    {
        ++dirtyConnectionAsked;
        return dirtyConnection;
    }
    bool hasRunningQuery() override { return runningQuery; }
    // The onCancel hook lets a test end a worker thread at the moment the controller asks to
    // cancel the statement.
    void cancelRunningQuery() override
    {
        ++cancelled;
        if (onCancel)
            onCancel();
    }
    void cancelledClosingConnectionDidRollback() override { ++refreshedAfterRollback; }
    bool hasDirtyDocument() override { return dirtyDocument; }
    QString dirtyDocumentName() const override { return name; }
    void discardDirtyDocument() override { dirtyDocument = false; }
    // The callback runs synchronously with the configured result. The dirty flag is not cleared,
    // so a successful save still leaves dirtyDocument true; the case table in
    // UnsavedDocumentIsSavedDiscardedOrKept expects exactly that.
    void saveDocumentWithDelegate(std::function<void(bool)> didSave) override
    {
        ++saves;
        didSave(saveSucceeds);
    }

    // The activity is recorded even when refused. Because of short-circuiting, a refused grant
    // never calls reserveRoot, so there is nothing to release afterwards.
    bool connectedControllerWantsRootReservationFor(ConnectedController *, const QString &activity) override
    {
        reservedFor = activity;
        return grantReservation && root_->reserveRoot(activity);
    }
    void connectedControllerWantsEndRootReservation(ConnectedController *) override
    {
        ++released;
        root_->releaseReservedRoot();
    }
    bool connectedControllerWantsToChangeFocus(ConnectedController *, bool) override { return true; }
    bool connectedControllerWantsClearRootSelection(ConnectedController *) override { return true; }
    ConnectionParametersPtr connectedControllerWantsConnectionParameters(ConnectedController *) override
    {
        return nullptr;
    }
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *) override
    {
        // Every FakeDocument reports the same constant identifier.
        return "___";
    }

    // Defaults describe a document with nothing to ask about. Focus may change, nothing is
    // uncompiled or dirty, no query runs, saving succeeds and reservations are granted.
    bool focus = true;
    QString uncompiledProcedure;
    int procedureDiscards = 0;
    bool dirtyConnection = false;
    bool runningQuery = false;
    QString name = "Orders.sql";
    bool dirtyDocument = false;
    bool saveSucceeds = true;
    bool grantReservation = true;
    std::function<void()> onCancel;
    // The counters from here down only record calls; tests read them after an answer arrives.
    int dirtyConnectionAsked = 0;
    int cancelled = 0;
    int refreshedAfterRollback = 0;
    int saves = 0;
    int released = 0;
    QString reservedFor;

private:
    VornRootClientPtr root_;
};

// A statement's worker, registered until it is stopped; then it runs its last step and ends.
class StatementThread
{
public:
    // The constructor starts a thread that registers with the ThreadController under the statement
    // worker's name. It then blocks until stop() is called. The constructor itself does not return
    // until registration is done, so the controller already sees a running statement thread when
    // the checks start.
    StatementThread(ThreadController &threads, std::function<void()> lastStep)
        : thread_([this, &threads, lastStep = std::move(lastStep)] {
              threads.registerThread("SQLEditorController._executeQueriesThread");
              registered_ = true;
              registered_.notify_all();
              // Blocks while stop_ is still false, using C++20 atomic wait.
              stop_.wait(false);
              lastStep();
              // finished_ is set only after unregistering, so a finished worker never stays
              // counted by the ThreadController.
              threads.unRegisterThread();
              finished_ = true;
          })
    {
        registered_.wait(false);
    }
    // The destructor stops the worker if the test did not, then keeps the main thread's event loop
    // turning until the worker ends. Joining straight away would leave both threads waiting if the
    // last step posts to the main thread.
    ~StatementThread()
    {
        stop();
        // The last step may wait for the main thread.
        while (!finished_)
            QCoreApplication::processEvents();
        thread_.join();
    }
    // Can be called more than once, from onCancel, from the test and from the destructor; setting
    // true again changes nothing.
    void stop()
    {
        stop_ = true;
        stop_.notify_all();
    }

private:
    std::atomic<bool> registered_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    // Declared after the atomics, so they are constructed before the thread body can touch them.
    std::thread thread_;
};

class ClosingConnectionControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        root = newRoot();
        ASSERT_NE(root, nullptr);
        // The window is shown so that sheets opened on it can become visible, which press() waits
        // for.
        window.show();
    }

    // A connection to a SQLite file with one uncommitted row.
    void connectWithOpenTransaction()
    {
        const QString path = folder.filePath("closing.db");
        // Creating an empty file gives SQLite an existing database path to open.
        QFile(path).open(QIODevice::WriteOnly);
        const BackendOutcome connected =
            root->startNewConnection({"", "", path, "", "", "SQLite", "test", 0, 0});
        ASSERT_TRUE(connected.successful) << connected.errorMessage.toStdString();
        const std::shared_ptr<SqlConnectionClient> sql = root->sqlConnection();
        // Neither statement is committed, so the connection is left with an open transaction and
        // root->dirty() is true.
        sql->executeQuery("CREATE TABLE t (v INTEGER)", {});
        sql->executeQuery("INSERT INTO t VALUES (1)", {});
        ASSERT_TRUE(root->dirty());
    }

    // Wires the document in as both delegates and installs a callback that records which delegate,
    // answer and context came back. It then starts the checks. The answer may arrive inside
    // runOnWindow itself or later through the event loop, so callers either read answer_ directly
    // or use waitForAnswer.
    template <typename Controller> void run(Controller &controller, FakeDocument &document)
    {
        controller.setDelegate(&document);
        controller.setClosingDelegate(&document);
        controller.setThreadController(threads);
        controller.setStatusManager(status);
        controller.setShouldCloseCallback(
            [this](ClosingConnectionControllerDelegate *delegate, bool answer, void *context) {
                answeredBy = delegate;
                answeredContext = context;
                answer_ = answer;
            });
        controller.setShouldCloseContextInfo(&context);
        controller.runOnWindow(&window);
    }

    // Waits for the controller's sheet and presses the button with the title.
    static ::testing::AssertionResult press(ClosingConnectionController &controller, const QString &button)
    {
        // A sheet counts only once it exists and is visible; a created but hidden sheet would not
        // take the click.
        const auto sheetShown = [&] {
            return controller.currentSheet() && controller.currentSheet()->isVisible();
        };
        VORN_WAIT_UNTIL(sheetShown(), 5000);
        if (!sheetShown())
            return ::testing::AssertionFailure() << "no sheet for " << button.toStdString();
        // Buttons are matched by their exact visible title. A missing title is reported as a
        // failure rather than clicking something else.
        for (QAbstractButton *candidate : controller.currentSheet()->buttons()) {
            if (candidate->text() == button) {
                candidate->click();
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "no button " << button.toStdString();
    }

    // Waits up to ten seconds. On timeout it adds a non-fatal failure and returns the empty
    // optional, so the caller's comparison fails as well.
    std::optional<bool> waitForAnswer()
    {
        VORN_WAIT_UNTIL(answer_.has_value(), 10000);
        if (!answer_.has_value())
            ADD_FAILURE() << "no answer";
        return answer_;
    }

    QTemporaryDir folder;
    VornRootClientPtr root;
    QWidget window;
    std::shared_ptr<ThreadController> threads = std::make_shared<ThreadController>();
    // The status manager runs on a fake root, separate from the real one, so its messages and
    // status text are read in isolation.
    std::shared_ptr<FakeVornRootClient> statusRoot = std::make_shared<FakeVornRootClient>();
    std::shared_ptr<StatusManager> status = std::make_shared<StatusManager>(statusRoot);
    // Only the address matters: it is passed as context info, and tests compare the returned
    // pointer against it.
    int context = 0;
    std::optional<bool> answer_;
    ClosingConnectionControllerDelegate *answeredBy = nullptr;
    void *answeredContext = nullptr;
};

TEST_F(ClosingConnectionControllerTest, NothingToAskGoesAheadWithoutASheet)
{
    FakeDocument document(root);
    ClosingConnectionController connection(root);
    run(connection, document);
    // With nothing to ask, the connection checker answers inside runOnWindow and never creates a
    // sheet.
    EXPECT_EQ(answer_, true);
    EXPECT_EQ(connection.currentSheet(), nullptr);
    EXPECT_EQ(answeredBy, &document);
    EXPECT_EQ(answeredContext, &context);

    // The fixture keeps answer_ across runs, so it is cleared before starting the second
    // controller.
    answer_.reset();
    ClosingDocumentController closing(root);
    run(closing, document);
    EXPECT_FALSE(answer_.has_value()) << "the document checker answers through the run loop";
    EXPECT_EQ(waitForAnswer(), true);
    EXPECT_EQ(answeredContext, &context);
}

TEST_F(ClosingConnectionControllerTest, FocusThatCannotChangeStopsTheChecks)
{
    FakeDocument document(root);
    document.focus = false;
    document.dirtyConnection = true;
    ClosingDocumentController closing(root);
    run(closing, document);
    // Focus is checked first; refusing it answers false before the dirty connection is ever asked
    // about.
    EXPECT_EQ(answer_, false);
    EXPECT_EQ(document.dirtyConnectionAsked, 0);
}

// Stored code edited but not compiled is no database error: closing, disconnecting and quitting ask to
// discard the edits, and Cancel keeps them and the document.
TEST_F(ClosingConnectionControllerTest, UncompiledStoredCodeIsDiscardedOrKeptWithTheDocument)
{
    // Covers the four combinations of Discard or Cancel, run by either the connection checker or
    // the whole-document checker.
    for (const bool discard : {false, true}) {
        for (const bool wholeDocument : {false, true}) {
            SCOPED_TRACE(std::string(discard ? "Discard" : "Cancel") +
                         (wholeDocument ? ", tab" : ", connection"));
            answer_.reset();
            FakeDocument document(root);
            // An uncompiled name makes canChangeFocus false until it is discarded, so this
            // question comes before any other.
            document.uncompiledProcedure = "vproc_add";
            document.dirtyConnection = true;
            ClosingConnectionController connection(root);
            ClosingDocumentController closing(root);
            // Both controllers are built each round so either can be chosen; the reference picks
            // the one whose sheet is pressed.
            ClosingConnectionController &checks = wholeDocument ? closing : connection;
            if (wholeDocument)
                run(closing, document);
            else
                run(connection, document);
            ASSERT_TRUE(checks.currentSheet());
            EXPECT_EQ(checks.currentSheet()->text(),
                      "The changes to “vproc_add” have not been compiled. Do you want to discard them?");
            ASSERT_TRUE(press(checks, discard ? "Discard" : "Cancel"));
            // Cancel answers false straight away. The edits remain, no discard is made and the
            // connection is not asked about.
            if (!discard) {
                EXPECT_EQ(waitForAnswer(), false);
                EXPECT_EQ(document.procedureDiscards, 0);
                EXPECT_EQ(document.uncompiledProcedure, "vproc_add");
                EXPECT_EQ(document.dirtyConnectionAsked, 0);
                continue;
            }
            // After Discard, focus can change, so the checks go on to the uncommitted changes;
            // Cancel there gives the final false.
            EXPECT_EQ(document.procedureDiscards, 1);
            ASSERT_TRUE(press(checks, "Cancel")) << "the uncommitted changes are asked about next";
            EXPECT_EQ(waitForAnswer(), false);
            EXPECT_EQ(document.dirtyConnectionAsked, 1);
        }
    }
}

TEST_F(ClosingConnectionControllerTest, WaitOnARunningStatementStaysWithoutAskingFurther)
{
    FakeDocument document(root);
    document.runningQuery = true;
    document.dirtyConnection = true;
    ClosingConnectionController connection(root);
    run(connection, document);
    ASSERT_TRUE(press(connection, "Wait"));
    EXPECT_EQ(waitForAnswer(), false);
    EXPECT_EQ(document.cancelled, 0);
    EXPECT_EQ(document.dirtyConnectionAsked, 0);
}

TEST_F(ClosingConnectionControllerTest, StopWaitsForTheStatementThreadWithoutBlocking)
{
    connectWithOpenTransaction();
    // The root is reserved as if a statement were executing. Only the worker's last step gives the
    // reservation back.
    root->reserveRoot("Executing");
    // The statement's worker ends once it is cancelled, handing its end to the main thread first.
    StatementThread worker(*threads,
                           [this] { MainThread::postAndWait([this] { root->releaseReservedRoot(); }); });
    FakeDocument document(root);
    document.runningQuery = true;
    document.dirtyConnection = true;
    // Cancelling the statement lets the worker proceed to its last step.
    document.onCancel = [&] { worker.stop(); };
    ClosingConnectionController connection(root);
    run(connection, document);
    ASSERT_TRUE(press(connection, "Stop"));
    ASSERT_TRUE(press(connection, "Cancel")) << "after the stop come the uncommitted changes";
    EXPECT_EQ(waitForAnswer(), false);
    // Exactly one cancel and one uncommitted-changes question show the checks resumed after the
    // stop.
    EXPECT_EQ(document.cancelled, 1);
    EXPECT_EQ(document.dirtyConnectionAsked, 1);
}

TEST_F(ClosingConnectionControllerTest, StopGivesUpWhenTheThreadOrTheReservationStays)
{
    connectWithOpenTransaction();
    root->reserveRoot("Executing");
    FakeDocument document(root);
    document.runningQuery = true;
    {
        // Reserved without any thread: nothing will give the root back.
        ClosingConnectionController connection(root);
        run(connection, document);
        ASSERT_TRUE(press(connection, "Stop"));
        EXPECT_EQ(waitForAnswer(), false);
        EXPECT_EQ(document.dirtyConnectionAsked, 0);
    }
    answer_.reset();
    // This worker stays registered because nothing stops it before the answer: onCancel is unset.
    // The controller's waits therefore run out.
    StatementThread stuck(*threads, [] {});
    ClosingConnectionController connection(root);
    run(connection, document);
    ASSERT_TRUE(press(connection, "Stop"));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(waitForAnswer(), false);
    EXPECT_GE(waited.elapsed(), 1000) << "seven waits of 0.2 s";
    EXPECT_EQ(document.dirtyConnectionAsked, 0);
    // Stopping here lets the worker finish before the fixture's thread controller is torn down at
    // the end of the test.
    stuck.stop();
}

TEST_F(ClosingConnectionControllerTest, CommitOnAWorkerThenGoesAhead)
{
    connectWithOpenTransaction();
    FakeDocument document(root);
    document.dirtyConnection = true;
    ClosingConnectionController connection(root);
    run(connection, document);
    ASSERT_TRUE(press(connection, "Commit"));
    EXPECT_EQ(waitForAnswer(), true);
    // Committing reserves the root under that activity and releases it once. Afterwards the root
    // is neither dirty nor reserved and no worker remains registered.
    EXPECT_EQ(document.reservedFor, "Committing changes");
    EXPECT_EQ(document.released, 1);
    EXPECT_FALSE(root->dirty());
    EXPECT_FALSE(root->reserved());
    EXPECT_EQ(status->connectionStatusText(), "Successfully committed changes to the database");
    EXPECT_EQ(threads->numberOfRegisteredThreads(true), 0);
}

TEST_F(ClosingConnectionControllerTest, RollbackThenCancelOnTheUnsavedDocumentRefreshesAndStays)
{
    connectWithOpenTransaction();
    FakeDocument document(root);
    document.dirtyConnection = true;
    document.dirtyDocument = true;
    ClosingDocumentController closing(root);
    run(closing, document);
    // Rollback ends the transaction; the unsaved-document question follows, and Cancel there keeps
    // the document open.
    ASSERT_TRUE(press(closing, "Rollback"));
    ASSERT_TRUE(press(closing, "Cancel"));
    EXPECT_EQ(waitForAnswer(), false);
    EXPECT_TRUE(closing.didRollback());
    // Because the close was cancelled after a rollback, the document is asked once to refresh.
    EXPECT_EQ(document.refreshedAfterRollback, 1);
    EXPECT_FALSE(root->dirty());
    EXPECT_EQ(status->connectionStatusText(), "Successfully rolled back changes to the database");
}

TEST_F(ClosingConnectionControllerTest, AFailedCommitReportsOnceAndStays)
{
    // Without a connection the backend refuses the commit.
    FakeDocument document(root);
    // No connection was started, so the commit reaches the backend without one.
    document.dirtyConnection = true;
    ClosingConnectionController connection(root);
    run(connection, document);
    ASSERT_TRUE(press(connection, "Commit"));
    EXPECT_EQ(waitForAnswer(), false);
    // Lets any message posted by the failure reach the status manager's queue before it is read.
    QCoreApplication::processEvents();
    const QList<std::shared_ptr<StatusManagerMessage>> alerts = status->messageQueue();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->title, "Database error");
    EXPECT_TRUE(alerts[0]->message.startsWith("Couldn't commit the changes to the database\n"));
    EXPECT_EQ(status->connectionStatusText(), "Error committing changes");
    // The reservation is still released exactly once after the failed commit, and no rollback
    // refresh happens.
    EXPECT_EQ(document.released, 1);
    EXPECT_EQ(document.refreshedAfterRollback, 0);
}

TEST_F(ClosingConnectionControllerTest, CancelOrARefusedReservationStays)
{
    FakeDocument document(root);
    document.dirtyConnection = true;
    {
        ClosingConnectionController connection(root);
        run(connection, document);
        ASSERT_TRUE(press(connection, "Cancel"));
        EXPECT_EQ(waitForAnswer(), false);
    }
    answer_.reset();
    // With the grant refused, reserveRoot is never called, so a Rollback press answers false and
    // nothing is released.
    document.grantReservation = false;
    ClosingConnectionController connection(root);
    run(connection, document);
    ASSERT_TRUE(press(connection, "Rollback"));
    EXPECT_EQ(waitForAnswer(), false);
    EXPECT_EQ(document.released, 0);
}

TEST_F(ClosingConnectionControllerTest, EscapeTakesTheCautiousAnswer)
{
    FakeDocument document(root);
    document.dirtyConnection = true;
    ClosingConnectionController connection(root);
    run(connection, document);
    ASSERT_WAIT_FOR(connection.currentSheet() && connection.currentSheet()->isVisible());
    QTest::keyClick(connection.currentSheet(), Qt::Key_Escape);
    EXPECT_EQ(waitForAnswer(), false);
    // Neither commit nor rollback requested a reservation, which shows Escape picked neither.
    EXPECT_TRUE(document.reservedFor.isEmpty()) << "Escape neither commits nor rolls back";
}

TEST_F(ClosingConnectionControllerTest, UnsavedDocumentIsSavedDiscardedOrKept)
{
    // Each case names the pressed button, the save outcome, the expected answer, the expected save
    // count and whether the document stays dirty.
    struct Case {
        QString button;
        bool saveSucceeds;
        bool expected;
        int saves;
        bool stillDirty;
    };
    const Case cases[] = {
        {"Don't Save", true, true, 0, false},
        {"Save", true, true, 1, true},
        {"Save", false, false, 1, true},
        {"Cancel", true, false, 0, true},
    };
    for (const Case &c : cases) {
        answer_.reset();
        FakeDocument document(root);
        document.dirtyDocument = true;
        document.saveSucceeds = c.saveSucceeds;
        ClosingDocumentController closing(root);
        run(closing, document);
        VORN_WAIT_UNTIL(closing.currentSheet() && closing.currentSheet()->isVisible(), 5000);
        ASSERT_TRUE(closing.currentSheet());
        EXPECT_EQ(closing.currentSheet()->text(),
                  "Do you want to save changes to “Orders.sql” before closing?")
            << "the question names the document: Quit asks for several in turn";
        ASSERT_TRUE(press(closing, c.button));
        EXPECT_EQ(waitForAnswer(), c.expected) << c.button.toStdString();
        EXPECT_EQ(document.saves, c.saves) << c.button.toStdString();
        EXPECT_EQ(document.dirtyDocument, c.stillDirty) << c.button.toStdString();
    }
}

} // namespace
