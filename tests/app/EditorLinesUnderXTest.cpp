// The editor's line commands in the real program on a private X desktop with openbox, with real keys:
// Ctrl+L asks for a line number in a popup that takes the keyboard, and Return selects that whole line;
// Tab on a selection of lines indents them and Shift+Tab takes the indentation off again; Return takes
// the indentation of the line before. What the editor holds is read from the saved document.
#include "DemoEditorOnDesktopTest.h"
#include "WaitFor.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace
{

class EditorLinesUnderXTest : public DemoEditorOnDesktopTest
{
protected:
    // Replaces the editor's text by typing its lines.
    void typeLines(const QStringList &lines)
    {
        ASSERT_TRUE(desktop.key("ctrl+alt+e ctrl+a"));
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (k > 0) {
                ASSERT_TRUE(desktop.key("Return"));
            }
            ASSERT_TRUE(desktop.type(lines[k]));
        }
    }
};

} // namespace

TEST_F(EditorLinesUnderXTest, GoToLineSelectsTheLineItIsGiven)
{
    ASSERT_NO_FATAL_FAILURE(typeLines({"select 1;", "select 2;", "select 3;"}));
    ASSERT_TRUE(desktop.key("ctrl+l"));
    ASSERT_TRUE(desktop.type("2"));
    ASSERT_TRUE(desktop.key("Return"));
    // The whole second line with its line feed is selected: typing replaces it.
    ASSERT_TRUE(desktop.type("select two;"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 1;\nselect two;\nselect 3;"));
}

TEST_F(EditorLinesUnderXTest, TabIndentsTheSelectedLinesAndReturnKeepsTheIndentation)
{
    ASSERT_NO_FATAL_FAILURE(typeLines({"select 1,", "2,", "3;"}));
    ASSERT_TRUE(desktop.key("ctrl+Home shift+Down shift+Down Tab"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("\tselect 1,\n\t2,\n3;"));
    ASSERT_TRUE(desktop.key("ctrl+End Up End Return"));
    ASSERT_TRUE(desktop.type("9,"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("\tselect 1,\n\t2,\n\t9,\n3;"));
    ASSERT_TRUE(desktop.key("ctrl+a shift+Tab"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("select 1,\n2,\n9,\n3;"));
}
