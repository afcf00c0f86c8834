#pragma once

#include "document/ConnectionLife.h"
#include "document/DocumentSaving.h"

#include <memory>

class AnalyserRouting;
class BrowserController;
class BrowserRouting;
class DdlRouting;
class DocumentPrinting;
class DocumentSession;
class DocumentWindow;
class ExportRouting;
class ImportRouting;
class InfoColumnRouting;
class ManagementRefresh;
class PaneSelection;
class ParameterInputController;
class ProcedureRouting;
class RecyclebinRouting;
class ResultsetController;
class SimpleActionController;
class SimpleTextController;
class SQLEditorController;
class StatementRouting;
class TabbedDocument;
class VornTabbedWindowController;

// The roles of one document, made and introduced to one another: each works on the session and the
// window and reaches the few others it needs directly. The content pane's models (the text and the
// text-and-button panes) are theirs to share. Main thread.
class DocumentRoles
{
public:
    DocumentRoles(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                  ConnectionLife::DisconnectChecks disconnectChecks, DocumentSaving::Revert revert);
    DocumentRoles(const DocumentRoles &) = delete;
    DocumentRoles &operator=(const DocumentRoles &) = delete;
    ~DocumentRoles();

    StatementRouting &statementRouting() const { return *statementRouting_; }
    BrowserRouting &browserRouting() const { return *browserRouting_; }
    DdlRouting &ddlRouting() const { return *ddlRouting_; }
    ConnectionLife &connectionLife() const { return *connectionLife_; }
    PaneSelection &paneSelection() const { return *paneSelection_; }
    InfoColumnRouting &infoColumn() const { return *infoColumn_; }
    ExportRouting &exportRouting() const { return *exportRouting_; }
    ImportRouting &importRouting() const { return *importRouting_; }
    AnalyserRouting &analyserRouting() const { return *analyserRouting_; }
    ProcedureRouting &procedureRouting() const { return *procedureRouting_; }
    RecyclebinRouting &recyclebinRouting() const { return *recyclebinRouting_; }
    DocumentPrinting &printing() const { return *printing_; }
    DocumentSaving &saving() const { return *saving_; }
    ManagementRefresh &managementRefresh() const { return *managementRefresh_; }
    SimpleTextController *simpleTextController() const { return simpleTextController_.get(); }
    SimpleActionController *simpleActionController() const { return simpleActionController_.get(); }

    // The models the roles own.
    SQLEditorController *sqlEditorController() const;
    BrowserController *browserController() const;
    ResultsetController *resultsetController() const;
    ParameterInputController *parameterInputController() const;

    // The window's panes take the document's models and show its content pane.
    void bindWindowPanes(VornTabbedWindowController &controller) const;
    // The window's panes let go of the models, and the roles with panes of their own end, before the
    // session does.
    void endPanes();
    // The roles the connection's life and the statements' runs hang on end, after the session's
    // status manager has ended; the others end with this.
    void endConnectedRoles();

private:
    DocumentSession &session_;
    std::unique_ptr<SimpleTextController> simpleTextController_;
    std::unique_ptr<SimpleActionController> simpleActionController_;
    std::unique_ptr<PaneSelection> paneSelection_;
    std::unique_ptr<StatementRouting> statementRouting_;
    std::unique_ptr<DdlRouting> ddlRouting_;
    std::unique_ptr<BrowserRouting> browserRouting_;
    std::unique_ptr<InfoColumnRouting> infoColumn_;
    std::unique_ptr<ManagementRefresh> managementRefresh_;
    std::unique_ptr<ExportRouting> exportRouting_;
    std::unique_ptr<ImportRouting> importRouting_;
    std::unique_ptr<AnalyserRouting> analyserRouting_;
    std::unique_ptr<ProcedureRouting> procedureRouting_;
    std::unique_ptr<RecyclebinRouting> recyclebinRouting_;
    std::unique_ptr<DocumentPrinting> printing_;
    std::unique_ptr<ConnectionLife> connectionLife_;
    std::unique_ptr<DocumentSaving> saving_;
};
