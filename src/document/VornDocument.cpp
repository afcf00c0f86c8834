#include "document/VornDocument.h"
#include "platform/AppFolders.h"
#include "platform/Preferences.h"

#include "bridge/ThreadController.h"
#include "browser/AnalyserViewController.h"
#include "browser/BrowserController.h"
#include "browser/BrowserViewController.h"
#include "browser/InfoColumnViewController.h"
#include "browser/RecycleBinViewController.h"
#include "connection/ClosingConnectionController.h"
#include "connection/ClosingDocumentController.h"
#include "connection/ConnectionDetails.h"
#include "connection/ConnectionPanel.h"
#include "connection/DatabaseTypeTraits.h"
#include "ddl/ProcedureEditorViewController.h"
#include "document/AnalyserRouting.h"
#include "document/BackgroundController.h"
#include "document/BrowserRouting.h"
#include "document/ConnectionLife.h"
#include "document/DdlRouting.h"
#include "document/DocumentBackgroundSupport.h"
#include "document/DocumentPrinting.h"
#include "document/DocumentSaving.h"
#include "document/DocumentSession.h"
#include "document/DocumentTabWindow.h"
#include "document/ExportRouting.h"
#include "document/ImportRouting.h"
#include "document/InfoColumnRouting.h"
#include "document/LoggerViewController.h"
#include "document/ManagementRefresh.h"
#include "document/PaneSelection.h"
#include "document/ProcedureRouting.h"
#include "document/RecyclebinRouting.h"
#include "document/StatementRouting.h"
#include "document/StatusManagerPaneViewController.h"
#include "document/StatusManagerViewController.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"
#include "resultset/ParameterInputController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetViewController.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"
#include "tabs/TabbedWindowController.h"
#include "transfer/ExportViewController.h"
#include "transfer/ImportViewController.h"
#include "window/PaneViewController.h"
#include "window/SimpleActionController.h"
#include "window/SimpleActionViewController.h"
#include "window/SimpleTextController.h"
#include "window/SimpleTextViewController.h"
#include "window/VornTabbedWindowController.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{

QString documentText(const char *text)
{
    return QCoreApplication::translate("document", text);
}

// Toolbar feature bits the document offers.
enum ToolbarFeatureBits : qint64 {
    CommitRollback = 1,
    AddRemoveFilterSort = 2,
    Refresh = 4,
    Execute = 8,
    Analyse = 32,
    Compile = 64,
    Trash = 128,
    FullTrash = 256,
};

} // namespace

VornDocument::VornDocument(QObject *parent)
    : VornDocument(QString::fromLatin1(VornRootClient::className), parent)
{
}

VornDocument::VornDocument(const QString &backendRootClassName, QObject *parent)
    : MainWindowDocument(parent), session_(DocumentSession::open(backendRootClassName)),
      window_(std::make_unique<DocumentTabWindow>(*this))
{
    const VornRootClientPtr &root = session_->vornRoot;
    const std::shared_ptr<ThreadController> &threads = session_->threadController;
    const std::shared_ptr<StatusManager> &status = session_->statusManager;
    status->setDelegate(this);
    status->loggerController()->setDelegate(this);
    backgroundSupport_ = std::make_shared<DocumentBackgroundSupport>(*this, session_);
    // The checker hears of a new connection and of dirty metadata before the roles start from them.
    subscriptions_.push_back(session_->connectedNews.subscribe([this] {
        if (session_->vornRoot->isConnected())
            BackgroundController::instance().notifyOfNewDocument();
    }));
    subscriptions_.push_back(session_->metadataDirtyNews.subscribe(
        [] { BackgroundController::instance().notifyOfDirtyDocument(); }));

    DocumentSession &session = *session_;
    simpleTextController_ = std::make_unique<SimpleTextController>(root);
    simpleTextController_->setDelegate(&session);
    simpleTextController_->setThreadController(threads);
    simpleTextController_->setStatusManager(status);
    DocumentWindow &window = *window_;
    paneSelection_ = std::make_unique<PaneSelection>(window);
    statementRouting_ = std::make_unique<StatementRouting>(*this, session, window, *paneSelection_);
    ddlRouting_ = std::make_unique<DdlRouting>(session, window, *paneSelection_, *statementRouting_,
                                               *simpleTextController_);
    browserRouting_ = std::make_unique<BrowserRouting>(*this, session, window, *paneSelection_,
                                                       *statementRouting_, *ddlRouting_);
    infoColumn_ = std::make_unique<InfoColumnRouting>(*this, session, window);
    printing_ = std::make_unique<DocumentPrinting>(*this);
    managementRefresh_ =
        std::make_unique<ManagementRefresh>(*browserRouting_, *statementRouting_->resultsetController());
    exportRouting_ = std::make_unique<ExportRouting>(session, window, *browserRouting_,
                                                     *statementRouting_->resultsetController());
    importRouting_ = std::make_unique<ImportRouting>(session, window, *browserRouting_, *statementRouting_);
    analyserRouting_ = std::make_unique<AnalyserRouting>(session, window, *paneSelection_);
    procedureRouting_ = std::make_unique<ProcedureRouting>(session, window, *paneSelection_,
                                                           *statementRouting_->parameterInputController());
    recyclebinRouting_ = std::make_unique<RecyclebinRouting>(session, window);
    connectionLife_ = std::make_unique<ConnectionLife>(*this, session, window);
    saving_ = std::make_unique<DocumentSaving>(*this);
    subscribeToSession();
    QObject::connect(sqlEditorController()->sqlEditorTextStorage(), &QTextDocument::contentsChanged, this,
                     [this] {
                         if (settingSqlContents_)
                             return;
                         const bool wasEdited = hasDirtyDocument();
                         setDocumentEdited(true);
                         if (!wasEdited) // the tab and the title show the mark
                             documentStatusUpdated();
                     });
    closingConnectionController_ = std::make_unique<ClosingConnectionController>(root);
    closingConnectionController_->setDelegate(&session);
    closingConnectionController_->setClosingDelegate(this);
    closingDocumentController_ = std::make_unique<ClosingDocumentController>(root);
    closingDocumentController_->setDelegate(&session);
    closingDocumentController_->setClosingDelegate(this);
    const std::initializer_list<ClosingConnectionController *> checkers = {closingConnectionController_.get(),
                                                                           closingDocumentController_.get()};
    for (ClosingConnectionController *checker : checkers) {
        checker->setThreadController(threads);
        checker->setStatusManager(status);
    }
    simpleActionController_ = std::make_unique<SimpleActionController>();

    tabTitleFormat_ = int(Preferences().integer(PreferenceKey::defaultTabTitle));
    dirtyCheckTimer_ = std::make_unique<QTimer>();
    dirtyCheckTimer_->setInterval(dirtyCheckIntervalMs);
    QObject::connect(dirtyCheckTimer_.get(), &QTimer::timeout, this,
                     [this] { connectionLife_->checkForOutstandingTransaction(); });
    dirtyCheckTimer_->start();
}

VornDocument::~VornDocument()
{
    statementRouting_->unbindWindowPanes();
    analyserRouting_.reset();
    procedureRouting_.reset();
    recyclebinRouting_.reset();
    infoColumn_.reset();
    // A document dropped without closing still gives its connection back.
    if (!isClosed() && session_->closeDocument())
        session_->endRoot();
    StatusManager &status = *session_->statusManager;
    status.endStatusManager();
    status.setDelegate(nullptr);
    status.loggerController()->setDelegate(nullptr);
    closingConnectionController_->setClosingDelegate(nullptr);
    closingDocumentController_->setClosingDelegate(nullptr);
    simpleTextController_->setDelegate(nullptr);
    connectionLife_.reset();
    ddlRouting_.reset();
    browserRouting_.reset();
    statementRouting_.reset();
    status.end();
}

void VornDocument::registerWindowPanes()
{
    using Pane = VornTabbedWindowController::Pane;
    VornTabbedWindowController::setPaneMaker(
        Pane::Status, [] { return std::make_unique<StatusManagerPaneViewController>(); });
    VornTabbedWindowController::setPaneMaker(Pane::Logger,
                                             [] { return std::make_unique<LoggerViewController>(); });
    VornTabbedWindowController::setPaneMaker(Pane::SqlEditor,
                                             [] { return std::make_unique<SQLEditorViewController>(); });
    VornTabbedWindowController::setPaneMaker(Pane::Resultset,
                                             [] { return std::make_unique<ResultsetViewController>(); });
    VornTabbedWindowController::setPaneMaker(Pane::InfoColumn,
                                             [] { return std::make_unique<InfoColumnViewController>(); });
    VornTabbedWindowController::setPaneMaker(Pane::Analyser,
                                             [] { return std::make_unique<AnalyserViewController>(); });
    VornTabbedWindowController::setPaneMaker(
        Pane::ProcedureEditor, [] { return std::make_unique<ProcedureEditorViewController>(); });
    VornTabbedWindowController::setSheetMaker(
        VornTabbedWindowController::Sheet::Export,
        [](VornTabbedWindowController *) { return std::make_unique<ExportViewController>(); });
    VornTabbedWindowController::setSheetMaker(
        VornTabbedWindowController::Sheet::Import,
        [](VornTabbedWindowController *) { return std::make_unique<ImportViewController>(); });
    VornTabbedWindowController::setPaneMaker(Pane::Browser,
                                             [] { return std::make_unique<BrowserViewController>(); });
    VornTabbedWindowController::setSheetMaker(
        VornTabbedWindowController::Sheet::RecycleBin,
        [](VornTabbedWindowController *) { return std::make_unique<RecycleBinViewController>(); });
    VornTabbedWindowController::setSheetMaker(
        VornTabbedWindowController::Sheet::ConnectionDetails,
        [](VornTabbedWindowController *) { return std::make_unique<ConnectionDetails>(); });
}

// The document's own part of the session's news, after the roles': the window takes the new
// connection's panes and the browser its schema; a connection gone empties the content pane.
void VornDocument::subscribeToSession()
{
    subscriptions_.push_back(session_->connectedNews.subscribe([this] {
        if (TabbedWindowController *controller = windowController())
            loadDocumentInWindowController(controller);
        browserRouting_->selectDefaultSchema();
        documentUpdated();
    }));
    subscriptions_.push_back(session_->disconnectedNews.subscribe([this] {
        paneSelection_->show(ContentPane::Nothing);
        documentUpdated(); // the restoration no longer reconnects it
    }));
    subscriptions_.push_back(
        session_->reservationEndedNews.subscribe([this] { window_->validateToolbar(); }));
}

VornRootClientPtr VornDocument::vornRoot() const
{
    return session_->vornRoot;
}

std::shared_ptr<ThreadController> VornDocument::threadController() const
{
    return session_->threadController;
}

std::shared_ptr<StatusManager> VornDocument::statusManager() const
{
    return session_->statusManager;
}

bool VornDocument::connecting() const
{
    return session_->connecting();
}

bool VornDocument::closedDocument() const
{
    return session_->closedDocument();
}

ConnectionParametersPtr VornDocument::connectionParameters() const
{
    return session_->connectionParameters();
}

void VornDocument::setConnectionParameters(ConnectionParametersPtr parameters)
{
    session_->setConnectionParameters(std::move(parameters));
}

bool VornDocument::connected() const
{
    return session_->connected;
}

void VornDocument::setConnected(bool connected)
{
    session_->connected = connected;
}

SQLEditorController *VornDocument::sqlEditorController() const
{
    return statementRouting_->sqlEditorController();
}

BrowserController *VornDocument::browserController() const
{
    return browserRouting_->browserController();
}

ResultsetController *VornDocument::resultsetController() const
{
    return statementRouting_->resultsetController();
}

ParameterInputController *VornDocument::parameterInputController() const
{
    return statementRouting_->parameterInputController();
}

BrowserElementPtr VornDocument::statementResultElement() const
{
    return statementRouting_->statementResultElement();
}

ConnectionPanel *VornDocument::connectionPanel() const
{
    return connectionLife_->connectionPanel();
}

QString VornDocument::sqlContents() const
{
    return sqlEditorController()->contents();
}

void VornDocument::setSqlContents(const QString &contents)
{
    settingSqlContents_ = true;
    sqlEditorController()->setContents(contents);
    settingSqlContents_ = false;
}

QVariantMap VornDocument::sqlParameterCache() const
{
    return sqlEditorController()->getSqlParameterCache();
}

void VornDocument::updateSqlParameterCache(const QVariantMap &arguments)
{
    sqlEditorController()->updateSqlParameterCache(arguments);
}

// Content pane.

ContentPane VornDocument::activeContent() const
{
    return paneSelection_->active();
}

void VornDocument::setActiveContent(ContentPane pane)
{
    paneSelection_->show(pane);
}

VornTabbedWindowController *VornDocument::vornWindowController() const
{
    return qobject_cast<VornTabbedWindowController *>(windowController());
}

QWidget *VornDocument::windowForSheet() const
{
    return window_->sheetParent();
}

DocumentWindow &VornDocument::window() const
{
    return *window_;
}

// Tabs.

TabbedWindowController *VornDocument::createTabbedWindowController()
{
    return new VornTabbedWindowController;
}

void VornDocument::loadDocumentInWindowController(TabbedWindowController *windowController)
{
    auto *controller = qobject_cast<VornTabbedWindowController *>(windowController);
    if (!controller)
        return;
    using Pane = VornTabbedWindowController::Pane;
    statementRouting_->bindWindowPanes();
    procedureRouting_->bindWindowPane();
    analyserRouting_->bindWindowPane();
    infoColumn_->bindWindowPane();
    browserRouting_->bindWindowPane();
    if (auto *status = controller->pane(Pane::Status)->findChild<StatusManagerViewController *>())
        status->setStatusManager(session_->statusManager.get());
    controller->simpleTextViewController()->setSimpleTextController(simpleTextController_.get());
    controller->simpleActionViewController()->setSimpleActionController(simpleActionController_.get());
    if (auto *logger = qobject_cast<LoggerViewController *>(controller->pane(Pane::Logger)))
        logger->setLoggerController(session_->statusManager->loggerController());
    paneSelection_->refresh();
}

void VornDocument::documentTabDidOrderFront()
{
    session_->statusManager->runAlertIfAvailable(windowForSheet());
    documentUpdated();
}

void VornDocument::documentTabWillOrderOut()
{
    if (ResultsetViewController *grid = statementRouting_->resultsetViewController())
        grid->cancelTableViewUpdates();
}

void VornDocument::documentTabDidBecomeMain()
{
    session_->statusManager->clearStatusFlag();
    documentStatusUpdated();
}

TabbedDocumentState VornDocument::documentState() const
{
    const StatusManager &status = *session_->statusManager;
    if (status.statusFlag() == StatusManager::AlertArrived)
        return TabbedDocumentStateAlert;
    if (status.statusFlag() == StatusManager::ActionFinished)
        return TabbedDocumentStateSuccess;
    if (status.activeStatus())
        return TabbedDocumentStateBusy;
    if (const_cast<VornDocument *>(this)->isDocumentEdited())
        return TabbedDocumentStateDirty;
    return TabbedDocumentStateNone;
}

void VornDocument::setTabLabel(unsigned label)
{
    MainWindowDocument::setTabLabel(label);
    infoColumn_->refreshColumn();
}

void VornDocument::setTabTitleFormat(int format)
{
    tabTitleFormat_ = format;
    documentUpdated();
}

QString VornDocument::contextDisplayName() const
{
    const VornRootClient &root = *session_->vornRoot;
    const ConnectionParametersPtr parameters = connectionParameters();
    if (connecting())
        return documentText("Connecting...");
    const auto summary = [](const QString &user, const QString &database, const QString &server) {
        return QStringLiteral("%1@%2 %3 %4")
            .arg(user.toLower(), database.toLower(), documentText("on"), server.toLower());
    };
    if (root.hasConnection()) {
        const bool localFile = root.localDatabaseFileConnection();
        if (tabTitleFormat_ == DocumentName)
            return QString();
        const QString database = root.database();
        if (tabTitleFormat_ == SelectedElementName) {
            if (const BrowserElementPtr element = browserRouting_->selectedElement())
                return element->name();
            if (localFile)
                return QFileInfo(database).fileName();
            return summary(root.userName(), database, root.server());
        }
        if (parameters && !parameters->connectionName().isEmpty())
            return parameters->connectionName();
        return documentText("Connected");
    }
    if (!parameters)
        return documentText("Not connected");
    // Without a connection the root cannot tell a file database: its type does.
    const bool localFile = DatabaseTypeTraits().hasLocalDatabaseFileConnection(parameters->databaseType());
    const QString base = localFile
                             ? QFileInfo(parameters->database()).fileName()
                             : summary(parameters->userName(), parameters->database(), parameters->server());
    return QStringLiteral("%1 - %2").arg(documentText("Not connected"), base);
}

qint64 VornDocument::toolbarFeatures() const
{
    qint64 features = AddRemoveFilterSort | Refresh | Execute | Analyse;
    if (const ConnectionParametersPtr parameters = connectionParameters();
        parameters && parameters->autoCommit() == 0)
        features |= CommitRollback;
    if (activeContent() == ContentPane::Procedure)
        features |= Compile;
    if (session_->vornRoot->supportsRecycleBin()) {
        features |= Trash;
        if (recyclebinIsFull())
            features |= FullTrash;
    }
    return features;
}

bool VornDocument::recyclebinIsFull() const
{
    return session_->recyclebinIsFull;
}

void VornDocument::setRecyclebinIsFull(bool full)
{
    session_->recyclebinIsFull = full;
}

bool VornDocument::dirtyDDL() const
{
    return session_->dirtyDDL;
}

void VornDocument::setDirtyDDL(bool dirty)
{
    session_->dirtyDDL = dirty;
}
