// The real program on a private X desktop, driven with real keys pressed once each: F2 then Return on a
// cell of 40,004 characters, and Ctrl+I then Return on a row of CR LF lines, write nothing when the row
// is left (a trigger counts the table's updates, read with sqlite3); Shift+Return in the popup starts a
// new line that is written. F2 on a view's cell says in the status why it cannot be edited.
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class GridUntouchedValuesUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        if (QStandardPaths::findExecutable("sqlite3").isEmpty())
            GTEST_SKIP() << "sqlite3 is needed to make and read the database";
        const QString made = home.make(
            "memos", "Memos",
            "create table memos (id integer primary key, body text);"
            "create table tally (n integer); insert into tally values (0);"
            "create trigger memos_counted after update on memos begin update tally set n = n + 1; end;"
            "insert into memos values (1, substr(replace(hex(zeroblob(20002)), '0', 'x'), 1, 40004)),"
            " (2, 'l1' || char(13, 10) || 'l2' || char(13, 10) || 'l3'), (3, 'end');"
            "create view digest as select id, body from memos;",
            R"("browser_skip_favourite_keyboard_navigation": true)");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }

    // The program on memos.sql with the element found by the browser's search field in its grid, the
    // grid with the keyboard and its first row selected.
    void show(const QString &search, const QString &loaded)
    {
        if (!vorn) {
            vorn = desktop.startVorn(home.path(), {home.documentPath()});
            window = desktop.waitForWindow("memos\\.sql", startMs);
            ASSERT_NE(window, 0u);
            ASSERT_WAIT_FOR_MS(home.logsHold("Connected with memos.db"), startMs);
            ASSERT_WAIT_FOR_MS(windows() == QList<quint64>{window}, 30000);
            ASSERT_TRUE(desktop.focus(window));
        }
        ASSERT_TRUE(desktop.key("ctrl+alt+b"));
        ASSERT_TRUE(desktop.type(search));
        ASSERT_TRUE(desktop.key("Down"));
        ASSERT_WAIT_FOR_MS(home.logsHold(loaded + ", Successfully loaded resultset"), 30000);
        ASSERT_TRUE(desktop.handledEvents(window));
        ASSERT_TRUE(desktop.key("ctrl+alt+l"));
    }

    QList<quint64> windows() const { return desktop.visibleWindowsOf(vorn->processId()); }
    // Waits until the program shows that many windows (a popup or a sheet counts).
    bool showsWindows(int count) const
    {
        VORN_WAIT_UNTIL(windows().size() == count, 30000);
        return windows().size() == count && desktop.handledEvents(window);
    }
    QString stored(int id) const
    {
        return home.sqlite(QString("select hex(body) from memos where id = %1").arg(id));
    }
    QString writes() const { return home.sqlite("select n from tally"); }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QProcess *vorn = nullptr;
    quint64 window = 0;
};

TEST_F(GridUntouchedValuesUnderXTest, EditorsOpenedAndLeftWithReturnWriteNothing)
{
    ASSERT_NO_FATAL_FAILURE(show("memo", "memos"));
    const QString longValue = stored(1);
    const QString lines = stored(2);
    ASSERT_EQ(longValue.size(), 2 * 40004);
    ASSERT_EQ(lines, QString("l1\r\nl2\r\nl3").toLatin1().toHex().toUpper());

    // The popup on the long value, left with Return; Down leaves the row.
    ASSERT_TRUE(desktop.key("Home Right Right F2"));
    ASSERT_TRUE(showsWindows(2)) << "F2 opened no popup";
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_TRUE(showsWindows(1)) << "Return did not close the popup";
    ASSERT_TRUE(desktop.key("Down"));
    ASSERT_TRUE(desktop.handledEvents(window));
    EXPECT_EQ(writes(), "0");
    EXPECT_EQ(stored(1), longValue);

    // The record editor on the CR LF lines, ended with Return.
    ASSERT_TRUE(desktop.key("ctrl+i"));
    ASSERT_TRUE(showsWindows(2)) << "Ctrl+I opened no record editor";
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_TRUE(showsWindows(1)) << "Return did not end the record editor";
    ASSERT_TRUE(desktop.key("Down"));
    ASSERT_TRUE(desktop.handledEvents(window));
    EXPECT_EQ(writes(), "0");
    EXPECT_EQ(stored(2), lines);

    // Shift+Return is a new line, and Return then closes the popup with it.
    ASSERT_TRUE(desktop.key("Up F2"));
    ASSERT_TRUE(showsWindows(2));
    ASSERT_TRUE(desktop.key("shift+Return Return"));
    ASSERT_TRUE(showsWindows(1));
    ASSERT_TRUE(desktop.key("Down"));
    VORN_WAIT_UNTIL(writes() == "1", 30000);
    EXPECT_EQ(writes(), "1");
    EXPECT_EQ(stored(2), lines + "0A");
}

TEST_F(GridUntouchedValuesUnderXTest, F2OnAViewSaysWhyItCannotBeEdited)
{
    ASSERT_NO_FATAL_FAILURE(show("dige", "digest"));
    EXPECT_FALSE(home.logsHold("A view cannot be edited"));
    ASSERT_TRUE(desktop.key("Home Right Right Down Down F2"));
    VORN_WAIT_UNTIL(home.logsHold("A view cannot be edited"), 30000);
    EXPECT_TRUE(home.logsHold("A view cannot be edited")) << home.logs().toStdString();
    EXPECT_EQ(windows(), QList<quint64>{window}) << "nothing opened";
}

} // namespace
