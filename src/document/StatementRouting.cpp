/*
 * Routes the SQL editor's and result set's delegate callbacks to the document's panes and to the
 * neighbouring roles. The constructor builds the three models against the session's root, gives
 * both models the session as their general delegate and this object as their editor or result-set
 * delegate, and subscribes to session announcements that reset the editor or empty the grid. The
 * destructor withdraws the delegate pointers. Neighbours must be met before any callback that
 * reaches the browser, info column, analyser, procedures or management refresh. An editor run
 * begins with the will-execute callback, which starts the run on the panes. It ends with a loaded
 * result set, an execution message or a not-executed notice, and each of these picks the content
 * pane.
 */
#include "document/StatementRouting.h"
#include "document/ManagementRefresh.h"

#include "browser/BrowserController.h"
#include "browser/InfoController.h"
#include "client/VornBrowserClient.h"
#include "document/AnalyserRouting.h"
#include "document/BrowserRouting.h"
#include "document/DocumentSession.h"
#include "document/DocumentStartInfo.h"
#include "document/DocumentWindow.h"
#include "document/InfoColumnRouting.h"
#include "document/NewDocumentOpening.h"
#include "document/PaneSelection.h"
#include "document/ProcedureRouting.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "elements/SqlBrowserElement.h"
#include "resultset/ParameterInputController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetViewController.h"
#include "tabs/TabbedDocument.h"
#include "window/SimpleTextController.h"
#include "window/SimpleTextViewController.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

using Pane = DocumentWindow::Pane;

namespace
{

// The parameter form answers with a map of agreed keys; the editor takes them typed.
std::optional<ParameterAnswer> answerFromForm(const QVariant &result)
{
    // An invalid result gives no answer at all, the same as when no window can show the form.
    if (!result.isValid())
        return std::nullopt;
    // Missing keys do not fail: they give an empty list, an empty map or an invalid user info.
    const QVariantMap form = result.toMap();
    return ParameterAnswer{form.value(QStringLiteral("parameterNames")).toStringList(),
                           form.value(QStringLiteral("parameterValues")).toMap(),
                           form.value(QStringLiteral("userInfo"))};
}

// The sheet's strings are looked up in the "resultset" translation context.
QString resultsetText(const char *text)
{
    return QCoreApplication::translate("resultset", text);
}

// Asked in a modal sheet: the caller needs the answer before it goes on.
bool askToDiscardRefusedEdit(QWidget *window, const QString &reason)
{
    // One question at a time: a focus change asked for while it is open waits for nothing.
    static bool asking = false;
    // A nested call is possible because exec spins an event loop. It returns false, so the edit is
    // kept and the focus stays.
    if (asking)
        return false;
    asking = true;
    // Held in a QPointer because exec runs a nested event loop in which the parent window, and
    // with it the box, may be destroyed; the pointer then reads null.
    QPointer<QMessageBox> box = new QMessageBox(window);
    // Without a window, the box blocks the whole application instead of one window.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(resultsetText("Discard the change?"));
    box->setInformativeText(resultsetText("The database refused the edited record:\n%1").arg(reason));
    QPushButton *discard = box->addButton(resultsetText("Discard"), QMessageBox::DestructiveRole);
    QPushButton *keep = box->addButton(resultsetText("Keep Editing"), QMessageBox::RejectRole);
    // Keep Editing is both the default and the escape button, so neither Return nor Esc discards
    // the change.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->exec();
    // A box destroyed during exec counts as keeping the edit; only a click on Discard discards.
    const bool discarding = box && box->clickedButton() == discard;
    // Deleting a null QPointer does nothing, so this holds whether or not the box survived.
    delete box;
    // Cleared only after the sheet is gone, so the next question can be asked.
    asking = false;
    return discarding;
}

} // namespace

StatementRouting::StatementRouting(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                                   PaneSelection &panes, SimpleTextController &text)
    : tab_(tab), session_(session), window_(window), panes_(panes), text_(text),
      resultsetController_(std::make_unique<ResultsetController>(session.vornRoot)),
      sqlEditorController_(std::make_unique<SQLEditorController>(session.vornRoot)),
      parameterInputController_(std::make_unique<ParameterInputController>())
{
    // Both models share the session's thread controller and status manager, and report progress to
    // the same place.
    resultsetController_->setDelegate(&session);
    resultsetController_->setResultsetDelegate(this);
    resultsetController_->setThreadController(session.threadController);
    resultsetController_->setStatusManager(session.statusManager);
    sqlEditorController_->setDelegate(&session);
    sqlEditorController_->setSqlEditorDelegate(this);
    sqlEditorController_->setThreadController(session.threadController);
    sqlEditorController_->setStatusManager(session.statusManager);

    // A listener earlier in line may already have refused. Only while leaving is still allowed
    // does the grid's pending row edit get to decide.
    subscriptions_.push_back(session.focusLeaving.subscribe([this](bool &mayLeave) {
        if (mayLeave)
            mayLeave = leaveGridEdit();
    }));
    // The editor is reset from the root only if the root is still connected when the news arrives.
    subscriptions_.push_back(session.connectedNews.subscribe([this] {
        if (session_.vornRoot->isConnected())
            sqlEditorController_->resetSqlEditorFromRoot();
    }));
    // A cleared result and a disconnect both empty the model and the grid in the same way.
    for (SessionAnnouncement<> *news : {&session.resultClearedNews, &session.disconnectedNews})
        subscriptions_.push_back(news->subscribe([this] { resultsetClearedFromRoot(); }));
    subscriptions_.push_back(session.metadataRenewedNews.subscribe(
        [this] { sqlEditorController_->metaDataWasExternallyUpdated(); }));
}

StatementRouting::~StatementRouting()
{
    // The unique_ptr members are destroyed after this body runs, so the models are first told to
    // stop calling back into this object.
    resultsetController_->setResultsetDelegate(nullptr);
    sqlEditorController_->setSqlEditorDelegate(nullptr);
}

void StatementRouting::meet(const Neighbours &neighbours)
{
    // A second call replaces the set through emplace, because a struct of references cannot be
    // reassigned.
    neighbours_.emplace(neighbours);
}

const StatementRouting::Neighbours &StatementRouting::neighbours() const
{
    // Checked in debug builds only.
    Q_ASSERT_X(neighbours_, "StatementRouting", "The other roles are met before the first run.");
    return *neighbours_;
}

ResultsetViewController *StatementRouting::resultsetViewController() const
{
    // Callers test for null, since the document may have no window grid.
    return window_.paneAs<ResultsetViewController>(Pane::Resultset);
}

void StatementRouting::bindWindowPanes() const
{
    if (ResultsetViewController *grid = resultsetViewController())
        grid->setResultsetController(resultsetController_.get());
    if (auto *editor = window_.paneAs<SQLEditorViewController>(Pane::SqlEditor))
        editor->setSqlEditorController(sqlEditorController_.get());
}

void StatementRouting::unbindWindowPanes() const
{
    // Only panes still bound to this document's models are detached, so a pane already handed to
    // another document keeps its model.
    if (ResultsetViewController *grid = resultsetViewController();
        grid && grid->resultsetController() == resultsetController_.get())
        grid->setResultsetController(nullptr);
    auto *editor = window_.paneAs<SQLEditorViewController>(Pane::SqlEditor);
    if (editor && editor->sqlEditorController() == sqlEditorController_.get())
        editor->setSqlEditorController(nullptr);
}

// Once refused, the row is not tried again here: the user is asked whether to drop its change, so
// that loading another object, closing the tab or quitting never stays refused for good.
bool StatementRouting::leaveGridEdit()
{
    ResultsetController *resultset = resultsetController_.get();
    ResultsetViewController *grid = resultsetViewController();
    // With no window grid, or a grid showing another model, the model alone decides whether its
    // edit may end.
    if (!grid || grid->resultsetController() != resultset)
        return resultset->shouldEndEdit();
    // Nothing was refused, so the pending row is written, and the result of that write decides.
    if (!grid->hasRefusedEdit())
        return grid->endRowEdit();
    // Choosing to keep editing refuses the focus change.
    if (!askToDiscardRefusedEdit(window_.sheetParent(), grid->refusedEditMessage()))
        return false;
    // The row's change is cancelled before the edit ends, so no refused row is left to write.
    grid->cancel(nullptr);
    return grid->endRowEdit();
}

void StatementRouting::resultsetClearedFromRoot()
{
    // The model is reset first, so the grid's reset reads the emptied model.
    resultsetController_->resetResultsetFromRoot();
    if (ResultsetViewController *grid = resultsetViewController())
        grid->resultsetReset();
}

void StatementRouting::insertIntoEditor(const QString &text)
{
    // The range the inserted text covers is selected in the editor pane when there is one.
    const TextRange inserted = sqlEditorController_->insertTextAddEnd(text);
    if (auto *editor = window_.paneAs<SQLEditorViewController>(Pane::SqlEditor))
        editor->setSelectedRange(inserted);
    // The user goes on with what was inserted: the keyboard is there.
    window_.selectSqlEditor();
}

// SQL editor.

void StatementRouting::sqlEditorControllerWillExecuteStatement()
{
    // Other roles hear that a new result is coming before the panes start the run.
    session_.otherResultComingNews.announce();
    panes_.beginRun();
}

void StatementRouting::sqlEditorControllerDidNotExecute(bool resultCleared)
{
    panes_.endRunWithoutExecution(resultCleared);
}

void StatementRouting::sqlEditorControllerNeedsParameters(const QStringList &parameterNames,
                                                          const QVariant &userInfo, ParameterAction action,
                                                          const QVariantMap &parameterCache)
{
    QWidget *window = window_.sheetParent();
    if (!window) {
        // Nothing can ask for the values, so nothing runs.
        action(std::nullopt);
        return;
    }
    // The cache is passed on to the form. Its answer is turned into a ParameterAnswer before it
    // reaches the editor's action.
    parameterInputController_->runForSqlParameters(
        parameterNames, window, userInfo,
        [action](const QVariant &result) { action(answerFromForm(result)); }, parameterCache);
}

void StatementRouting::sqlEditorControllerLoadedResultSetWithInfo(const LoadedResultInfo &info)
{
    Q_ASSERT_X(QThread::currentThread() == tab_.thread(), "StatementRouting",
               "sqlEditorControllerLoadedResultSet should only happen on the mainthread.");
    // The browser hears that a result was loaded that did not come from its selection, before the
    // model takes the root's new result.
    neighbours().browser.browserController()->nonBrowserResultWasLoaded();
    resultsetController_->resetResultsetFromRoot();
    const QString schema = neighbours().browser.selectedSchema();
    // The element carries the browser's selected schema and the statement's source and timing. It
    // is kept so the info column can show the statement result.
    statementResultElement_ = std::make_shared<SqlBrowserElement>(schema, info.source, info.timing);
    neighbours().infoColumn.showStatementResult(statementResultElement_,
                                                resultsetController_->vornResultset());
    // When the model has no resultset after the reset, the not-supported pane shows instead of the
    // grid.
    if (resultsetController_->vornResultset()) {
        panes_.show(ContentPane::Resultset);
        if (ResultsetViewController *grid = resultsetViewController())
            grid->resultsetReset();
    } else {
        panes_.show(ContentPane::NotSupported);
    }
    markDefinitionsChanged();
    // The window's status is refreshed last, after the pane has changed.
    window_.statusUpdated();
}

// Definitions the run changed are read again, also when a query ended the run with rows; and so are
// those that waited for their transaction, once a COMMIT or ROLLBACK of the run ended it. The browser
// follows the schema the run's SET or USE chose and the schemas it created or attached.
void StatementRouting::markDefinitionsChanged()
{
    // The flag is read and cleared together, so each run's changes mark the session at most once.
    const bool changed = sqlEditorController_->ddlDirtyFlag();
    sqlEditorController_->setDdlDirtyFlag(false);
    // For example, a CREATE inside an open transaction waits. A later COMMIT leaves the root
    // clean, and the waiting mark is then applied.
    if (changed || (session_.dirtyDDLWaitingForTransaction() && !session_.vornRoot->dirty()))
        session_.markDDLDirty();
    // The browser follows the session after every run, even when nothing was marked.
    neighbours().browser.followSession();
}

void StatementRouting::sqlEditorControllerExecutionResult(const QString &message)
{
    // The message replaces the text pane's contents and detaches the pane from any browser
    // element.
    text_.setText(message);
    text_.setBrowserElement(nullptr);
    if (SimpleTextViewController *pane = window_.textPane())
        pane->textUpdated();
    panes_.show(ContentPane::SimpleText);
    markDefinitionsChanged();
}

void StatementRouting::sqlEditorControllerRequiresMissingPlanTable()
{
    neighbours().analyser.offerPlanTable();
}

void StatementRouting::sqlEditorControllerAnalysisResult(const QVariantMap &plan)
{
    neighbours().analyser.showAnalysis(plan);
}

// Result set.

void StatementRouting::resultsetWillUpdate()
{
    if (ResultsetViewController *grid = resultsetViewController())
        grid->resultsetWillUpdate();
}

void StatementRouting::resultsetCancelledUpdate()
{
    if (ResultsetViewController *grid = resultsetViewController())
        grid->resultsetCancelledUpdate();
}

void StatementRouting::resultSetRemovedRowAt(qint64 row)
{
    if (ResultsetViewController *grid = resultsetViewController())
        grid->resultsetRemovedRowAt(row);
}

void StatementRouting::resultsetHasBeenUpdated()
{
    if (ResultsetViewController *grid = resultsetViewController())
        grid->resultsetUpdated();
    // Each update of the result set lets the management refresh recheck its timer.
    neighbours().managementRefresh.checkManagementTimer();
    // Procedures reload from the root only while their pane is the one showing.
    if (panes_.active() == ContentPane::Procedure)
        neighbours().procedures.resetFromRoot();
}

void StatementRouting::resultsetQuickFilterOrSortHasBeenUpdated()
{
    // The browser records the model's new extended filter for its current selection before the
    // grid redraws.
    neighbours().browser.browserController()->quickFilterUpdatedForCurrentSelection(
        resultsetController_->extendedFilter());
    if (ResultsetViewController *grid = resultsetViewController())
        grid->resultsetQuickFilterOrSortUpdated();
}

// The table's details (the estimate of its rows) are read again with its rows.
void StatementRouting::resultsetRowsReadAgain()
{
    // Nothing is refreshed when the root has no browser client.
    if (const std::shared_ptr<VornBrowserClient> browser = session_.vornRoot->browser())
        neighbours().infoColumn.tableRowsChanged(browser->schema(), browser->name());
}

void StatementRouting::resultSetRequestsNewDocumentForUpdatedFilter(const ExtendedFilterPtr &filter,
                                                                    const BrowserElementPtr &element,
                                                                    bool newWindow)
{
    // The new document gets the filter, this session's connection parameters and the element, and
    // opens later rather than inside this callback.
    const QVariantMap info{
        {QStringLiteral("extendedFilter"), QVariant::fromValue(filter)},
        {QStringLiteral("connectionParameters"), QVariant::fromValue(session_.connectionParameters())},
        {QStringLiteral("element"), QVariant::fromValue(element)}};
    openNewDocumentLater(tab_, info, newWindow);
}

void StatementRouting::resultsetHasBeenReset()
{
    if (ResultsetViewController *grid = resultsetViewController())
        grid->resultsetReset();
}

BrowserElementPtr StatementRouting::resultsetNeedsSelectedElement()
{
    return neighbours().browser.selectedElement();
}

void StatementRouting::resultsetSelectedSession(const QVariantMap &, const QStringList &,
                                                const QVariantList &sessionId)
{
    // Only the session id is used; the row and the order are ignored.
    neighbours().infoColumn.infoController()->referToManagement(sessionId);
}

QString StatementRouting::sqlEditorControllerNeedsFilename()
{
    // An empty path that is not null becomes a null string, so callers can rely on isNull.
    return tab_.filePath().isEmpty() ? QString() : tab_.filePath();
}
