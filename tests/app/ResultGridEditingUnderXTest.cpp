// The result grid of the real program on a private X desktop, driven with real keys only: a table opened
// from the schema browser, one of its cells typed into, the row written with Return, and the value read
// back from the database file by another program. The screen with the edited grid is saved in the build
// folder as "artifacts/grid-editing.png".
#include "ClubOnDesktopTest.h"
#include "WaitFor.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

using ResultGridEditingUnderXTest = ClubOnDesktopTest;

TEST_F(ResultGridEditingUnderXTest, ACellTypedIntoIsWrittenToTheDatabaseOnReturn)
{
    // The table, found with the browser's search field, fills the grid.
    const quint64 window = showClubMembers(desktop, home);
    ASSERT_NE(window, 0u) << "the members table was not shown";

    // The grid takes the keyboard with its first row selected; the name of that row is typed over.
    ASSERT_TRUE(desktop.key("ctrl+alt+l"));
    ASSERT_TRUE(desktop.key("Home Right Right F2"));
    ASSERT_TRUE(desktop.key("ctrl+a"));
    ASSERT_TRUE(desktop.type("Annie"));
    const QString screens = qEnvironmentVariable("VORN_BUILD_DIR") + "/artifacts";
    QDir().mkpath(screens);
    desktop.screenshot().save(screens + "/grid-editing-typed.png");
    EXPECT_EQ(home.sqlite("select name from members where id = 1"), "Ann") << "nothing written while typing";
    ASSERT_TRUE(desktop.key("Return"));
    VORN_WAIT_UNTIL(home.sqlite("select name from members where id = 1") == "Annie", 30000);
    ASSERT_EQ(home.sqlite("select name from members where id = 1"), "Annie") << home.logs().toStdString();
    EXPECT_EQ(home.sqlite("select group_concat(name, ',') from (select name from members order by id)"),
              "Annie,Bob,Cas");
    desktop.screenshot().save(screens + "/grid-editing.png");
}

// Return in the last row writes it and keeps that row: the next Down and F2 type into the same cell again,
// never into the first row's key.
TEST_F(ResultGridEditingUnderXTest, ReturnInTheLastRowKeepsThatRowForTheNextKeys)
{
    const quint64 window = showClubMembers(desktop, home);
    ASSERT_NE(window, 0u) << "the members table was not shown";
    ASSERT_TRUE(desktop.key("ctrl+alt+l"));
    ASSERT_TRUE(desktop.key("ctrl+End Home Right Right F2"));
    ASSERT_TRUE(desktop.key("ctrl+a"));
    ASSERT_TRUE(desktop.type("Cassie"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(home.sqlite("select name from members where id = 3") == "Cassie", 30000);

    ASSERT_TRUE(desktop.key("Down F2"));
    ASSERT_TRUE(desktop.key("ctrl+a"));
    ASSERT_TRUE(desktop.type("Cy"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(home.sqlite("select name from members where id = 3") == "Cy", 30000);
    EXPECT_EQ(
        home.sqlite("select group_concat(id || ':' || name, ',') from (select * from members order by id)"),
        "1:Ann,2:Bob,3:Cy");
}

// Ctrl+= adds a row and opens its first cell: what is typed fills it. Ctrl+D copies the selected row the
// same way, with the key left to type.
TEST_F(ResultGridEditingUnderXTest, CtrlEqualsAndCtrlDOpenTheNewRowForTyping)
{
    const quint64 window = showClubMembers(desktop, home);
    ASSERT_NE(window, 0u) << "the members table was not shown";
    ASSERT_TRUE(desktop.key("ctrl+alt+l"));
    ASSERT_TRUE(desktop.key("Home ctrl+equal"));
    ASSERT_TRUE(desktop.type("9"));
    ASSERT_TRUE(desktop.key("Tab"));
    ASSERT_TRUE(desktop.type("Zed"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(home.sqlite("select name from members where id = 9") == "Zed", 30000);

    ASSERT_TRUE(desktop.key("ctrl+Home ctrl+d"));
    ASSERT_TRUE(desktop.type("10"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(home.sqlite("select count(*) from members where id = 10") == "1", 30000);
    EXPECT_EQ(home.sqlite("select name from members where id = 10"), "Zed")
        << "the first row shown is copied";
}

// After a menu was opened and dismissed, Ctrl+C still copies the selected row: pasted into the editor and
// saved, the document holds it.
TEST_F(ResultGridEditingUnderXTest, CtrlCCopiesTheSelectedRowAfterADismissedMenu)
{
    const quint64 window = showClubMembers(desktop, home);
    ASSERT_NE(window, 0u) << "the members table was not shown";
    ASSERT_TRUE(desktop.key("ctrl+alt+l"));
    ASSERT_TRUE(desktop.key("ctrl+Home Down"));
    ASSERT_TRUE(desktop.key("alt+e"));
    ASSERT_TRUE(desktop.key("Escape Escape"));
    ASSERT_TRUE(desktop.key("ctrl+c"));
    ASSERT_TRUE(desktop.key("ctrl+alt+e ctrl+a ctrl+v ctrl+s"));
    VORN_WAIT_UNTIL(ProgramHome::savedSql(home.documentPath()) == "2\tBob\n", 10000);
    EXPECT_EQ(ProgramHome::savedSql(home.documentPath()), "2\tBob\n");
}

} // namespace
