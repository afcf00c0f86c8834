// The schema browser of the real program on a private X desktop follows the database, driven with real
// keys only: a table created in the SQL editor is listed within seconds, without a restart, and one made
// by another program once Reload Connection Info ran from the keyboard (F5 in the browser). Shift+F10
// opens the browser's menu and Escape closes it. What the browser lists is read from the outside: its
// search finds the table and the Down key loads it, which the window's title then names.
#include "ProgramHome.h"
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
        const QString made = home.make("harbour", "Harbour", "create table quays (id integer);",
                                       R"("browser_skip_favourite_keyboard_navigation": true)");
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

    XvfbDesktop desktop;
    ProgramHome home;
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

    // Made by another program: listed once Reload Connection Info has run from the keyboard.
    ASSERT_FALSE(home.sqlite("create table moorings (id integer);").isNull());
    ASSERT_NO_FATAL_FAILURE(searchAndLoad("moorings"));
    VORN_WAIT_UNTIL(loaded("moorings"), 2000);
    ASSERT_TRUE(loaded("berths")) << "not listed before the reload: " << title().toStdString();
    ASSERT_TRUE(desktop.key("F5"));
    ASSERT_WAIT_FOR_MS(home.logsHold("Successfully reloaded connection info"), 30000);
    ASSERT_NO_FATAL_FAILURE(waitUntilListed("moorings", 5));
}

} // namespace
