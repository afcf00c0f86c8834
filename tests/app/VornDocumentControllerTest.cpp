// The application controller with the real Java VM: start-up behind the welcome screen, the
// configuration-error path, the quit review and opening a connections backup.
#include "app/VornDocumentController.h"
#include "../connection/InMemoryKeychainScope.h"
#include "FileDialogChoice.h"
#include "ModalAnswerer.h"
#include "SqliteConnection.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "app/BridgeErrorAlerts.h"
#include "app/StartupController.h"
#include "app/StartupControllerDelegate.h"
#include "app/WelcomeScreenController.h"
#include "app/WelcomeScreenProgress.h"
#include "bridge/QoJavaBridge.h"
#include "browser/BrowserControllerDelegate.h"
#include "connection/ConnectionViewController.h"
#include "connection/ConnectionsBackup.h"
#include "connection/ConnectionsBackupPrompt.h"
#include "connection/SavedConnections.h"
#include "connection/Vorn2UpgradeAssistant.h"
#include "document/BrowserRouting.h"
#include "document/DocumentSession.h"
#include "document/StatementRouting.h"
#include "document/VornDocument.h"
#include "kit/AssistantWindowController.h"
#include "kit/CommandRouter.h"
#include "kit/ShortcutVisualizer.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UnreadableFile.h"
#include "platform/UserDefaults.h"
#include "resultset/ExtendedFilter.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "settings/DocumentHelper.h"
#include "tabs/TabbedDocumentController.h"
#include "tabs/TabbedWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace
{

// The Info dictionary of the bundle in the folder that VORN_BUILD_DIR names. Every controller in
// these tests is built from it, sometimes with a key changed first.
QVariantMap buildInfo()
{
    return Bundle(qEnvironmentVariable("VORN_BUILD_DIR")).infoDictionary();
}

// Hands the build's Info dictionary and bundle path to the bridge as its shared configuration.
// Every test calls this, but the static local's initialiser runs only on the first call in the
// process; the language makes that one-time initialisation thread-safe.
void configureBridge()
{
    static const bool configured = [] {
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QoJavaBridge::setSharedConfiguration(build.infoDictionary(), build.bundlePath());
        return true;
    }();
    // The flag exists only to run the lambda once, so it is marked as used on purpose.
    Q_UNUSED(configured);
}

// Records each progress value in the order it arrives, and the number of values seen when the
// finished call comes. A test can then tell whether finishing came after the last progress report
// or before it.
class RecordingDelegate : public StartupControllerDelegate
{
public:
    void startupController(StartupController *, float value) override { progress.append(value); }
    void startupControllerFinished(StartupController *) override { finishedAfter = int(progress.size()); }

    QList<float> progress;
    // -1 means the finished call has not come yet; the waits below test for a value of 0 or more.
    int finishedAfter = -1;
};

TEST(StartupControllerTest, StartsTheVmOnTheNextTurnAndReportsEveryStepThenFinishes)
{
    configureBridge();
    RecordingDelegate delegate;
    StartupController controller(&delegate);
    // startup() returns before any progress is reported, so the empty list checked next shows that
    // the work is queued to the event loop and not done inside the call.
    controller.startup();
    EXPECT_TRUE(delegate.progress.isEmpty()) << "the work waits for the run loop";
    // qWaitFor keeps spinning the event loop for up to 60 s, which is what lets the queued
    // start-up steps run at all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.finishedAfter >= 0; }, 60000));
    // Five steps in this exact order. A finishedAfter of 5 means the finished call saw all five
    // values already recorded.
    EXPECT_EQ(delegate.progress, (QList<float>{0.5f, 0.75f, 0.83f, 0.91f, 1.0f}));
    EXPECT_EQ(delegate.finishedAfter, 5) << "finished only after the last progress";
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    ASSERT_TRUE(bridge->hasVirtualMachine());
    // Each class that start-up preloads must resolve on the running VM; the class name is printed
    // when one does not.
    for (const QString &name : StartupController::preloadedClasses())
        EXPECT_NE(bridge->classForName(name), nullptr) << name.toStdString();
}

TEST(StartupControllerTest, SupportFolderIsVornInTheUsersDataFolder)
{
    // The support folder is fixed relative to the home folder, whatever the platform's data
    // location would say.
    EXPECT_EQ(AppFolders::support(), QDir::homePath() + "/.local/share/Vorn");
}

// A saved document of one statement whose connection is a new SQLite file beside it; empty if it could
// not be written.
QString savedDocument(const QTemporaryDir &folder, const QString &name)
{
    // The connection file is name.db and the document is name.sql, in the same folder, so the
    // document's connection finds its database beside it.
    const ConnectionParametersPtr parameters = sqliteConnection(folder.filePath(name + ".db"), name);
    QString sql = "select 1;\n";
    // sql is passed as a modifiable string. Whatever it holds after the helper returns is what
    // gets written, so any settings the helper adds travel inside the document.
    if (!parameters || !DocumentHelper::createStorageSettingsForSQL(sql, parameters.get(), {}, {}))
        return {};
    // Only the path is returned; the caller hands it to the controller as a file to open.
    const QString path = folder.filePath(name + ".sql");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sql.toUtf8()) < 0)
        return {};
    return path;
}

class VornDocumentControllerTest : public ::testing::Test
{
protected:
    // UserDefaults is shared by every test in the process, so keys that earlier tests set are
    // cleared here before each test.
    void SetUp() override
    {
        // Repeated on purpose: configureBridge does the work only once per process.
        configureBridge();
        // With the key gone, a test that launches without setting it may see release notes. Tests
        // that do not want them set the key themselves.
        defaults().removeObjectForKey("last_auto_releasenotes");
        // With no saved connections, the welcome screen opens its editor for a new one, which the
        // launch test expects.
        defaults().removeObjectForKey(SavedConnections::allConnectionsKey);
        // Every test is a first run: an earlier test's controller writes its windows once they have
        // rested a moment, and a launch would bring them back as documents of its own.
        QFile::remove(TabbedDocumentController::restorationFilePath());
    }
    // The process-wide defaults; changes made here outlive the test unless SetUp or the test
    // clears them.
    static UserDefaults &defaults() { return UserDefaults::standard(); }

    // Launches the controller past its release notes and connects as a choice in the welcome screen's
    // list does: the one document that opens, or null.
    static VornDocument *launchAndChoose(VornDocumentController &controller,
                                         const ConnectionParametersPtr &parameters)
    {
        // A stored build number far above the current one keeps the release notes from opening.
        // The release-notes test shows the rule with 6 stored against build B7, which opens them.
        defaults().setObject(999999, "last_auto_releasenotes");
        controller.applicationDidFinishLaunching();
        // Null if start-up has not finished within 60 s; the connect below needs the finished
        // welcome screen.
        if (!QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000))
            return nullptr;
        WelcomeScreenController *welcome = controller.welcomeScreenController();
        // Calls the welcome screen's connect path directly, as a choice in its list would, with no
        // click involved.
        welcome->connectionViewControllerWantsToConnect(welcome->connectionViewController(), parameters);
        // Exactly one document must exist afterwards; none, or more than one, counts as failure
        // here.
        if (controller.documents().size() != 1)
            return nullptr;
        // qobject_cast gives null if that document is not a VornDocument.
        return qobject_cast<VornDocument *>(controller.documents().first());
    }
};

TEST_F(VornDocumentControllerTest, LaunchShowsProgressFromTheWaitScreenToTheConnectionList)
{
    defaults().setObject(999999, "last_auto_releasenotes");
    VornDocumentController controller(buildInfo());
    // Launching shows the welcome window at once, in its waiting state, before the VM has started.
    controller.applicationDidFinishLaunching();
    WelcomeScreenController *welcome = controller.welcomeScreenController();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(controller.isStarting());
    // 0.1 is the progress shown before any start-up step has reported.
    EXPECT_FLOAT_EQ(welcome->progress()->progress(), 0.1f);
    EXPECT_TRUE(welcome->window()->isVisible());
    EXPECT_FALSE(welcome->isShowingList());
    // New during start-up must not swap the wait screen for the connection list.
    controller.newDocument(nullptr);
    EXPECT_FALSE(welcome->isShowingList()) << "the wait screen stays while starting";

    // Start-up ends through the queued steps, so the event loop has to run for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000));
    EXPECT_FLOAT_EQ(welcome->progress()->progress(), 1.0f);
    EXPECT_EQ(controller.sharedJavaBridge(), QoJavaBridge::javaBridge());
    // Bridge errors go to the controller's BridgeErrorAlerts object, with reporting switched on.
    EXPECT_EQ(controller.sharedJavaBridge()->delegate(), &controller.bridgeErrors());
    EXPECT_TRUE(controller.sharedJavaBridge()->reportErrors());
    ASSERT_NE(controller.shortcutVisualizer(), nullptr);
    // 1.5 s: the delay after which shortcut labels appear while Ctrl is held.
    EXPECT_DOUBLE_EQ(controller.shortcutVisualizer()->timeInterval(), 1.5);
    EXPECT_TRUE(welcome->isShowingList()) << "no document was restored";
    ASSERT_NE(welcome->connectionViewController(), nullptr);
    // SetUp removed the saved connections, so the welcome screen is in edit mode.
    EXPECT_TRUE(welcome->editMode()) << "without saved connections the editor for a new one opens";
    // The release-notes key was set above, so no notes window exists.
    EXPECT_EQ(controller.richTextWindow(), nullptr) << "not a new build";
}

TEST_F(VornDocumentControllerTest, ConfigurationErrorHeldFromStartShowsItsAlertAndEndsTheProgram)
{
    // An Info.plist whose Java settings lack the class path: the VM cannot start and the error
    // waits for a delegate.
    const QVariantMap info{{"QoJavaBridge", QVariantMap{{"JRE", "/usr/lib/jvm/default-java"}}}};
    // A bridge of its own, built from a map whose Java settings lack the class path, so starting
    // the VM fails.
    QoJavaBridge bridge(info, QDir::tempPath());
    EXPECT_FALSE(bridge.startupJavaVirtualMachine());
    // The failure is kept as a delayed configuration error, waiting for a delegate to deliver it
    // to.
    ASSERT_FALSE(bridge.delayedConfigError().isEmpty());

    VornDocumentController controller(buildInfo());
    QList<int> exits;
    // The handler records the exit status instead of ending the test process.
    controller.bridgeErrors().setExitHandler([&](int status) { exits.append(status); });
    // The answerer must exist before the alert appears. The texts it collects are compared below.
    ModalAnswerer answerer({"OK"});
    // Setting the delegate delivers the held error at once: the alert shows and the exit handler
    // runs before this call returns, which is why the checks follow it directly.
    bridge.setDelegate(&controller.bridgeErrors());
    EXPECT_EQ(exits, QList<int>{-1});
    EXPECT_EQ(answerer.texts,
              QStringList{"Vorn encountered a configuration error while trying to use the Java "
                          "Virtual Machine and cannot continue"});
    // The controller is destroyed before this bridge, in reverse order of declaration, so the
    // delegate is cleared to leave the bridge no pointer to the controller's alerts.
    bridge.setDelegate(nullptr);
}

TEST_F(VornDocumentControllerTest, UnexpectedErrorAlertIsReportedAgainForTheNextError)
{
    VornDocumentController controller(buildInfo());
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    // Two rounds, because the second one shows that the first alert switched reporting back on.
    for (int round = 0; round < 2; ++round) {
        // Reporting is switched off before each call; handling the error must switch it back on.
        bridge->setReportErrors(false);
        ModalAnswerer answerer({"Cancel"});
        // Called directly on the controller's error handler, standing in for an error raised by
        // the VM.
        controller.bridgeErrors().javaBridgeEncounteredUnexpectedError(bridge);
        // One alert per round, answered with Cancel.
        EXPECT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(bridge->reportErrors()) << "round " << round;
    }
}

TEST_F(VornDocumentControllerTest, ReleaseNotesOpenOnceForANewerBuild)
{
    QVariantMap info = buildInfo();
    // With its prefix dropped, "B7" gives build 7. The stored 6 is lower, so the notes open and 7
    // is stored.
    info.insert("BuildNumber", "B7");
    defaults().setObject(6, "last_auto_releasenotes");
    VornDocumentController controller(info);
    controller.startupNewBuild();
    AdvancedWindow *notes = controller.richTextWindow();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->windowTitle(), "Release Notes");
    auto *browser = qobject_cast<QTextBrowser *>(notes->centralWidget());
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains("What is new"));
    // Closing the notes window is reported to the controller.
    EXPECT_EQ(notes->closingDelegate(), &controller);
    EXPECT_EQ(defaults().integerForKey("last_auto_releasenotes"), 7);
    // The notes have no menu bar of their own: the window closes on the desktop's Close keys all the same.
    notes->activateWindow();
    // The key click below goes to the active window, so the test waits for the notes to become
    // active.
    ASSERT_WAIT_FOR(QApplication::activeWindow() == notes);
    // The platform's standard Close sequence; its first key combination is the one sent.
    const QKeyCombination close = QKeySequence(QKeySequence::Close)[0];
    QTest::keyClick(notes, close.key(), close.keyboardModifiers());
    ASSERT_WAIT_FOR(!notes->isVisible());

    // A second controller with the same info finds 7 stored, equal to the build, so no notes open.
    VornDocumentController again(info);
    again.startupNewBuild();
    EXPECT_EQ(again.richTextWindow(), nullptr) << "the same build opens none";
}

TEST_F(VornDocumentControllerTest, ConnectionChosenOnTheWelcomeScreenOpensInANewWindowAndConnects)
{
    QTemporaryDir folder;
    // A new, empty SQLite file in the temporary folder.
    const ConnectionParametersPtr parameters = sqliteConnection(folder.filePath("shop.db"), "Shop");
    ASSERT_NE(parameters, nullptr);
    VornDocumentController controller(buildInfo());
    VornDocument *document = launchAndChoose(controller, parameters);
    ASSERT_NE(document, nullptr);
    WelcomeScreenController *welcome = controller.welcomeScreenController();
    ASSERT_NE(document->windowController(), nullptr);
    EXPECT_TRUE(document->windowController()->window()->isVisible());
    // The document window's menu widget must be a QMenuBar carrying the application's menus.
    auto *menus = qobject_cast<QMenuBar *>(document->windowController()->window()->menuWidget());
    ASSERT_NE(menus, nullptr) << "the window has the application's menus";
    QMenu *windowMenu = nullptr;
    // The Window menu is found by its text, mnemonic ampersand included.
    for (QAction *item : menus->actions()) {
        if (item->text() == "&Window")
            windowMenu = item->menu();
    }
    ASSERT_NE(windowMenu, nullptr);
    // The Window menu fills its entries when it is about to show, so the signal is emitted by hand
    // before they are read.
    emit windowMenu->aboutToShow();
    QStringList entries;
    for (QAction *item : windowMenu->actions())
        entries << item->text();
    // The document is listed under the same name the tabbed controller gives it, and the welcome
    // window is listed beside it.
    EXPECT_TRUE(entries.contains(TabbedDocumentController::nameForDocument(document)))
        << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains("&Welcome to Vorn"));
    // The welcome window hides once the document's window is up, within 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome->window()->isVisible(); }, 5000));
    // connected is atomic because the connect runs off the GUI thread; load() reads its current
    // value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->session().connected.load(); }, 60000));
    // After start-up, New shows the welcome screen's connection list instead of making a document.
    controller.newDocument(nullptr);
    EXPECT_TRUE(welcome->isShowingList()) << "New shows the connection list";
    EXPECT_EQ(controller.documents().size(), 1) << "and opens no document by itself";
}

// A document given to open is the first window of the start: no welcome window comes and goes before
// it, yet the welcome window is there when asked for. One that cannot be opened leaves the user the
// welcome window after the error.
TEST_F(VornDocumentControllerTest, ADocumentGivenToOpenShowsWithoutTheWelcomeWindow)
{
    defaults().setObject(999999, "last_auto_releasenotes");
    QTemporaryDir folder;
    const QString path = savedDocument(folder, "shop");
    ASSERT_FALSE(path.isEmpty());

    VornDocumentController controller(buildInfo());
    // Files queued before launch are opened by the start-up, which then puts up no welcome window.
    controller.addFilesToOpen({path});
    controller.applicationDidFinishLaunching();
    // No wait screen is built when a file is given to open.
    EXPECT_EQ(controller.welcomeScreenController(), nullptr) << "no wait screen";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000));
    ASSERT_EQ(controller.documents().size(), 1);
    auto *document = qobject_cast<VornDocument *>(controller.documents().first());
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->windowController()->window()->isVisible());
    EXPECT_EQ(controller.welcomeScreenController(), nullptr) << "nor a welcome window after the document";
    // The document's stored connection settings point to shop.db beside it, and that connection
    // must come up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->session().connected.load(); }, 60000));

    // The menu command still builds the welcome window on demand.
    controller.openWelcomeScreen(nullptr);
    ASSERT_NE(controller.welcomeScreenController(), nullptr);
    EXPECT_TRUE(controller.welcomeScreenController()->isShowingList()) << "the menu command still shows it";
    // Closed so that later tests in this process do not find it.
    controller.welcomeScreenController()->close();

    // A second controller, given a document path that was never written.
    VornDocumentController missing(buildInfo());
    missing.addFilesToOpen({folder.filePath("gone.sql")});
    // The answerer must exist before launch, because the error box appears during start-up.
    ModalAnswerer answerer({"OK"});
    missing.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !missing.isStarting(); }, 60000));
    // The box names the file by its name only, without its folder.
    EXPECT_EQ(answerer.texts, QStringList{"The document “gone.sql” could not be opened."});
    // After the error, the welcome window appears with its list.
    ASSERT_NE(missing.welcomeScreenController(), nullptr);
    EXPECT_TRUE(missing.welcomeScreenController()->isShowingList())
        << "the user is not left without a window";
    missing.welcomeScreenController()->close();
}

// A document given to open is built and shown at once, while the VM may still be starting, instead of
// after the start-up: its root and connect wait for the VM on workers of their own. One closed before
// the start-up has finished ends cleanly, and the start then offers the welcome window.
TEST_F(VornDocumentControllerTest, ADocumentGivenToOpenShowsBeforeTheStartUpHasFinished)
{
    defaults().setObject(999999, "last_auto_releasenotes");
    QTemporaryDir folder;
    const QString path = savedDocument(folder, "early");
    ASSERT_FALSE(path.isEmpty());

    {
        // The block ends this controller before the second part builds another one.
        VornDocumentController controller(buildInfo());
        controller.addFilesToOpen({path});
        controller.applicationDidFinishLaunching();
        // Still starting, yet the document already exists and shows.
        ASSERT_TRUE(controller.isStarting());
        ASSERT_EQ(controller.documents().size(), 1) << "opened before the start-up has finished";
        auto *document = qobject_cast<VornDocument *>(controller.documents().first());
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(document->windowController()->window()->isVisible());
        // Both waits spin the event loop; start-up finishing does not wait for the connect.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->session().connected.load(); }, 60000));
        // Still one document: the end of start-up does not open the queued file a second time.
        EXPECT_EQ(controller.documents().size(), 1) << "the start-up opened it once";
        EXPECT_EQ(controller.welcomeScreenController(), nullptr);
    }

    VornDocumentController closing(buildInfo());
    closing.addFilesToOpen({path});
    closing.applicationDidFinishLaunching();
    ASSERT_EQ(closing.documents().size(), 1);
    auto *document = qobject_cast<VornDocument *>(closing.documents().first());
    ASSERT_NE(document, nullptr);
    // A shared pointer taken before closing keeps the session alive after the document goes, so
    // the test can watch its connect end.
    const std::shared_ptr<DocumentSession> session = document->session().shared_from_this();
    document->windowController()->doCloseDoc(document, true);
    // Closed while starting; start-up then ends with no documents.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing.isStarting(); }, 60000));
    EXPECT_TRUE(closing.documents().isEmpty());
    // With no document left, start-up offers the welcome window.
    ASSERT_NE(closing.welcomeScreenController(), nullptr) << "the user is not left without a window";
    EXPECT_TRUE(closing.welcomeScreenController()->isShowingList());
    // The connect may have made its connection before it saw the document closed: that one ends too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session->connecting() && !session->connected.load(); }, 60000))
        << "the connect ended and left no connection";
    // Closed so that later tests do not find it.
    closing.welcomeScreenController()->close();
}

// A new document the browser or the grid asks for opens once their report has returned, on the same
// connection: as a tab of the asking document's window, or in a window of its own.
TEST_F(VornDocumentControllerTest, NewDocumentsAskedForOpenLaterInTheWindowOrANewOne)
{
    QTemporaryDir folder;
    const ConnectionParametersPtr parameters = sqliteConnection(folder.filePath("shop.db"), "Shop");
    ASSERT_NE(parameters, nullptr);
    VornDocumentController controller(buildInfo());
    VornDocument *document = launchAndChoose(controller, parameters);
    ASSERT_NE(document, nullptr);
    // The asks below need a connected session to carry over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->session().connected.load(); }, 60000));
    // A browser element describing a table called orders, passed with both asks.
    const auto element = std::make_shared<BrowserElement>("orders", "main", "TABLE", BrowserElement::Table);
    // A document names its window only while it is the window's active tab, which the new tab may become.
    TabbedWindowController *window = document->windowController();
    ASSERT_NE(window, nullptr);

    // Called through the delegate interface the browser uses, reached by casting the document's
    // browser routing.
    static_cast<BrowserControllerDelegate &>(document->roles().browserRouting())
        .browserRequestsNewDocumentFor(element, nullptr, false);
    // Checked right after the call returns: the new document comes later, from the event loop.
    EXPECT_EQ(controller.documents().size(), 1) << "nothing opens inside the browser's report";
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.documents().size() == 2; }, 10000));
    auto *tab = qobject_cast<VornDocument *>(controller.documents().last());
    ASSERT_NE(tab, nullptr);
    // The first ask opens a tab in the asking document's window.
    EXPECT_TRUE(window->documents().contains(tab)) << "a tab of the asking window";
    ASSERT_TRUE(tab->session().connectionParameters());
    // The new document uses the same database file as the asking one.
    EXPECT_EQ(tab->session().connectionParameters()->database(), parameters->database());

    // The grid's ask, made through the resultset delegate interface of the statement routing, with
    // an empty filter.
    static_cast<ResultsetControllerDelegate &>(document->roles().statementRouting())
        .resultSetRequestsNewDocumentForUpdatedFilter(std::make_shared<ExtendedFilter>(), element, true);
    // This open is deferred as well.
    EXPECT_EQ(controller.documents().size(), 2) << "nothing opens inside the grid's report";
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.documents().size() == 3; }, 10000));
    auto *windowed = qobject_cast<VornDocument *>(controller.documents().last());
    ASSERT_NE(windowed, nullptr);
    // This ask opens a separate window, not a tab of the asking one.
    EXPECT_FALSE(window->documents().contains(windowed)) << "in a window of its own";
    EXPECT_NE(windowed->windowController(), nullptr);
    ASSERT_TRUE(windowed->session().connectionParameters());
    EXPECT_EQ(windowed->session().connectionParameters()->database(), parameters->database());
}

// The shown notice with that text, or null.
static QMessageBox *shownNotice(const QString &text)
{
    // Looks through the top-level widgets for a visible QMessageBox whose main text equals the
    // argument. Callers pass a warning's title, which is expected to appear as that text.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->text() == text)
            return box;
    }
    return nullptr;
}

// A warning posted from any thread (no keyring, a file kept aside) shows as a notice on top of the
// window it concerns. One posted while start-up puts up its windows waits for them, so that none
// of them hides it; the same warning again while its notice shows adds no second one.
TEST_F(VornDocumentControllerTest, WarningNoticesStandOnTheWindowTheyConcernOnceStartUpShowedIt)
{
    // Two warnings, each a notification name with the title and message its notice should show.
    const struct {
        QString notification;
        const char *title;
        const char *message;
    } warnings[] = {
        {SecretServiceKeychain::unavailableNotification, "Passwords cannot be saved", "No keyring runs."},
        {unreadableFileKeptNotification, "One of Vorn's files could not be read",
         "Kept as “x.unreadable-1”."},
    };
    // Each warning gets its own controller and its own launch.
    for (const auto &warning : warnings) {
        SCOPED_TRACE(warning.title);
        defaults().setObject(999999, "last_auto_releasenotes");
        VornDocumentController controller(buildInfo());
        // Posts from a new thread and joins it, so the notification has been posted when post
        // returns; its notice still has to reach the GUI thread.
        const auto post = [&warning] {
            std::thread([&warning] {
                NotificationCenter::defaultCenter().postNotification(warning.notification, nullptr,
                                                                     {{"message", warning.message}});
            }).join();
        };
        // Posted before launch, so it is held until start-up has put up its windows.
        post(); // while the program starts: its history is read before any window shows
        controller.applicationDidFinishLaunching();
        // Queued events get their chance here, yet no notice may show before start-up's windows.
        QCoreApplication::processEvents();
        EXPECT_EQ(shownNotice(warning.title), nullptr) << "not before start-up's windows";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000));
        QMessageBox *notice = nullptr;
        // The notice comes after start-up ends, with the posted message as its informative text.
        ASSERT_WAIT_FOR((notice = shownNotice(warning.title)) != nullptr);
        EXPECT_EQ(notice->informativeText(), warning.message);
        ASSERT_NE(controller.welcomeScreenController(), nullptr);
        // On top of the window in front, the welcome screen here (or a document window another test
        // of this process left open), never a window of its own behind the others.
        ASSERT_NE(notice->parentWidget(), nullptr);
        // The notice has a visible parent and is still a window of its own, standing on top of
        // that parent.
        EXPECT_TRUE(notice->parentWidget()->isVisible());
        EXPECT_TRUE(notice->isWindow());

        // The same warning again, while its notice is still on screen.
        post();
        QCoreApplication::processEvents();
        int shown = 0;
        // A bool adds as 0 or 1, so this counts the visible message boxes among the top-level
        // widgets.
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += qobject_cast<QMessageBox *>(window) && window->isVisible();
        EXPECT_EQ(shown, 1) << "one notice of a kind";
        // Closed so that the next round starts without a notice.
        notice->close();
    }
}

// A warning that comes while a sheet is open on the window it concerns (the connection panel where a
// new connection's password was just saved) stands on that sheet: on its window it would be covered
// by the sheet and its button blocked. It is the only notice, and stays when the sheet closes.
TEST_F(VornDocumentControllerTest, AWarningWhileASheetIsOpenStandsOnTheSheetAndOutlivesIt)
{
    defaults().setObject(999999, "last_auto_releasenotes");
    VornDocumentController controller(buildInfo());
    controller.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000));
    ASSERT_NE(controller.welcomeScreenController(), nullptr);
    // The window in front: the welcome screen, or a document window another test left open.
    QWidget *front = controller.welcomeScreenController()->window();
    // The list runs from back to front, so the last visible loaded window is the one in front.
    for (TabbedWindowController *window : controller.windowControllersBackToFront()) {
        if (window->isWindowLoaded() && window->window()->isVisible())
            front = window->window();
    }
    ASSERT_TRUE(front->isVisible());
    // A window-modal sheet on the front window, deleted when it closes.
    auto *sheet = new QDialog(front, Qt::Sheet | Qt::Dialog);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    // The warning is posted only after the sheet has become the active modal widget.
    ASSERT_WAIT_FOR(QApplication::activeModalWidget() == sheet);

    // Posted on the GUI thread this time.
    NotificationCenter::defaultCenter().postNotification(SecretServiceKeychain::unavailableNotification,
                                                         nullptr, {{"message", "No keyring runs."}});
    QMessageBox *notice = nullptr;
    ASSERT_WAIT_FOR((notice = shownNotice("Passwords cannot be saved")) != nullptr);
    // The notice stands on the sheet, not on the sheet's window.
    EXPECT_EQ(notice->parentWidget(), sheet);
    int shown = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        shown += qobject_cast<QMessageBox *>(window) && window->isVisible();
    EXPECT_EQ(shown, 1) << "one notice";

    // QPointer becomes null if the notice is deleted, so it tells whether the notice survives the
    // sheet.
    const QPointer<QMessageBox> kept(notice);
    sheet->close();
    ASSERT_WAIT_FOR(QApplication::activeModalWidget() == nullptr);
    // WA_DeleteOnClose deletes through deleteLater, so deferred deletions are delivered here to
    // make the sheet really go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(kept.isNull()) << "the notice outlives its sheet";
    EXPECT_TRUE(kept->isVisible());
    // After the sheet has gone, the notice's parent is the front window.
    EXPECT_EQ(kept->parentWidget(), front);
    kept->close();
}

TEST_F(VornDocumentControllerTest, OlderVersionOfferIsLookedAtOnlyWhileNoConnectionIsSaved)
{
    // Older-format preferences with one PostgreSQL connection, written where the upgrade assistant
    // looks for them.
    const QVariantMap old{{"connections", QVariantList{QVariantMap{{"description", "Old"},
                                                                   {"databasetype", "PostgreSQL"},
                                                                   {"server", "h:5432"},
                                                                   {"username", "u"},
                                                                   {"database", "db"}}}}};
    ASSERT_TRUE(PropertyList::writeFile(old, Vorn2UpgradeAssistant::oldPreferencesPath()));
    VornDocumentController controller(buildInfo());
    int assistantsShown = 0;
    QTimer closer;
    // Every 10 ms, an assistant that is the active modal widget is counted and closed. A modal run
    // spins the event loop, so the timer fires during checkUpgradeVorn2.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *assistant = qobject_cast<AssistantWindowController *>(QApplication::activeModalWidget())) {
            ++assistantsShown;
            assistant->done(0);
        }
    });
    closer.start(10);

    // A saved connection, and the flag marking the offer as made.
    defaults().setObject(QVariantList{QVariantMap{{"name", "Kept"}}}, SavedConnections::allConnectionsKey);
    defaults().setObject(true, "vorn2upgrade");
    // With a connection saved and the flag set, no assistant appears.
    controller.checkUpgradeVorn2();
    EXPECT_EQ(assistantsShown, 0) << "offered once while connections are saved";

    // An empty saved list brings the check back, although the flag is still set.
    defaults().removeObjectForKey(SavedConnections::allConnectionsKey);
    controller.checkUpgradeVorn2();
    EXPECT_EQ(assistantsShown, 1) << "looked at again while the saved list is empty";
    // The flag stays set after the assistant has shown.
    EXPECT_TRUE(defaults().boolForKey("vorn2upgrade"));

    // Without the older preferences, the check shows nothing even with the flag cleared, and sets
    // the flag again.
    QFile::remove(Vorn2UpgradeAssistant::oldPreferencesPath());
    defaults().setObject(false, "vorn2upgrade");
    controller.checkUpgradeVorn2();
    EXPECT_EQ(assistantsShown, 1) << "nothing to import without the older preferences";
    EXPECT_TRUE(defaults().boolForKey("vorn2upgrade"));
}

TEST_F(VornDocumentControllerTest, CancellingEitherBackupDialogChangesNothing)
{
    defaults().setObject(999999, "last_auto_releasenotes");
    VornDocumentController controller(buildInfo());
    controller.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000));
    WelcomeScreenController *welcome = controller.welcomeScreenController();
    // Saved connections before the commands, compared after each one.
    const QVariant saved = defaults().objectForKey(SavedConnections::allConnectionsKey);
    for (const QString &command : QStringList{"createConnectionsBackup:", "importConnectionsBackup:"}) {
        QStringList titles;
        QTimer canceller;
        // Any file dialog that is the active modal widget is recorded and rejected.
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                titles << dialog->windowTitle();
                dialog->reject();
            }
        });
        canceller.start(10);
        // The dialog runs modally inside sendAction, so the timer rejects it before the call
        // returns; true means the command was handled.
        ASSERT_TRUE(CommandRouter::shared().sendAction(command, nullptr));
        // Exactly one file dialog per command.
        EXPECT_EQ(titles.size(), 1) << command.toStdString();
        EXPECT_TRUE(welcome->isShowingList()) << command.toStdString();
        // Cancelling leaves the saved connections as they were.
        EXPECT_EQ(defaults().objectForKey(SavedConnections::allConnectionsKey), saved);
    }
}

// A prompt that answers without any window: every confirm answers yes, every choice is the first
// option, and alerts and sheet cancels do nothing. It lets the export below run without dialogs.
class SilentPrompt : public ConnectionsBackupPrompt
{
public:
    void cancelSheets() override {}
    void showAlert(AlertStyle, const QString &, const QString &) override {}
    bool confirm(const QString &, const QString &, const QString &, const QString &, const QString &,
                 bool *) override
    {
        return true;
    }
    int choose(const QString &, const QString &, const QStringList &) override { return 0; }
};

TEST_F(VornDocumentControllerTest, ConnectionsBackupGivenToOpenIsImportedAndOpensNoTab)
{
    const QVariantMap entry{{"name", "Shop"},          {"databaseType", "PostgreSQL"},
                            {"server", "db.example"},  {"port", "5432"},
                            {"database", "shop"},      {"username", "clerk"},
                            {"autocommit", qint64(1)}, {"label", qint64(2)}};
    // The entry is saved, exported to a backup file, then removed, so the import has something to
    // add back.
    defaults().setObject(QVariantList{entry}, SavedConnections::allConnectionsKey);
    QTemporaryDir folder;
    const QString path = folder.filePath("connections.vornconnections");
    SilentPrompt prompt;
    ConnectionsBackup::exportConnectionsBackupToURL(path, false, prompt);
    defaults().removeObjectForKey(SavedConnections::allConnectionsKey);

    VornDocumentController controller(buildInfo());
    // The backup file is given to open as a document would be.
    controller.addFilesToOpen({path});
    // Answers the import question with Import, then the completion box with OK.
    ModalAnswerer answerer({"Import", "OK"});
    controller.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isStarting(); }, 60000));
    EXPECT_EQ(answerer.texts,
              (QStringList{"Import Connections Backup", "Import connections backup complete"}));
    // The import restores the one entry with its name and server.
    const QVariantList saved = defaults().arrayForKey(SavedConnections::allConnectionsKey);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().toMap().value("name"), "Shop");
    EXPECT_EQ(saved.first().toMap().value("server"), "db.example");
    // A backup is imported, not opened as a document.
    EXPECT_TRUE(controller.documents().isEmpty());
}

// The welcome window may be the only window: a backup made or read from it leaves it on screen, and
// the run goes on after the closing box. Made with "Include passwords" where the keyring holds none,
// the box says so, as information.
TEST_F(VornDocumentControllerTest, BackupsMadeOrReadFromTheWelcomeWindowKeepItAndTheRun)
{
    const QVariantMap entry{{"name", "Shop"},          {"databaseType", "PostgreSQL"},
                            {"server", "db.example"},  {"port", "5432"},
                            {"database", "shop"},      {"username", "clerk"},
                            {"autocommit", qint64(1)}, {"label", qint64(2)}};
    defaults().setObject(QVariantList{entry}, SavedConnections::allConnectionsKey);
    defaults().setObject(999999, "last_auto_releasenotes");
    // While this scope lives, the keychain holds no password for the saved entry, as the expected
    // box text says.
    InMemoryKeychainScope keychain;
    VornDocumentController controller(buildInfo());
    controller.applicationDidFinishLaunching();
    ASSERT_WAIT_FOR_MS(!controller.isStarting(), 60000);
    WelcomeScreenController *welcome = controller.welcomeScreenController();
    ASSERT_TRUE(welcome->isShowingList());
    int lastWindowClosed = 0;
    // Any emission would mean the last window closed, which could end the run.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++lastWindowClosed; });

    QTemporaryDir folder;
    const QString path = folder.filePath("connections.vornconnections");
    QStringList boxes;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer answerer;
    // The file dialog is looked for among the windows: another test's box may still be the active
    // modal widget while it goes.
    const auto shown = [](const char *className) -> QWidget * {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->inherits(className))
                return window;
        return nullptr;
    };
    // Every 10 ms: a file dialog gets Include passwords checked, the backup path typed, and is
    // accepted. A message box gets its texts recorded, the first icon kept, and its OK, Import or
    // Add Beside button clicked.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget *modal = shown("QFileDialog");
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                if (box->text() == "Include passwords")
                    box->setChecked(true);
            typeIntoFileDialog(dialog, path);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
            boxes << box->text() + ": " + box->informativeText();
            if (icon == QMessageBox::NoIcon)
                icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                if (button->text() == "OK" || button->text() == "Import" || button->text() == "Add Beside")
                    button->click();
        }
    });
    answerer.start(10);
    // The export runs its dialogs modally, so the boxes are collected before this call returns.
    ASSERT_TRUE(CommandRouter::shared().sendAction("createConnectionsBackup:", nullptr));
    EXPECT_EQ(boxes,
              QStringList{"Connections backup complete: Vorn has successfully created a connections "
                          "backup. 1 connections were stored. No passwords were found in the keyring, so "
                          "the backup holds none."});
    // The first box's icon marks the missing passwords as information.
    EXPECT_EQ(icon, QMessageBox::Information);
    ASSERT_TRUE(QFile::exists(path));

    // Read back from the open panel's way in, added beside the saved connection it matches: the list
    // shows what came in.
    controller.openDocumentWithContentsOfURL(path);
    // Four boxes: the two from the export, the question about connections already saved, and the
    // import's completion.
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes[2].startsWith("Some of these connections are saved already")) << boxes[2].toStdString();
    EXPECT_TRUE(boxes[3].startsWith("Import connections backup complete")) << boxes[3].toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(welcome->isShowingList());
    // Two rows: the saved entry and the one added beside it.
    EXPECT_EQ(welcome->connectionViewController()->connectionList()->model()->rowCount(), 2);
    EXPECT_EQ(lastWindowClosed, 0) << "the run would have ended";
}

// Connections set to ask about auto-commit are asked in words, for databases with transactions and
// for those that save some changes at once (MariaDB), never with the key of the text.
TEST_F(VornDocumentControllerTest, AutoCommitQuestionIsAskedInWords)
{
    const std::optional<TestServer> mariadb = TestServers::mariadb();
    // The test is skipped when no MariaDB test server is at hand.
    VORN_REQUIRE_SERVER(mariadb, "MariaDB");
    QTemporaryDir folder;
    const ConnectionParametersPtr file = sqliteConnection(folder.filePath("shop.db"), "Shop file");
    // 2 is the auto-commit value given to the server entry below too, so both cases meet the
    // question.
    file->setAutoCommit(2);
    const auto server = std::make_shared<ConnectionParameters>(QVariantMap{{"name", "Shop server"},
                                                                           {"databaseType", "MySQL"},
                                                                           {"server", mariadb->host},
                                                                           {"port", mariadb->port},
                                                                           {"database", mariadb->database},
                                                                           {"username", mariadb->user},
                                                                           {"autocommit", qint64(2)},
                                                                           {"label", qint64(0)}});
    // The password is set on the parameters, not in the map.
    server->setPassword(mariadb->password);
    const struct {
        ConnectionParametersPtr parameters;
        const char *saying;
    } cases[] = {{file, "stay in a transaction until you commit"}, {server, "saves some of them at once"}};
    defaults().setObject(999999, "last_auto_releasenotes");
    VornDocumentController controller(buildInfo());
    controller.applicationDidFinishLaunching();
    ASSERT_WAIT_FOR_MS(!controller.isStarting(), 60000);
    // Each case connects through the welcome screen, as a choice in its list would.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parameters->connectionName().toStdString());
        WelcomeScreenController *welcome = controller.welcomeScreenController();
        welcome->connectionViewControllerWantsToConnect(welcome->connectionViewController(), c.parameters);
        // value() returns null on an empty list instead of failing; the newest document is the
        // last one.
        auto *document =
            qobject_cast<VornDocument *>(controller.documents().value(controller.documents().size() - 1));
        ASSERT_NE(document, nullptr);
        QMessageBox *question = nullptr;
        // The question is a child of the document window's sheet parent, awaited for up to 10 s.
        ASSERT_WAIT_FOR_MS((question = document->window().sheetParent()->findChild<QMessageBox *>()) &&
                               question->isVisible(),
                           10000);
        EXPECT_EQ(question->text(), "Do you wish to use Auto-Commit?");
        // The wording must not contain the key AUTO_COMMIT.
        EXPECT_FALSE(question->informativeText().contains("AUTO_COMMIT"));
        // The connection's name appears in single quotes.
        EXPECT_TRUE(question->informativeText().contains("'" + c.parameters->connectionName() + "'"));
        EXPECT_TRUE(question->informativeText().contains(c.saying))
            << question->informativeText().toStdString();
        // Cancel declines the connection, so the session stays unconnected.
        for (QAbstractButton *button : question->buttons())
            if (button->text() == "Cancel")
                button->click();
        EXPECT_FALSE(document->session().connected.load());
    }
}

TEST(BuildNumberTest, PrefixesAreDroppedInTheirOrder)
{
    // A, B, AB and R in front are dropped, while BA, not in that order, gives 0. The empty string
    // gives 0, the trailing x in "12x" is ignored, and ABR7 gives 7.
    const QList<std::pair<QString, qint64>> cases{{"A1234", 1234}, {"B1234", 1234}, {"AB1234", 1234},
                                                  {"R1234", 1234}, {"BA1234", 0},   {"", 0},
                                                  {"12x", 12},     {"ABR7", 7}};
    for (const auto &[text, build] : cases)
        EXPECT_EQ(VornDocumentController::buildNumberFromString(text), build) << text.toStdString();
}

} // namespace
