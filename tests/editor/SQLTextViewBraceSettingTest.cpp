// The brace-matching setting of the SQL editor, offscreen: off, a caret behind a closing brace neither
// marks its partner nor beeps for a missing one; on again, the same view matches at once.
#include "EditorTestSupport.h"

#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "platform/Preferences.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace EditorTestSupport;

namespace
{

class BeepCountingView : public SQLTextView
{
public:
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

} // namespace

TEST(SQLTextViewBraceSetting, MatchesBracesOnlyWhileTheSettingIsOn)
{
    writeDefaultPreferences();
    BeepCountingView view;
    view.resize(600, 300);
    view.show();
    view.textStorage()->replaceContents("select (b) from (a[1)");
    processEvents();

    const struct {
        bool matching;
        int partner; // where the indicator stands after the first brace; -1: none
        int beeps;   // for the unmatched brace at the end
    } cases[] = {{false, -1, 0}, {true, 7, 1}, {false, -1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.matching ? "on" : "off");
        setSqlPreference(PreferenceKey::syntaxFindBraces, c.matching);
        view.beeps = 0;
        view.setSelectedRange(0, 0);
        view.setSelectedRange(10, 0);
        EXPECT_EQ(view.braceIndicator().isNull() ? -1 : view.braceIndicator().selectionStart(), c.partner);
        view.setSelectedRange(21, 0);
        EXPECT_EQ(view.beeps, c.beeps);
        // Typed, too.
        view.setSelectedRange(9, 1);
        QTest::keyClicks(&view, ")");
        EXPECT_EQ(view.braceIndicator().isNull() ? -1 : view.braceIndicator().selectionStart(), c.partner);
    }
    setSqlPreference(PreferenceKey::syntaxFindBraces, true);
}
