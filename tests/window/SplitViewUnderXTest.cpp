// Panes sliding in and out (the SQL editor on Ctrl+Y, the log on Ctrl+Shift+Y) on a real desktop with
// openbox: a maximised window stays maximised where it is, and a window of its own size keeps its
// place and size, on the screen.
#include "DesktopChild.h"
#include "WaitFor.h"

#include "kit/AdvancedWindow.h"
#include "window/ContentSplitView.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// A window whose centre is the content split view, editor above and log below, both hidden.
class SplitWindow
{
public:
    SplitWindow()
    {
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        split = new ContentSplitView;
        split->setView(new QPlainTextEdit(QStringLiteral("select 1")), 0);
        split->setView(new QPlainTextEdit(QStringLiteral("the log")), 2);
        layout->addWidget(split);
        window.setCentralWidget(central);
        window.setWindowTitle(QStringLiteral("Split"));
    }

    // Shows a pane and hides it again as the commands do, each time until the slide has ended; then
    // gives the window manager time to answer a changed window.
    void toggleEachPane()
    {
        for (bool lower : {false, true}) {
            for (bool show : {true, false}) {
                if (lower)
                    split->setViewBEnabled(show);
                else
                    split->setViewAEnabled(show);
                ASSERT_WAIT_FOR(!split->isAnimating());
            }
        }
    }

    AdvancedWindow window;
    ContentSplitView *split = nullptr;
};

QRect available(const QWidget &window)
{
    return window.screen()->availableGeometry();
}

bool onScreen(const QWidget &window)
{
    return available(window).contains(window.frameGeometry());
}

} // namespace

TEST(SplitViewUnderX, SlidingPanesLeavesAMaximisedWindowMaximised)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    SplitWindow split;
    split.window.resize(700, 500);
    split.window.showMaximized();
    ASSERT_WAIT_FOR(split.window.isMaximized() && split.window.width() > 700);
    const QRect maximised = split.window.frameGeometry();
    ASSERT_NO_FATAL_FAILURE(split.toggleEachPane());
    // The window manager takes its time to answer a window that changed its size limits.
    VORN_WAIT_UNTIL(!split.window.isMaximized() || split.window.frameGeometry() != maximised, 1500);
    EXPECT_TRUE(split.window.isMaximized());
    EXPECT_EQ(split.window.frameGeometry(), maximised);
    EXPECT_TRUE(onScreen(split.window));
}

TEST(SplitViewUnderX, SlidingPanesKeepsAWindowsPlaceAndSize)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    SplitWindow split;
    split.window.resize(800, 600);
    split.window.move(120, 90);
    split.window.show();
    // Placed once the window manager has put its frame around it.
    ASSERT_WAIT_FOR(split.window.isVisible() && split.window.frameGeometry() != split.window.geometry());
    const QRect placed = split.window.frameGeometry();
    ASSERT_NO_FATAL_FAILURE(split.toggleEachPane());
    VORN_WAIT_UNTIL(split.window.frameGeometry() != placed, 1500);
    EXPECT_EQ(split.window.frameGeometry(), placed);
    EXPECT_TRUE(onScreen(split.window));
}
