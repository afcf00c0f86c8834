#pragma once

#include "browser/BrowserControllerDelegate.h"
#include "browser/SessionSchemaFollower.h"
#include "client/VornRootClient.h"
#include "document/SessionAnnouncement.h"
#include "resultset/ExtendedFilter.h"
#include "status/StatusBarElement.h"

#include <QVariantMap>

#include <memory>
#include <optional>

class BrowserCompletionSource;
class BrowserController;
class BrowserViewController;
class ConnectionLife;
class DdlRouting;
class DocumentSession;
class DocumentWindow;
class ExportRouting;
class ImportRouting;
class InfoColumnRouting;
class ManagementRefresh;
class PaneSelection;
class ProcedureRouting;
class RecyclebinRouting;
class SimpleTextController;
class StatementRouting;
class TabbedDocument;

// The document's schema browser: it owns the browser controller, answers it as its delegate, and
// shows in the content pane what the selected element loaded. What concerns the connection the
// session answers; the browser starts afresh from each new connection, empties when it has gone,
// shows the metadata the background checker renewed, and loads what waited for a busy root. The tab
// holds the state a restored or duplicated tab starts from and opens new tabs; the roles the browser
// hands its elements to are met once all are made.
class BrowserRouting : public BrowserControllerDelegate
{
public:
    // The roles the browser's elements and commands go on to.
    struct Neighbours {
        InfoColumnRouting &infoColumn;
        ProcedureRouting &procedures;
        ManagementRefresh &managementRefresh;
        ExportRouting &exports;
        ImportRouting &imports;
        RecyclebinRouting &recyclebin;
        ConnectionLife &connection;
    };

    BrowserRouting(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                   PaneSelection &panes, StatementRouting &statements, DdlRouting &definitions,
                   SimpleTextController &text);
    BrowserRouting(const BrowserRouting &) = delete;
    BrowserRouting &operator=(const BrowserRouting &) = delete;
    ~BrowserRouting() override;
    // Once, before the browser loads.
    void meet(const Neighbours &neighbours);

    BrowserController *browserController() const { return browserController_.get(); }
    // The window's browser pane while the document has a window.
    BrowserViewController *browserViewController() const;
    void bindWindowPane() const;
    void unbindWindowPane() const;
    // After a connect: the outline shows the connection's schema, its objects read when not known yet.
    // A document without a window reads them when they are asked for.
    void selectDefaultSchema();
    // The element selected in the browser, as the status bar shows it; null when none.
    const StatusBarElement *selectedStatusBarElement();
    // The schema the browser shows; null without a connection.
    QString selectedSchema() const;
    // After the user's statements and a transaction's end: the browser shows the session's schema and
    // schema list as the server has them.
    void followSession();
    BrowserElementPtr selectedElement() const;

    // The connection is new (or gone): the browser starts from the root, then takes the browser state
    // and the element to show of the tab's initialisation info.
    void startFromRoot(const QVariantMap &initializationInfo);
    // The initialisation info without what startFromRoot takes from it.
    static QVariantMap withoutBrowserState(QVariantMap initializationInfo);
    void resetFromRoot();
    // The background checker renewed the connection's cached metadata: the outline, the completion
    // names and the import's targets show it, with the selection and the position kept.
    void metaDataWasExternallyUpdated();
    // The browser's state and the element shown, for the document's restorable state (which JSON keeps:
    // the element's quick filter is base64 text) and duplicates.
    QVariantMap restorableInfo() const;
    QVariantMap duplicationInfo() const;

    // BrowserControllerDelegate.
    void resultsetHasBeenUpdated() override;
    void browserHasBeenUpdated() override;
    void browserControllerLoadedElement(const BrowserElementPtr &element) override;
    void browserNeedsARefresh() override;
    void browserWillUpdate() override;
    void browserDidUpdate(const std::optional<BrowserElementSectionUpdate> &update) override;
    void browserWantsToConnect() override;
    void browserWantsToDisconnect() override;
    void browserDidReloadConnectionInfo() override;
    void browserRequestsNewDocumentFor(const BrowserElementPtr &element, const FilterPtr &filter,
                                       bool newWindow) override;
    void browserWantsImportOfDataIntoElement(const BrowserElementPtr &element) override;
    void browserWantsExportOfElement(const BrowserElementPtr &element) override;
    void browserWantsInfoOfElement(const BrowserElementPtr &element) override;
    void browserWantsToOpenRecyclebin() override;
    void browserNeedsBackgroundReloadConnectionInfo() override;
    void commitOrRollbackCompleted() override;
    void browserUpdatedManagementMode() override;
    DDLController *browserWantsDDLController() override;

private:
    // The loaded object shown as its text in the read-only pane; false when the root has none.
    bool showContentDescription(const BrowserElementPtr &element);
    class ElementForStatusBar;

    // The window's browser pane while it shows this document's browser.
    BrowserViewController *paneShowingBrowser() const;
    // Loads the element the tab was opened or restored with, once its schema's objects are known.
    void loadPendingElement();
    void infoFollowsManagementMode();
    // Leaving management mode: the grid shows again what it showed before a management view took it.
    void gridFollowsEndOfManagementMode();

    // The background checker is validating the metadata (true) or has finished (false).
    void metadataCheckRuns(bool running);
    // The session has a new connection: the browser starts from it.
    void startFromNewConnection();

    // The neighbours, once met.
    const Neighbours &neighbours() const;

    TabbedDocument &tab_;
    DocumentSession &session_;
    DocumentWindow &window_;
    PaneSelection &panes_;
    StatementRouting &statements_;
    DdlRouting &definitions_;
    SimpleTextController &text_;
    std::optional<Neighbours> neighbours_;
    std::unique_ptr<BrowserController> browserController_;
    SessionSchemaFollower sessionSchema_;
    // Names for the SQL editor's completion; the editor's text storage holds it weakly.
    std::shared_ptr<BrowserCompletionSource> completionSource_;
    std::unique_ptr<ElementForStatusBar> statusBarElement_;
    QVariantMap pendingElement_;
    // The stores are about to be rebuilt after a reload of the connection's metadata.
    bool reloadedConnectionInfo_ = false;
    // What the grid showed when management mode began, shown again when it ends.
    BrowserElementPtr elementBeforeManagement_;
    ExtendedFilterPtr filterBeforeManagement_;
    std::vector<Subscription> subscriptions_;
};
