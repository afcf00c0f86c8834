// The connection document as the status bar's and the log pane's delegate.
#include "browser/BrowserController.h"
#include "client/VornBrowserClient.h"
#include "client/VornRootClient.h"
#include "ddl/ProcedureEditorController.h"
#include "document/BrowserRouting.h"
#include "document/ConnectionLife.h"
#include "document/DocumentSession.h"
#include "document/LoggerViewController.h"
#include "document/ProcedureRouting.h"
#include "document/StatusManagerViewController.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorController.h"
#include "status/StatusManager.h"
#include "tabs/TabbedWindowController.h"
#include "window/VornTabbedWindowController.h"

#include <QPointer>

// Status manager and log.

void VornDocument::statusManagerHasStatusUpdate(StatusManager *)
{
    // The status pane is refreshed only when the window controller and its status view exist. The
    // document's own status is updated in every case.
    if (VornTabbedWindowController *controller = vornWindowController()) {
        using Pane = VornTabbedWindowController::Pane;
        if (auto *status = controller->pane(Pane::Status)->findChild<StatusManagerViewController *>())
            status->statusUpdated();
    }
    documentStatusUpdated();
}

// A text-only update leaves the document's status alone.
void VornDocument::statusManagerHasTextOnlyStatusUpdate(StatusManager *)
{
    if (VornTabbedWindowController *controller = vornWindowController()) {
        using Pane = VornTabbedWindowController::Pane;
        if (auto *status = controller->pane(Pane::Status)->findChild<StatusManagerViewController *>())
            status->statusTextUpdated();
    }
}

void VornDocument::statusManagerHasAlert(StatusManager *manager)
{
    // An alert is shown only when a window exists; the document status updates either way.
    if (windowController())
        manager->runAlertIfAvailable(windowForSheet());
    documentStatusUpdated();
}

bool VornDocument::statusManagerCurrentElementSupportsNotifications(StatusManager *)
{
    // Management views refresh by themselves: their loads are no news worth a notification.
    return !browserController()->managementMode();
}

bool VornDocument::statusManagerDocumentIsActive(StatusManager *)
{
    TabbedWindowController *controller = windowController();
    // A document counts as active only when its window is loaded and is the active window.
    return controller && controller->isWindowLoaded() && controller->window()->isActiveWindow();
}

bool VornDocument::statusManagerCanCancelAction(StatusManager *)
{
    const VornRootClient &root = *session_->vornRoot;
    // A connect counts as cancellable only until the root has a connection. After that, only the
    // editor's run, the procedure's run or a stoppable browser statement counts.
    if (connecting() && !root.hasConnection())
        return true;
    if (sqlEditorController()->canCancelExecution() ||
        procedureRouting_->procedureEditorController()->canCancelExecution())
        return true;
    const std::shared_ptr<VornBrowserClient> browser = root.browser();
    return browser && browser->canStopStoppableStatement();
}

// Stop ends what runs: a connect; else the editor's or the procedure's run, which stops their whole
// run and not only its current statement; else any other statement on the connection (a browser
// load, a refresh, a filter or sort).
void VornDocument::statusManagerCancelAction(StatusManager *)
{
    const VornRootClient &root = *session_->vornRoot;
    // These checks mirror statusManagerCanCancelAction, and at most one action is cancelled per
    // call.
    if (connecting() && !root.hasConnection()) {
        cancelConnecting();
    } else if (sqlEditorController()->canCancelExecution()) {
        sqlEditorController()->cancelExecution();
    } else if (procedureRouting_->procedureEditorController()->canCancelExecution()) {
        procedureRouting_->procedureEditorController()->cancelExecution();
    } else if (const std::shared_ptr<VornBrowserClient> browser = root.browser();
               browser && browser->canStopStoppableStatement()) {
        browser->stopStoppableStatement();
    }
}

void VornDocument::statusManagerWantsToDisconnect(StatusManager *)
{
    disconnect(nullptr);
}

void VornDocument::statusManagerWantsToReconnect(StatusManager *)
{
    reconnect(nullptr);
}

qint64 VornDocument::statusManagerConnectionStatus(StatusManager *)
{
    // The connecting state is reported first, whatever the root's connection state is.
    if (connecting())
        return Connecting;
    return session_->vornRoot->hasConnection() ? Connected : NotConnected;
}

QString VornDocument::statusManagerWantsReconnectName(StatusManager *)
{
    return connectionLife_->reconnectName();
}

QString VornDocument::statusManagerNeedsSelectedSchema(StatusManager *)
{
    return browserRouting_->selectedSchema();
}

const StatusBarElement *VornDocument::statusManagerNeedsBrowserElement(StatusManager *)
{
    return browserRouting_->selectedStatusBarElement();
}

void VornDocument::statusManagerWantsToActivateDocument(StatusManager *)
{
    showThisDocument();
    // Bringing the window forward takes three steps: show, raise and activate.
    if (QWidget *window = windowForSheet()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void VornDocument::loggerControllerWasUpdated(LoggerController *)
{
    if (VornTabbedWindowController *controller = vornWindowController()) {
        // The log pane is cast directly, whereas the status view is searched for among the pane's
        // children.
        if (auto *logger = qobject_cast<LoggerViewController *>(
                controller->pane(VornTabbedWindowController::Pane::Logger)))
            logger->loggingWasUpdated();
    }
}
