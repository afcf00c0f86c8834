/*
 * Tests how an AdvancedWindow closes, handles Escape, toggles full screen and draws as active,
 * using fake delegates and views that count the calls they receive. A closing delegate together
 * with the close-tab override turns a close into a fade, followed by windowWillClose and later
 * advancedWindowDidClose. A window with only a tab delegate passes closes to that delegate and
 * stays open. Fade timing is judged against a second reference window whose fade starts later, so
 * no test depends on how long a fade lasts.
 */
#include "kit/AdvancedWindow.h"
#include "WaitFor.h"
#include "kit/AdvancedWindowKeyAwareView.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Serves as both the tab delegate and the closing delegate, and counts each callback so a test can
// tell which close path ran and how often.
struct Delegate : AdvancedWindowDelegate, AdvancedWindowClosingDelegate {
    int closeAll = 0;
    int closeTab = 0;
    int willClose = 0;
    int didClose = 0;
    void closeAllTabs() override { ++closeAll; }
    void performCloseTab() override { ++closeTab; }
    void windowWillClose() override { ++willClose; }
    void advancedWindowDidClose(AdvancedWindow *) override { ++didClose; }
};

struct AwareView : QWidget, AdvancedWindowKeyAwareView {
    using QWidget::QWidget;
    int told = 0;
    void windowKeyChanged(bool) override { ++told; }
};

// An item view that is also key-aware, used to show that item views are passed over even when they
// could listen.
struct AwareTable : QTableView, AdvancedWindowKeyAwareView {
    using QTableView::QTableView;
    int told = 0;
    void windowKeyChanged(bool) override { ++told; }
};

} // namespace

TEST(AdvancedWindow, CloseTabOverrideClosesWithFadeThenTellsClosingDelegate)
{
    AdvancedWindow window;
    Delegate delegate;
    window.setDelegate(&delegate);
    window.setClosingDelegate(&delegate);
    window.setEnableCloseTabOverride(true);
    window.show();
    window.performCloseTab();
    EXPECT_TRUE(window.isVisible()); // still fading
    WAIT_FOR(!window.isVisible());
    // Once the fade has hidden the window, its opacity is back at 1.0.
    EXPECT_EQ(window.windowOpacity(), 1.0);
    EXPECT_EQ(delegate.willClose, 1);
    WAIT_FOR(delegate.didClose == 1);
    // When the override handles the close, neither tab callback runs.
    EXPECT_EQ(delegate.closeAll + delegate.closeTab, 0);
}

TEST(AdvancedWindow, TabbedWindowHandsCloseAndCloseTabToItsDelegate)
{
    AdvancedWindow window;
    Delegate delegate;
    window.setDelegate(&delegate);
    window.show();
    window.performCloseTab();
    window.performClose();
    window.close(); // as the title bar's close button does
    // performClose and a plain close() each reach closeAllTabs, which makes 2, and performCloseTab
    // reaches the delegate once. None of them hides the window.
    EXPECT_EQ(delegate.closeTab, 1);
    EXPECT_EQ(delegate.closeAll, 2);
    EXPECT_TRUE(window.isVisible());
}

TEST(AdvancedWindow, EscapeClosesOnlyWhenAllowed)
{
    AdvancedWindow window;
    Delegate delegate;
    window.setClosingDelegate(&delegate);
    window.setEnableCloseTabOverride(true);
    window.show();
    // Another window starts its fading close right after the Escape: once it has closed, a close
    // the Escape had started would have ended too.
    AdvancedWindow reference;
    Delegate referenceDelegate;
    reference.setClosingDelegate(&referenceDelegate);
    reference.show();
    // Escape does nothing while closing by cancel is off. The reference window's finished fade
    // marks the point by which a fade started by Escape would also have finished.
    QTest::keyClick(&window, Qt::Key_Escape);
    reference.closeWindow();
    ASSERT_WAIT_FOR_EQ(referenceDelegate.didClose, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(delegate.didClose, 0);

    // With closing by cancel on, Escape starts the fading close, and the closing delegate hears of
    // it.
    window.setEnableCloseByCancel(true);
    QTest::keyClick(&window, Qt::Key_Escape);
    WAIT_FOR(!window.isVisible());
    WAIT_FOR(delegate.didClose == 1);
}

// "Welcome to Vorn" chosen just after the welcome window began to close (opening a file closes it) shows
// the window again: the close it was fading into must not take it away a moment later.
TEST(AdvancedWindow, AWindowShownAgainWhileItFadesOutStays)
{
    AdvancedWindow window;
    Delegate delegate;
    window.setClosingDelegate(&delegate);
    window.show();
    window.closeWindow();
    // Showing the window during its fade calls off the pending close, so neither closing callback
    // runs and opacity stays at 1.0.
    window.show();
    // A window that starts its fade after it has ended its own: by then the first fade would have closed.
    AdvancedWindow reference;
    Delegate referenceDelegate;
    reference.setClosingDelegate(&referenceDelegate);
    reference.show();
    reference.closeWindow();
    ASSERT_WAIT_FOR_EQ(referenceDelegate.didClose, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowOpacity(), 1.0);
    EXPECT_EQ(delegate.willClose + delegate.didClose, 0);

    // After a close was called off, a later closeWindow still fades and reports as usual.
    window.closeWindow();
    WAIT_FOR(!window.isVisible());
    WAIT_FOR(delegate.didClose == 1);
}

TEST(AdvancedWindow, FullScreenToggleOnlyWhileEnabled)
{
    AdvancedWindow window;
    window.show();
    // Toggling does nothing while full screen is disabled. Once it is enabled, each toggle
    // switches full screen on or off.
    window.setEnableFullScreen(false);
    window.toggleFullScreen();
    EXPECT_FALSE(AdvancedWindow::isFullScreen(&window));
    window.setEnableFullScreen(true);
    window.toggleFullScreen();
    EXPECT_TRUE(AdvancedWindow::isFullScreen(&window));
    window.toggleFullScreen();
    EXPECT_FALSE(AdvancedWindow::isFullScreen(&window));
}

TEST(AdvancedWindow, KeyChangesReachAwareViewsButNotItemViews)
{
    AdvancedWindow window;
    auto *central = new AwareView;
    window.setCentralWidget(central);
    auto *inner = new AwareView(central);
    auto *table = new AwareTable(central);
    auto *insideTable = new AwareView(table->viewport());
    // Each key-aware widget under the central widget is told once. An item view is not told, and
    // neither is a widget inside its viewport.
    window.redrawKeyViews();
    EXPECT_EQ(central->told, 1);
    EXPECT_EQ(inner->told, 1);
    EXPECT_EQ(table->told, 0);
    EXPECT_EQ(insideTable->told, 0);
}

TEST(AdvancedWindow, ActiveLookFollowsActivationAndUtilityWindows)
{
    AdvancedWindow window;
    auto *view = new QWidget;
    window.setCentralWidget(view);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A view draws as active only while its own window is the active one.
    EXPECT_TRUE(AdvancedWindow::viewShouldDrawAsActive(view));
    AdvancedWindow other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(AdvancedWindow::viewShouldDrawAsActive(view));
    QWidget panel(nullptr, Qt::Tool);
    // A tool window counts as active even though it was never shown.
    EXPECT_TRUE(AdvancedWindow::windowShouldDrawAsActive(&panel));
}
