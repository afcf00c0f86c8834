/*
 * Tests the tabbed main window controller against fake documents and panes. The checks cover which
 * view fills the content centre and what follows the browser in the command chain, how actions,
 * toolbar buttons and menu titles follow the panes, pane state and keyboard focus per tab, toolbar
 * features per document, the tab menu, external drops, and how long sheet controllers live. The
 * fixture replaces the controller's class-wide pane makers with ones that build FakeSqlEditorPane
 * and StatefulPane and store pointers to them in editor and stateful. That lets each test look
 * into the very panes the window holds. TearDown clears those makers before the next controller is
 * built. The file ends with window placement arithmetic and a screenshot of a full window.
 */
#include "window/VornTabbedWindowController.h"
#include "FakeVornRootClient.h"
#include "WaitFor.h"
#include "kit/ColoredView.h"
#include "kit/CommandRouter.h"
#include "platform/UserDefaults.h"
#include "window/ContentSplitView.h"
#include "window/DocumentWindowPlacement.h"
#include "window/EmptyViewController.h"
#include "window/FeaturedToolbar.h"
#include "window/MainSplitView.h"
#include "window/MainWindowDocument.h"
#include "window/NotSupportedViewController.h"
#include "window/SimpleActionViewController.h"
#include "window/SimpleTextController.h"
#include "window/SimpleTextViewController.h"
#include "window/ToolbarController.h"
#include "window/ToolbarItemAdjustableLayout.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// A document of the tests' own for the main window, and panes that record what reaches them.

class FakeDocument : public MainWindowDocument
{
    Q_OBJECT
public:
    // toolbarFeatures reports features. Tests change it, and binFull, on a live document and then
    // call documentStatusUpdated to watch the toolbar follow.
    explicit FakeDocument(qint64 features = 0x2E) : features(features) {}
    qint64 features;
    bool binFull = false;
    int titleFormat = 0;

    qint64 toolbarFeatures() const override { return features; }
    bool toolbarRecylceBinIsFull() const override { return binFull; }
    // titleFormat is the index of the checked title format in the tab menu. Triggering a format in
    // that menu sets it through setTabTitleFormat, as the tab menu test shows.
    int tabTitleFormat() const override { return titleFormat; }
    void setTabTitleFormat(int format) override { titleFormat = format; }
    QString contextDisplayName() const override { return "Sales"; }
    TabbedDocumentState documentState() const override { return TabbedDocumentStateNone; }
    void loadDocumentInWindowController(TabbedWindowController *) override {}
    // The controller made here has its window loaded before it is handed back, the same way the
    // fixture prepares its own.
    TabbedWindowController *createTabbedWindowController() override
    {
        auto *controller = new VornTabbedWindowController;
        controller->loadWindow();
        return controller;
    }
};

// The SQL editor pane as the window sees it: it runs statements and takes inserted text.
class FakeSqlEditorPane : public PaneViewController
{
    Q_OBJECT
public:
    FakeSqlEditorPane() { setView(new QLabel("SQL editor")); }
    // inserted collects the text that reaches the editor through insertText, and executions counts
    // executeSql calls.
    QStringList inserted;
    int executions = 0;
    // Q_INVOKABLE registers the method with Qt's meta-object system, so it can be called by name.
    Q_INVOKABLE void insertQueryNearCursor(const QString &text) { inserted << text; }
public slots:
    void executeSql(QObject *) { ++executions; }
};

// A pane that keeps one value per tab and counts detaches.
class StatefulPane : public PaneViewController
{
    Q_OBJECT
public:
    // key_ differs for each pane type (pane plus its number), so the panes' entries do not collide
    // in a shared tab archive.
    explicit StatefulPane(const QString &key) : key_(key) { setView(new QLabel(key)); }
    QString value;
    int detaches = 0;
    void encodeInferfaceState(QVariantMap &archive) const override { archive.insert(key_, value); }
    // A missing key decodes to an empty string, not to default.
    void decodeInferfaceState(const QVariantMap &archive) override { value = archive.value(key_).toString(); }
    // The value default marks a pane that received fresh state; the per-tab test checks for it.
    void setDefaultInterfaceState() override { value = "default"; }
    // Counting the calls lets the last-tab test see that each pane lets go exactly once.
    void detachModel() override { ++detaches; }

private:
    QString key_;
};

using Pane = VornTabbedWindowController::Pane;

class VornTabbedWindowControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both side panels are on at start, so a new tab shows the browser with its toolbar button
        // checked.
        UserDefaults::standard().setObject(true, "startWithBrowserPanel");
        UserDefaults::standard().setObject(true, "startWithInfoPanel");
        // Pane makers belong to the controller class, not to one controller, so they are set
        // before the controller is built and reset in TearDown. Each maker stores the pane it
        // makes, so tests reach the same object the window shows.
        VornTabbedWindowController::setPaneMaker(Pane::SqlEditor, [this] {
            auto pane = std::make_unique<FakeSqlEditorPane>();
            editor = pane.get();
            return pane;
        });
        // Stateful panes are stored by their Pane number; if a pane type is made again, its slot
        // points to the newer pane.
        for (Pane p : {Pane::Browser, Pane::Resultset, Pane::InfoColumn, Pane::Logger, Pane::Status})
            VornTabbedWindowController::setPaneMaker(p, [this, p] {
                auto pane = std::make_unique<StatefulPane>(QString("pane%1").arg(int(p)));
                stateful[int(p)] = pane.get();
                return pane;
            });
        controller = new VornTabbedWindowController;
        controller->loadWindow();
        // The fixture's document becomes the window's first tab.
        first.makeWindowControllers(controller, false);
        controller->window()->show();
        controller->window()->activateWindow();
        // The focus and activation checks need an active window, so setup fails here if the window
        // never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    }
    void TearDown() override
    {
        // Every Pane value from 0 to 7 gets a null maker, dropping the lambdas that captured this
        // fixture.
        for (int i = 0; i < 8; ++i)
            VornTabbedWindowController::setPaneMaker(Pane(i), nullptr);
        VornTabbedWindowController::setFilterDropHandler(nullptr);
        // controller is a QPointer, so if the controller is already gone, data() is null and the
        // delete does nothing.
        delete controller.data();
    }
    QPointer<VornTabbedWindowController> controller;
    FakeDocument first{0x2E};
    FakeSqlEditorPane *editor = nullptr;
    // Filled in by the makers and indexed by int(Pane); slots stay null for panes that were never
    // made.
    StatefulPane *stateful[8] = {};
};

// With nothing in the centre, the pane says where to start: the SQL editor, shown by its button.
TEST_F(VornTabbedWindowControllerTest, TheEmptyCentreSaysToShowTheSqlEditor)
{
    ContentSplitView *content = controller->contentSplitView();
    EmptyViewController *empty = controller->emptyViewController();
    // With nothing in the centre and the editor hidden without animation, the empty pane offers
    // its button.
    controller->showContent(ContentPane::Nothing);
    content->setViewAEnabled(false, false);
    ASSERT_TRUE(empty->view()->isVisible());
    EXPECT_EQ(empty->guidanceLabel()->text(),
              "Show the SQL editor to write SQL statements and execute them.");
    ASSERT_TRUE(empty->showSqlEditorButton()->isVisible());

    // The button shows the editor. The guidance then changes to the second text and the button
    // hides.
    empty->showSqlEditorButton()->click();
    EXPECT_TRUE(content->viewAEnabled());
    EXPECT_TRUE(editor->view()->isVisible());
    EXPECT_EQ(empty->guidanceLabel()->text(),
              "Write SQL statements in the SQL editor and execute them to see their results here.");
    EXPECT_FALSE(empty->showSqlEditorButton()->isVisible());

    // Hidden again, with the animation of the pane button: the button comes back.
    controller->toggleContentUpperView(nullptr);
    // Waits for both conditions, because the enabled flag can change before the slide ends, and
    // the button is checked only after the animation.
    ASSERT_WAIT_FOR(!content->viewAEnabled() && !content->isAnimating());
    EXPECT_TRUE(empty->showSqlEditorButton()->isVisible());
}

TEST_F(VornTabbedWindowControllerTest, ContentPaneFollowsTheDocumentsCode)
{
    ContentSplitView *content = controller->contentSplitView();
    CommandRouter &router = CommandRouter::shared();
    PaneViewController *browser = controller->pane(Pane::Browser);
    EXPECT_EQ(content->contentView(), controller->emptyViewController()->view()) << "the default state";
    struct Case {
        ContentPane pane;
        QWidget *view;
        QObject *afterBrowser;
    };
    // The rows run in order on one window, so each starts from the state the one before left.
    // afterBrowser is what the command chain should hold after the browser pane: the result set
    // for the first four rows, and the procedure editor once Procedure has been shown.
    const Case cases[] = {
        {ContentPane::Resultset, controller->pane(Pane::Resultset)->view(),
         controller->pane(Pane::Resultset)},
        {ContentPane::Analyser, controller->pane(Pane::Analyser)->view(), controller->pane(Pane::Resultset)},
        {ContentPane::SimpleText, controller->simpleTextViewController()->view(),
         controller->pane(Pane::Resultset)},
        {ContentPane::SimpleAction, controller->simpleActionViewController()->view(),
         controller->pane(Pane::Resultset)},
        {ContentPane::Procedure, controller->pane(Pane::ProcedureEditor)->view(),
         controller->pane(Pane::ProcedureEditor)},
        {ContentPane::NotSupported, controller->notSupportedViewController()->view(),
         controller->pane(Pane::ProcedureEditor)},
        {ContentPane::Nothing, controller->emptyViewController()->view(),
         controller->pane(Pane::ProcedureEditor)},
    };
    for (const Case &c : cases) {
        controller->showContent(c.pane);
        EXPECT_EQ(content->contentView(), c.view) << "pane " << quint64(c.pane);
        EXPECT_EQ(router.nextResponder(browser), c.afterBrowser) << "pane " << quint64(c.pane);
    }
    // Each call makes a new ColoredView as the busy view. The replaced one is destroyed later, so
    // the test waits for its QPointer to clear.
    controller->showContent(ContentPane::Busy);
    QPointer<QWidget> busy = content->contentView();
    EXPECT_TRUE(qobject_cast<ColoredView *>(busy));
    controller->showContent(ContentPane::Busy);
    EXPECT_NE(content->contentView(), busy.data()) << "a new busy view each time";
    ASSERT_WAIT_FOR(busy.isNull());
}

TEST_F(VornTabbedWindowControllerTest, ActionsReachThePanesThroughTheChain)
{
    CommandRouter &router = CommandRouter::shared();
    QWidget *window = controller->window();
    // Selector names end in a colon. Starting from the window, the router is expected to find the
    // editor for executeSql:, the controller for toggleMainLeftView:, and no target for
    // cancelOperation:.
    EXPECT_EQ(router.targetForAction("executeSql:", window), editor);
    EXPECT_EQ(router.targetForAction("toggleMainLeftView:", window), controller.data());
    EXPECT_EQ(router.targetForAction("cancelOperation:", window), nullptr) << "Escape passes on";

    FeaturedToolbar *toolbar = controller->toolbarController()->toolbar();
    // Validation sets the enabled state of each visible item before the checks read it.
    toolbar->validateVisibleItems();
    for (ToolbarItem *item : toolbar->items()) {
        if (item->itemIdentifier() == "executeItem") {
            EXPECT_TRUE(item->isEnabled());
        }
        if (item->itemIdentifier() == "addItem") {
            EXPECT_FALSE(item->isEnabled()) << "the placeholder grid adds no rows";
        }
    }
    // sendAction returns true once a target has handled the action, and the editor's counter
    // confirms the editor was that target.
    EXPECT_TRUE(router.sendAction("executeSql:", nullptr, nullptr, window));
    EXPECT_EQ(editor->executions, 1);
}

TEST_F(VornTabbedWindowControllerTest, PaneTogglesKeepButtonsAndMenuInStep)
{
    MainSplitView *main = controller->mainSplitView();
    ToolbarController *toolbar = controller->toolbarController();
    // The main view's A side is the browser panel. The content view's A side is the SQL editor,
    // which starts hidden.
    ASSERT_TRUE(main->viewAEnabled());
    EXPECT_TRUE(toolbar->leftPaneButton()->isChecked());
    EXPECT_FALSE(toolbar->topPaneButton()->isChecked()) << "the editor starts hidden";

    QAction item("View");
    // The item is matched through its vornAction property. validateMenuItem returns whether the
    // item is enabled and also rewrites its title to the opposite of the panel's current state.
    item.setProperty("vornAction", "toggleMainLeftView:");
    EXPECT_TRUE(controller->validateMenuItem(&item));
    EXPECT_EQ(item.text(), "Hide &Browser Panel");

    // The toggle animates, so buttons and menu are checked only after it has ended.
    controller->toggleMainLeftView(nullptr);
    ASSERT_WAIT_FOR(!main->isAnimating());
    EXPECT_FALSE(main->viewAEnabled());
    EXPECT_FALSE(toolbar->leftPaneButton()->isChecked()) << "SplitViewUpdates syncs the buttons";
    controller->validateMenuItem(&item);
    EXPECT_EQ(item.text(), "Show &Browser Panel");

    QAbstractButton *bottom = toolbar->bottomPaneButton();
    // Clicking the bottom button toggles the content view's lower pane.
    bottom->click();
    ASSERT_WAIT_FOR(!controller->contentSplitView()->isAnimating());
    EXPECT_TRUE(controller->contentSplitView()->viewBEnabled());
    EXPECT_TRUE(bottom->isChecked());

    // insertText is expected to show a hidden editor before the text reaches it, so the check also
    // accepts a slide that is still running.
    controller->insertText("SELECT 1");
    EXPECT_TRUE(controller->contentSplitView()->viewAEnabled() ||
                controller->contentSplitView()->isAnimating())
        << "a hidden editor is shown first";
    EXPECT_EQ(editor->inserted, QStringList{"SELECT 1"});
}

TEST_F(VornTabbedWindowControllerTest, EachTabKeepsItsPaneState)
{
    MainSplitView *main = controller->mainSplitView();
    // In the first tab, the browser is hidden at once and its pane holds a value of its own.
    main->setViewAEnabled(false, false);
    stateful[int(Pane::Browser)]->value = "first's browser";

    FakeDocument second(0x2E);
    // A second document becomes the active tab, and the shared panes get default state.
    second.makeWindowControllers(controller, false);
    EXPECT_TRUE(main->viewAEnabled()) << "a new tab starts from the defaults";
    EXPECT_EQ(stateful[int(Pane::Browser)]->value, "default");
    EXPECT_TRUE(controller->toolbarController()->leftPaneButton()->isChecked());

    // Switching back decodes the first tab's saved state into the same pane objects, and the
    // toolbar button follows.
    controller->activateDocument(&first);
    EXPECT_FALSE(main->viewAEnabled());
    EXPECT_EQ(stateful[int(Pane::Browser)]->value, "first's browser");
    EXPECT_FALSE(controller->toolbarController()->leftPaneButton()->isChecked());
    // second lives on the stack, so its tab is removed before it is destroyed.
    controller->removeDocument(&second);
}

// A tab brought forward with its SQL editor showing and no other place for the keyboard starts in the
// editor, so that Execute and Analyse apply at once; a tab that kept its focus elsewhere gets it back,
// and one whose editor is hidden leaves the keyboard alone.
TEST_F(VornTabbedWindowControllerTest, TabBroughtForwardStartsWithTheKeyboardInItsEditor)
{
    QWidget *window = controller->window();
    QWidget *editorView = editor->view();
    QWidget *browserView = stateful[int(Pane::Browser)]->view();
    // A QLabel takes no focus by default; strong focus lets the browser keep the keyboard in the
    // second case.
    browserView->setFocusPolicy(Qt::StrongFocus);
    controller->contentSplitView()->setViewAEnabled(true, false);
    ASSERT_WAIT_FOR(editorView->isVisible());
    FakeDocument second(0x2E);
    second.makeWindowControllers(controller, false);
    // The second tab's editor is hidden, so the keyboard is not in it.
    EXPECT_NE(window->focusWidget(), editorView) << "the new tab's editor starts hidden";

    const struct {
        const char *name;
        QWidget *focusBefore; // in the first tab when it was sent back
        QWidget *focusAfter;
    } cases[] = {{"no focus kept", nullptr, editorView}, {"browser kept", browserView, browserView}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        controller->activateDocument(&first);
        controller->contentSplitView()->setViewAEnabled(true, false);
        if (c.focusBefore)
            c.focusBefore->setFocus();
        else if (window->focusWidget())
            window->focusWidget()->clearFocus();
        // Sending the first tab back and then bringing it forward again is the step under test.
        controller->activateDocument(&second);
        controller->activateDocument(&first);
        EXPECT_EQ(window->focusWidget(), c.focusAfter);
    }
    controller->removeDocument(&second);
}

TEST_F(VornTabbedWindowControllerTest, ToolbarFollowsTheActiveDocument)
{
    FeaturedToolbar *toolbar = controller->toolbarController()->toolbar();
    ASSERT_TRUE(toolbar);
    // After SetUp the toolbar shows the fixture document's features unchanged, so no update is
    // pending.
    EXPECT_EQ(toolbar->features(), 0x2E);
    EXPECT_FALSE(controller->needToolbarUpdate());
    EXPECT_EQ(controller->toolbarController()->adjustableRightItem()->splitView(),
              controller->mainSplitView());

    first.features = 0x2E | 0x80 | 0x100;
    first.binFull = true;
    // needToolbarUpdate notices that the document's features differ from the toolbar's before the
    // controller is told anything.
    EXPECT_TRUE(controller->needToolbarUpdate());
    controller->documentStatusUpdated(&first);
    EXPECT_EQ(controller->toolbarController()->toolbar(), toolbar) << "re-configured, not replaced";
    EXPECT_EQ(toolbar->features(), 0x2E | 0x80 | 0x100);
    // The bin state reaches the trash item's view as a binFull property.
    EXPECT_TRUE(controller->toolbarController()->trashItem()->view()->property("binFull").toBool());
    EXPECT_EQ(controller->toolbarController()->adjustableRightItem()->splitView(),
              controller->mainSplitView())
        << "the new spacer is bound again";

    FakeDocument second(0x2F);
    // Adding a document with true is expected to put its features on the toolbar straight away.
    second.makeWindowControllers(controller, true);
    EXPECT_EQ(toolbar->features(), 0x2F) << "switching tabs brings the other document's toolbar";
    controller->removeDocument(&second);
}

TEST_F(VornTabbedWindowControllerTest, TabMenuOffersTheTitleFormats)
{
    QMenu menu;
    // With one tab open, index 1 is out of range and gives no items.
    EXPECT_TRUE(controller->createTabMenuItems(1, &menu).isEmpty()) << "index equal to the tab count";
    first.titleFormat = 2;
    const QList<QAction *> items = controller->createTabMenuItems(0, &menu);
    ASSERT_FALSE(items.isEmpty());
    // The title submenu is the last item. It holds three formats, and the one at index titleFormat
    // is checked.
    QAction *title = items.last();
    EXPECT_EQ(title->text(), "Title");
    ASSERT_TRUE(title->menu());
    const QList<QAction *> formats = title->menu()->actions();
    ASSERT_EQ(formats.size(), 3);
    EXPECT_EQ(formats[0]->text(), "Name of selected element");
    EXPECT_EQ(formats[1]->text(), "Name of document");
    EXPECT_EQ(formats[2]->text(), "Name of the connection");
    EXPECT_TRUE(formats[2]->isChecked());
    EXPECT_FALSE(formats[0]->isChecked());
    // Triggering a format writes its index back through setTabTitleFormat.
    formats[1]->trigger();
    EXPECT_EQ(first.titleFormat, 1);
}

TEST_F(VornTabbedWindowControllerTest, OnlyFilterItemsDroppedOnTheTabBarReachTheHook)
{
    QList<QByteArray> received;
    // The handler belongs to the class and captures a local list, so TearDown clears it.
    VornTabbedWindowController::setFilterDropHandler(
        [&received](const QByteArray &data, VornTabbedWindowController *) { received << data; });
    // Plain text is dropped without reaching the hook. Only FilterItemType data reaches it, passed
    // on unchanged.
    controller->tabBarReceivedExternalDrop("text/plain", "SELECT 1");
    EXPECT_TRUE(received.isEmpty());
    controller->tabBarReceivedExternalDrop(VornTabbedWindowController::FilterItemType, "filter-bytes");
    EXPECT_EQ(received, QList<QByteArray>{"filter-bytes"});
}

TEST_F(VornTabbedWindowControllerTest, SheetControllersLiveAsLongAsTheirUse)
{
    using Sheet = VornTabbedWindowController::Sheet;
    // made counts every sheet built: the import once, the shared export once, a second export
    // after destroyExportViewController, the recycle bin once and the connection details once,
    // five in all.
    int made = 0;
    for (Sheet sheet : {Sheet::Import, Sheet::Export, Sheet::RecycleBin, Sheet::ConnectionDetails})
        VornTabbedWindowController::setSheetMaker(sheet, [&made](VornTabbedWindowController *) {
            ++made;
            return std::make_unique<QObject>();
        });
    QPointer<QObject> import = controller->createImportViewController();
    ASSERT_TRUE(import);
    // The current import controller is the one just created until it is destroyed; after that it
    // is null.
    EXPECT_EQ(controller->currentImportViewController(), import.data());
    controller->destroyImportViewController();
    EXPECT_TRUE(import.isNull());
    EXPECT_EQ(controller->currentImportViewController(), nullptr);

    QObject *shared = controller->sharedExportViewController();
    // Asking twice for a shared controller returns the same object without calling the maker
    // again.
    EXPECT_EQ(controller->sharedExportViewController(), shared) << "the shared one is kept";
    controller->destroyExportViewController();
    EXPECT_NE(controller->createExportViewController(), nullptr);

    QObject *bin = controller->sharedRecycleBinViewController();
    EXPECT_EQ(controller->sharedRecycleBinViewController(), bin);
    QObject *details = controller->sharedConnectionDetailsViewController();
    EXPECT_EQ(controller->sharedConnectionDetailsViewController(), details);
    EXPECT_EQ(made, 5);
    // The makers capture made by reference, so they are cleared before it goes out of scope.
    for (Sheet sheet : {Sheet::Import, Sheet::Export, Sheet::RecycleBin, Sheet::ConnectionDetails})
        VornTabbedWindowController::setSheetMaker(sheet, nullptr);
}

TEST_F(VornTabbedWindowControllerTest, LastTabClosedDetachesThePanes)
{
    // Closing the last tab is expected to detach each stateful pane exactly once.
    controller->clearControllers();
    EXPECT_EQ(stateful[int(Pane::Browser)]->detaches, 1);
    EXPECT_EQ(stateful[int(Pane::Resultset)]->detaches, 1);
    EXPECT_EQ(stateful[int(Pane::InfoColumn)]->detaches, 1);
    // The status bar and the log pane hold the closed document's manager and log otherwise.
    EXPECT_EQ(stateful[int(Pane::Logger)]->detaches, 1);
    EXPECT_EQ(stateful[int(Pane::Status)]->detaches, 1);
}

TEST(VornWindowPlacementTest, WidthAndCascade)
{
    struct Width {
        int screen, window, expected;
    };
    // Each row is screen width, proposed window width, expected width. A 1000-wide window becomes
    // 1100 on screens 1280 and 1440 wide and stays 1000 on a 1200-wide screen; a 1010-wide window
    // is left as it is.
    const Width widths[] = {{1440, 1000, 1100}, {1280, 1000, 1100}, {1200, 1000, 1000}, {1440, 1010, 1010}};
    for (const Width &w : widths)
        EXPECT_EQ(DocumentWindowPlacement::adjustedWindowWidth(w.screen, w.window), w.expected)
            << w.screen << " " << w.window;

    struct First {
        QSize available, expected;
    };
    const First firsts[] = {
        // A full HD screen: most of it, not a small window in its middle.
        {{1920, 1050}, {1440, 840}},
        {{1280, 800}, {1100, 700}},
        // A small screen keeps the default as far as it fits.
        {{1024, 600}, {1000, 600}},
    };
    for (const First &f : firsts)
        EXPECT_EQ(DocumentWindowPlacement::firstWindowSize(f.available), f.expected)
            << f.available.width() << "x" << f.available.height();

    const QSize size(1000, 700);
    const QRect screen(0, 0, 1440, 900);
    // With no other windows there is nothing to cascade from, so no position is returned.
    EXPECT_FALSE(DocumentWindowPlacement::cascadeTopLeft({}, size, screen));
    struct Cascade {
        QList<QRect> others;
        QPoint expected;
    };
    // The expected points fit x = rightmost left edge + 20, pulled back so the right edge stays on
    // screen, and y = lowest bottom edge − height + 1 − 36, never above 0. For the third case: 600
    // + 20 + 1000 > 1440, so x = 440; 799 − 700 + 1 − 36 = 64.
    const Cascade cascades[] = {
        // Rightmost left edge 300, lowest bottom edge 200 + 700 - 1: 20 right of it, 36 above it.
        {{QRect(100, 200, 1000, 700), QRect(300, 50, 1000, 700)}, QPoint(320, 200 - 36)},
        // A window as tall as the space above the lowest bottom edge stays below the screen's top.
        {{QRect(100, 20, 1000, 700)}, QPoint(120, 0)},
        // Far right: the window keeps its right edge on the screen.
        {{QRect(600, 100, 1000, 700)}, QPoint(440, 64)},
    };
    for (const Cascade &c : cascades) {
        const auto cascaded = DocumentWindowPlacement::cascadeTopLeft(c.others, size, screen);
        ASSERT_TRUE(cascaded);
        EXPECT_EQ(*cascaded, c.expected);
    }
}

// The main window with its panes (placeholders where a pane's own controller is still to come)
// and toolbar, saved as a picture for people to look at.
TEST(VornMainWindowPictureTest, ScreenshotOfTheMainWindow)
{
    // This test has no fixture, so it sets the panel preferences itself and installs no pane
    // makers.
    UserDefaults::standard().setObject(true, "startWithBrowserPanel");
    UserDefaults::standard().setObject(true, "startWithInfoPanel");
    FakeDocument document(0xAF);
    auto *controller = new VornTabbedWindowController;
    controller->loadWindow();
    document.makeWindowControllers(controller, false);
    controller->window()->resize(1200, 760);
    controller->window()->show();
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // Both content panes are shown without animation, so the picture is taken with them already in
    // place.
    controller->contentSplitView()->setViewAEnabled(true, false);
    controller->contentSplitView()->setViewBEnabled(true, false);
    SimpleTextController text(std::make_shared<FakeVornRootClient>());
    text.setText("CREATE TABLE customers (\n    id INTEGER PRIMARY KEY,\n    name VARCHAR(80) NOT NULL\n);");
    // The text view gets a local text controller so the centre shows SQL; it is taken back before
    // that local is destroyed.
    controller->simpleTextViewController()->setSimpleTextController(&text);
    controller->setSimpleTextView();
    controller->updateToolbar();

    // grab renders the window's widgets into a pixmap, and the width check confirms the picture
    // covers the whole window.
    const QImage shot = controller->window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), 1200);
    EXPECT_EQ(controller->mainSplitView()->extentOf(controller->mainSplitView()->viewA()), 220);
    // Pictures go into a test-artifacts folder, created if missing, under VORN_BUILD_DIR, or under
    // the system temp folder when that variable is unset.
    const QString folder = qEnvironmentVariable("VORN_BUILD_DIR", QDir::tempPath()) + "/test-artifacts";
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/main-window.png"));
    controller->simpleTextViewController()->setSimpleTextController(nullptr);
    delete controller;
}

} // namespace

#include "VornTabbedWindowControllerTest.moc"
