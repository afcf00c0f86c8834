// The menus of a document window of the real program, offscreen: every command in its place with
// its shortcut, items enabled as the toolbar's (Execute needs a connection and no running
// statement), keys that reach their commands, Open Recent, and files opened into a tab in front.
#include "app/ApplicationMenu.h"
#include "LongStatements.h"
#include "SqliteConnection.h"
#include "WaitFor.h"
#include "app/VornDocumentController.h"
#include "app/WelcomeScreenController.h"
#include "bridge/QoJavaBridge.h"
#include "browser/IndependentInfoColumnViewController.h"
#include "browser/InfoController.h"
#include "client/VornBrowserClient.h"
#include "connection/ConnectionDetails.h"
#include "document/InfoColumnRouting.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "kit/CommandRouter.h"
#include "platform/Bundle.h"
#include "platform/PreferenceDefaults.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "settings/DocumentHelper.h"
#include "tabs/RecentDocuments.h"
#include "window/ContentSplitView.h"
#include "window/FeaturedToolbar.h"
#include "window/MainSplitView.h"
#include "window/ToolbarController.h"
#include "window/ToolbarItem.h"
#include "window/ToolbarItemAdjustableLayout.h"
#include "window/VornTabbedWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

using Pane = VornTabbedWindowController::Pane;

// Depth first: each item is followed by everything in its submenu; separators and submenu actions
// are kept too.
QList<QAction *> allItems(const QWidget *menuOrBar)
{
    QList<QAction *> items;
    for (QAction *item : menuOrBar->actions()) {
        items << item;
        if (QMenu *submenu = item->menu())
            items << allItems(submenu);
    }
    return items;
}

// One program for every test: a binary starts the Java VM once.
class ApplicationMenuTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PreferenceDefaults::setDefaultPreferences(UserDefaults::standard());
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QoJavaBridge::setSharedConfiguration(build.infoDictionary(), build.bundlePath());
        UserDefaults::standard().setObject(999999, PreferenceKey::last_auto_releasenotes);
        // Panes have to be registered before the first document window is made.
        DocumentTabWindow::registerPanes();
        folder = new QTemporaryDir;
        controller = new VornDocumentController(build.infoDictionary());
        controller->applicationDidFinishLaunching();
        // Startup includes starting the Java VM, hence the 60-second limit.
        ASSERT_TRUE(QTest::qWaitFor([] { return !controller->isStarting(); }, 60000));
        WelcomeScreenController *welcome = controller->welcomeScreenController();
        // Connects from the welcome screen to a new SQLite file in the temporary folder; the
        // document this opens is the one every test shares.
        welcome->connectionViewControllerWantsToConnect(
            welcome->connectionViewController(), sqliteConnection(folder->filePath("shop.db"), "Shop"));
        ASSERT_EQ(controller->documents().size(), 1);
        document = qobject_cast<VornDocument *>(controller->documents().first());
        // The flag is read with load(), as an atomic.
        ASSERT_TRUE(QTest::qWaitFor([] { return document->session().connected.load(); }, 60000));
        // The connect's own hold on the root ends a moment after.
        ASSERT_TRUE(QTest::qWaitFor([] { return !document->session().vornRoot->reserved(); }, 10000));
    }

    static void TearDownTestSuite()
    {
        // The controller and its connection go first, and the temporary folder holding shop.db is
        // removed after them.
        delete controller;
        delete folder;
    }

    // Runs before each test: it looks the window up again, brings the SQL editor back if an
    // earlier test hid it, and gives its text view the keyboard so key clicks reach it.
    void SetUp() override
    {
        ASSERT_NE(document, nullptr);
        window = document->vornWindowController();
        ASSERT_NE(window, nullptr);
        bar = qobject_cast<QMenuBar *>(window->window()->menuWidget());
        ASSERT_NE(bar, nullptr);
        editor = qobject_cast<SQLEditorViewController *>(window->pane(Pane::SqlEditor));
        ASSERT_NE(editor, nullptr);
        window->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        if (!window->contentSplitView()->viewAEnabled())
            window->toggleContentUpperView(nullptr);
        editor->sqlTextView()->setFocus();
    }

    // Searches every menu and submenu by action name; returns null if the command is absent.
    QAction *item(const QString &action) const
    {
        for (QAction *candidate : allItems(bar)) {
            if (ApplicationMenu::actionOf(candidate) == action)
                return candidate;
        }
        return nullptr;
    }

    // The item's enabled state as its menu shows it now.
    bool enabledInMenu(const QString &action) const
    {
        // A missing item is reported without stopping the test, and then counts as disabled.
        QAction *found = item(action);
        EXPECT_NE(found, nullptr) << action.toStdString();
        // Opening every top menu runs its validation, which updates enabled states and retitles
        // toggles, whichever menu holds the item.
        for (QAction *menu : bar->actions())
            emit menu->menu()->aboutToShow();
        return found && found->isEnabled();
    }

    bool toolbarExecuteEnabled() const
    {
        // The toolbar items' enabled states are only updated once they are validated; if there is
        // no Execute item, the result is false.
        window->toolbarController()->toolbar()->validateVisibleItems();
        for (ToolbarItem *toolbarItem : window->toolbarController()->toolbar()->items()) {
            if (toolbarItem->itemAction() == "executeSql:")
                return toolbarItem->isEnabled();
        }
        return false;
    }

    // The report of a stopped statement, when one shows, is answered.
    static void dismissAlert()
    {
        QMessageBox *shown = nullptr;
        // Waits up to two seconds for a modal box; if none shows, nothing is clicked.
        VORN_WAIT_UNTIL(shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()), 2000);
        if (shown)
            shown->buttons().first()->click();
    }

    void type(const QString &text)
    {
        // Replaces the whole text, then leaves the caret at the start with nothing selected.
        editor->sqlTextView()->selectAll();
        editor->sqlTextView()->insertPlainText(text);
        editor->sqlTextView()->setSelectedRange(0, 0);
    }

    // Static members live across every test of the suite; the per-test members below are set again
    // in SetUp.
    static inline QTemporaryDir *folder = nullptr;
    static inline VornDocumentController *controller = nullptr;
    static inline VornDocument *document = nullptr;
    VornTabbedWindowController *window = nullptr;
    QMenuBar *bar = nullptr;
    SQLEditorViewController *editor = nullptr;
};

TEST_F(ApplicationMenuTest, EveryCommandIsInItsMenuWithItsShortcut)
{
    QStringList menus;
    for (QAction *menu : bar->actions())
        menus << menu->text();
    // The top-level titles, with their mnemonic markers, in menu-bar order.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Query", "&Results", "&Window", "&Help"}));

    struct Entry {
        const char *menu;
        const char *action;
        const char *keys; // portable text, "; " between alternatives
    };
    // An empty key string means the item has no shortcut.
    const Entry entries[] = {
        {"&File", "newTab:", "Ctrl+T"},
        {"&File", "newWindow:", "Ctrl+N"},
        {"&File", "openDocument:", "Ctrl+O"},
        {"&File", "saveDocument:", "Ctrl+S"},
        {"&File", "saveDocumentAs:", "Ctrl+Shift+S"},
        {"&File", "revertDocumentToSaved:", ""},
        {"&File", "connect:", ""},
        {"&File", "showConnectionDetails:", ""},
        {"&File", "performCloseTab:", "Ctrl+W"},
        {"&File", "performClose:", "Ctrl+Shift+W"},
        {"&File", "importConnectionsBackup:", ""},
        {"&File", "createConnectionsBackup:", ""},
        {"&File", "terminate:", "Ctrl+Q"},
        {"&Edit", "undo:", "Ctrl+Z"},
        {"&Edit", "redo:", "Ctrl+Shift+Z"},
        {"&Edit", "copy:", "Ctrl+C"},
        {"&Edit", "selectAll:", "Ctrl+A"},
        {"&Edit", "performFindPanelAction:", "Ctrl+F"},
        {"&Edit", "performReplacePanelAction:", "Ctrl+H"},
        {"&Edit", "findNext:", "F3"},
        {"&Edit", "findPrevious:", "Shift+F3"},
        {"&Edit", "gotoLine:", "Ctrl+L"},
        {"&Edit", "increaseIdentation:", "Ctrl+]"},
        {"&Edit", "runPreferences:", "Ctrl+,"},
        {"&View", "toggleMainLeftView:", ""},
        {"&View", "toggleMainRightView:", "Ctrl+Alt+0"},
        {"&View", "openInfoInOwnWindow:", ""},
        {"&View", "toggleContentUpperView:", "Ctrl+Y"},
        {"&View", "toggleContentLowerView:", "Ctrl+Shift+Y"},
        {"&View", "toggleToolbarShown:", ""},
        {"&View", "reloadConnectionInfo:", "F5"},
        {"&View", "menuFavourite:", ""},
        {"&View", "menuInfo:", ""},
        {"&View", "menuTruncate:", ""},
        {"&View", "menuDrop:", ""},
        {"&Query", "executeSql:", "Ctrl+Return; Ctrl+Enter"},
        {"&Query", "cancelExecution:", "Ctrl+."},
        {"&Query", "commit:", "Ctrl+Shift+K"},
        {"&Query", "rollback:", "Ctrl+Shift+R"},
        {"&Query", "analyseSql:", "Ctrl+Shift+A"},
        {"&Query", "formatSql:", ""},
        {"&Results", "refresh:", "Ctrl+R"},
        {"&Results", "addRow:", "Ctrl+="},
        {"&Results", "duplicate:", "Ctrl+D"},
        {"&Results", "deleteRow:", "Ctrl+-"},
        {"&Results", "cancel:", ""},
        {"&Results", "filter:", "Ctrl+Shift+F"},
        {"&Results", "sort:", "Ctrl+Alt+S"},
        {"&Results", "selectResultset:", "Ctrl+Alt+L"},
        {"&Results", "selectQuickFilter:", "Ctrl+Alt+F"},
        {"&Window", "selectNextTab:", "Ctrl+PgDown"},
        {"&Window", "openQueryRecall:", "Ctrl+Shift+H"},
        {"&Window", "runActivityViewer:", ""},
        {"&Help", "runAboutPanel:", ""},
    };
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.action);
        QAction *found = item(entry.action);
        ASSERT_NE(found, nullptr);
        QStringList keys;
        // The portable text, so the expected strings do not depend on how the platform names keys.
        for (const QKeySequence &key : found->shortcuts())
            keys << key.toString(QKeySequence::PortableText);
        EXPECT_EQ(keys.join("; "), entry.keys);
        QMenu *menu = nullptr;
        // Finds the top-level menu containing the item, including inside its submenus; if several
        // contain it, the last one wins.
        for (QAction *top : bar->actions()) {
            if (allItems(top->menu()).contains(found))
                menu = top->menu();
        }
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), entry.menu);
    }

    // No shortcut twice: a key shared by two items would do neither.
    QHash<QKeySequence, QString> owners;
    // Each key is recorded with the title of its first owner, so a clash names both items.
    for (QAction *candidate : allItems(bar)) {
        for (const QKeySequence &key : candidate->shortcuts()) {
            EXPECT_FALSE(owners.contains(key))
                << key.toString().toStdString() << " of " << owners.value(key).toStdString() << " and "
                << candidate->text().toStdString();
            owners.insert(key, candidate->text());
        }
    }
    // Commands of panes the program does not have yet are left out.
    for (const char *absent : {"navigateBack:", "navigateForward:", "openRecycleBin:", "compile:"})
        EXPECT_EQ(item(absent), nullptr) << absent;
    // The statement commands follow the text; the code formats come with the program.
    QMenu *copyAs = bar->findChild<QMenu *>("SQLCOPYITEM");
    // The Copy As submenu is found by its object name.
    ASSERT_NE(copyAs, nullptr);
    // With text present and a connection, the statement commands become available.
    type("select 1");
    EXPECT_TRUE(enabledInMenu("formatSql:"));
    // Analyse needs the root, which a load after connecting may still hold a moment.
    ASSERT_WAIT_FOR_MS(enabledInMenu("analyseSql:"), 10000);
    EXPECT_TRUE(copyAs->menuAction()->isVisible());
    EXPECT_TRUE(copyAs->isEnabled());
    // Text that is only spaces counts as no statement for Format and Copy As.
    type("  ");
    EXPECT_FALSE(enabledInMenu("formatSql:"));
    // Analyse is checked against Execute's current state, not against a fixed value.
    EXPECT_EQ(enabledInMenu("analyseSql:"), enabledInMenu("executeSql:")) << "Analyse follows Execute";
    EXPECT_FALSE(copyAs->isEnabled());
    // Commit is expected to be disabled in this state.
    EXPECT_FALSE(enabledInMenu("commit:"));
}

// With a menu open, each of its items is reached by its own underlined letter. The View menu's items
// are retitled as their panes show and hide, with the same letter either way; the Window menu lists the
// windows after its commands.
TEST_F(ApplicationMenuTest, EveryCommandOfTheFixedMenusHasAMnemonicOfItsOwn)
{
    const auto checkMenus = [this] {
        for (QAction *top : bar->actions()) {
            SCOPED_TRACE(top->text().toStdString());
            emit top->menu()->aboutToShow(); // titled as the menu opens
            QSet<QChar> letters;
            int separators = 0;
            for (QAction *item : top->menu()->actions()) {
                if (item->isSeparator()) {
                    // In the Window menu the third separator ends the commands; the window list
                    // after it is not checked.
                    if (++separators == 3 && top->text() == "&Window")
                        break;
                    continue;
                }
                // Gives the Alt+letter key for the underlined letter, or an empty sequence when
                // the title has no '&'.
                const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
                if (mnemonic.isEmpty()) {
                    ADD_FAILURE() << item->text().toStdString() << " has no mnemonic";
                    continue;
                }
                // The last character of, e.g., "Alt+B" is the letter; it is lowercased so that b
                // and B count as one.
                const QChar letter = mnemonic.toString().back().toLower();
                EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString() << " repeats a letter";
                letters.insert(letter);
            }
        }
    };
    // First pass with the panes as they are; after toggleAll every toggle shows its other title,
    // and after the second toggleAll the first titles return.
    checkMenus();
    // The other title of each toggle.
    const QStringList toggles = {"toggleMainLeftView:", "toggleMainRightView:", "toggleContentUpperView:",
                                 "toggleContentLowerView:", "toggleToolbarShown:"};
    // A toggle while a pane still moves is ignored.
    const auto settled = [this] {
        // Both split views have to be still.
        return !window->mainSplitView()->isAnimating() && !window->contentSplitView()->isAnimating();
    };
    const auto toggleAll = [&] {
        for (const QString &toggle : toggles) {
            // Waits before each trigger, so that no toggle falls into the previous pane's
            // animation.
            WAIT_FOR(settled());
            item(toggle)->trigger();
        }
        WAIT_FOR(settled());
    };
    // Titles before toggling, to check afterwards that each one changed.
    QStringList before;
    for (const QString &toggle : toggles)
        before << item(toggle)->text();
    toggleAll();
    checkMenus();
    for (qsizetype i = 0; i < toggles.size(); ++i)
        EXPECT_NE(item(toggles.at(i))->text(), before.at(i)) << "retitled";
    toggleAll();
    checkMenus();
}

TEST_F(ApplicationMenuTest, ExecuteAndStopFollowTheConnectionAndTheRunningStatement)
{
    type("select 1");
    EXPECT_TRUE(enabledInMenu("executeSql:"));
    EXPECT_TRUE(toolbarExecuteEnabled());
    EXPECT_FALSE(enabledInMenu("cancelExecution:"));

    // The key runs the statement; while it runs nothing else can, but it can be stopped.
    type(longStatementFor("SQLite"));
    // Ctrl+Return is sent to the editor's text view, not to the menu.
    QTest::keyClick(editor->sqlTextView(), Qt::Key_Return, Qt::ControlModifier);
    // Waits until the run has actually started.
    ASSERT_WAIT_FOR(document->roles().sqlEditorController()->isExecuting());
    EXPECT_FALSE(enabledInMenu("executeSql:"));
    EXPECT_FALSE(toolbarExecuteEnabled());
    EXPECT_TRUE(enabledInMenu("cancelExecution:"));
    // Stopped once the statement runs in the database, not before it got there.
    const std::shared_ptr<VornBrowserClient> browser = document->session().vornRoot->browser();
    ASSERT_NE(browser, nullptr);
    // Stop is sent only once the client reports the statement as stoppable, up to ten seconds.
    ASSERT_WAIT_FOR_MS(browser->canStopStoppableStatement(), 10000);
    QTest::keyClick(editor->sqlTextView(), Qt::Key_Period, Qt::ControlModifier);
    ASSERT_WAIT_FOR_MS(!document->roles().sqlEditorController()->isExecuting(), 30000);
    // The run's hold on the root has to end before anything else can run.
    ASSERT_WAIT_FOR(!document->session().vornRoot->reserved());
    dismissAlert();
    EXPECT_TRUE(enabledInMenu("executeSql:"));

    // The keypad's Enter runs it too.
    type("select 2");
    // With KeypadModifier the Enter key is the keypad's, which matches the Ctrl+Enter alternative.
    QTest::keyClick(editor->sqlTextView(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_WAIT_FOR_MS(!document->roles().sqlEditorController()->isExecuting(), 30000);
    ASSERT_WAIT_FOR(!document->session().vornRoot->reserved());

    // Without a connection the command is disabled and its key does nothing.
    document->disconnect(nullptr);
    ASSERT_WAIT_FOR_MS(!document->session().vornRoot->hasConnection(), 30000);
    EXPECT_FALSE(enabledInMenu("executeSql:"));
    EXPECT_FALSE(toolbarExecuteEnabled());
    QTest::keyClick(editor->sqlTextView(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(document->roles().sqlEditorController()->isExecuting());
    // The text is unchanged, so Ctrl+Return did not insert a line break.
    EXPECT_EQ(document->sqlContents(), "select 2") << "the key is not typed into the text either";
    // Reconnects so the tests that follow find a connected, free document.
    document->roles().connectionLife().goStartupConnection();
    ASSERT_WAIT_FOR_MS(document->session().connected.load() && !document->session().vornRoot->reserved(),
                       60000);
}

TEST_F(ApplicationMenuTest, ViewTogglesAreTitledByTheirPanesAndTheirKeysWorkFromTheEditor)
{
    // A toggle while a pane still moves is ignored, as a click on the pane button then is.
    WAIT_FOR(!window->contentSplitView()->isAnimating());
    // Called for its side effect: opening the menus retitles the toggle.
    enabledInMenu("toggleContentLowerView:");
    QAction *log = item("toggleContentLowerView:");
    const bool shown = window->contentSplitView()->viewBEnabled();
    EXPECT_EQ(log->text(), shown ? "Hide Execution &Log" : "Show Execution &Log");
    // Sends a Y key from the editor, then waits for the animation to end so the next key is not
    // ignored.
    const auto key = [this](int modifiers) {
        QTest::keyClick(editor->sqlTextView(), Qt::Key_Y, Qt::KeyboardModifiers(modifiers));
        WAIT_FOR(!window->contentSplitView()->isAnimating()); // a toggle waits for the last one's end
    };
    key(Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+Y flips the log.
    EXPECT_NE(window->contentSplitView()->viewBEnabled(), shown);
    enabledInMenu("toggleContentLowerView:");
    EXPECT_EQ(log->text(), shown ? "Show Execution &Log" : "Hide Execution &Log");
    // Flips the log back to where the test found it.
    key(Qt::ControlModifier | Qt::ShiftModifier);

    // Ctrl+Y belongs to the SQL editor's toggle, also while the editor has the keyboard.
    key(Qt::ControlModifier);
    EXPECT_FALSE(window->contentSplitView()->viewAEnabled());
    // Shows the editor again for the tests that follow.
    window->toggleContentUpperView(nullptr);
    WAIT_FOR(!window->contentSplitView()->isAnimating());
    ASSERT_TRUE(window->contentSplitView()->viewAEnabled());

    // The toolbar is expected to be shown at the start.
    enabledInMenu("toggleToolbarShown:");
    EXPECT_EQ(item("toggleToolbarShown:")->text(), "Hide &Toolbar");
    item("toggleToolbarShown:")->trigger();
    EXPECT_TRUE(window->toolbarController()->toolbar()->isHidden());
    enabledInMenu("toggleToolbarShown:");
    EXPECT_EQ(item("toggleToolbarShown:")->text(), "Show &Toolbar");
    item("toggleToolbarShown:")->trigger();
    EXPECT_FALSE(window->toolbarController()->toolbar()->isHidden());
}

// The View menu names the keys the panes answer themselves: F9 for the browser panel, Ctrl+Alt+B to
// search the browser, Ctrl+Alt+E back to the editor and F6 and Shift+F6 from pane to pane; the key named
// beside a toggle stays through its retitling, and naming it takes the key from nobody.
TEST_F(ApplicationMenuTest, ViewMenuNamesThePaneKeysThatWork)
{
    WAIT_FOR(!window->mainSplitView()->isAnimating());
    const bool browserShown = window->mainSplitView()->viewAEnabled();
    EXPECT_TRUE(enabledInMenu("toggleMainLeftView:"));
    EXPECT_EQ(item("toggleMainLeftView:")->text(),
              QString(browserShown ? "Hide" : "Show") + " &Browser Panel\tF9");
    // The item only names F9; with no shortcut on the item, the key stays with the pane that
    // handles it.
    EXPECT_TRUE(item("toggleMainLeftView:")->shortcuts().isEmpty());
    const std::pair<const char *, QString> named[] = {
        {"selectSearchField:", "&Search Browser\tCtrl+Alt+B"},
        {"selectSqlEditor:", "&Go to SQL Editor\tCtrl+Alt+E"},
        {"selectNextPane:", "&Next Pane\tF6"},
        {"selectPreviousPane:", "&Previous Pane\tShift+F6"},
    };
    for (const auto &[action, title] : named) {
        EXPECT_TRUE(enabledInMenu(action)) << action;
        EXPECT_EQ(item(action)->text(), title);
        // As with F9, each item names its key in its title and carries no shortcut.
        EXPECT_TRUE(item(action)->shortcuts().isEmpty()) << action;
    }

    editor->sqlTextView()->setFocus();
    // F9 typed in the editor flips the browser panel, and a second F9 below restores it.
    QTest::keyClick(editor->sqlTextView(), Qt::Key_F9);
    WAIT_FOR(!window->mainSplitView()->isAnimating());
    EXPECT_NE(window->mainSplitView()->viewAEnabled(), browserShown);
    enabledInMenu("toggleMainLeftView:");
    // The retitled item still ends with the key.
    EXPECT_TRUE(item("toggleMainLeftView:")->text().endsWith("\tF9"));
    QTest::keyClick(editor->sqlTextView(), Qt::Key_F9);
    WAIT_FOR(!window->mainSplitView()->isAnimating());
    EXPECT_EQ(window->mainSplitView()->viewAEnabled(), browserShown);

    // The items do what their keys do.
    item("selectSearchField:")->trigger();
    WAIT_FOR(!window->mainSplitView()->isAnimating());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget())) << "the browser's search field";
    item("selectSqlEditor:")->trigger();
    // Focus can move after the trigger returns, so the test waits for it.
    WAIT_FOR(QApplication::focusWidget() == editor->sqlTextView());
    EXPECT_EQ(QApplication::focusWidget(), editor->sqlTextView());
    item("selectNextPane:")->trigger();
    // The next pane is only required to be some other widget than the editor.
    EXPECT_NE(QApplication::focusWidget(), editor->sqlTextView()) << "the next pane has the keyboard";
    item("selectPreviousPane:")->trigger();
    // Previous undoes Next, bringing the keyboard back to the editor.
    EXPECT_EQ(QApplication::focusWidget(), editor->sqlTextView());
}

TEST_F(ApplicationMenuTest, OpenInfoInOwnWindowOpensAPanelOfTheInspectorsObject)
{
    const std::shared_ptr<InfoController> info = document->roles().infoColumn().infoController();
    ASSERT_NE(info, nullptr);
    // No panel may be open at the start.
    ASSERT_EQ(IndependentInfoColumnViewController::topInfoPanel(), nullptr);
    ASSERT_TRUE(enabledInMenu("openInfoInOwnWindow:"));
    item("openInfoInOwnWindow:")->trigger();
    QWidget *panel = nullptr;
    // Keeps the panel once it appears, for the title check.
    ASSERT_WAIT_FOR(panel = IndependentInfoColumnViewController::topInfoPanel());
    EXPECT_EQ(panel->windowTitle(), info->name());
    // The test waits for the panel to go, so later tests start with none open.
    panel->close();
    ASSERT_WAIT_FOR(!IndependentInfoColumnViewController::topInfoPanel());

    // A management session has no one object to open apart.
    info->setManagementMode(true);
    EXPECT_FALSE(enabledInMenu("openInfoInOwnWindow:"));
    // Back to normal mode, where the command is enabled again.
    info->setManagementMode(false);
    EXPECT_TRUE(enabledInMenu("openInfoInOwnWindow:"));
}

TEST_F(ApplicationMenuTest, ConnectionDetailsShowTheLiveConnection)
{
    ASSERT_TRUE(enabledInMenu("showConnectionDetails:"));
    item("showConnectionDetails:")->trigger();
    // The shared connection-details sheet; a failed cast gives null, which ends the test.
    auto *details = qobject_cast<ConnectionDetails *>(window->sharedConnectionDetailsViewController());
    ASSERT_NE(details, nullptr);
    ASSERT_WAIT_FOR(details->window() && details->window()->isVisible());
    // Each of the three details labels has to be filled in from the live connection.
    EXPECT_FALSE(details->connectedWith()->text().isEmpty());
    EXPECT_FALSE(details->connectedSince()->text().isEmpty());
    EXPECT_FALSE(details->driverDetails()->text().isEmpty());
    details->close();
    ASSERT_WAIT_FOR(!details->window()->isVisible());
}

TEST_F(ApplicationMenuTest, OpenedFilesComeInFrontInATabOrAWindowAsThePreferenceSaysAndAreRemembered)
{
    // Open Recent is found by its title among all the menus under the bar.
    QMenu *recent = nullptr;
    for (QMenu *menu : bar->findChildren<QMenu *>()) {
        if (menu->title() == "Open &Recent")
            recent = menu;
    }
    ASSERT_NE(recent, nullptr);
    // Runs once with documents opening into a tab and once into their own window.
    for (const bool inTab : {true, false}) {
        SCOPED_TRACE(inTab ? "in a tab" : "in a window");
        UserDefaults::standard().setObject(inTab, PreferenceKey::openDocumentInTab);
        const QString path = folder->filePath(inTab ? "tab.sql" : "window.sql");
        QString sql = "select 7;";
        // The stored header names a second SQLite connection, and the file gets the SQL with that
        // header.
        const ConnectionParametersPtr shop = sqliteConnection(folder->filePath("other.db"), "Other");
        ASSERT_TRUE(DocumentHelper::createStorageSettingsForSQL(sql, shop.get(), {}, {}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sql.toUtf8());
        file.close();

        // Opened while the welcome screen is the front window.
        CommandRouter::shared().sendAction("openWelcomeScreen:", nullptr, nullptr, window->window());
        QWidget *welcome = controller->welcomeScreenController()->window();
        welcome->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(welcome));
        controller->openDocumentWithContentsOfURL(path);
        TabbedDocument *opened = controller->documentForPath(path);
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened->windowController(), nullptr);
        // In a tab, the document joins the shared document's window; otherwise it gets a window of
        // its own.
        EXPECT_EQ(opened->windowController() == window, inTab);
        // Waits up to five seconds; the assertion after it then names whichever window is active
        // instead.
        VORN_WAIT_UNTIL(QApplication::activeWindow() == opened->windowController()->window(), 5000);
        ASSERT_EQ(QApplication::activeWindow(), opened->windowController()->window())
            << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                             : "none");
        // The path just opened has to head the recent documents.
        EXPECT_EQ(RecentDocuments().documents().value(0), path);

        // Open Recent lists it first; choosing it again shows the same document in front.
        window->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        emit recent->aboutToShow();
        // The file's name comes first and Clear Menu last, so at least three actions are expected.
        ASSERT_GE(recent->actions().size(), 3);
        EXPECT_EQ(recent->actions().first()->text(), QFileInfo(path).fileName());
        EXPECT_EQ(recent->actions().last()->text(), "Clear Menu");
        const qsizetype documents = controller->documents().size();
        recent->actions().first()->trigger();
        // Choosing the entry again opens no new document; it brings the existing one to the front.
        EXPECT_EQ(controller->documents().size(), documents);
        ASSERT_WAIT_FOR(QApplication::activeWindow() == opened->windowController()->window());
        // Closes what was opened, so the next pass and later tests start with only the shared
        // document.
        if (!inTab)
            opened->windowController()->window()->close();
        else
            window->doCloseDoc(opened, true);
        window->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    }
    emit recent->aboutToShow();
    // The last item, Clear Menu, empties the list.
    recent->actions().last()->trigger();
    emit recent->aboutToShow();
    // After clearing, only Clear Menu is left, and it is disabled.
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_FALSE(recent->actions().first()->isEnabled()) << "Clear Menu of an empty list";
}

TEST_F(ApplicationMenuTest, CloseTabClosesTheWelcomeScreenWhichHasNoTabs)
{
    CommandRouter::shared().sendAction("openWelcomeScreen:", nullptr, nullptr, window->window());
    auto *welcome = qobject_cast<QMainWindow *>(controller->welcomeScreenController()->window());
    ASSERT_NE(welcome, nullptr);
    // The welcome screen may still be on its way to the screen when first asked: ask until it is active.
    const auto activated = [welcome] {
        welcome->activateWindow();
        return welcome->isActiveWindow();
    };
    ASSERT_WAIT_FOR(activated());
    // Ctrl+W goes to the welcome screen itself.
    QTest::keyClick(welcome, Qt::Key_W, Qt::ControlModifier);
    WAIT_FOR(!welcome->isVisible());
    // The shared document survives, so the key closed only the welcome screen.
    EXPECT_EQ(controller->documents().size(), 1) << "no document tab was closed";
}

} // namespace
