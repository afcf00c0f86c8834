#include "document/DocumentClosing.h"

#include "client/VornProcedureClient.h"
#include "connection/ClosingConnectionController.h"
#include "connection/ClosingDocumentController.h"
#include "ddl/ProcedureEditorController.h"
#include "document/BrowserRouting.h"
#include "document/DocumentSaving.h"
#include "document/DocumentSession.h"
#include "document/DocumentStatusBar.h"
#include "document/DocumentWindow.h"
#include "document/ProcedureRouting.h"
#include "status/StatusManager.h"
#include "status/WorkStop.h"
#include "tabs/TabbedDocument.h"

DocumentClosing::DocumentClosing(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                                 DocumentStatusBar &statusBar, BrowserRouting &browser,
                                 DocumentSaving &saving, ProcedureRouting &procedures)
    : tab_(tab), session_(session), window_(window), statusBar_(statusBar), browser_(browser),
      saving_(saving), procedures_(procedures),
      connectionChecks_(std::make_unique<ClosingConnectionController>(session.vornRoot)),
      documentChecks_(std::make_unique<ClosingDocumentController>(session.vornRoot))
{
    connectionChecks_->setClosingDelegate(this);
    documentChecks_->setClosingDelegate(this);
    const std::initializer_list<ClosingConnectionController *> checkers = {connectionChecks_.get(),
                                                                           documentChecks_.get()};
    for (ClosingConnectionController *checker : checkers) {
        checker->setDelegate(&session);
        checker->setThreadController(session.threadController);
        checker->setStatusManager(session.statusManager);
    }
}

DocumentClosing::~DocumentClosing()
{
    connectionChecks_->setClosingDelegate(nullptr);
    documentChecks_->setClosingDelegate(nullptr);
}

void DocumentClosing::canClose(Answer answer)
{
    runChecks(documentChecks_.get(), std::move(answer));
}

void DocumentClosing::canDisconnect(Answer answer)
{
    runChecks(connectionChecks_.get(), std::move(answer));
}

void DocumentClosing::canQuit(QuitAnswer answer)
{
    reviewingForQuit_ = true;
    discardOnQuit_ = false;
    runChecks(documentChecks_.get(), [this, answer = std::move(answer)](bool agreed) {
        reviewingForQuit_ = false;
        answer(agreed, agreed && discardOnQuit_);
    });
}

void DocumentClosing::runChecks(ClosingConnectionController *checker, Answer answer)
{
    // The checks of an earlier request are still asking: this one waits for nothing and stays.
    if (checker->isRunning()) {
        answer(false);
        return;
    }
    checker->setShouldCloseCallback([answer = std::move(answer)](ClosingConnectionControllerDelegate *,
                                                                 bool agreed, void *) { answer(agreed); });
    checker->setShouldCloseContextInfo(nullptr);
    tab_.showThisDocument();
    checker->runOnWindow(window_.sheetParent());
}

bool DocumentClosing::isEdited()
{
    return hasDirtyConnection() || hasRunningQuery() || hasDirtyDocument();
}

QString DocumentClosing::uncompiledProcedureName() const
{
    const ProcedureEditorController &editor = *procedures_.procedureEditorController();
    return editor.canRevert() ? editor.procedure()->name() : QString();
}

// At once, also in the quit review: the focus check that follows needs the source clean.
void DocumentClosing::discardUncompiledProcedure()
{
    procedures_.procedureEditorController()->revert();
}

bool DocumentClosing::canChangeFocus()
{
    return session_.changeFocus();
}

bool DocumentClosing::hasConnection()
{
    return session_.vornRoot->hasConnection();
}

// A transaction a failure ended holds nothing a commit could keep, and the tab has said so: closing
// it rolls back what is left without asking Commit or Rollback.
bool DocumentClosing::hasDirtyConnection()
{
    const VornRootClientPtr &root = session_.vornRoot;
    return root->hasConnection() && root->dirty() && !root->transactionAborted();
}

// The backend's own read of a result's rest is no command of the user's (the status bar offers no Stop
// for it): the tab's end stops it, with its cursor, without asking.
bool DocumentClosing::hasRunningQuery()
{
    return session_.vornRoot->hasConnection() && statusBar_.statusManagerCanCancelAction(nullptr);
}

// The tab goes: work the user waits for besides a statement (the grid reading rows) on a connection that
// holds no uncommitted changes ends with the connection at once, so that a database that does not answer
// (a silent network) cannot keep the tab open. Other work stops as the status bar's Stop stops it.
void DocumentClosing::cancelRunningQuery()
{
    if (!session_.vornRoot->dirty() && session_.statusManager->runningWork().dropWhereNothingIsLost())
        return;
    statusBar_.statusManagerCancelAction(nullptr);
}

void DocumentClosing::cancelledClosingConnectionDidRollback()
{
    browser_.browserNeedsARefresh();
}

void DocumentClosing::closingFoundConnectionLost()
{
    session_.endConnection();
}

bool DocumentClosing::hasDirtyDocument()
{
    return tab_.isDocumentEdited();
}

QString DocumentClosing::dirtyDocumentName() const
{
    return tab_.displayName();
}

void DocumentClosing::discardDirtyDocument()
{
    if (reviewingForQuit_) {
        discardOnQuit_ = true; // the quit review discards, once every document has agreed
        return;
    }
    tab_.setDocumentEdited(false);
    tab_.documentStatusUpdated();
}

void DocumentClosing::saveDocumentWithDelegate(std::function<void(bool saved)> didSave)
{
    saving_.save(std::move(didSave));
}
