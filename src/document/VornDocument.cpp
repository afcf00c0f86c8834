/*
 * Builds a tab's document from its parts and passes the shell's hooks and menu commands on to
 * them. The constructor makes the session, the tab window, the background support, the roles, the
 * status bar, the closing checks and the text, in that order, since each later part takes earlier
 * ones. It then subscribes to the session's connect, disconnect, dirty-metadata and reservation
 * news, and the destructor ends these parts in a fixed order. The rest answers one hook or command
 * each, mostly by calling one role or the session.
 */
#include "document/VornDocument.h"

#include "document/BackgroundController.h"
#include "document/BrowserRouting.h"
#include "document/DocumentBackgroundSupport.h"
#include "document/DocumentSession.h"
#include "document/DocumentTitle.h"
#include "document/InfoColumnRouting.h"
#include "document/ManagementRefresh.h"
#include "document/PaneSelection.h"
#include "document/StatementRouting.h"
#include "editor/NulCharacterNotice.h"
#include "editor/SQLEditorController.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/ResultsetViewController.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"
#include "window/VornTabbedWindowController.h"

#include <QUrl>

using StartInfo = DocumentStartInfo;

VornDocument::VornDocument(QObject *parent)
    : VornDocument(QString::fromLatin1(VornRootClient::className), parent)
{
}

// The member initialisers make the session and the tab window first, because every part made in
// the body takes one or both of them.
VornDocument::VornDocument(const QString &backendRootClassName, QObject *parent)
    : MainWindowDocument(parent), session_(DocumentSession::open(backendRootClassName)),
      window_(std::make_unique<DocumentTabWindow>(*this))
{
    DocumentSession &session = *session_;
    // The background support gets the session pointer itself and so shares ownership of it.
    backgroundSupport_ = std::make_shared<DocumentBackgroundSupport>(*this, session_);
    // The checker hears of a new connection and of dirty metadata before the roles start from them.
    subscriptions_.push_back(session.connectedNews.subscribe([this] {
        // The news can fire after a failed attempt, so the checker only hears of a new document
        // when the root reports it is connected.
        if (session_->vornRoot->isConnected())
            BackgroundController::instance().notifyOfNewDocument();
    }));
    subscriptions_.push_back(session.metadataDirtyNews.subscribe(
        [] { BackgroundController::instance().notifyOfDirtyDocument(); }));
    // The disconnect check reaches closing_ only when roles_ calls it. closing_ is made a few
    // lines below, so roles_ must not call it while the constructor is still running.
    roles_ = std::make_unique<DocumentRoles>(
        *this, session, *window_,
        [this](std::function<void(bool)> answer) { closing_->canDisconnect(std::move(answer)); },
        [this](const QString &path, QString *error) { return revertToContentsOfURL(path, error); });
    // The status bar is made before closing_ because closing_ takes it.
    statusBar_ = std::make_unique<DocumentStatusBar>(
        *this, session, *window_,
        DocumentStatusBar::Sources{roles_->statementRouting(), roles_->procedureRouting(),
                                   roles_->browserRouting(), roles_->connectionLife()});
    closing_ =
        std::make_unique<DocumentClosing>(*this, session, *window_, *statusBar_, roles_->browserRouting(),
                                          roles_->saving(), roles_->procedureRouting());
    text_ = std::make_unique<DocumentText>(*this, session, *roles_->sqlEditorController());
    // The preference replaces the member's default title format. A restored tab replaces it again
    // from its stored state.
    tabTitleFormat_ = int(Preferences().integer(PreferenceKey::defaultTabTitle));
    // The document's own part of the news, after the roles': the window takes the new connection's
    // panes and the browser its schema; a connection gone empties the content pane.
    subscriptions_.push_back(session.connectedNews.subscribe([this] {
        // The document may not be in a window yet, so the panes are only bound when there is a
        // window controller.
        if (TabbedWindowController *controller = windowController())
            loadDocumentInWindowController(controller);
        roles_->browserRouting().selectDefaultSchema();
        documentUpdated();
    }));
    subscriptions_.push_back(session.disconnectedNews.subscribe([this] {
        roles_->paneSelection().show(ContentPane::Nothing);
        documentUpdated(); // the restoration no longer reconnects it
    }));
    subscriptions_.push_back(session.reservationEndedNews.subscribe([this] { window_->validateToolbar(); }));
}

VornDocument::~VornDocument()
{
    // The panes end before the connection is given back.
    roles_->endPanes();
    // A document dropped without closing still gives its connection back.
    if (!isClosed() && session_->closeDocument())
        session_->endRoot();
    // The status manager is ended and its two delegates are cleared before the connected roles
    // end, so those roles cannot call back into it. end() is its last step.
    StatusManager &status = *session_->statusManager;
    status.endStatusManager();
    status.setDelegate(nullptr);
    status.loggerController()->setDelegate(nullptr);
    roles_->endConnectedRoles();
    status.end();
}

// Commands.

bool VornDocument::validateAction(const QString &action) const
{
    // Any action not named here is always enabled.
    if (action == QLatin1String("revertDocumentToSaved:"))
        return roles_->saving().canRevert();
    if (action == QLatin1String("exportData:") || action == QLatin1String("importData:") ||
        action == QLatin1String("showConnectionDetails:"))
        return session_->connected;
    if (action == QLatin1String("printDocument:"))
        return roles_->printing().canPrint();
    return true;
}

bool VornDocument::readFromData(const QByteArray &data, QString *error)
{
    // A refused file returns false before the connection is prepared, so no connection is prepared
    // from a file that was not read.
    if (!text_->read(data, error))
        return false;
    roles_->connectionLife().prepareFromInfo(initializationInfo());
    return true;
}

// The first showing of the tab.

void VornDocument::showWindows()
{
    // std::exchange returns the flag's old value, so only the first call sees false and counts as
    // the first showing.
    const bool firstShowing = !std::exchange(windowsShown_, true);
    // Later showings get an empty info map, and the steps below that read it do nothing.
    const QVariantMap info = firstShowing ? initializationInfo() : QVariantMap();
    // A connect that asks the user nothing starts before the window goes on screen: making the root and
    // connecting then overlap the window's first showing. One that may ask waits for the window.
    const bool connectFirst = firstShowing && ConnectionLife::connectsUnasked(info);
    // preventConnectionOnShowWindows_ reaches startFromInfo negated. A restored tab still takes
    // its info, but startFromInfo is told not to connect because the tab is being shown.
    if (connectFirst)
        roles_->connectionLife().startFromInfo(info, !preventConnectionOnShowWindows_);
    MainWindowDocument::showWindows();
    if (!firstShowing)
        return;
    const bool restoring = info.contains(StartInfo::restorationKey);
    // A restored tab keeps its own layout instead of the start-with-editor preference.
    bool showEditor = !restoring && UserDefaults::standard().boolForKey(PreferenceKey::startWithSqlEditor);
    if (info.contains(StartInfo::sqlContentKey)) {
        setSqlContents(info.value(StartInfo::sqlContentKey).toString());
        // Text from elsewhere than the document's own file is unsaved work.
        if (!restoring && !sqlContents().isEmpty() && filePath().isEmpty())
            setDocumentEdited(true);
        NulCharacterNotice::show(sqlContents(), window_->sheetParent());
    }
    if (info.contains(StartInfo::sqlArgumentsKey))
        roles_->sqlEditorController()->updateSqlParameterCache(
            info.value(StartInfo::sqlArgumentsKey).toMap());
    // The upper editor view opens when the preference asks for it or the tab starts with text.
    if (VornTabbedWindowController *controller = vornWindowController();
        controller && (showEditor || !sqlContents().isEmpty()))
        controller->enableContentUpperView(nullptr);
    // A connect that may ask the user starts only now, after the window has shown.
    if (!connectFirst)
        roles_->connectionLife().startFromInfo(info, !preventConnectionOnShowWindows_);
}

QVariantMap VornDocument::initializationInfoForTabDuplication() const
{
    return StartInfo::duplicate(*session_, roles_->browserRouting(), sqlContents());
}

// Closing.

void VornDocument::canCloseDocumentWithDelegate(CloseCallback shouldClose)
{
    closing_->canClose(
        [this, shouldClose = std::move(shouldClose)](bool agreed) { shouldClose(this, agreed); });
}

void VornDocument::canDisconnectDocumentWithDelegate(CloseCallback shouldClose)
{
    closing_->canDisconnect(
        [this, shouldClose = std::move(shouldClose)](bool agreed) { shouldClose(this, agreed); });
}

void VornDocument::canQuitDocumentWithDelegate(QuitCallback shouldQuit)
{
    closing_->canQuit([this, shouldQuit = std::move(shouldQuit)](bool agreed, bool discard) {
        shouldQuit(this, agreed, discard);
    });
}

void VornDocument::destroyResources()
{
    session_->statusManager->loggerController()->destroy();
}

void VornDocument::close()
{
    // A second call does nothing, so the steps below run once.
    if (isClosed())
        return;
    // The refresh stops first, then the dirty state is dropped and the connection is closed,
    // before the base class closes the document.
    roles_->managementRefresh().stop();
    closing_->discardDirtyDocument();
    roles_->connectionLife().closeDocument();
    MainWindowDocument::close();
}

// The tab.

TabbedWindowController *VornDocument::createTabbedWindowController()
{
    return new VornTabbedWindowController;
}

void VornDocument::loadDocumentInWindowController(TabbedWindowController *windowController)
{
    // Only a VornTabbedWindowController gets the roles' panes. Any other controller is left as it
    // is.
    if (auto *controller = qobject_cast<VornTabbedWindowController *>(windowController))
        roles_->bindWindowPanes(*controller);
}

void VornDocument::documentTabWillOrderOut()
{
    if (ResultsetViewController *grid = roles_->statementRouting().resultsetViewController())
        grid->cancelTableViewUpdates();
}

void VornDocument::setTabLabel(unsigned label)
{
    MainWindowDocument::setTabLabel(label);
    // The info column is refreshed after the base class has stored the new label, so the column
    // can show it.
    roles_->infoColumn().refreshColumn();
}

QString VornDocument::contextDisplayName() const
{
    return DocumentTitle::contextName(
        *session_, [this] { return roles_->browserRouting().selectedElement(); }, tabTitleFormat_);
}

QStringList VornDocument::contextDistinctions() const
{
    return DocumentTitle::distinctions(*session_);
}

QVariantMap VornDocument::restorableDocumentInfo() const
{
    return StartInfo::restorable(*session_, roles_->browserRouting(),
                                 *session_->statusManager->loggerController(), sqlContents(), tabTitleFormat_,
                                 tabLabel());
}

void VornDocument::restoreDocumentWithInfo(const std::optional<QVariantMap> &state)
{
    // A missing state is read as an empty map. keepsFileText is true when either a file path or an
    // autosave path exists.
    const QVariantMap stored = state.value_or(QVariantMap());
    const bool keepsFileText = !filePath().isEmpty() || !autosavedContentsFilePath().isEmpty();
    setInitializationInfo(StartInfo::restored(initializationInfo(), stored, keepsFileText));
    // The connection is prepared again from the merged info, as readFromData does for a freshly
    // read file.
    roles_->connectionLife().prepareFromInfo(initializationInfo());
    if (stored.contains(StartInfo::logFileKey))
        session_->statusManager->loggerController()->continueLogFile(
            QUrl(stored.value(StartInfo::logFileKey).toString()));
    // A state without a label or title format gives 0 for each, because toInt returns 0 for a
    // missing key.
    setTabLabel(unsigned(stored.value(StartInfo::tabLabelKey).toInt()));
    tabTitleFormat_ = stored.value(StartInfo::tabTitleFormatKey).toInt();
    // The next first showing will not connect on its own.
    preventConnectionOnShowWindows_ = true;
}

qint64 VornDocument::toolbarFeatures() const
{
    return DocumentTitle::toolbarFeatures(*session_, roles_->paneSelection().active());
}

bool VornDocument::toolbarRecylceBinIsFull() const
{
    return session_->recyclebinIsFull;
}

void VornDocument::setTabTitleFormat(int format)
{
    tabTitleFormat_ = format;
    // A new format changes how the tab's name is built, so the document reports that it has been
    // updated.
    documentUpdated();
}
