// The result grid of the real program on a private X desktop, driven with real keys only, over a SQLite
// table whose names may be five letters long at most: a refused name is left with Escape, a tab holding a
// refused name closes once its change is discarded, Delete asks before removing a record (the connection
// commits each statement), the menu the Menu key and Shift+F10 open removes the selected record, and F2
// types into the current cell that Tab moved to. What the program did is read back from the database file
// by another program.
#include "ClubOnDesktopTest.h"
#include "WaitFor.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class ResultGridRefusalUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        if (QStandardPaths::findExecutable("sqlite3").isEmpty())
            GTEST_SKIP() << "sqlite3 is needed to make and read the database";
        const QString made =
            home.make("club", "Club",
                      "create table members (id integer primary key, name text check (length(name) <= 5));"
                      "insert into members values (1, 'Ann'), (2, 'Bob'), (3, 'Cas');",
                      R"("browser_skip_favourite_keyboard_navigation": true)");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        screens = qEnvironmentVariable("VORN_BUILD_DIR") + "/artifacts";
        QDir().mkpath(screens);
    }

    // The program on club.sql with the table members in its grid and the grid's first row selected.
    void showMembers()
    {
        vorn = desktop.startVorn(home.path(), {home.documentPath()});
        window = desktop.waitForWindow("club\\.sql", startMs);
        ASSERT_NE(window, 0u);
        ASSERT_WAIT_FOR_MS(home.logsHold("Connected with club.db"), startMs);
        // The welcome window goes in its own time.
        ASSERT_WAIT_FOR_MS(windows() == QList<quint64>{window}, 30000);
        ASSERT_TRUE(desktop.focus(window));
        ASSERT_TRUE(desktop.key("ctrl+alt+b"));
        ASSERT_TRUE(desktop.type("memb"));
        ASSERT_TRUE(desktop.key("Down"));
        ASSERT_WAIT_FOR_MS(desktop.windowName(window).startsWith("members "), 30000);
        // The title names the table as its load begins: the grid takes keys once its rows are there.
        ASSERT_WAIT_FOR_MS(home.logsHold("members, Successfully loaded resultset"), 30000);
        ASSERT_TRUE(desktop.handledEvents(window));
        ASSERT_TRUE(desktop.key("ctrl+alt+l"));
    }

    QList<quint64> windows() const { return desktop.visibleWindowsOf(vorn->processId()); }
    // Another window of the program than the document's: an alert or a question, once there is one.
    quint64 sheet() const
    {
        quint64 found = 0;
        const auto other = [&] {
            for (quint64 candidate : windows())
                found = candidate != window ? candidate : found;
            return found != 0;
        };
        VORN_WAIT_UNTIL(other(), 30000);
        return found;
    }
    bool sheetGone() const
    {
        VORN_WAIT_UNTIL(windows() == QList<quint64>{window}, 30000);
        return windows() == QList<quint64>{window};
    }
    QString names() const
    {
        return home.sqlite("select group_concat(name, ',') from (select name from members order by id)");
    }

    // Types a name too long for the table into the first row and tries to write it: the database refuses
    // it, and its alert is read and closed.
    void refuseAnnabelle()
    {
        ASSERT_TRUE(desktop.key("Tab F2 ctrl+a"));
        ASSERT_TRUE(desktop.type("Annabelle"));
        ASSERT_TRUE(desktop.key("Return"));
        ASSERT_NE(sheet(), 0u) << "no alert for the refused name";
        desktop.screenshot().save(screens + "/grid-refusal-alert.png");
        ASSERT_TRUE(desktop.key("Return"));
        ASSERT_TRUE(sheetGone());
        EXPECT_EQ(names(), "Ann,Bob,Cas");
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QString screens;
    QProcess *vorn = nullptr;
    quint64 window = 0;
};

TEST_F(ResultGridRefusalUnderXTest, F2TypesIntoTheCurrentCellTabMovedTo)
{
    ASSERT_NO_FATAL_FAILURE(showMembers());
    ASSERT_TRUE(desktop.key("Down Tab F2 ctrl+a"));
    ASSERT_TRUE(desktop.type("Bea"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(names() == "Ann,Bea,Cas", 30000);
    // Return moved down in the same column; Return types into it.
    ASSERT_TRUE(desktop.key("Return ctrl+a"));
    ASSERT_TRUE(desktop.type("Cy"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(names() == "Ann,Bea,Cy", 30000);
}

TEST_F(ResultGridRefusalUnderXTest, ARefusedEditIsLeftWithEscape)
{
    ASSERT_NO_FATAL_FAILURE(showMembers());
    ASSERT_NO_FATAL_FAILURE(refuseAnnabelle());
    desktop.screenshot().save(screens + "/grid-refusal-marked.png");
    ASSERT_TRUE(desktop.key("Escape"));
    // The grid is free again: the next row takes a name.
    ASSERT_TRUE(desktop.key("Down F2 ctrl+a"));
    ASSERT_TRUE(desktop.type("Bo"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(names() == "Ann,Bo,Cas", 30000);
    EXPECT_EQ(windows(), QList<quint64>{window}) << "no alert came back";
}

TEST_F(ResultGridRefusalUnderXTest, ATabWithARefusedEditClosesAfterDiscard)
{
    ASSERT_NO_FATAL_FAILURE(showMembers());
    ASSERT_NO_FATAL_FAILURE(refuseAnnabelle());
    ASSERT_TRUE(desktop.key("ctrl+w"));
    ASSERT_NE(sheet(), 0u) << "closing asks";
    desktop.screenshot().save(screens + "/grid-refusal-discard.png");
    // Keep Editing is the default; Discard is the other button.
    ASSERT_TRUE(desktop.key("Tab space"));
    VORN_WAIT_UNTIL(!windows().contains(window), 30000);
    EXPECT_FALSE(windows().contains(window)) << "the tab, the window's only one, closed";
    EXPECT_EQ(names(), "Ann,Bob,Cas");
}

TEST_F(ResultGridRefusalUnderXTest, DeleteAsksBeforeRemovingARecord)
{
    ASSERT_NO_FATAL_FAILURE(showMembers());
    ASSERT_TRUE(desktop.key("Down Delete"));
    ASSERT_NE(sheet(), 0u) << "Delete asks";
    desktop.screenshot().save(screens + "/grid-remove-question.png");
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_TRUE(sheetGone());
    EXPECT_EQ(names(), "Ann,Bob,Cas") << "Escape keeps the record";
    ASSERT_TRUE(desktop.key("Delete"));
    ASSERT_NE(sheet(), 0u);
    // Cancel is the default; Remove is the other button.
    ASSERT_TRUE(desktop.key("Tab space"));
    ASSERT_WAIT_FOR_MS(names() == "Ann,Cas", 30000);
}

// The menu the keys open (the Menu key, Shift+F10) is the selected row's: its Remove record removes that row
// and no other, in the middle of the grid and on its first row.
TEST_F(ResultGridRefusalUnderXTest, TheMenuOfTheKeysRemovesTheSelectedRow)
{
    ASSERT_NO_FATAL_FAILURE(showMembers());
    struct Case {
        QString menuKey;
        QString select;
        QString left;
    };
    const Case cases[] = {{"Menu", "Down", "Ann,Cas"}, {"shift+F10", "ctrl+Home", "Cas"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menuKey.toStdString());
        ASSERT_TRUE(desktop.key(c.select));
        ASSERT_TRUE(desktop.key(c.menuKey));
        const quint64 menu = sheet();
        ASSERT_NE(menu, 0u) << "no menu";
        desktop.screenshot().save(screens + "/grid-key-menu.png");
        // Refresh, Add record, Remove record.
        ASSERT_TRUE(desktop.key("Down Down Down Return"));
        VORN_WAIT_UNTIL(windows().size() == 2 && !windows().contains(menu), 30000);
        ASSERT_TRUE(windows().size() == 2 && !windows().contains(menu)) << "removing asks";
        // Cancel is the default; Remove is the other button.
        ASSERT_TRUE(desktop.key("Tab space"));
        ASSERT_WAIT_FOR_MS(names() == c.left, 30000);
        ASSERT_TRUE(sheetGone());
    }
}

} // namespace
