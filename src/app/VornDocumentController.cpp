/*
 * The application's document controller. The constructor wires shared state: the controller
 * pointer, the command-router responders, an event filter on the whole application and the static
 * handler for filters dropped on a tab bar. Start-up runs in two turns.
 * applicationDidFinishLaunching starts the StartupController, its progress reaches the welcome
 * screen, and startupControllerFinished hands the bridge to the error alerts and opens the start
 * documents. Quitting also runs in two turns. terminate walks the busy documents one sheet at a
 * time through disconnectAndQuit, then the quit review writes the restoration file and exits.
 * isStarting() holds until startupController_ is reset, and several menu commands test it.
 */
#include "app/VornDocumentController.h"
#include "platform/Preferences.h"

#include "app/AppLog.h"
#include "app/ApplicationIconEngine.h"
#include "app/ApplicationMenu.h"
#include "app/BridgeErrorAlerts.h"
#include "app/ConnectionsBackupCommands.h"
#include "app/DocumentsQuitReview.h"
#include "app/PreferencesController.h"
#include "app/ReportMail.h"
#include "app/RichTextWindows.h"
#include "app/StartupController.h"
#include "app/WarningNotices.h"
#include "app/WelcomeScreenController.h"
#include "bridge/QoJavaBridge.h"
#include "connection/ConnectionKeyedTexts.h"
#include "connection/ConnectionViewController.h"
#include "connection/Vorn2UpgradeAssistant.h"
#include "connection/Vorn2UpgradeConnections.h"
#include "document/ActivityViewerController.h"
#include "document/BackgroundController.h"
#include "document/ConnectionLife.h"
#include "document/VornDocument.h"
#include "editor/QueryRecallController.h"
#include "editor/QueryRecallViewController.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "kit/CommandRouter.h"
#include "kit/ShortcutVisualizer.h"
#include "kit/TextEditCommands.h"
#include "platform/UserDefaults.h"
#include "platform/Website.h"
#include "tabs/RecentDocuments.h"
#include "tabs/TabbedWindowController.h"
#include "window/AboutWindowController.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace
{

// Long enough for a saved document to connect; a quit before then writes them on the way out.
constexpr int preferencesWriteDelayMs = 3000;

QString text(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

// Guarded pointer, so sharedDocumentController and the drop handler see null once the controller
// is destroyed.
QPointer<VornDocumentController> sharedController;

} // namespace

VornDocumentController::VornDocumentController(const QVariantMap &info, UserDefaults *defaults,
                                               QObject *parent)
    : TabbedDocumentController(parent), info_(info),
      defaults_(defaults ? *defaults : UserDefaults::standard()),
      startupController_(std::make_unique<StartupController>(this)),
      textEditCommands_(std::make_unique<TextEditCommands>()),
      // Before the query history is read: it may be the file that does not read.
      warningNotices_(std::make_unique<WarningNotices>()),
      richTextWindows_(std::make_unique<RichTextWindows>()),
      quitReview_(std::make_unique<DocumentsQuitReview>([this] {
          // The windows as they are now are what the next run restores.
          writeRestorationFile();
          quitApplication();
      })),
      backupCommands_(std::make_unique<ConnectionsBackupCommands>([this] { showImportedConnections(); })),
      bridgeErrors_(std::make_unique<BridgeErrorAlerts>(info))
{
    // Registers the app_resources bundle compiled into the program with Qt's resource system,
    // which a statically linked resource file needs before its contents can be read.
    Q_INIT_RESOURCE(app_resources);
    QApplication::setWindowIcon(applicationIcon());
    ConnectionKeyedTexts::install();
    // Set before the drop handler below is installed, since that handler reaches the controller
    // only through this pointer.
    sharedController = this;
    CommandRouter::shared().addApplicationResponder(this);
    CommandRouter::shared().addApplicationResponder(textEditCommands_.get());
    QueryHistoryRecorder::setShared(QueryRecallController::sharedController());
    // Every tabbed window, however it was made, shows the application's menus.
    qApp->installEventFilter(this);
    // The handler is static and captures nothing; a drop that arrives after the controller is gone
    // does nothing.
    VornTabbedWindowController::setFilterDropHandler(
        [](const QByteArray &filter, VornTabbedWindowController *windowController) {
            if (sharedController)
                sharedController->createNewTabWithFilter(filter, windowController->activeDocument());
        });
}

VornDocumentController::~VornDocumentController()
{
    // bridgeErrors_ dies with this controller, so the bridge must not keep pointing at it; a
    // delegate that someone else set is left alone.
    if (sharedJavaBridge_ && sharedJavaBridge_->delegate() == bridgeErrors_.get())
        sharedJavaBridge_->setDelegate(nullptr);
}

VornDocumentController *VornDocumentController::sharedDocumentController()
{
    return sharedController;
}

qint64 VornDocumentController::buildNumberFromString(QString buildNumber)
{
    // Each prefix is stripped at most once, in the order A, B, R. For example, "AB1234" loses A,
    // then B, leaving "1234".
    for (const QChar prefix : {QChar('A'), QChar('B'), QChar('R')}) {
        if (buildNumber.startsWith(prefix))
            buildNumber.remove(0, 1);
    }
    qsizetype digits = 0;
    // Counts the leading digits only: "R12x" becomes "12", giving 12; with no leading digits,
    // left(0) is empty and toLongLong gives 0.
    while (digits < buildNumber.size() && buildNumber.at(digits).isDigit())
        ++digits;
    return buildNumber.left(digits).toLongLong();
}

// ---- Start-up ---------------------------------------------------------------------------------

void VornDocumentController::applicationDidFinishLaunching()
{
    // Runs before the wait screen or any document, so an upgrade assistant it starts comes first.
    checkUpgradeVorn2();
    // A document given to open is the first window the user sees: a wait screen would only come and
    // go before it.
    const bool documentGiven =
        std::any_of(filesToOpen_.cbegin(), filesToOpen_.cend(),
                    [](const QString &path) { return !ConnectionsBackupCommands::isBackupFile(path); });
    // Only backup files means no document is given. For example, ["a.vornconnections"] still shows
    // the wait screen, and the backup is imported later by openStartDocuments.
    if (!documentGiven) {
        welcomeScreen().orderOutWaitScreen();
        // The first step on the bar; the StartupController then reports 0.5 through 1.0.
        welcomeScreenController_->setStartupProgress(0.1f);
    }
    // With a document given, the StartupController skips the backend warm-up and class preloading.
    startupController_->startup(documentGiven);
    // The documents' windows are built and shown while the VM starts: their roots and connects wait
    // for it on workers of their own.
    if (documentGiven)
        openStartDocuments();
}

void VornDocumentController::openStartDocuments()
{
    // exchange sets the flag and returns its old value. This method runs from
    // applicationDidFinishLaunching when a document is given and again from
    // startupControllerFinished, so the restoration happens only on the first of these calls.
    if (!std::exchange(lastRunRestored_, true)) {
        // Only read at the start: changing these later starts or stops nothing until the next launch.
        // Before the documents: a connect leaves the schema's load to the checker when it runs.
        if (defaults_.boolForKey(PreferenceKey::allowBackgroundConnections) &&
            defaults_.boolForKey(PreferenceKey::allowBackgroundConnectionsConnection))
            BackgroundController::instance().startup();
        readRestorationFile();
        restoreDocuments();
    }
    // Empties the list before opening, so a second call opens only files added since, such as
    // those a later start handed over.
    const QStringList files = std::exchange(filesToOpen_, {});
    for (const QString &path : files)
        openDocumentWithContentsOfURL(path);
}

WelcomeScreenController &VornDocumentController::welcomeScreen()
{
    // Made lazily; the application menu is installed on its window once, when it is made.
    if (!welcomeScreenController_) {
        welcomeScreenController_ = std::make_unique<WelcomeScreenController>(info_);
        ApplicationMenu::install(welcomeScreenController_->window());
    }
    return *welcomeScreenController_;
}

void VornDocumentController::startupController(StartupController *, float progress)
{
    // Without a welcome screen, as in a start with a document given, progress is dropped.
    if (welcomeScreenController_)
        welcomeScreenController_->setStartupProgress(progress);
}

void VornDocumentController::startupControllerFinished(StartupController *)
{
    // Kept so the destructor can take the delegate back from the bridge.
    sharedJavaBridge_ = QoJavaBridge::javaBridge();
    // A configuration error held since the VM's start arrives here, at once.
    sharedJavaBridge_->setDelegate(bridgeErrors_.get());
    sharedJavaBridge_->setReportErrors(true);
    // Shortcut display helper created here, after the VM is up.
    shortcutVisualizer_ = std::make_unique<ShortcutVisualizer>();
    shortcutVisualizer_->initialize(1.5);
    // Destroys the StartupController from inside its own delegate call; startupComplete touches
    // nothing after that call. From here on isStarting() is false, and newWindow and duplicatieTab
    // stop ignoring themselves.
    startupController_.reset();
    // The second call: it restores the last run unless the first call already did, then opens the
    // files waiting.
    openStartDocuments();
    // With no document open, the welcome screen is made if needed and ordered out; otherwise it is
    // closed.
    if (documents().isEmpty())
        welcomeScreen().orderOut();
    else
        closeWelcomeScreen();
    startupNewBuild();
    warningNotices_->release(); // on top of the windows start-up put up
    // The preferences start-up set are written once the documents have connected, not while they do.
    QTimer::singleShot(preferencesWriteDelayMs, this, [this] { defaults_.releaseWrites(); });
}

void VornDocumentController::checkUpgradeVorn2()
{
    // Skips only when connections already exist and the upgrade flag is set. With the flag set but
    // no connections, the old preferences are checked again.
    if (!defaults_.arrayForKey("allConnections").isEmpty() &&
        defaults_.boolForKey(PreferenceKey::vorn2upgrade))
        return;
    if (const std::optional<QVariantMap> old = Vorn2UpgradeAssistant::readOldPreferences()) {
        if (!Vorn2UpgradeConnections::importableConnections(*old).isEmpty()) {
            vorn2UpgradeAssistant_ = std::make_unique<Vorn2UpgradeAssistant>(info_);
            vorn2UpgradeAssistant_->run();
        }
    }
    // Reached in every case that was not skipped, even when nothing was importable, so the check
    // is not repeated while connections exist.
    defaults_.setObject(true, PreferenceKey::vorn2upgrade);
    // Imported connections must not be offered again after a crash.
    if (vorn2UpgradeAssistant_)
        defaults_.synchronize();
}

void VornDocumentController::startupNewBuild()
{
    const qint64 build = buildNumberFromString(info_.value("BuildNumber").toString());
    // For example, "B1234" gives 1234. If that is greater than the stored build, say 1200, 1234 is
    // stored and the release notes open; the same or an older build opens nothing.
    if (build > defaults_.integerForKey(PreferenceKey::last_auto_releasenotes)) {
        defaults_.setObject(build, PreferenceKey::last_auto_releasenotes);
        AdvancedWindow *notes =
            openWindowWithRtfDocument(releaseNotesName(), text("MainMenu", "Release Notes"));
        // Its closing delegate is this controller, so closing the notes re-centres the welcome
        // screen in advancedWindowDidClose.
        notes->setClosingDelegate(this);
        // Placed beside the welcome screen, which is present only in a start without a document
        // given.
        if (welcomeScreenController_)
            welcomeScreenController_->placeBeside(notes);
    }
    // Only when the key was never stored, as on a first run.
    if (!defaults_.contains(PreferenceKey::quicklookRefresh)) {
        qCInfo(lcApp, "initialising a new preview install (build %lld)", build);
        defaults_.setObject(build, PreferenceKey::quicklookRefresh);
        // The preview host reads its generator anew at every run: there is nothing to reload yet.
    }
}

// ---- Documents --------------------------------------------------------------------------------

TabbedDocument *VornDocumentController::makeUntitledDocument(QString *)
{
    return new VornDocument;
}

TabbedWindowController *VornDocumentController::createEmptyWindowController()
{
    return new VornTabbedWindowController;
}

void VornDocumentController::openDocumentWithContentsOfURL(const QString &path)
{
    // A backup file never becomes a document and is never noted as recent.
    if (ConnectionsBackupCommands::isBackupFile(path)) {
        backupCommands_->importBackupFile(path);
        return;
    }
    QPointer<VornDocumentController> self(this);
    // The open finishes later through the callback, which checks the guard in case the controller
    // is gone by then.
    TabbedDocumentController::openDocumentWithContentsOfURL(
        path, true, [self, path](TabbedDocument *document, bool, const QString &error) {
            if (!self)
                return;
            if (document) {
                // Only a successful open is noted in the recent documents and closes the welcome
                // screen.
                RecentDocuments().noteDocument(path);
                self->closeWelcomeScreen();
            } else {
                self->showOpenError(path, error);
            }
        });
}

void VornDocumentController::createNewTabWithFilter(const QByteArray &filter, TabbedDocument *document)
{
    auto *source = qobject_cast<VornDocument *>(document);
    // Any document that is not a VornDocument is ignored.
    if (!source)
        return;
    // The duplication info of the source, plus the dropped filter; the new tab goes into the
    // source's window.
    QVariantMap info = source->initializationInfoForTabDuplication();
    info.insert("filter", filter);
    openUntitledDocumentAndDisplay(true, source->windowController(), true,
                                   defaults_.boolForKey(PreferenceKey::selectCreatedTabs), info, nullptr);
    closeWelcomeScreen();
}

bool VornDocumentController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on qApp, so every Show event of every object passes here. The menuWidget
    // test keeps a window's menu from being installed twice.
    if (event->type() == QEvent::Show) {
        for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
            if (controller->isWindowLoaded() && controller->window() == watched &&
                !controller->window()->menuWidget())
                ApplicationMenu::install(controller->window());
        }
    }
    // The event is never swallowed here; the base class decides.
    return TabbedDocumentController::eventFilter(watched, event);
}

void VornDocumentController::closeWelcomeScreen()
{
    if (welcomeScreenController_)
        welcomeScreenController_->close();
}

void VornDocumentController::showOpenError(const QString &path, const QString &reason)
{
    // Modal: exec blocks until the user dismisses it.
    QMessageBox alert(
        QMessageBox::Warning, QStringLiteral("Vorn"),
        text("document", "The document “%1” could not be opened.").arg(QFileInfo(path).fileName()));
    alert.setInformativeText(reason);
    alert.exec();
}

// ---- Quit review ------------------------------------------------------------------------------

void VornDocumentController::terminate(QObject *)
{
    // Any busy document starts the disconnect chain instead. That chain ends by calling terminate
    // again, which checks the documents anew.
    for (TabbedDocument *document : documents()) {
        if (documentNeedsDisconnect(document)) {
            disconnectAllDocumentsAndQuit();
            return;
        }
    }
    reviewDocumentsAndQuit();
}

void VornDocumentController::disconnectAllDocumentsAndQuit()
{
    disconnectAndQuit(nullptr, true);
}

void VornDocumentController::disconnectAndQuit(TabbedDocument *document, bool cont)
{
    // A declined sheet stops the quit entirely; nothing further is asked.
    if (!cont)
        return;
    if (document)
        disconnectDocument(document);
    // Asks about the first busy document and returns; the answer re-enters this method. For
    // example, with busy A and B: ask A, then disconnect A, then ask B, then disconnect B, then
    // terminate.
    for (TabbedDocument *candidate : documents()) {
        if (documentNeedsDisconnect(candidate)) {
            QPointer<VornDocumentController> self(this);
            askDocumentToDisconnect(candidate, [self](TabbedDocument *answered, bool shouldDisconnect) {
                if (self)
                    self->disconnectAndQuit(answered, shouldDisconnect);
            });
            return;
        }
    }
    terminate(nullptr);
}

bool VornDocumentController::documentNeedsDisconnect(TabbedDocument *document) const
{
    auto *connection = qobject_cast<VornDocument *>(document);
    // Busy means connected and either holding uncommitted changes or running a statement; a
    // connected, clean, idle document is not busy.
    return connection && connection->closing().hasConnection() &&
           (connection->closing().hasDirtyConnection() || connection->closing().hasRunningQuery());
}

void VornDocumentController::askDocumentToDisconnect(TabbedDocument *document,
                                                     TabbedDocument::CloseCallback answer)
{
    // In this class, only documents accepted by documentNeedsDisconnect come here, and its
    // qobject_cast has already shown them to be VornDocuments.
    static_cast<VornDocument *>(document)->canDisconnectDocumentWithDelegate(std::move(answer));
}

void VornDocumentController::disconnectDocument(TabbedDocument *document)
{
    // Tells the document's connection life to disconnect; other document types are left as they
    // are.
    if (auto *connection = qobject_cast<VornDocument *>(document))
        connection->roles().connectionLife().documentShouldDisconnect(true);
}

void VornDocumentController::reviewDocumentsAndQuit()
{
    // The review's callback, set in the constructor, writes the restoration file and exits.
    quitReview_->review(documents());
}

void VornDocumentController::quitApplication()
{
    // Not quit(): that would first ask every window to close, and the windows ask their tabs again.
    QCoreApplication::exit(0);
}

// ---- Windows ----------------------------------------------------------------------------------

QIcon VornDocumentController::applicationIcon()
{
    // QIcon takes ownership of the engine.
    return QIcon(new ApplicationIconEngine);
}

AdvancedWindow *VornDocumentController::richTextWindow() const
{
    return richTextWindows_->latest();
}

AdvancedWindow *VornDocumentController::openWindowWithRtfDocument(const QString &name, const QString &title)
{
    return richTextWindows_->open(name, title);
}

void VornDocumentController::advancedWindowDidClose(AdvancedWindow *window)
{
    // The delegate is cleared so this window no longer calls back.
    window->setClosingDelegate(nullptr);
    if (welcomeScreenController_)
        welcomeScreenController_->centre();
}

// ---- Reports ----------------------------------------------------------------------------------

void VornDocumentController::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

// ---- Menu commands ----------------------------------------------------------------------------

void VornDocumentController::newDocument(QObject *)
{
    // The wait screen stays until start-up has finished.
    if (!isStarting())
        welcomeScreen().orderOut();
}

// Each new tab, window or duplicate closes the welcome screen afterwards.
void VornDocumentController::newTab(QObject *sender)
{
    TabbedDocumentController::newTab(sender);
    closeWelcomeScreen();
}

void VornDocumentController::newWindow(QObject *)
{
    // Ignored while starting; no document is made before the VM is up.
    if (isStarting())
        return;
    // Raised and activated so that the new window comes to the front.
    if (TabbedDocument *document = openUntitledDocumentAndDisplay(true, nullptr)) {
        if (TabbedWindowController *controller = document->windowController()) {
            controller->window()->raise();
            controller->window()->activateWindow();
        }
    }
    closeWelcomeScreen();
}

void VornDocumentController::newTabFromBar(QObject *sender)
{
    TabbedDocumentController::newTabFromBar(sender);
    closeWelcomeScreen();
}

void VornDocumentController::duplicatieTab(QObject *)
{
    if (isStarting())
        return;
    // Duplicates the active tab of the current window into that same window, selected according to
    // the user's preference.
    TabbedWindowController *current = currentTabbedWindowController();
    auto *active = current ? qobject_cast<VornDocument *>(current->activeDocument()) : nullptr;
    if (!active)
        return;
    openUntitledDocumentAndDisplay(true, current, true,
                                   defaults_.boolForKey(PreferenceKey::selectCreatedTabs),
                                   active->initializationInfoForTabDuplication(), nullptr);
    closeWelcomeScreen();
}

void VornDocumentController::openDocument(QObject *)
{
    const QString path = QFileDialog::getOpenFileName(
        nullptr, text("connection", "Open"), QString(),
        text("connection", "SQL documents (*.sql);;Connections backups (*.vornconnections)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        openDocumentWithContentsOfURL(path);
}

void VornDocumentController::performClose(QObject *)
{
    QWidget *window = QApplication::activeWindow();
    // An AdvancedWindow closes in its own way; any other widget is closed plainly, and nothing
    // happens with no active window.
    if (auto *advanced = qobject_cast<AdvancedWindow *>(window))
        advanced->performClose();
    else if (window)
        window->close();
}

void VornDocumentController::performCloseTab(QObject *)
{
    if (auto *window = qobject_cast<AdvancedWindow *>(QApplication::activeWindow());
        window && window->enableCloseTabOverride())
        window->performCloseTab();
}

bool VornDocumentController::validateAction(const QString &action) const
{
    // Every action other than Close Tab is always enabled.
    if (action != QLatin1String("performCloseTab:"))
        return true;
    const auto *window = qobject_cast<AdvancedWindow *>(QApplication::activeWindow());
    return window && window->enableCloseTabOverride();
}

void VornDocumentController::runAboutPanel(QObject *)
{
    // Made on first use and kept for the rest of the run.
    if (!aboutWindowController_)
        aboutWindowController_ = std::make_unique<AboutWindowController>(info_);
    aboutWindowController_->runWindow();
}

void VornDocumentController::runPreferences(QObject *)
{
    // The same PreferencesController serves both preference commands.
    if (!preferencesController_)
        preferencesController_ = std::make_unique<PreferencesController>(&defaults_);
    preferencesController_->openPreferences();
}

void VornDocumentController::runTabPreferences(QObject *)
{
    if (!preferencesController_)
        preferencesController_ = std::make_unique<PreferencesController>(&defaults_);
    preferencesController_->openTabPreferences();
}

void VornDocumentController::openWelcomeScreen(QObject *)
{
    // While starting, it acts only if the welcome screen already exists, so no second screen is
    // made during start-up.
    if (!isStarting() || welcomeScreenController_)
        welcomeScreen().orderOut();
}

void VornDocumentController::runActivityViewer(QObject *)
{
    if (!activityViewer_)
        activityViewer_ = std::make_unique<ActivityViewerController>();
    // Toggles the viewer: it closes an open viewer and activates a closed one.
    if (activityViewer_->isOpen())
        activityViewer_->close();
    else
        activityViewer_->activate();
}

void VornDocumentController::openQueryRecall(QObject *)
{
    if (!queryRecall_) {
        queryRecall_ = std::make_unique<QueryRecallViewController>();
        queryRecall_->setQueryRecallController(QueryRecallController::sharedController());
        // A chosen statement goes into the front document's editor near its caret; the history
        // window itself is the active one, so the front document is asked for, not the active.
        queryRecall_->setSelectedQueryAction([](const QString &query) {
            // Beeps when no front document took the text.
            if (!VornTabbedWindowController::insertTextInFrontDocument(query))
                QApplication::beep();
        });
    }
    queryRecall_->orderOut();
}

void VornDocumentController::openReleaseNotes(QObject *)
{
    openWindowWithRtfDocument(releaseNotesName(), text("MainMenu", "Release Notes"));
}

void VornDocumentController::openAcknowledgements(QObject *)
{
    openWindowWithRtfDocument(QStringLiteral("Acknowledgements"), text("MainMenu", "Acknowledgements"));
}

// The maker's site is Vorn's own.
void VornDocumentController::openWebsite(QObject *)
{
    // Both website commands open the same home page.
    openUrl(QUrl(Website::home));
}

void VornDocumentController::openVornWebsite(QObject *)
{
    openUrl(QUrl(Website::home));
}

void VornDocumentController::openSupport(QObject *)
{
    openUrl(QUrl(Website::support));
}

void VornDocumentController::sendFeedback(QObject *)
{
    // The mail address is built from the application's info values.
    openUrl(ReportMail::feedbackUrl(info_));
}

// Both backup commands are handled by backupCommands_, made in the constructor.
void VornDocumentController::createConnectionsBackup(QObject *)
{
    // The welcome window stays: it may be the only window, and the run ends with the last one.
    backupCommands_->createBackup();
}

void VornDocumentController::importConnectionsBackup(QObject *)
{
    backupCommands_->importBackup();
}

// The welcome window stays, as the run ends with the last window; its list shows what came in.
void VornDocumentController::showImportedConnections()
{
    // Refreshes the list only when the welcome screen exists and is showing it.
    if (welcomeScreenController_ && welcomeScreenController_->isShowingList())
        welcomeScreenController_->connectionViewController()->reset();
}
