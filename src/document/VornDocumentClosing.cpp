// Closing the document and the checks before a disconnect; saving before a close.

#include "connection/ClosingConnectionController.h"
#include "connection/ClosingDocumentController.h"
#include "document/BrowserRouting.h"
#include "document/ConnectionLife.h"
#include "document/DocumentSaving.h"
#include "document/DocumentSession.h"
#include "document/ManagementRefresh.h"
#include "document/VornDocument.h"
#include "platform/MainThread.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"
#include "tabs/TabbedWindowController.h"

void VornDocument::canCloseDocumentWithDelegate(CloseCallback shouldClose)
{
    // Asks the document-closing checker whether the tab may close; the answer reaches the callback
    // as a bool.
    runClosingCheck(closingDocumentController_.get(), std::move(shouldClose));
}

void VornDocument::canDisconnectDocumentWithDelegate(CloseCallback shouldClose)
{
    // The disconnect runs the same checks through the connection checker, which is a separate
    // controller with its own running state.
    runClosingCheck(closingConnectionController_.get(), std::move(shouldClose));
}

void VornDocument::canQuitDocumentWithDelegate(QuitCallback shouldQuit)
{
    // The flags are set before the check starts, so that a discardDirtyDocument call made during
    // the check only records the discard and leaves the edited flag set.
    reviewingForQuit_ = true;
    discardOnQuit_ = false;
    runClosingCheck(closingDocumentController_.get(),
                    [shouldQuit = std::move(shouldQuit)](TabbedDocument *document, bool answer) {
                        auto *self = static_cast<VornDocument *>(document);
                        self->reviewingForQuit_ = false;
                        // The third argument is true only when the quit was agreed and some check
                        // asked to discard the document's edits.
                        shouldQuit(self, answer, answer && self->discardOnQuit_);
                    });
}

void VornDocument::runClosingCheck(ClosingConnectionController *checker, CloseCallback shouldClose)
{
    // The checks of an earlier request are still asking: this one waits for nothing and stays.
    if (checker->isRunning()) {
        // The new request is refused at once, and the checks already running keep their own
        // callback.
        shouldClose(this, false);
        return;
    }
    checker->setShouldCloseCallback([shouldClose = std::move(shouldClose)](
                                        ClosingConnectionControllerDelegate *document, bool answer, void *) {
        shouldClose(static_cast<VornDocument *>(document), answer);
    });
    checker->setShouldCloseContextInfo(nullptr);
    // The tab is brought to the front before the checks run on its window.
    showThisDocument();
    checker->runOnWindow(windowForSheet());
}

void VornDocument::destroyResources()
{
    session_->statusManager->loggerController()->destroy();
}

void VornDocument::close()
{
    // A second close returns here, so the timer, refresh and connection life are not stopped
    // twice.
    if (isClosed())
        return;
    dirtyCheckTimer_.reset();
    managementRefresh_->stop();
    // Outside a quit review this clears the edited flag before the base close runs.
    discardDirtyDocument();
    connectionLife_->closeDocument();
    MainWindowDocument::close();
}

bool VornDocument::isDocumentEdited()
{
    // Counts a dirty connection and a running query as edits, so the closing checks ask about them
    // as well as about the text.
    return hasDirtyConnection() || hasRunningQuery() || hasDirtyDocument();
}

// Closing checks.

bool VornDocument::canChangeFocus()
{
    return session_->changeFocus();
}

bool VornDocument::hasConnection()
{
    return session_->vornRoot->hasConnection();
}

bool VornDocument::hasDirtyConnection()
{
    return session_->vornRoot->hasConnection() && session_->vornRoot->dirty();
}

bool VornDocument::hasRunningQuery()
{
    // A connect that has not reached a connection counts as cancellable in
    // statusManagerCanCancelAction, but it does not count here, because a connection is required
    // first.
    return session_->vornRoot->hasConnection() && statusManagerCanCancelAction(nullptr);
}

void VornDocument::cancelRunningQuery()
{
    // Cancels whatever Stop would cancel, in the same order of priority.
    statusManagerCancelAction(nullptr);
}

void VornDocument::cancelledClosingConnectionDidRollback()
{
    browserRouting_->browserNeedsARefresh();
}

bool VornDocument::hasDirtyDocument()
{
    // Calls the base class explicitly, because this class's own isDocumentEdited calls back into
    // this method.
    return TabbedDocument::isDocumentEdited();
}

void VornDocument::discardDirtyDocument()
{
    if (reviewingForQuit_) {
        discardOnQuit_ = true; // the quit review discards, once every document has agreed
        return;
    }
    setDocumentEdited(false);
    documentStatusUpdated();
}

void VornDocument::saveDocumentWithDelegate(std::function<void(bool saved)> didSave)
{
    // The result arrives later through didSave, not as a return value.
    saving_->save(std::move(didSave));
}
