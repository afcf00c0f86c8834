// The schema browser of the real program on a private X desktop follows the database, driven with real
// keys and a real pointer: a table created in the SQL editor is listed within seconds, without a restart, and
// one made by another program once Reload Connection Info ran from the keyboard (F5 in the browser).
// Shift+F10 opens the browser's menu and Escape closes it; a right-click opens it for its row without loading
// anything, and a click then loads that row. What the browser lists is read from the outside: its
// search finds the table and the Down key loads it, which the window's title then names.
#include "ProgramHome.h"
#include "SelectedRow.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class BrowserFollowsDatabaseUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        if (QStandardPaths::findExecutable("sqlite3").isEmpty())
            GTEST_SKIP() << "sqlite3 is needed to make the database";
        // Without recent items the search folds nothing away, so rows keep their places on the screen.
        const QString made = home.make("harbour", "Harbour", "create table quays (id integer);",
                                       R"("browser_recent_enabled": false)");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }

    QString title() const { return desktop.windowName(window); }
    // The window's title names the loaded table first (after the mark of unsaved edits).
    bool loaded(const QString &table) const
    {
        return title().startsWith(table + " ") || title().startsWith("*" + table + " ");
    }

    // Searches the browser for the text and loads what it finds first.
    void searchAndLoad(const QString &text)
    {
        ASSERT_TRUE(desktop.key("ctrl+alt+b"));
        ASSERT_TRUE(desktop.key("ctrl+a BackSpace"));
        ASSERT_TRUE(desktop.type(text));
        ASSERT_TRUE(desktop.key("Down"));
    }

    // The browser lists the table once its search finds it: asked again every few seconds.
    void waitUntilListed(const QString &table, int rounds)
    {
        for (int round = 0; round < rounds && !loaded(table); ++round) {
            ASSERT_NO_FATAL_FAILURE(searchAndLoad(table));
            VORN_WAIT_UNTIL(loaded(table), 3000);
        }
        ASSERT_TRUE(loaded(table)) << title().toStdString();
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QProcess *vorn = nullptr;
    quint64 window = 0;
};

TEST_F(BrowserFollowsDatabaseUnderXTest, TablesFromTheEditorAndFromElsewhereShowWithoutARestart)
{
    vorn = desktop.startVorn(home.path(), {home.documentPath()});
    window = desktop.waitForWindow("harbour\\.sql", startMs);
    ASSERT_NE(window, 0u) << "no document window";
    ASSERT_WAIT_FOR_MS(home.logsHold("Connected with harbour.db"), startMs);
    ASSERT_TRUE(desktop.focus(window));

    // Created in the editor, which has the keyboard in a new window: the browser lists it by itself
    // within seconds.
    ASSERT_TRUE(desktop.key("ctrl+a BackSpace"));
    ASSERT_TRUE(desktop.type("create table berths (id integer, vessel text)"));
    ASSERT_TRUE(desktop.key("ctrl+Return"));
    ASSERT_WAIT_FOR_MS(home.logsHold("CREATE statement executed successfully"), 30000);
    ASSERT_NO_FATAL_FAILURE(waitUntilListed("berths", 10));

    // Shift+F10 in the outline opens the browser's menu, Escape closes it; nothing else changes.
    const QList<quint64> before = desktop.visibleWindowsOf(vorn->processId());
    ASSERT_TRUE(desktop.key("shift+F10"));
    ASSERT_WAIT_FOR(desktop.visibleWindowsOf(vorn->processId()).size() > before.size());
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_WAIT_FOR(desktop.visibleWindowsOf(vorn->processId()) == before);
    EXPECT_TRUE(loaded("berths")) << title().toStdString();

    // A real right-click on the next row, quays, opens the menu and changes nothing else, Escape
    // included; a click on that row then loads it. The search is cleared first, so all tables show.
    ASSERT_TRUE(desktop.key("ctrl+alt+b"));
    ASSERT_TRUE(desktop.key("ctrl+a BackSpace"));
    const QRect frame = desktop.windowGeometry(window);
    const QRect browserArea(frame.left(), frame.top() + 60, 180, frame.height() - 120);
    SelectedRow berths;
    VORN_WAIT_UNTIL(!(berths = SelectedRow::in(desktop.screenshot(), browserArea)).middle.isNull(), 10000);
    ASSERT_FALSE(berths.middle.isNull()) << "no selected row in the browser";
    const QPoint quays = berths.middle + QPoint(0, berths.height);
    const QStringList at{"mousemove", QString::number(quays.x()), QString::number(quays.y())};
    ASSERT_TRUE(desktop.xdotool(at).has_value());
    ASSERT_TRUE(desktop.xdotool({"click", "3"}).has_value());
    ASSERT_WAIT_FOR(desktop.visibleWindowsOf(vorn->processId()).size() > before.size());
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/BrowserRightClickUnderX.png");
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_WAIT_FOR(desktop.visibleWindowsOf(vorn->processId()) == before);
    EXPECT_TRUE(loaded("berths")) << title().toStdString();
    EXPECT_EQ(SelectedRow::in(desktop.screenshot(), browserArea).middle, berths.middle)
        << "the selection stays on the loaded table";
    ASSERT_TRUE(desktop.xdotool({"click", "1"}).has_value());
    ASSERT_WAIT_FOR_MS(loaded("quays"), 10000);

    // Made by another program: listed once Reload Connection Info has run from the keyboard.
    ASSERT_FALSE(home.sqlite("create table moorings (id integer);").isNull());
    ASSERT_NO_FATAL_FAILURE(searchAndLoad("moorings"));
    VORN_WAIT_UNTIL(loaded("moorings"), 2000);
    ASSERT_TRUE(loaded("quays")) << "not listed before the reload: " << title().toStdString();
    ASSERT_TRUE(desktop.key("F5"));
    ASSERT_WAIT_FOR_MS(home.logsHold("Successfully reloaded connection info"), 30000);
    ASSERT_NO_FATAL_FAILURE(waitUntilListed("moorings", 5));
}

} // namespace
