/*
 * Builds a document's parts in dependency order around one text controller and one pane selection,
 * and takes them down in two stages. Statements come first because the DDL, browser, import and
 * procedure parts take references to it or its controllers; the browser follows because management
 * refresh, export, import, procedures and connection life need it. Once every part exists, meet
 * introduces them to each other. bindWindowPanes attaches the parts and the session's status
 * manager to a window controller's panes; endPanes detaches the pane-bound parts, and
 * endConnectedRoles removes the connection-bound ones, also on destruction.
 */
#include "document/DocumentRoles.h"

#include "document/AnalyserRouting.h"
#include "document/BrowserRouting.h"
#include "document/DdlRouting.h"
#include "document/DocumentPrinting.h"
#include "document/DocumentSession.h"
#include "document/ExportRouting.h"
#include "document/ImportRouting.h"
#include "document/InfoColumnRouting.h"
#include "document/LoggerViewController.h"
#include "document/ManagementRefresh.h"
#include "document/PaneSelection.h"
#include "document/ProcedureRouting.h"
#include "document/RecyclebinRouting.h"
#include "document/StatementRouting.h"
#include "document/StatusManagerViewController.h"
#include "status/StatusManager.h"
#include "window/PaneViewController.h"
#include "window/SimpleActionController.h"
#include "window/SimpleActionViewController.h"
#include "window/SimpleTextController.h"
#include "window/SimpleTextViewController.h"
#include "window/VornTabbedWindowController.h"

DocumentRoles::DocumentRoles(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                             ConnectionLife::DisconnectChecks disconnectChecks, DocumentSaving::Revert revert)
    : session_(session), simpleTextController_(std::make_unique<SimpleTextController>(session.vornRoot)),
      simpleActionController_(std::make_unique<SimpleActionController>()),
      paneSelection_(std::make_unique<PaneSelection>(window))
{
    SimpleTextController &text = *simpleTextController_;
    // The text controller is answered by the session and runs on its thread controller and status
    // manager before any part receives it.
    text.setDelegate(&session);
    text.setThreadController(session.threadController);
    text.setStatusManager(session.statusManager);
    PaneSelection &panes = *paneSelection_;
    statementRouting_ = std::make_unique<StatementRouting>(tab, session, window, panes, text);
    // Taken here because management refresh and export are given the resultset controller itself
    // rather than the statement part.
    ResultsetController &resultset = *statementRouting_->resultsetController();
    ddlRouting_ = std::make_unique<DdlRouting>(session, window, panes, *statementRouting_, text);
    browserRouting_ =
        std::make_unique<BrowserRouting>(tab, session, window, panes, *statementRouting_, *ddlRouting_, text);
    infoColumn_ = std::make_unique<InfoColumnRouting>(tab, session, window);
    managementRefresh_ = std::make_unique<ManagementRefresh>(*browserRouting_, resultset);
    exportRouting_ = std::make_unique<ExportRouting>(session, window, *browserRouting_, resultset);
    importRouting_ = std::make_unique<ImportRouting>(session, window, *browserRouting_, *statementRouting_);
    analyserRouting_ = std::make_unique<AnalyserRouting>(session, window, panes);
    procedureRouting_ = std::make_unique<ProcedureRouting>(session, window, panes,
                                                           *statementRouting_->parameterInputController(),
                                                           *browserRouting_->browserController());
    recyclebinRouting_ = std::make_unique<RecyclebinRouting>(session, window);
    printing_ = std::make_unique<DocumentPrinting>(
        session, window,
        DocumentPrinting::Sources{panes, *statementRouting_, *browserRouting_, *analyserRouting_,
                                  *procedureRouting_, text});
    connectionLife_ = std::make_unique<ConnectionLife>(
        tab, session, window, *browserRouting_->browserController(), std::move(disconnectChecks));
    saving_ = std::make_unique<DocumentSaving>(tab, session, window, std::move(revert));
    // meet comes last because its lists name parts built after the statement and browser parts.
    statementRouting_->meet(
        {*browserRouting_, *infoColumn_, *analyserRouting_, *procedureRouting_, *managementRefresh_});
    browserRouting_->meet({*infoColumn_, *procedureRouting_, *managementRefresh_, *exportRouting_,
                           *importRouting_, *recyclebinRouting_, *connectionLife_});
}

DocumentRoles::~DocumentRoles()
{
    endConnectedRoles();
}

void DocumentRoles::endConnectedRoles()
{
    // The delegate is cleared first, so the text controller no longer calls the session while the
    // parts go.
    simpleTextController_->setDelegate(nullptr);
    // Printing, export, import and the other parts stay alive; after this the four accessors below
    // must not be called, as they dereference the statement and browser parts.
    connectionLife_.reset();
    ddlRouting_.reset();
    browserRouting_.reset();
    statementRouting_.reset();
}

SQLEditorController *DocumentRoles::sqlEditorController() const
{
    return statementRouting_->sqlEditorController();
}

BrowserController *DocumentRoles::browserController() const
{
    return browserRouting_->browserController();
}

ResultsetController *DocumentRoles::resultsetController() const
{
    return statementRouting_->resultsetController();
}

ParameterInputController *DocumentRoles::parameterInputController() const
{
    return statementRouting_->parameterInputController();
}

void DocumentRoles::bindWindowPanes(VornTabbedWindowController &controller) const
{
    using Pane = VornTabbedWindowController::Pane;
    statementRouting_->bindWindowPanes();
    procedureRouting_->bindWindowPane();
    analyserRouting_->bindWindowPane();
    infoColumn_->bindWindowPane();
    browserRouting_->bindWindowPane();
    // The status view is looked for among the status pane's children; if none is found, that
    // binding is skipped, as is the logger's below.
    if (auto *status = controller.pane(Pane::Status)->findChild<StatusManagerViewController *>())
        status->setStatusManager(session_.statusManager.get());
    controller.simpleTextViewController()->setSimpleTextController(simpleTextController_.get());
    controller.simpleActionViewController()->setSimpleActionController(simpleActionController_.get());
    if (auto *logger = qobject_cast<LoggerViewController *>(controller.pane(Pane::Logger)))
        logger->setLoggerController(session_.statusManager->loggerController());
    // Refreshed once every pane has its controller.
    paneSelection_->refresh();
}

void DocumentRoles::endPanes()
{
    // The statement part only unbinds and stays; the other four are destroyed, so bindWindowPanes
    // must not run again after this, as it dereferences them.
    statementRouting_->unbindWindowPanes();
    analyserRouting_.reset();
    procedureRouting_.reset();
    recyclebinRouting_.reset();
    infoColumn_.reset();
}
