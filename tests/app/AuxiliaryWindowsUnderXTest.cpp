// Where the real program's auxiliary windows stand, on a private X desktop with openbox, driven with real
// keys only, each pressed once: the Query History opens beside a first window that leaves no room beside
// it without hiding the window's toolbar or its info column. Screens are saved in the build folder as
// "tests/AuxiliaryWindows-*.png".
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class AuxiliaryWindowsUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString(); }
    void TearDown() override { save("last"); }

    // Starts the program on the home's document and waits for its window and its connection.
    quint64 startConnected()
    {
        vorn = desktop.startVorn(home.path(), {home.documentPath()});
        const quint64 window = desktop.waitForWindow("demo\\.sql", startMs);
        VORN_WAIT_UNTIL(home.logsHold("Connected with demo.db"), startMs);
        EXPECT_TRUE(home.logsHold("Connected with demo.db")) << "not connected";
        return window;
    }

    quint64 waitForOwnWindow(const QString &title, int timeoutMs = 30000) const
    {
        return desktop.waitForWindowOf(vorn->processId(), title, timeoutMs);
    }

    void save(const QString &name) const
    {
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/AuxiliaryWindows-" + name +
                                  ".png");
    }

    XvfbDesktop desktop{{true, QSize(1920, 1080)}};
    ProgramHome home;
    QProcess *vorn = nullptr;
};

} // namespace

// The first window of a fresh account fills three quarters of a large screen's width, centred: no room
// beside it for the Query History, which then covers the window's lower left corner and leaves its
// toolbar, its tabs and its info column free.
TEST_F(AuxiliaryWindowsUnderXTest, QueryHistoryLeavesTheToolbarAndTheInfoColumnFree)
{
    ASSERT_TRUE(
        home.make("demo", "Demo", "create table people (id integer primary key, name text);").isEmpty());
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.focus(window));
    const QRect frame = desktop.windowGeometry(window);
    ASSERT_GT(frame.width(), 1920 / 2) << "a first window of a large screen";

    ASSERT_TRUE(desktop.key("ctrl+shift+h"));
    const quint64 history = waitForOwnWindow("Query History");
    ASSERT_NE(history, 0u) << "no Query History";
    ASSERT_WAIT_FOR(desktop.focusedWindow() == history);
    ASSERT_TRUE(desktop.handledEvents(history));
    const QRect placed = desktop.windowGeometry(history);
    save("history-first-window");
    EXPECT_LT(placed.right(), frame.left() + frame.width() / 2) << "the info column at the right stays free";
    EXPECT_GT(placed.top(), frame.top() + 150) << "the toolbar and the tabs stay free";
    EXPECT_LE(placed.bottom(), frame.bottom() + 40) << "within the window's height";
}
