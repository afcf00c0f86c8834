// The keys a Linux user presses, in the real program on a private X desktop with openbox: Ctrl+F finds
// in the editor and Escape gives the keyboard back to the text, Alt+digit types nothing, Ctrl+Tab and
// Ctrl+Shift+Tab switch tabs, Ctrl+Alt+E comes back to the editor from the browser's search field, and
// showing the editor and the log (Ctrl+Y, Ctrl+Shift+Y) leaves a maximised window maximised, and after
// an SQL error the caret waits at the error's place. What the editor holds is read from the saved
// document.
#include "DemoEditorOnDesktopTest.h"
#include "WaitFor.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

class EditorKeysUnderXTest : public DemoEditorOnDesktopTest
{
};

} // namespace

TEST_F(EditorKeysUnderXTest, CtrlFFindsAndEscapeGivesTheKeyboardBackToTheText)
{
    ASSERT_NO_FATAL_FAILURE(typeText("select name, city from people where name > 'a'"));
    ASSERT_TRUE(desktop.key("ctrl+Home ctrl+f"));
    ASSERT_TRUE(desktop.type("name"));
    ASSERT_TRUE(desktop.key("Return Escape")); // the second name is selected, the text has the keys
    ASSERT_TRUE(desktop.type("surname"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select name, city from people where surname > 'a'"));
    ASSERT_TRUE(desktop.key("F3")); // wraps round to the first
    ASSERT_TRUE(desktop.type("id"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select id, city from people where surname > 'a'"));
}

TEST_F(EditorKeysUnderXTest, AltDigitTypesNothingAndLeavesTheDocumentUnedited)
{
    ASSERT_NO_FATAL_FAILURE(typeText("select 1"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 1"));
    ASSERT_WAIT_FOR(!title().startsWith('*'));
    ASSERT_TRUE(desktop.key("alt+1 alt+2 alt+9"));
    ASSERT_TRUE(desktop.type("0"));
    ASSERT_WAIT_FOR(title().startsWith('*'));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 10"));
}

TEST_F(EditorKeysUnderXTest, CtrlTabSwitchesTabsFromTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(typeText("select 1"));
    ASSERT_WAIT_FOR(title().startsWith('*')); // the title settles before it is compared
    const QString first = title();
    ASSERT_TRUE(desktop.key("ctrl+t"));
    ASSERT_WAIT_FOR(title() != first);
    // The new tab asks for a connection; the question goes away unanswered.
    ASSERT_NE(desktop.waitForFocusLeaving(window, 5000), 0u);
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_TRUE(desktop.waitForFocus(window));
    const QString second = title();
    const struct {
        const char *keys;
        QString shown;
    } steps[] = {{"ctrl+Tab", first}, {"ctrl+Tab", second}, {"ctrl+shift+Tab", first}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.keys);
        ASSERT_TRUE(desktop.key(step.keys));
        ASSERT_WAIT_FOR(title() == step.shown);
    }
    ASSERT_TRUE(desktop.key("ctrl+alt+e ctrl+End"));
    ASSERT_TRUE(desktop.type(" + 1"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 1 + 1")) << "the keys typed nothing into the editor";
}

// Escape out of a menu leaves the keyboard with the menu bar; a tab switch away and back then gives the
// tab its editor again, where the menus' editor commands apply and the keys type.
TEST_F(EditorKeysUnderXTest, ATabLeftFromAnEscapedMenuComesBackWithTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(typeText("select 1"));
    ASSERT_WAIT_FOR(title().startsWith('*'));
    const QString first = title();
    ASSERT_TRUE(desktop.key("ctrl+t"));
    ASSERT_WAIT_FOR(title() != first);
    ASSERT_NE(desktop.waitForFocusLeaving(window, 5000), 0u);
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_TRUE(desktop.waitForFocus(window));
    const QString second = title();
    ASSERT_TRUE(desktop.key("ctrl+1"));
    ASSERT_WAIT_FOR(title() == first);
    // The menu opens, then Escape closes it: an Escape that came before the menu was open would leave
    // the menu open, with the keys after it going to the menu.
    ASSERT_TRUE(desktop.key("alt+q"));
    ASSERT_TRUE(desktop.handledEvents(window));
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_TRUE(desktop.handledEvents(window));
    ASSERT_TRUE(desktop.key("ctrl+2"));
    ASSERT_WAIT_FOR(title() == second);
    ASSERT_TRUE(desktop.key("ctrl+1"));
    ASSERT_WAIT_FOR(title() == first);
    ASSERT_TRUE(desktop.key("ctrl+End"));
    ASSERT_TRUE(desktop.type(" + 1"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 1 + 1")) << "the keys went to the editor";
}

TEST_F(EditorKeysUnderXTest, CtrlAltEComesBackToTheEditorFromTheBrowserSearch)
{
    ASSERT_NO_FATAL_FAILURE(typeText("select "));
    ASSERT_TRUE(desktop.key("ctrl+alt+b"));
    ASSERT_TRUE(desktop.type("xyz"));
    ASSERT_TRUE(desktop.key("ctrl+alt+e End"));
    ASSERT_TRUE(desktop.type("42"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 42"));
}

TEST_F(EditorKeysUnderXTest, ShowingTheEditorAndTheLogKeepsAMaximisedWindow)
{
    // openbox maximises a window on a double-click on its title bar.
    const QRect before = desktop.windowGeometry(window);
    ASSERT_TRUE(desktop.xdotool({"mousemove", QString::number(before.center().x()),
                                 QString::number(before.top() - 12), "click", "--repeat", "2", "--delay",
                                 "80", "1"}));
    const QRect screen(QPoint(0, 0), XvfbDesktop::Options{}.screen);
    VORN_WAIT_UNTIL(desktop.windowGeometry(window).width() >= screen.width() - 10, 5000);
    const QRect maximised = desktop.windowGeometry(window);
    ASSERT_GE(maximised.width(), screen.width() - 10) << "openbox did not maximise the window";
    ASSERT_TRUE(desktop.focus(window));
    for (const char *keys : {"ctrl+y", "ctrl+y", "ctrl+shift+y", "ctrl+shift+y"}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(desktop.key(keys));
        VORN_WAIT_UNTIL(desktop.windowGeometry(window) != maximised, 1500);
        EXPECT_EQ(desktop.windowGeometry(window), maximised);
    }
}

// A statement the database refuses: the error's alert takes the keyboard, Return answers it, and the
// caret waits where the database says the error is.
TEST_F(EditorKeysUnderXTest, AnErrorsPlaceTakesTheCaret)
{
    ASSERT_NO_FATAL_FAILURE(typeText("select 1 from t wher selec > 2"));
    ASSERT_TRUE(desktop.key("ctrl+End ctrl+Return"));
    ASSERT_NE(desktop.waitForFocusLeaving(window, 30000), 0u);
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_TRUE(desktop.waitForFocus(window));
    ASSERT_TRUE(desktop.type("x"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 1 from t wher xselec > 2"));
}
