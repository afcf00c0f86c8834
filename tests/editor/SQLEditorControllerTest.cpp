// The SQL editor model: statements from the editor text, parameters, and runs on the background
// runner against the fake root, reported through a real status manager to a fake document.
#include "../status/StatusManagerFakes.h"
#include "EditorControllerFakes.h"
#include "EditorTestSupport.h"
#include "FakeVornRootClient.h"
#include "WaitFor.h"

#include "bridge/QoJavaBridge.h"
#include "bridge/ThreadController.h"
#include "editor/QueryHistoryRecorder.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLStatements.h"
#include "editor/SQLTextView.h"
#include "platform/MainThread.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace
{

// Status texts as the status bar sees them: "busy: text" or "final: text".
class StatusRecorder : public FakeDocument
{
public:
    // Each status change is recorded with its active state at that moment, so a test can check the
    // order of busy and final texts.
    void statusManagerHasStatusUpdate(StatusManager *manager) override
    {
        statuses << QString(manager->activeStatus() ? "busy: " : "final: ") + manager->connectionStatusText();
    }
    QStringList statuses;
};

// Records each query passed to the history, as text, in the order it arrives.
class RecordingHistory : public QueryHistoryRecorder
{
public:
    void registerQuery(const SQLParserComponentList &query,
                       const ConnectionParametersPtr &parameters) override
    {
        // The components are turned back into text and trimmed, so the parameter names stay as
        // written, for example ":id".
        queries << SQLParserComponent::stringForComponents(query, false).trimmed();
        // Stays true only while every registration came with parameters; one null value makes it
        // false for good.
        withParameters = withParameters && parameters;
    }
    QStringList queries;
    bool withParameters = true;
};

// Holds a run's worker at its first step, naming itself to the bridge (which, without a VM, warns),
// until the test opens the gate.
class WorkerGate
{
public:
    // Resets the shared flags under the lock before the handler is installed, so a gate never
    // starts from a previous gate's state.
    WorkerGate()
    {
        {
            std::lock_guard lock(mutex_);
            arrived_ = false;
            open_ = false;
        }
        previous_ = qInstallMessageHandler(&WorkerGate::handle);
    }
    // Opens the gate first, so a worker still held is let go before the old handler returns.
    ~WorkerGate()
    {
        open();
        qInstallMessageHandler(previous_);
    }
    // Locked read, since the flag is set on the worker thread.
    bool workerArrived()
    {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // notify_all wakes the held worker, which then sees open_ set and returns from its wait.
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    // The handler holds only the worker thread whose message contains the bridge's "attaching
    // native thread" warning; every other message goes on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (MainThread::isMainThread() || !message.contains(QLatin1String("attaching native thread"))) {
            previous_(type, context, message);
            return;
        }
        // The worker marks its arrival and waits under the same lock until open() sets open_.
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.wait(lock, [] { return open_; });
    }

    // The state is static because a Qt message handler is a plain function pointer with no object;
    // only one gate may exist at a time.
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::mutex mutex_;
    static inline std::condition_variable changed_;
    static inline bool arrived_ = false;
    static inline bool open_ = false;
};

class SQLEditorControllerTest : public ::testing::Test
{
protected:
    // Preferences are written before the controller is made, so it starts from known settings.
    SQLEditorControllerTest()
    {
        EditorTestSupport::writeDefaultPreferences();
        statusManager->setDelegate(&statusRecorder);
        makeController();
        QueryHistoryRecorder::setShared(&history);
    }
    // The shared history and the status delegate point into this fixture, so they are cleared
    // before its members go.
    ~SQLEditorControllerTest() override
    {
        QueryHistoryRecorder::setShared(nullptr);
        statusManager->setDelegate(nullptr);
    }

    // Builds a new controller on the current root; tests that swap root call this again so the
    // controller uses the new one.
    void makeController()
    {
        document.root = root;
        controller = std::make_unique<BeepCountingController>(root);
        controller->setDelegate(&document);
        controller->setSqlEditorDelegate(&document);
        controller->setStatusManager(statusManager);
        controller->setThreadController(threads);
        // The worker's first reading starts the run, every later one is 0.042 s on; a Stop on the main
        // thread reads the start.
        controller->setClock([calls = std::make_shared<std::atomic<int>>(0)] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                return 10.0;
            return (*calls)++ ? 10.042 : 10.0;
        });
    }

    // Runs the whole text, or the block at a caret, and waits until the reservation is given back.
    void run(const QString &sql, TextRange range = {0, -1})
    {
        // With a negative length the range is read after the new contents are in, so it covers the
        // whole stored text.
        controller->setContents(sql);
        runRange(range.length < 0 ? TextRange{0, controller->sqlEditorTextStorage()->length()} : range);
    }
    // The release count taken before the call tells this run's release apart from earlier ones.
    void runRange(TextRange range)
    {
        const int releases = document.releases;
        controller->executeSQLInRange(range, &extended);
        waitForEnd(releases);
    }
    // The run is over only once the document got its release and no worker thread is still
    // registered; the events processed last deliver what the run posted to the main thread.
    void waitForEnd(int releasesBefore)
    {
        ASSERT_WAIT_FOR_MS(document.releases > releasesBefore, 10000);
        ASSERT_WAIT_FOR_MS(threads->numberOfRegisteredThreads(true) == 0, 10000);
        EditorTestSupport::processEvents();
    }
    QStringList alertTitles() const { return EditorControllerFakes::alertTitles(*statusManager); }

    // Construction follows this order: threads uses the bridge, notifier the clock, statusManager
    // statusRoot and notifier.
    QoJavaBridge bridge{QVariantMap(), QString()};
    std::shared_ptr<ThreadController> threads = std::make_shared<ThreadController>(&bridge);
    FakeClock clock;
    FakeNotifier notifier{clock};
    std::shared_ptr<FakeVornRootClient> statusRoot = std::make_shared<FakeVornRootClient>();
    std::shared_ptr<StatusManager> statusManager =
        std::make_shared<StatusManager>(statusRoot, notifier.notifier);
    StatusRecorder statusRecorder;
    std::shared_ptr<FakeVornRootClient> root = std::make_shared<FakeVornRootClient>();
    FakeEditorDocument document;
    RecordingHistory history;
    // Declared after the document and the history, so it is destroyed before them and no pointer
    // it holds to them dangles.
    std::unique_ptr<BeepCountingController> controller;
    TextRange extended;
};

} // namespace

TEST_F(SQLEditorControllerTest, OneStatementEndsWithItsMessageAndTiming)
{
    // One statement, sent as written, with its message and timing reported to the document.
    run("INSERT INTO t VALUES (1)");
    EXPECT_EQ(root->connection->sentTexts(), QStringList({"INSERT INTO t VALUES (1)"}));
    EXPECT_EQ(document.results, QStringList({"Successfully inserted 1 row\n\nTiming: 0.04 seconds"}));
    EXPECT_EQ(statusRecorder.statuses,
              QStringList({"busy: Executing SQL Statement", "final: Successfully inserted 1 row"}));
    EXPECT_EQ(statusManager->statusManagerSource(), StatusManager::SqlEditor);
    EXPECT_EQ(document.reservations, QStringList({"SQL Statement Execution"}));
    EXPECT_EQ(document.releases, 1);
    // The reservation is given back on the main thread even though the statement ran on the
    // worker.
    EXPECT_TRUE(document.releasedOnMainThread);
    EXPECT_EQ(document.willExecute, 1);
    EXPECT_EQ(document.clearedSelections, 1);
    EXPECT_EQ(history.queries, QStringList({"INSERT INTO t VALUES (1)"}));
    EXPECT_TRUE(history.withParameters);
    EXPECT_FALSE(controller->isExecuting());
    // The range marked as active is the one the run reported back through extended.
    EXPECT_EQ(controller->sqlEditorTextStorage()->lastMarkedActiveRange(), extended);
}

TEST_F(SQLEditorControllerTest, RunOutcomes)
{
    const struct {
        const char *name;
        QString sql;
        // Outcomes the fake connection gives for named statements; any statement not named
        // succeeds.
        std::vector<std::pair<QString, FakeStatement>> plan;
        QStringList sent;
        QStringList statuses;
        // A null result means a result set was loaded instead of a message.
        QString result; // null: a result set was handed over
        QStringList history;
        QStringList alerts;
    } cases[] = {
        {"failure at 2 of 3",
         "CREATE TABLE a (x int); INSERT INTO a VALUES (1); DROP TABLE a",
         {{"INSERT INTO a VALUES (1)", FakeStatement::failing("duplicate key")}},
         {"CREATE TABLE a (x int)", "INSERT INTO a VALUES (1)"},
         {"busy: Executing 3 SQL Statements", "busy: Executing SQL statement 2 of 3",
          "final: Error executing SQL Statement"},
         "An error occurred while executing the SQL statement.\n\nduplicate key\n\nTiming: 0.04 seconds",
         {"CREATE TABLE a (x int)"},
         {"Error executing SQL Statement"}},
        {"result set last",
         "UPDATE a SET x = 2;\nSELECT x FROM a",
         {{"UPDATE a SET x = 2", FakeStatement::counting(4)}},
         {"UPDATE a SET x = 2", "SELECT x FROM a"},
         {"busy: Executing 2 SQL Statements", "busy: Executing SQL statement 2 of 2",
          "final: SQL statement executed successfully"},
         QString(),
         {"UPDATE a SET x = 2", "SELECT x FROM a"},
         {}},
        {"result set in the middle",
         "DELETE FROM a; SELECT x FROM a; COMMIT",
         {{"DELETE FROM a", FakeStatement::counting(0)}},
         {"DELETE FROM a", "SELECT x FROM a", "COMMIT"},
         {"busy: Executing 3 SQL Statements", "busy: Executing SQL statement 2 of 3",
          "busy: Executing SQL statement 3 of 3", "final: Successfully executed 3 SQL statements"},
         "Successfully executed 3 SQL statements\n\nTiming: 0.04 seconds",
         {"DELETE FROM a", "SELECT x FROM a", "COMMIT"},
         {}},
        {"a statement the backend declines counts as run",
         "VACUUM",
         {{"VACUUM", FakeStatement::declined()}},
         {},
         {"busy: Executing SQL Statement", "final: ", "final: "},
         "\n\nTiming: 0.04 seconds",
         {"VACUUM"},
         {}},
    };
    // Each case builds a new root with its plan and a new controller, and clears what the
    // recorders kept from the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        root = std::make_shared<FakeVornRootClient>();
        for (const auto &[sql, outcome] : c.plan)
            root->connection->plan(sql, outcome);
        makeController();
        document.results.clear();
        document.loadedResultsets.clear();
        statusRecorder.statuses.clear();
        history.queries.clear();
        statusManager->clear();

        run(c.sql);
        EXPECT_EQ(root->connection->sentTexts(), c.sent);
        EXPECT_EQ(statusRecorder.statuses, c.statuses);
        EXPECT_EQ(history.queries, c.history);
        EXPECT_EQ(alertTitles(), c.alerts);
        // A result set loaded last replaces the message: no message text, one result set with the
        // worker's 0.042 s timing.
        if (c.result.isNull()) {
            EXPECT_TRUE(document.results.isEmpty());
            ASSERT_EQ(document.loadedResultsets.size(), 1);
            EXPECT_NEAR(document.loadedResultsets.first().timing, 0.042, 1e-9);
            // As on a real database, the source keeps the newline that follows the separator.
            EXPECT_EQ(document.loadedResultsets.first().source, "\nSELECT x FROM a");
        } else {
            EXPECT_TRUE(document.loadedResultsets.isEmpty());
            EXPECT_EQ(document.results, QStringList({c.result}));
        }
    }
}

TEST_F(SQLEditorControllerTest, CancelDuringTwoOfFive)
{
    // Five statements with no blank line between them, so a caret at 0 runs them all.
    const QString sql = "INSERT INTO a VALUES (1); UPDATE a SET x = 1; DELETE FROM a; COMMIT; DROP TABLE a";
    const struct {
        const char *name;
        bool aborts;
        QString finalStatus;
        QString result;
        QStringList alerts;
        QStringList history;
        // With the document in the background: a stop is no finished action to mark.
        qint64 flag;
    } cases[] = {
        {"the backend stops the statement",
         true,
         "final: Stopped execution of SQL statement",
         "Stopped execution of SQL statement\n\nTiming: 0.04 seconds",
         {},
         {"INSERT INTO a VALUES (1)"},
         StatusManager::NoAttention},
        {"the statement completes anyway",
         false,
         "final: Cancelled execution after 2 of 5 SQL statements",
         "Cancelled execution after 2 of 5 SQL statements\n\nTiming: 0.04 seconds",
         {},
         {"INSERT INTO a VALUES (1)", "UPDATE a SET x = 1"},
         StatusManager::ActionFinished},
    };
    // Puts the document in the background for both cases.
    statusRecorder.isActive = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        root = std::make_shared<FakeVornRootClient>();
        // The UPDATE waits until it is cancelled; c.aborts decides whether the fake backend then
        // stops it or lets it complete.
        root->connection->plan("UPDATE a SET x = 1", FakeStatement::waiting(c.aborts));
        makeController();
        document.results.clear();
        statusRecorder.statuses.clear();
        history.queries.clear();
        statusManager->clear();
        statusManager->clearStatusFlag();
        const int releases = document.releases;
        controller->setContents(sql);

        controller->executeSQLInRange({0, 0}, &extended);
        // Stop is not yet offered when the call returns; it is once the fake connection holds the
        // UPDATE.
        EXPECT_FALSE(controller->canCancelExecution());
        ASSERT_WAIT_FOR_MS(root->connection->waitingForCancel(), 10000);
        EXPECT_TRUE(controller->canCancelExecution());
        controller->cancelExecution();
        // The worker may end the run at once; while it has not, Stop stays available. (The run only
        // goes from executing to ended, so a run still executing after the read was so during it.)
        const bool stopAvailable = controller->canCancelExecution();
        EXPECT_TRUE(stopAvailable || !controller->isExecuting())
            << "Stop stays available while the statement runs";
        waitForEnd(releases);

        // In both cases only the first two statements were sent; the cancel keeps the other three
        // from running.
        EXPECT_EQ(root->connection->sentTexts(),
                  QStringList({"INSERT INTO a VALUES (1)", "UPDATE a SET x = 1"}));
        EXPECT_EQ(statusRecorder.statuses.last(), c.finalStatus);
        EXPECT_EQ(document.results, QStringList({c.result}));
        EXPECT_EQ(alertTitles(), c.alerts);
        // A stopped UPDATE is not recorded in history, while one that completed is.
        EXPECT_EQ(history.queries, c.history);
        EXPECT_EQ(statusManager->statusFlag(), c.flag);
        EXPECT_FALSE(controller->isExecuting());
        EXPECT_FALSE(controller->isCanceling());
    }
}

TEST_F(SQLEditorControllerTest, CancelDuringTheLastStatementThatCompletesChangesNothing)
{
    // The UPDATE is the last statement, so a cancel that lets it complete leaves the run's outcome
    // unchanged.
    root->connection->plan("UPDATE a SET x = 1", FakeStatement::waiting(false, 3));
    controller->setContents("INSERT INTO a VALUES (1); UPDATE a SET x = 1");
    controller->executeSQLInRange({0, 0}, &extended);
    ASSERT_WAIT_FOR_MS(root->connection->waitingForCancel(), 10000);
    controller->cancelExecution();
    // A new fixture has made no releases yet, so 0 is the count before the run.
    waitForEnd(0);
    EXPECT_EQ(document.results,
              QStringList({"Successfully executed 2 SQL statements\n\nTiming: 0.04 seconds"}));
    // Both statements ran and were recorded, as in a run with no Stop.
    EXPECT_EQ(history.queries.size(), 2);
}

TEST_F(SQLEditorControllerTest, ACancelBeforeTheWorkerStartsStopsTheRun)
{
    // The gate holds the worker at its first step, so the Stop below comes before any statement is
    // sent.
    WorkerGate gate;
    controller->setContents("INSERT INTO a VALUES (1); UPDATE a SET x = 1");
    controller->executeSQLInRange({0, 0}, &extended);
    ASSERT_WAIT_FOR_MS(gate.workerArrived(), 10000);
    EXPECT_TRUE(controller->isExecuting());
    EXPECT_TRUE(controller->canCancelExecution());
    controller->cancelExecution();
    gate.open();
    waitForEnd(0);
    // The first statement is still sent; the cancel takes effect before the second, giving "after
    // 1 of 2".
    EXPECT_EQ(root->connection->sentTexts(), QStringList({"INSERT INTO a VALUES (1)"}));
    EXPECT_EQ(document.results,
              QStringList({"Cancelled execution after 1 of 2 SQL statements\n\nTiming: 0.04 seconds"}));
}

TEST_F(SQLEditorControllerTest, ParametersAreAskedOnceAndSentPerOccurrence)
{
    // The cache already holds ID and an unrelated name OTHER; the form is offered the cached
    // values.
    controller->updateSqlParameterCache({{"ID", "earlier"}, {"OTHER", "kept"}});
    controller->setContents(
        "SELECT * FROM t WHERE a = :id OR b = :Id;\nUPDATE t SET c = :name WHERE d = :ID");
    controller->executeSQLInRange({0, 0}, &extended);
    EditorTestSupport::processEvents();
    // Names are gathered in upper case, once each, in order of first appearance: :id, :Id and :ID
    // all become ID.
    EXPECT_EQ(document.parameterNames, QStringList({"ID", "NAME"}));
    EXPECT_EQ(document.parameterCache.value("ID"), "earlier");
    // No reservation is made while the form is open, so nothing holds the root while the user
    // answers.
    EXPECT_TRUE(document.reservations.isEmpty()) << "nothing is reserved while the form is up";

    document.answerParameters({{"ID", "42"}, {"NAME", "n"}});
    waitForEnd(0);
    const auto sent = root->connection->sent();
    ASSERT_EQ(sent.size(), 2);
    // Each occurrence becomes a ?, and its value goes in the same order, so :id and :Id both send
    // "42".
    EXPECT_EQ(sent[0],
              std::make_pair(QString("SELECT * FROM t WHERE a = ? OR b = ?"), QVariantList({"42", "42"})));
    EXPECT_EQ(sent[1], std::make_pair(QString("UPDATE t SET c = ? WHERE d = ?"), QVariantList({"n", "42"})));
    // The answers are merged into the cache: ID and NAME are replaced, OTHER is kept.
    EXPECT_EQ(controller->getSqlParameterCache(),
              QVariantMap({{"ID", "42"}, {"NAME", "n"}, {"OTHER", "kept"}}));
    // History keeps the statements with their parameter names, not the values.
    EXPECT_EQ(history.queries, QStringList({"SELECT * FROM t WHERE a = :id OR b = :Id",
                                            "UPDATE t SET c = :name WHERE d = :ID"}));
}

// Four ways a run never starts; notExecuted records the flag the document gets each time, and it
// is true only for the refused reservation.
TEST_F(SQLEditorControllerTest, RunsThatNeverStartTellTheDocumentWhetherTheResultWasCleared)
{
    controller->setContents("SELECT :a FROM t");
    controller->executeSQLInRange({0, 0}, &extended);
    document.parameterAction(std::nullopt);
    EXPECT_EQ(document.notExecuted, QList<bool>({false})) << "form cancelled";

    // Text with only a comment runs nothing: the controller beeps and the document is told nothing
    // ran.
    controller->setContents("-- nothing to run\n");
    controller->executeSQLInRange({0, 0}, &extended);
    EXPECT_EQ(controller->beeps, 1);
    EXPECT_EQ(document.notExecuted, QList<bool>({false, false})) << "nothing to run";

    document.grantReservation = false;
    controller->setContents("SELECT 1 FROM t");
    controller->executeSQLInRange({0, 0}, &extended);
    EditorTestSupport::processEvents();
    // willExecute counts all three tries so far, those that stopped at the form and at an empty
    // text included.
    EXPECT_EQ(document.notExecuted, QList<bool>({false, false, true})) << "reservation refused";
    EXPECT_EQ(document.willExecute, 3);

    // When the document refuses focus, nothing goes further: willExecute is not called, nothing is
    // sent and nothing is released.
    document.allowFocus = false;
    controller->executeSQLInRange({0, 0}, &extended);
    EditorTestSupport::processEvents();
    EXPECT_EQ(document.willExecute, 3) << "a refused focus change starts nothing";
    EXPECT_TRUE(root->connection->sent().isEmpty());
    EXPECT_EQ(document.releases, 0);
}

TEST_F(SQLEditorControllerTest, ACaretRunsTheBlockBetweenBlankLinesAroundIt)
{
    // Two blocks split by a blank line: the first holds two statements, the second one.
    const QString sql = "SELECT 1 FROM a;\nSELECT 2 FROM a\n\nSELECT 3 FROM a\n";
    const struct {
        qint64 caret;
        QStringList sent;
    } cases[] = {
        {0, {"SELECT 1 FROM a", "SELECT 2 FROM a"}},
        {20, {"SELECT 1 FROM a", "SELECT 2 FROM a"}},
        {sql.indexOf("SELECT 3"), {"SELECT 3 FROM a"}},
        {sql.size() - 1, {"SELECT 3 FROM a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caret);
        root = std::make_shared<FakeVornRootClient>();
        makeController();
        run(sql, {c.caret, 0});
        EXPECT_EQ(root->connection->sentTexts(), c.sent);
        // The marked range is the extended one, and it must cover the whole block and nothing of
        // the other block.
        const QString marked = sql.mid(extended.location, extended.length);
        EXPECT_TRUE(marked.contains(c.sent.first()) && marked.contains(c.sent.last()))
            << marked.toStdString();
        EXPECT_FALSE(marked.contains(c.sent.first() == "SELECT 3 FROM a" ? "SELECT 1" : "SELECT 3"));
    }
}

// Enter after a statement, then Execute: the caret on the empty line right below a statement runs that
// statement, as the caret right after its separator does. A caret further down, or in a blank line
// inside a statement, takes what it took before.
TEST_F(SQLEditorControllerTest, ACaretOnTheEmptyLineBelowAStatementRunsIt)
{
    const struct {
        QString sql;
        qint64 caret;
        QStringList sent;
    } cases[] = {
        {"SELECT 1 FROM a;\n", 17, {"SELECT 1 FROM a"}},
        {"SELECT 1 FROM a;\n\nSELECT 2 FROM a;", 17, {"SELECT 1 FROM a"}},
        {"SELECT 1 FROM a;   \n\nSELECT 2 FROM a;", 20, {"SELECT 1 FROM a"}},
        {"SELECT 1 FROM a\n\nSELECT 2 FROM a", 16, {"SELECT 1 FROM a"}},
        {"SELECT 1 FROM a;\n\nSELECT 2 FROM a;\n", 35, {"SELECT 2 FROM a"}},
        {"DELETE FROM a\n\nWHERE id = 2;", 14, {"DELETE FROM a\n\nWHERE id = 2"}},
        {"SELECT 1 FROM a;\n\n\nSELECT 2 FROM a;", 18, {}},
        {"\nSELECT 1 FROM a;", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString() + " at " + std::to_string(c.caret));
        root = std::make_shared<FakeVornRootClient>();
        makeController();
        controller->setContents(c.sql);
        // Whether Execute is offered must agree with whether the case runs anything.
        EXPECT_EQ(controller->canExecuteSQLInRange({c.caret, 0}), !c.sent.isEmpty());
        if (c.sent.isEmpty())
            continue;
        runRange({c.caret, 0});
        EXPECT_EQ(root->connection->sentTexts(), c.sent);
    }
}

TEST_F(SQLEditorControllerTest, DataDefinitionMarksTheSchemaAsChanged)
{
    // TRUNCATE and INSERT leave the schema flag alone; CREATE, ALTER, DROP and RENAME set it.
    const std::pair<QString, bool> cases[] = {
        {"TRUNCATE TABLE a", false},      {"INSERT INTO a VALUES (1)", false},
        {"CREATE TABLE b (x int)", true}, {"ALTER TABLE b ADD y int", true},
        {"DROP TABLE b", true},           {"RENAME TABLE b TO c", true},
    };
    for (const auto &[sql, dirty] : cases) {
        SCOPED_TRACE(sql.toStdString());
        // The flag is cleared before each case, so every case shows only its own statement's
        // effect.
        controller->setDdlDirtyFlag(false);
        run(sql);
        EXPECT_EQ(controller->ddlDirtyFlag(), dirty);
    }
}

TEST_F(SQLEditorControllerTest, WhetherTheTextCanRun)
{
    controller->setContents("SELECT 1 FROM t");
    EXPECT_TRUE(controller->canExecuteSQLInRange({0, 0}));
    EXPECT_TRUE(controller->canExecuteSQLInRange({0, 6}));
    root->reservedByOther = true;
    // A root held by the program's own work still offers Execute: the run waits for it instead of
    // being refused.
    EXPECT_TRUE(controller->canExecuteSQLInRange({0, 0})) << "a run waits for the program's own work";
    root->reservedByOther = false;
    root->connected = false;
    // Without a connection, no text can run.
    EXPECT_FALSE(controller->canExecuteSQLInRange({0, 0}));
    root->connected = true;

    controller->setContents("");
    EXPECT_FALSE(controller->canExecuteSQLInRange({0, 0}));
    controller->setContents(QString(10001, u' '));
    // A text of 10001 spaces counts as runnable when the second argument is true, since long texts
    // are not parsed for menus.
    EXPECT_TRUE(controller->canExecuteSQLInRange({0, 0}, true)) << "long texts are not parsed for menus";
}

// Execute pressed while the program's own work holds the connection (the browser's first read right
// after connecting) is not lost: the run starts once that work has ended, and a second Execute is
// refused meanwhile as while a run is under way. Stop meanwhile cancels the waiting run.
TEST_F(SQLEditorControllerTest, ARunWaitsForTheConnectionTheProgramsOwnWorkHolds)
{
    // The program's own work holds the root, so the run must wait for it.
    root->reservedByOther = true;
    const int releases = document.releases;
    controller->setContents("SELECT 1 FROM t");
    controller->executeSQLInRange({0, 0}, &extended);
    EditorTestSupport::processEvents();
    EXPECT_FALSE(root->reservedHere) << "nothing starts while the connection is held";
    EXPECT_FALSE(controller->canExecuteSQL()) << "the waiting run refuses a second one";
    EXPECT_TRUE(controller->canCancelExecution()) << "Stop is offered for the waiting run";
    root->reservedByOther = false;
    // The end of the other reservation lets the waiting run start, and it then runs like any
    // other.
    document.rootWait.reservationEnded();
    waitForEnd(releases);
    EXPECT_TRUE(document.notExecuted.isEmpty());
    EXPECT_FALSE(history.queries.isEmpty()) << "the statement ran";
    EXPECT_TRUE(controller->canExecuteSQL());

    history.queries.clear();
    root->reservedByOther = true;
    // Second part: a run that waits and is stopped before the other reservation ends.
    controller->executeSQLInRange({0, 0}, &extended);
    EditorTestSupport::processEvents();
    controller->cancelExecution();
    // The stop is reported as one run that did not execute, with the flag false.
    EXPECT_EQ(document.notExecuted, QList<bool>{false}) << "the editor hears that nothing ran";
    root->reservedByOther = false;
    // The reservation ending after the Stop must not start the stopped run.
    document.rootWait.reservationEnded();
    EditorTestSupport::processEvents();
    EXPECT_FALSE(root->reservedHere);
    EXPECT_TRUE(history.queries.isEmpty()) << "a stopped run never starts";
    EXPECT_TRUE(controller->canExecuteSQL());
}

TEST_F(SQLEditorControllerTest, TextAppendedAfterAnEmptyLine)
{
    controller->setContents("SELECT 1");
    // The CRLF line ends become LF, the text goes after a blank line, and the returned range
    // covers only the appended text.
    const TextRange range = controller->insertTextAddEnd("CREATE TABLE x (\r\n  id int\r\n)");
    EXPECT_EQ(controller->contents(), "SELECT 1\n\nCREATE TABLE x (\n  id int\n)");
    EXPECT_EQ(controller->contents().mid(range.location, range.length), "CREATE TABLE x (\n  id int\n)");
}

TEST_F(SQLEditorControllerTest, DialectAndWordsFollowTheConnection)
{
    // Processes events first, so the names come from a parse of the latest settings.
    const auto names = [&] {
        EditorTestSupport::processEvents();
        return SQLStatements::parameterNames(controller->sqlEditorTextStorage()->parsedComponents());
    };
    controller->setContents("SELECT a FROM t WHERE b = :b # :c");
    // With the MySQL type the fake root's words are used and # begins a comment, so :c is not a
    // parameter.
    root->type = "MySQL";
    controller->resetSqlEditorFromRoot();
    EXPECT_EQ(controller->sqlEditorTextStorage()->contextWords(), QStringList({"orders"}));
    EXPECT_EQ(names(), QStringList({"B"})) << "# starts a comment in MySQL";

    controller->setPlanTableAvailable(true);
    root->connected = false;
    // With no connection the MySQL rules no longer hold, so :c counts again and the plan table
    // flag is cleared.
    controller->resetSqlEditorFromRoot();
    EXPECT_EQ(names(), QStringList({"B", "C"}));
    EXPECT_FALSE(controller->planTableAvailable());

    root->connected = true;
    // An update of the metadata reads the connection again, and the MySQL rules come back.
    controller->metaDataWasExternallyUpdated();
    EXPECT_EQ(names(), QStringList({"B"}));
}

TEST_F(SQLEditorControllerTest, AControllerGoneDuringARunDropsItsResultsAndFreesTheRootOnce)
{
    // Both cases end the statement only on cancelQuery; the second completes and produces rows.
    FakeStatement completesWithRows = FakeStatement::waiting(false);
    completesWithRows.producesRows = true;
    const std::pair<const char *, FakeStatement> cases[] = {
        {"the statement is stopped", FakeStatement::waiting(true)},
        {"the statement completes with rows", completesWithRows},
    };
    for (const auto &[name, statement] : cases) {
        SCOPED_TRACE(name);
        root = std::make_shared<FakeVornRootClient>();
        root->connection->plan("SELECT x FROM a", statement);
        makeController();
        const int documentReleases = document.releases;
        controller->setContents("SELECT x FROM a");
        controller->executeSQLInRange({0, 0}, &extended);
        ASSERT_WAIT_FOR_MS(root->connection->waitingForCancel(), 10000);
        ASSERT_TRUE(root->reserved());
        // The controller goes while the statement runs; the cancel below then lets the worker
        // finish without it.
        controller.reset();
        root->connection->cancelQuery();
        ASSERT_WAIT_FOR_MS(root->releases == 1, 10000);
        ASSERT_WAIT_FOR_MS(threads->numberOfRegisteredThreads(true) == 0, 10000);
        EditorTestSupport::processEvents();
        // The worker gives the root back exactly once, although the controller that reserved it is
        // gone.
        EXPECT_EQ(root->releases, 1);
        EXPECT_FALSE(root->reserved()) << "the root is not left reserved";
        // The document gets no release, results or history for a controller that no longer exists.
        EXPECT_EQ(document.releases, documentReleases) << "the document is not asked for a gone controller";
        EXPECT_TRUE(document.results.isEmpty());
        EXPECT_TRUE(document.loadedResultsets.isEmpty());
        EXPECT_TRUE(history.queries.isEmpty());
    }
}

TEST_F(SQLEditorControllerTest, ARunHoldingTheLastReferenceEndsTheStatusManagerOnTheMainThread)
{
    std::atomic<bool> deleted{false};
    std::atomic<bool> deletedOnMainThread{false};
    // The deleter records that it ran and on which thread, then posts the real delete to the main
    // thread.
    auto manager = std::shared_ptr<StatusManager>(new StatusManager(statusRoot, notifier.notifier),
                                                  [&](StatusManager *gone) {
                                                      deleted = true;
                                                      deletedOnMainThread = MainThread::isMainThread();
                                                      // Its timers must still end where they live.
                                                      MainThread::post([gone] { delete gone; });
                                                  });
    controller->setStatusManager(manager);
    root->connection->plan("UPDATE a SET x = 1", FakeStatement::waiting(true));
    controller->setContents("UPDATE a SET x = 1");
    controller->executeSQLInRange({0, 0}, &extended);
    ASSERT_WAIT_FOR_MS(root->connection->waitingForCancel(), 10000);
    // The document closes during the run.
    controller.reset();
    manager.reset();
    root->connection->cancelQuery();
    // The deleter runs when the worker drops that reference, which must be on the main thread.
    ASSERT_WAIT_FOR_MS(deleted.load(), 10000);
    EXPECT_TRUE(deletedOnMainThread.load());
}

// Execute where no statement is (the empty last line, a comment, a selection of blanks) stays available
// and says so in the status bar instead of doing nothing; in a statement it runs that statement.
TEST_F(SQLEditorControllerTest, ExecuteWhereNoStatementIsSaysSo)
{
    // The view pane turns a selected range and Execute into a call on the controller.
    SQLEditorViewController pane;
    pane.setSqlEditorController(controller.get());
    const QString text = "SELECT 1;\n\n-- only a note\n";
    controller->setContents(text);
    EditorTestSupport::processEvents();
    const struct {
        TextRange range;
        QString status;
    } cases[] = {
        {{text.size(), 0},
         "There is no SQL statement at the cursor to execute. Put the cursor in a statement, "
         "or select the statements to execute."},
        {{text.indexOf("--") + 3, 0},
         "There is no SQL statement at the cursor to execute. Put the cursor in a "
         "statement, or select the statements to execute."},
        {{9, 2}, "The selection holds no SQL statement to execute."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range.location);
        statusRecorder.statuses.clear();
        pane.setSelectedRange(c.range);
        EXPECT_TRUE(controller->canExecuteSQL()) << "Execute stays available";
        pane.executeSql(nullptr);
        EditorTestSupport::processEvents();
        // value() returns an empty string when nothing was recorded, so the check fails instead of
        // crashing.
        EXPECT_EQ(statusRecorder.statuses.value(statusRecorder.statuses.size() - 1), "final: " + c.status);
    }
    EXPECT_TRUE(root->connection->sentTexts().isEmpty());

    const int releases = document.releases;
    // A caret at offset 3, inside "SELECT 1", runs that statement.
    pane.setSelectedRange({3, 0});
    pane.executeSql(nullptr);
    waitForEnd(releases);
    EXPECT_EQ(root->connection->sentTexts(), QStringList({"SELECT 1"}));
    // The pane is detached before the controller and the fixture go.
    pane.setSqlEditorController(nullptr);
}
