/*
 * Tests of the tab bar, by two routes: its static layout functions are checked against tables of
 * worked numbers, and real windows are built through TestWindowController with a real Tabbar,
 * shown on screen and filled with TestDocument tabs. Drags run through beginTabDrag, then Qt drag
 * events sent straight to a bar, then endTabDrag, and the tests read the resulting tab order and
 * window count. The fixture resets two shared preferences before each test, deletes every listed
 * window controller afterwards, and holds the documents for the length of the test. Badge and
 * label tests build a lone Tab without a bar.
 */
#include "TabsTestSupport.h"
#include "WaitFor.h"

#include "kit/TabDragWindow.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "tabs/Tab.h"
#include "tabs/Tabbar.h"

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// UserDefaults::standard() is shared by every test, and several tests change the tab bar
// preferences, so SetUp puts both back to the out-of-the-box values before each test.
class TabbarTest : public ::testing::Test
{
protected:
    // The bar as it is set out of the box: shown with a single tab, which takes the full width.
    void SetUp() override
    {
        UserDefaults::standard().setObject(true, PreferenceKey::alwaysShowTabbar);
        UserDefaults::standard().setObject(false, PreferenceKey::collapseSingleTab);
    }

    // Deletes every controller that allWindowControllers lists, which includes windows a torn-off
    // tab opened during the test; the tear-off test also calls it by hand so that each of its
    // cases starts with no windows.
    void TearDown() override
    {
        for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers())
            delete controller;
    }

    // The window is placed 40 px below `at`, is width by 300 px, and must be exposed before tabs
    // are added. EXPECT_TRUE is used because gtest's ASSERT macros only work in functions that
    // return void.
    TestWindowController *windowWith(int tabs, int width = 1000, QPoint at = {0, 0})
    {
        auto *controller = new TestWindowController;
        controller->realTabbar = true;
        controller->loadWindow();
        controller->window()->setGeometry(QRect(at + QPoint(0, 40), QSize(width, 300)));
        controller->window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        for (int i = 0; i < tabs; ++i) {
            // The number comes from documents_.size() before the push, so names run on across
            // windows: after a 3-tab window (T0 to T2), the next window's first tab is T3.
            documents_.push_back(std::make_unique<TestDocument>(QString("T%1").arg(documents_.size())));
            documents_.back()->makeWindowControllers(controller, false);
        }
        // Lays the bar out once the tabs exist, so tests can read tab geometry straight away.
        bar(controller)->reEvaluateTabs(false);
        return controller;
    }

    // The static_cast relies on realTabbar having been set in windowWith, which makes the
    // controller's bar a Tabbar.
    static Tabbar *bar(TabbedWindowController *controller)
    {
        return static_cast<Tabbar *>(controller->tabbar());
    }

    static QStringList names(const TabbedWindowController *controller)
    {
        QStringList result;
        for (const TabbedDocument *document : controller->documents())
            result << document->contextDisplayName();
        return result;
    }

    // Owns the documents until the fixture is destroyed, which happens after TearDown has deleted
    // the controllers.
    std::vector<std::unique_ptr<TestDocument>> documents_;
};

} // namespace

// Worked numbers: at 1000 px and 3 tabs the shares are 322, 322 and 324, summing to 968, and the
// add button starts at 968, leaving it 32 px. Two tabs stop at 384 each and the add button follows
// them at 768. At 200 px one tab gets 168 (200 - 32); at 100 px it is hidden and the button sits
// at 68; at 20 px the origin stays at 0 rather than going negative.
TEST(TabbarLayout, WidthsOverflowAndAddButton)
{
    struct Case {
        int barWidth;
        int tabs;
        bool foreign;
        QList<int> widths;
        int visible;
        int addOrigin;
        bool collapse = false; // a single tab takes the narrowest width
    };
    // In the foreign row the hovering tab takes a share as if there were a third tab, but the add
    // button origin still counts only the two real tabs (768).
    const Case cases[] = {
        {1000, 2, false, {384, 384}, 2, 768},
        {1000, 3, false, {322, 322, 324}, 3, 968},
        {1000, 8, false, {136, 136, 136, 136, 136, 136, 152, 0}, 7, 968},
        {1000, 2, true, {322, 324}, 2, 768}, // room made for a foreign tab hovering
        {1000, 0, false, {}, 0, 0},
        {200, 1, false, {168}, 1, 168},
        {100, 1, false, {0}, 0, 68}, // too narrow for one tab: hidden, no division by zero
        {40, 3, false, {0, 0, 0}, 0, 8},
        {20, 2, false, {0, 0}, 0, 0},
        {1000, 1, false, {128}, 1, 128, true},
        {200, 1, false, {128}, 1, 128, true},
        {100, 1, false, {0}, 0, 68, true},
        {1000, 2, false, {384, 384}, 2, 768, true}, // only a single tab collapses
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 wide, %2 tabs%3")
                         .arg(c.barWidth)
                         .arg(c.tabs)
                         .arg(c.collapse ? ", collapsed" : "")
                         .toStdString());
        // A width of 0 marks a tab that does not fit: with 8 tabs at 1000 px, seven shares fill
        // the 968 px and the eighth gets 0.
        QList<int> widths;
        for (int i = 0; i < c.tabs; ++i)
            widths << Tabbar::tabWidthFor(i, c.tabs, c.foreign, c.barWidth, c.collapse);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(Tabbar::visibleTabCountFor(c.tabs, c.barWidth), c.visible);
        EXPECT_EQ(Tabbar::addTabOriginFor(c.tabs, c.barWidth, c.collapse), c.addOrigin);
    }
}

// Eight tabs at 1000 px: seven fit (six of 136 and one of 152), the eighth is hidden, and the last
// shown tab is the one flagged as extensionTab.
TEST_F(TabbarTest, OverflowingTabsGoBehindTheMenuAndTheActiveOneIsKeptInView)
{
    TestWindowController *controller = windowWith(8);
    Tabbar *tabbar = bar(controller);
    ASSERT_EQ(tabbar->width(), 1000);
    ASSERT_EQ(tabbar->allTabs().size(), 8);
    // The tab is drawn one pixel wider than its 136 share, so it is 137 wide.
    EXPECT_EQ(tabbar->allTabs().at(0)->geometry(), QRect(0, 0, 137, 24)); // drawn one wider
    EXPECT_EQ(tabbar->allTabs().at(6)->geometry(), QRect(816, 0, 153, 24));
    EXPECT_TRUE(tabbar->allTabs().at(7)->isHidden());
    EXPECT_TRUE(tabbar->allTabs().at(6)->extensionTab());
    EXPECT_FALSE(tabbar->allTabs().at(5)->extensionTab());
    EXPECT_EQ(tabbar->addTabTab()->x(), 968);

    // The last tab opened became active and was moved into view.
    EXPECT_EQ(names(controller), (QStringList{"T0", "T1", "T2", "T3", "T4", "T5", "T7", "T6"}));
    // The caller owns the returned menu, so the unique_ptr deletes it when the test ends. The menu
    // lists only the hidden tab, T6, unchecked because it is not the active tab.
    std::unique_ptr<QMenu> menu(tabbar->extendedTabsMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), "T6");
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    // Triggering the action swaps T6 into place 6, the last shown place, and makes it the active
    // tab.
    menu->actions().at(0)->trigger(); // activates it, and it moves to the last shown place
    EXPECT_EQ(controller->activeDocument()->contextDisplayName(), "T6");
    EXPECT_EQ(controller->activeTab(), 6);
    EXPECT_EQ(tabbar->allTabs().at(6)->title(), "T6");
    EXPECT_TRUE(tabbar->allTabs().at(6)->activeTab());
}

// A name is shown as it is: a '&' in it is no mnemonic of the overflow menu.
TEST_F(TabbarTest, AnAmpersandInATitleShowsInTheOverflowMenuAsItIs)
{
    // Six tabs plus two more make eight. Opening T7 after R&D puts T7 in the last shown place and
    // pushes R&D to the hidden eighth place, so R&D is the single entry in the overflow menu.
    TestWindowController *controller = windowWith(6);
    for (const char *name : {"R&D", "T7"}) { // the last opened takes the last shown place
        documents_.push_back(std::make_unique<TestDocument>(name));
        documents_.back()->makeWindowControllers(controller, false);
    }
    ASSERT_EQ(names(controller).last(), "R&D");
    std::unique_ptr<QMenu> menu(bar(controller)->extendedTabsMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    // The '&' is doubled so Qt draws it literally, which leaves the text with no mnemonic.
    EXPECT_EQ(menu->actions().at(0)->text(), "R&&D");
    EXPECT_TRUE(QKeySequence::mnemonic(menu->actions().at(0)->text()).isEmpty());
}

// With one tab the bar shows only while it is always to be shown; with more it always shows. A hidden
// bar leaves its room to the window's content.
TEST_F(TabbarTest, TheBarHidesForASingleTabOnlyWhenNotAlwaysShown)
{
    // Set before the window is built, overriding the value SetUp gave. ASSERT_WAIT_FOR polls
    // because the content area may move to its new place only after further event processing.
    UserDefaults::standard().setObject(false, PreferenceKey::alwaysShowTabbar);
    TestWindowController *controller = windowWith(1);
    Tabbar *tabbar = bar(controller);
    EXPECT_TRUE(tabbar->isHidden());
    ASSERT_WAIT_FOR(controller->mainContent()->y() == 0);

    documents_.push_back(std::make_unique<TestDocument>("T1"));
    documents_.back()->makeWindowControllers(controller, false);
    EXPECT_FALSE(tabbar->isHidden());
    ASSERT_WAIT_FOR(controller->mainContent()->y() == Tabbar::barHeight);
    // Closing back down to one tab hides the bar again while the preference is off.
    controller->closeTab(1);
    ASSERT_EQ(controller->documents().size(), 1);
    EXPECT_TRUE(tabbar->isHidden());

    // Changed while the window is open: it follows when told its tabs changed.
    UserDefaults::standard().setObject(true, PreferenceKey::alwaysShowTabbar);
    // Changing the preference alone is not enough; the bar follows it once documentsUpdated is
    // called.
    controller->documentsUpdated();
    EXPECT_FALSE(tabbar->isHidden());
    ASSERT_WAIT_FOR(controller->mainContent()->y() == Tabbar::barHeight);
}

// A single tab collapses to the narrowest tab when the setting says so, and the add button follows it;
// a second tab brings both back to the usual widths.
TEST_F(TabbarTest, ASingleTabCollapsesToTheNarrowestWidthWhenSet)
{
    // With collapse on, one tab is 128 + 1 drawn wide with the add button at 128; a second tab
    // restores the full 384 widths with the button at 768.
    const struct {
        bool collapse;
        int tabs;
        int firstWidth; // drawn one wider than the tab's share
        int addOrigin;
    } cases[] = {
        {true, 1, Tabbar::minimumTabWidth + 1, Tabbar::minimumTabWidth},
        {true, 2, Tabbar::fullTabWidth + 1, 2 * Tabbar::fullTabWidth},
        {false, 1, Tabbar::fullTabWidth + 1, Tabbar::fullTabWidth},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 tabs, collapse %2").arg(c.tabs).arg(c.collapse).toStdString());
        UserDefaults::standard().setObject(c.collapse, PreferenceKey::collapseSingleTab);
        TestWindowController *controller = windowWith(c.tabs);
        controller->documentsUpdated();
        Tabbar *tabbar = bar(controller);
        EXPECT_EQ(tabbar->allTabs().at(0)->geometry(), QRect(0, 0, c.firstWidth, Tabbar::barHeight));
        EXPECT_EQ(tabbar->addTabTab()->x(), c.addOrigin);
        // Deleted here so that each case's window is gone before the next case builds its own.
        delete controller;
    }
}

// Three tabs share 968 px as 322, 322 and 324, so x 330 falls in the second tab (322 to 643). x
// 980 falls in the add button's 32 px (968 to 1000) and leaves the active tab at 1.
TEST_F(TabbarTest, ClicksAndCtrlDigitsActivateTabs)
{
    TestWindowController *controller = windowWith(3);
    Tabbar *tabbar = bar(controller);
    QTest::mouseClick(tabbar, Qt::LeftButton, Qt::NoModifier, QPoint(330, 10));
    EXPECT_EQ(controller->activeTab(), 1);
    QTest::mouseClick(tabbar, Qt::LeftButton, Qt::NoModifier, QPoint(980, 10)); // the add button's place
    EXPECT_EQ(controller->activeTab(), 1);
    EXPECT_EQ(tabbar->allTabs().at(2)->activationKeyEquivalent(), "3");
    // The add button reports -2 as its activation key, while the tabs carry digit keys starting at
    // "1".
    EXPECT_EQ(tabbar->addTabTab()->activationKey(), -2);
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // Ctrl+3 targets index 2, because the digits count from 1.
    QTest::keyClick(controller->window(), Qt::Key_3, Qt::ControlModifier);
    WAIT_FOR((controller->activeTab()) == (2)); // the button clicks itself a moment later
    // Each tab advertises one Ctrl+digit shortcut, and the add button advertises "t".
    QList<VisualShortcut> shortcuts = tabbar->allTabs().at(0)->visualShortcuts();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts[0].keyEquivalent, "1");
    EXPECT_EQ(shortcuts[0].modifierFlags, Qt::ControlModifier);
    EXPECT_EQ(tabbar->addTabTab()->visualShortcuts().at(0).keyEquivalent, "t");
    EXPECT_TRUE(tabbar->allTabs().at(0)->activeTab() == false && tabbar->allTabs().at(2)->activeTab());
}

TEST_F(TabbarTest, TabsBeyondNineHaveTwoDigitKeysThatNoKeyMatches)
{
    // A 3000 px bar keeps all eleven tabs visible. The eleventh is labelled "11", a key that no
    // single keystroke produces.
    TestWindowController *controller = windowWith(11, 3000);
    Tab *eleventh = bar(controller)->allTabs().at(10);
    EXPECT_EQ(eleventh->activationKeyEquivalent(), "11");
    EXPECT_EQ(eleventh->visualShortcuts().at(0).keyEquivalent, "11");
}

TEST(Tab, BadgeStates)
{
    // The check takes precedence over the alert when both are set, and clearing the alert alone
    // leaves the badge visible because success still holds.
    Tab tab(QRect(0, 0, 200, 24));
    tab.setHasAlert(true);
    EXPECT_TRUE(tab.isBadgeVisible());
    EXPECT_TRUE(tab.badgeImageName().endsWith("TabAlert"));
    EXPECT_TRUE(tab.isPulsing());
    tab.setHasSuccess(true);
    EXPECT_TRUE(tab.badgeImageName().endsWith("TabCheck")); // the check wins
    tab.setHasAlert(false);
    EXPECT_TRUE(tab.isBadgeVisible()); // success still holds
    EXPECT_TRUE(tab.badgeImageName().endsWith("TabCheck"));
    tab.setHasSuccess(false);
    EXPECT_FALSE(tab.isBadgeVisible());
    tab.setIsBusy(true);
    EXPECT_TRUE(tab.isSpinnerVisible());
    tab.setIsBusy(false);
    EXPECT_FALSE(tab.isSpinnerVisible());

    Tab quiet(QRect(0, 0, 200, 24));
    quiet.setAnimate(false); // as during the bar's layout pass
    quiet.setHasAlert(true);
    EXPECT_FALSE(quiet.isPulsing());
    quiet.setAnimate(true);
    quiet.setHasSuccess(true);
    EXPECT_TRUE(quiet.isPulsing());
}

TEST(Tab, LabelDotAndTitlePlacement)
{
    // The label preferences are set by their raw string keys.
    UserDefaults::standard().setObject(true, "showColorLabelTabs");
    UserDefaults::standard().setObject(false, "showColorLabelTabsWide");
    QWidget host;
    // A 200-character title overflows the tab, so the text starts at x 34, the right edge of the
    // 12 px label dot at x 22.
    auto *tab = new Tab(QRect(0, 0, 300, 24), &host);
    host.show();
    tab->setLabel(2);
    tab->setTitle(QString(200, QChar('W'))); // far wider than the tab
    Tab::Layout layout = tab->layoutForDrawing();
    EXPECT_EQ(layout.labelMark, QRectF(22, 6, 12, 12));
    EXPECT_EQ(layout.text.x(), 34);
    tab->setTitle("ab");
    layout = tab->layoutForDrawing();
    // A short title is centred, and the dot moves with it to sit against the text's left edge.
    EXPECT_GT(layout.text.x(), 100); // centred
    EXPECT_EQ(layout.labelMark.right(), layout.text.x());
    tab->setLabel(0);
    EXPECT_TRUE(tab->layoutForDrawing().labelMark.isNull());
    UserDefaults::standard().setObject(true, "showColorLabelTabsWide");
    tab->setLabel(3);
    layout = tab->layoutForDrawing();
    EXPECT_TRUE(layout.wideLabel);
    // With wide labels on and an empty title, the label mark comes out null and is not drawn.
    tab->setTitle("");
    EXPECT_TRUE(tab->layoutForDrawing().labelMark.isNull()); // too small to draw
    // The wide-label preference is switched back off before the test ends.
    UserDefaults::standard().setObject(false, "showColorLabelTabsWide");
    EXPECT_TRUE(Tab::imageForLabel(0).isNull());
    EXPECT_EQ(Tab::imageForLabel(5).size(), QSize(16, 16));
}

// The source window sits at the top and the target 400 px lower. Each bar is 1000 wide, and the
// three source tabs share 968 px, so x 340 lies in tab 1 (322 to 643). Tab 2, opened last, is
// active at first, so the first beginTabDrag on tab 1 is refused.
TEST_F(TabbarTest, DraggedTabMovesAlongItsBarOrIntoAnotherWindow)
{
    TestWindowController *source = windowWith(3, 1000, {0, 0});
    TestWindowController *target = windowWith(1, 1000, {0, 400});
    Tabbar *from = bar(source);
    Tabbar *to = bar(target);
    EXPECT_FALSE(from->beginTabDrag(QPoint(340, 10), QPoint(345, 10))); // only the active tab moves
    source->activateTab(1);
    // The field's text shows that the tab's state travels with it into the other window.
    source->field->setText("state of T1");
    ASSERT_TRUE(from->beginTabDrag(QPoint(340, 10), QPoint(345, 10)));
    EXPECT_EQ(from->currentDragDraggingTabNo(), 1);
    EXPECT_TRUE(from->allTabs().at(1)->currentlyBeingDragged());

    // Over the other bar, a gap opens where it would land.
    QMimeData mime;
    // The bar accepts this drag type only while a drag of its own is running; the test on
    // registered items shows the same data refused when no drag is running.
    mime.setData(Tabbar::tabDragType, "Tab");
    QDragEnterEvent enter(QPoint(600, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(to->receivingForeignDrag());
    EXPECT_EQ(from->currentDragWindow()->snappingTabBar(), to);
    QDragMoveEvent move(QPoint(700, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &move);
    // The target has one tab, so hovering at x 700, past it, gives place 1. The drop then puts T1
    // after T3.
    EXPECT_EQ(from->foreignTabHoverLocation(), 1); // capped at the bar's number of tabs
    QDropEvent drop(QPointF(700, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &drop);
    EXPECT_TRUE(drop.isAccepted());
    from->endTabDrag();
    EXPECT_EQ(names(source), (QStringList{"T0", "T2"}));
    EXPECT_EQ(names(target), (QStringList{"T3", "T1"}));
    EXPECT_EQ(target->field->text(), "state of T1");
    EXPECT_EQ(from->currentDragWindow(), nullptr);

    // Along its own bar: dropped past the last tab, it lands at the last place.
    source->activateTab(0);
    ASSERT_TRUE(from->beginTabDrag(QPoint(10, 10), QPoint(15, 10)));
    QDragMoveEvent along(QPoint(900, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enterOwn(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The enter event is sent before the move so that the bar takes the drag and the move that
    // follows is handled.
    QApplication::sendEvent(from, &enterOwn);
    QApplication::sendEvent(from, &along);
    from->endTabDrag();
    EXPECT_EQ(names(source), (QStringList{"T2", "T0"}));
}

// The press at (400, 12) is on tab 1, the active one, and the second point is where the pointer
// already is when the drag starts. A tab that leaves its bar ends in a new window, so the
// controller count is 3 minus the tabs staying: 1 when both stay, 2 after a tear-off.
TEST_F(TabbarTest, ATabDraggedOffTheBarBeforeTheDragStartedTearsOff)
{
    // A fast drag leaves the bar before the drag starts, so the bar never sees it go.
    struct Case {
        const char *name;
        QPoint pointerAtStart;
        QStringList staying;
    };
    const Case cases[] = {
        {"still over the bar: dropped back on it", {420, 12}, {"T0", "T1"}},
        {"below the bar already", {420, 200}, {"T0"}},
        {"above the window already", {420, -300}, {"T0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing documents_ makes the names start again at T0 in each case.
        documents_.clear();
        TearDown();
        TestWindowController *controller = windowWith(2);
        Tabbar *tabbar = bar(controller);
        ASSERT_EQ(controller->activeTab(), 1);
        ASSERT_TRUE(tabbar->beginTabDrag(QPoint(400, 12), c.pointerAtStart));
        EXPECT_EQ(tabbar->currentDragWindow()->snappingTabBar() == tabbar, c.staying.size() == 2);
        tabbar->endTabDrag();
        EXPECT_EQ(names(controller), c.staying);
        EXPECT_EQ(TabbedWindowController::allWindowControllers().size(), 3 - c.staying.size());
    }
}

TEST_F(TabbarTest, AFreeDraggedTabComingBackOverItsBarStaysInIt)
{
    TestWindowController *controller = windowWith(2);
    Tabbar *tabbar = bar(controller);
    // Starting with the pointer at y 250 takes the tab off the bar into a free-moving window from
    // the outset.
    ASSERT_TRUE(tabbar->beginTabDrag(QPoint(400, 12), QPoint(400, 250)));
    QMimeData mime;
    mime.setData(Tabbar::tabDragType, "Tab");
    // Entering the bar again at x 60 makes the bar the snapping target again. The move at x 60
    // then places the dragged tab first, and no extra window stays open.
    QDragEnterEvent back(QPoint(60, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabbar, &back);
    EXPECT_TRUE(back.isAccepted());
    EXPECT_EQ(tabbar->currentDragWindow()->snappingTabBar(), tabbar);
    QDragMoveEvent over(QPoint(60, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabbar, &over);
    tabbar->endTabDrag();
    EXPECT_EQ(names(controller), (QStringList{"T1", "T0"}));
    EXPECT_EQ(TabbedWindowController::allWindowControllers().size(), 1);
}

TEST_F(TabbarTest, OnlyRegisteredItemsAndOwnTabsAreTaken)
{
    TestWindowController *controller = windowWith(1);
    Tabbar *tabbar = bar(controller);
    // With a single 384 px tab, the add button covers 384 to 416, so x 900 is empty bar.
    const QPoint free(900, 10); // right of the add button: the bar itself
    QMimeData tab;
    tab.setData(Tabbar::tabDragType, "Tab"); // no drag of ours running: from another process
    QDragEnterEvent foreignTab(free, Qt::MoveAction, &tab, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabbar, &foreignTab);
    EXPECT_FALSE(foreignTab.isAccepted());

    QMimeData item;
    item.setData("com.ostrel.apps.vorn.filter-item", "payload");
    QDragEnterEvent unregistered(free, Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabbar, &unregistered);
    EXPECT_FALSE(unregistered.isAccepted());

    // Registering the type with the controller is what makes the bar accept it. The accepted drop
    // is then recorded in externalDrops as "type=bytes".
    controller->registerForExternalDragType("com.ostrel.apps.vorn.filter-item");
    QDragEnterEvent registered(free, Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabbar, &registered);
    EXPECT_TRUE(registered.isAccepted());
    QDropEvent drop(free, Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabbar, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Handed on as its type and raw bytes: only whoever knows the type reads them.
    EXPECT_EQ(controller->externalDrops, QStringList{"com.ostrel.apps.vorn.filter-item=payload"});
}

// The bar takes the drag as soon as it enters over a tab, and the tab under the pointer is
// activated. Moves and drops over a tab are refused, and only the add button takes the item.
TEST_F(TabbarTest, ItemsDraggedOverTabsSwitchTabsAndOnlyTheAddButtonTakesThem)
{
    TestWindowController *controller = windowWith(2);
    Tabbar *tabbar = bar(controller);
    controller->registerForExternalDragType("com.ostrel.apps.vorn.filter-item");
    // Only the bar takes drags, so a dragged tab reaches it over its tabs too.
    for (Tab *tab : tabbar->allTabs() + QList<Tab *>{tabbar->addTabTab()})
        EXPECT_FALSE(tab->acceptDrops());

    QMimeData item;
    item.setData("com.ostrel.apps.vorn.filter-item", "payload");
    const QPoint firstTab(100, 10);
    const QPoint addButton(tabbar->addTabTab()->geometry().center());
    // The event is taken as an rvalue so the lambdas below can hand in freshly built events; the
    // result reports whether the bar accepted the event after it was dispatched.
    auto send = [&](QDropEvent &&event) {
        QApplication::sendEvent(tabbar, &event);
        return event.isAccepted();
    };
    auto enter = [&](QPoint at) { return QDragEnterEvent(at, Qt::CopyAction, &item, Qt::LeftButton, {}); };
    auto move = [&](QPoint at) { return QDragMoveEvent(at, Qt::CopyAction, &item, Qt::LeftButton, {}); };
    auto drop = [&](QPoint at) { return QDropEvent(at, Qt::CopyAction, &item, Qt::LeftButton, {}); };

    ASSERT_EQ(controller->activeTab(), 1);
    EXPECT_TRUE(send(enter(firstTab))); // taken by the bar, so that moves follow
    EXPECT_EQ(controller->activeTab(), 0);
    EXPECT_FALSE(send(move(firstTab))); // but not droppable on the tab
    EXPECT_FALSE(send(drop(firstTab)));
    EXPECT_TRUE(controller->externalDrops.isEmpty());

    // A fresh enter starts a new drag before the pointer moves onto the add button.
    send(enter(firstTab));
    EXPECT_TRUE(send(move(addButton)));
    EXPECT_TRUE(send(drop(addButton)));
    EXPECT_EQ(controller->externalDrops, QStringList{"com.ostrel.apps.vorn.filter-item=payload"});
}
