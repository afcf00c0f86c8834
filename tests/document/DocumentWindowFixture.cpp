/*
 * Drives a real connection document window for the document tests. openDocumentWindow registers
 * the panes, builds the document with its connection-on-show suppressed, shows it and keeps its
 * window, editor and grid panes. Both SetUp variants start the shared backend first, then run the
 * subclass's prepare() and afterOpening() hooks around opening; each step runs under
 * ASSERT_NO_FATAL_FAILURE, so a failed step stops SetUp. connectTo, runToEnd and the browser
 * helpers poll the session's thread controller, the root's reservation and the browser's loading
 * flag until the document is idle. closeDocumentWindow closes the document, rejects any visible
 * message box and drops the document before the fixture's own members go.
 */
#include "DocumentWindowFixture.h"

#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextCursor>

using Pane = VornTabbedWindowController::Pane;

namespace
{

// Joins every logged entry, from the first on, with " | " into one string for a failure message;
// an absent list gives an empty string.
std::string loggedLines(VornDocument &document)
{
    const auto &log = document.session().statusManager->loggerController();
    return log->entriesSince(0).value_or(QStringList()).join(" | ").toStdString();
}

} // namespace

void DocumentWindowFixture::openDocumentWindow()
{
    DocumentTabWindow::registerPanes();
    document = std::make_unique<VornDocument>();
    document->makeWindowControllers();
    // Keeps showWindows from connecting on its own, so a test connects only through connectTo with
    // parameters of its choosing.
    document->setPreventConnectionOnShowWindows(true);
    document->showWindows();
    window = document->vornWindowController();
    // An ASSERT here returns only from this void method; the caller's ASSERT_NO_FATAL_FAILURE is
    // what then stops SetUp.
    ASSERT_NE(window, nullptr);
    editor = qobject_cast<SQLEditorViewController *>(window->pane(Pane::SqlEditor));
    grid = qobject_cast<ResultsetViewController *>(window->pane(Pane::Resultset));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(grid, nullptr);
}

void DocumentDatabaseTest::SetUp()
{
    startedDocumentBackend(); // before DatabaseTest starts the VM without the document tests' classes
    DatabaseTest::SetUp();
    // DatabaseTest::SetUp may have skipped the test; prepare() and the window are then left out.
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(prepare());
    // prepare() may skip the test too, so the window opens only for a test still running.
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    ASSERT_NO_FATAL_FAILURE(afterOpening());
}

void SqliteDocumentTest::SetUp()
{
    startedDocumentBackend();
    // A temporary folder that could not be made fails SetUp before prepare() runs or the window
    // opens.
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(prepare());
    ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    ASSERT_NO_FATAL_FAILURE(afterOpening());
}

void DocumentWindowFixture::closeDocumentWindow()
{
    // Only an open document with a window found is closed through the window; a test that closed
    // it, or a SetUp that failed before the window was found, leaves it to the reset below.
    if (document && !document->isClosed() && window)
        window->doCloseDoc(document.get(), true);
    // The window outlives its documents: an alert a test left open would stand in front of the next
    // test's questions.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            box->reject();
    }
    // Gone now, before the fixture's own members (the folder of its files) go.
    document.reset();
    // The raw pointers were reached through the document and are cleared with it, so none points
    // into a gone window.
    window = nullptr;
    editor = nullptr;
    grid = nullptr;
}

void DocumentWindowFixture::connectTo(const DatabaseTarget &target, quint64 autoCommit)
{
    document->session().setConnectionParameters(parametersFor(target, autoCommit));
    // Starts the connection as the document does at startup; the wait below covers any outcome, so
    // the next assertion tells success from failure.
    document->roles().connectionLife().goStartupConnection();
    ASSERT_WAIT_FOR_MS(!document->session().connecting(), 30000);
    // A connect that ended without a connection has logged why: the failure shows it.
    ASSERT_TRUE(document->session().vornRoot->hasConnection()) << "the log: " << loggedLines(*document);
    waitForIdle();
}

void DocumentWindowFixture::waitForIdle()
{
    // Idle needs all three at once: no registered worker thread, the root not reserved and the
    // browser done loading, within 30 seconds.
    ASSERT_WAIT_FOR_MS(document->session().threadController->numberOfRegisteredThreads(true) == 0 &&
                           !document->session().vornRoot->reserved() &&
                           !document->roles().browserController()->isLoading(),
                       30000);
}

void DocumentWindowFixture::showConnectionSchema()
{
    BrowserController *browser = document->roles().browserController();
    const QString schema = browser->dataBrowserElementStore()->selectedSchema();
    // An empty selected schema means the browser has nothing to show, which fails the test.
    ASSERT_FALSE(schema.isEmpty());
    // Asks first, as the pane does, and goes on only if the browser allows the change; then tells
    // it the change happened.
    ASSERT_TRUE(browser->browserShouldChangeSchemaSelection(schema));
    browser->browserDidChangeSchemaSelection(schema);
    waitForIdle();
}

void DocumentWindowFixture::selectInBrowser(const BrowserElementPtr &element)
{
    ASSERT_TRUE(element);
    BrowserController *browser = document->roles().browserController();
    // Follows the order a click takes: the browser must allow a change, the store's selection is
    // set, then the browser is told; waitForIdle then waits out any loading this began.
    ASSERT_TRUE(browser->browserShouldChangeElementSelection());
    browser->setActiveElementStoreSelection(element, nullptr);
    browser->browserDidChangeElementSelection(element);
    waitForIdle();
}

BrowserElementPtr DocumentWindowFixture::shownElement(const QString &name) const
{
    const BrowserElementStore *store = document->roles().browserController()->dataBrowserElementStore();
    // Null when the browser has no data store; otherwise the store's lookup by name within its own
    // selected schema.
    return store ? store->findElementInStoreWithName(name, store->selectedSchema()) : nullptr;
}

void DocumentWindowFixture::type(const QString &sql)
{
    // Selecting all first makes the insert replace the whole text instead of adding to it.
    editor->sqlTextView()->selectAll();
    editor->sqlTextView()->insertPlainText(sql);
    editor->sqlTextView()->moveCursor(QTextCursor::End);
}

void DocumentWindowFixture::runToEnd(const QString &sql)
{
    type(sql);
    // Runs with no sender, as the Execute action does; the run goes on after this call, so
    // waitForRun waits it out.
    editor->executeSql(nullptr);
    waitForRun();
}

void DocumentWindowFixture::waitForRun()
{
    // Four waits in turn: the editor no longer executing (up to 30 seconds), no registered worker,
    // the content pane past Busy, and the root free.
    ASSERT_WAIT_FOR_MS(!document->roles().sqlEditorController()->isExecuting(), 30000);
    ASSERT_WAIT_FOR_EQ(document->session().threadController->numberOfRegisteredThreads(true), 0);
    ASSERT_WAIT_FOR(document->roles().paneSelection().active() != ContentPane::Busy);
    ASSERT_WAIT_FOR(!document->session().vornRoot->reserved());
}

QString DocumentWindowFixture::cell(int row, int column) const
{
    const ResultsetTableModel *model = grid->tableModel();
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

void createTable(const DatabaseTarget &target, const QString &table, const QStringList &statements)
{
    TestRootClient setup;
    ASSERT_TRUE(setup.connect(target, 10, 1)) << setup.lastErrorMessage().toStdString();
    // The drop goes through execute, whose result is not checked, so a missing table does not
    // fail; each statement after it must succeed through run.
    setup.execute("DROP TABLE " + table);
    for (const QString &statement : statements)
        ASSERT_TRUE(setup.run(statement)) << statement.toStdString();
    setup.endConnection();
}
