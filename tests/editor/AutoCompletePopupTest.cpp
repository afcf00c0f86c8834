/*
 * Drives the SQL editor's auto-completion popup with real key and mouse events on a shown
 * SQLTextView, then checks the text, the inline rest shown after the caret, the popup's
 * suggestions and the beep count. The fixture puts a source into the view's text storage that
 * knows the tables DEPT and EMP and the columns EMPNO and ENAME for emp. It also holds a
 * standalone AutoCompleteViewController whose delegate is the view's completion. Some tests open
 * that controller directly with runOverView. Others switch the syntaxAutoComplete preference on
 * and let typing open the view's own popup, reached through viewPopup(). Events are processed
 * after each edit, and ASSERT_WAIT_FOR waits for popups that open later.
 */
#include "EditorTestSupport.h"
#include "WaitFor.h"

#include "editor/AutoCompleteViewController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "editor/SQLTextViewCompletion.h"
#include "platform/Preferences.h"

#include <QFrame>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace EditorTestSupport;

namespace
{

// Replaces the view's beep with a counter, so tests can tell when a completion request with
// nothing to offer signals and when it stays silent.
class BeepCountingTextView : public SQLTextView
{
public:
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

// Knows the table emp with two columns.
class EmpSource : public SQLCompletionSource
{
public:
    QStringList autoCompleteNeedsObjectNamesForAutoCompleteOfType(const QString &) override { return {}; }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoComplete() override { return {"DEPT", "EMP"}; }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema(const QString &) override
    {
        return {};
    }
    QStringList autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables(
        const QStringList &tables, bool, const std::optional<QList<SQLCompletionAlias>> &) override
    {
        // The comparison is exact and case-sensitive: only the list holding just "emp" gets
        // columns, so "EMP" or two tables get none.
        return tables == QStringList{"emp"} ? QStringList{"EMPNO", "ENAME"} : QStringList{};
    }
};

class AutoCompletePopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDefaultPreferences();
        // Completion while typing starts off, so only runOverView or an explicit request opens a
        // popup; tests that need typing to open one switch it on themselves.
        setSqlPreference(PreferenceKey::syntaxAutoComplete, false);
        view.textStorage()->setAutoCompleteSource(source);
        view.resize(600, 400);
        view.show();
        // Makes the view's completion this popup's delegate; the tests below then send keys to the
        // view and watch this popup, not viewPopup().
        popup.setDelegate(&view.completion());
        processEvents();
    }

    // The text with the caret at its end.
    void setText(const QString &text)
    {
        view.textStorage()->replaceContents(text);
        // A range of length 0 at the text's size puts the caret at the end, so typed keys append.
        view.setSelectedRange(int(text.size()), 0);
        processEvents();
    }

    QString text() const { return view.toPlainText(); }
    // The part of the chosen suggestion shown after the caret but not in toPlainText, e.g. "elect"
    // for "select" after "s".
    QString rest() const { return view.completion().inlineRest(); }
    AutoCompleteViewController *viewPopup() const { return view.completion().autoCompleteViewController(); }

    BeepCountingTextView view;
    std::shared_ptr<EmpSource> source = std::make_shared<EmpSource>();
    // Declared after view, so it is destroyed before the view it was run over.
    AutoCompleteViewController popup;
};

TEST_F(AutoCompletePopupTest, TypingNarrowsAndReturnTakesTheWordInItsOwnCase)
{
    setText("s");
    // The range {0, 1} covers the typed "s". Matching ignores case, so "select" and "SET" are
    // offered and "update" is not.
    ASSERT_TRUE(popup.runOverView(&view, {}, {"select", "SET", "update"}, "s", {0, 1}));
    EXPECT_EQ(popup.activeWordSuggestions(), QStringList({"select", "SET"}));
    EXPECT_TRUE(popup.window()->isVisible());
    EXPECT_EQ(text(), "s");
    EXPECT_EQ(rest(), "elect");

    QTest::keyClick(&view, Qt::Key_E);
    EXPECT_EQ(popup.activeWordSuggestions(), QStringList({"select", "SET"}));
    EXPECT_EQ(text(), "se");
    EXPECT_EQ(rest(), "lect");
    QTest::keyClick(&view, Qt::Key_L);
    EXPECT_EQ(popup.activeWordSuggestions(), QStringList({"select"}));
    EXPECT_EQ(text(), "sel");
    EXPECT_EQ(popup.visibleRowCount(), 1);

    // Return takes the remaining suggestion in its own lower case and leaves the caret after it,
    // at 6.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(popup.isActive());
    EXPECT_FALSE(popup.window()->isVisible());
    EXPECT_EQ(text(), "select");
    EXPECT_EQ(rest(), "");
    EXPECT_EQ(view.textCursor().position(), 6);
}

TEST_F(AutoCompletePopupTest, EscapeRestoresWhatWasTyped)
{
    setText("x s");
    ASSERT_TRUE(popup.runOverView(&view, {}, {"select", "SET"}, "s", {2, 1}));
    QTest::keyClick(&view, Qt::Key_Down);
    // Down moves from "select" to "SET", and the typed "s" is shown as "S" with the rest "ET".
    EXPECT_EQ(popup.selectedWord(), "SET");
    EXPECT_EQ(text(), "x S"); // the shown suggestion's own case
    EXPECT_EQ(rest(), "ET");

    // Escape drops the shown case and rest and restores the typed "s", with the caret still at the
    // end, 3.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(popup.isActive());
    EXPECT_EQ(text(), "x s");
    EXPECT_EQ(rest(), "");
    EXPECT_EQ(view.textCursor().position(), 3);
}

TEST_F(AutoCompletePopupTest, DeleteWidensUntilThePrefixIsEmptyThenCloses)
{
    setText("se");
    ASSERT_TRUE(popup.runOverView(&view, {}, {"select", "SET", "update"}, "se", {0, 2}));
    // Each Backspace deletes a character and also shortens the prefix, which widens the matches.
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(popup.prefix(), "s");
    EXPECT_EQ(text(), "s");
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(popup.prefix(), "");
    EXPECT_EQ(popup.activeWordSuggestions(), QStringList({"select", "SET", "update"}));
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(popup.isActive());

    // With an empty prefix there is nothing left to delete, so this Backspace closes the popup
    // instead of editing.
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_FALSE(popup.isActive());
    EXPECT_EQ(text(), "");
}

TEST_F(AutoCompletePopupTest, TwelveMatchesShowTenRowsAndTheArrowsReachTheRest)
{
    QStringList words;
    // arg(k, 2, 10, '0') pads to two digits, giving col01 to col12.
    for (int k = 1; k <= 12; ++k)
        words << QStringLiteral("col%1").arg(k, 2, 10, QChar(u'0'));
    setText("");
    ASSERT_TRUE(popup.runOverView(&view, {}, words, "", {0, 0}));
    // Twelve matches exceed maximumVisibleRows, so the shown rows are capped. Eleven Down presses
    // from the first word still reach col12, and Tab takes it.
    EXPECT_EQ(popup.visibleRowCount(), AutoCompleteViewController::maximumVisibleRows);
    for (int k = 1; k < 12; ++k)
        QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(popup.selectedWord(), "col12");
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(text(), "col12");
}

TEST_F(AutoCompletePopupTest, NoMatchingWordShowsNothing)
{
    setText("q");
    // With no match, runOverView returns false and shows nothing, and the text is left as it was.
    EXPECT_FALSE(popup.runOverView(&view, {}, {"select"}, "q", {0, 1}));
    EXPECT_FALSE(popup.isActive());
    EXPECT_FALSE(popup.window()->isVisible());
    EXPECT_EQ(text(), "q");
}

TEST_F(AutoCompletePopupTest, ATypedKeyWithoutMatchClosesAndStays)
{
    setText("s");
    ASSERT_TRUE(popup.runOverView(&view, {}, {"select"}, "s", {0, 1}));
    // "sq" matches nothing, so the popup closes and the key still lands in the text.
    QTest::keyClick(&view, Qt::Key_Q);
    EXPECT_FALSE(popup.isActive());
    EXPECT_EQ(text(), "sq");
    EXPECT_EQ(rest(), "");
}

TEST_F(AutoCompletePopupTest, KeysThePopupDoesNotUseCloseItAndReachTheText)
{
    setText("s x");
    // The caret sits after "s" at 1. Delete is not a popup key, so it closes the popup and removes
    // the space after the caret, giving "sx".
    view.setSelectedRange(1, 0);
    ASSERT_TRUE(popup.runOverView(&view, {}, {"select"}, "s", {0, 1}));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_FALSE(popup.isActive());
    EXPECT_EQ(text(), "sx");
}

TEST_F(AutoCompletePopupTest, FastTypingKeepsEveryKey)
{
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    setText("");
    const QString typed = "select * from emp e where e.ename = 1 and";
    // Completion is on here, so popups may open and close during the burst; every key must still
    // land in order.
    QTest::keyClicks(&view, typed);
    processEvents();
    // At the end of the text Delete removes nothing but closes any popup the last word opened, so
    // the comparison sees only the typed keys.
    QTest::keyClick(&view, Qt::Key_Delete);
    processEvents();
    EXPECT_EQ(text(), typed);
}

TEST_F(AutoCompletePopupTest, ClickElsewhereOrShortcutCloses)
{
    setText("s");
    ASSERT_TRUE(popup.runOverView(&view, {}, {"select"}, "s", {0, 1}));
    // A click in the viewport away from the popup closes it without taking the word.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(popup.isActive());
    EXPECT_EQ(text(), "s");

    ASSERT_TRUE(popup.runOverView(&view, {}, {"select"}, "s", {0, 1}));
    // Ctrl+A is a shortcut the popup does not use: it closes the popup and leaves the text as "s".
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(popup.isActive());
    EXPECT_EQ(text(), "s");
}

TEST_F(AutoCompletePopupTest, TypingALetterOpensCompletionOnlyWhenSwitchedOn)
{
    setText("");
    QTest::keyClicks(&view, "s");
    processEvents();
    // With the preference off, typing creates no completion controller at all.
    EXPECT_EQ(viewPopup(), nullptr);

    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    setText("");
    QTest::keyClicks(&view, "select");
    processEvents();
    // After a full keyword, Space closes any popup and is typed as itself; it takes no word.
    QTest::keyClick(&view, Qt::Key_Space);
    processEvents();
    EXPECT_EQ(text(), "select ");
    ASSERT_NE(viewPopup(), nullptr);
    EXPECT_FALSE(viewPopup()->isActive()); // a space closes it and never opens it

    setText("");
    QTest::keyClick(&view, Qt::Key_S);
    // The popup opens after the key is handled, so the test waits for it.
    ASSERT_WAIT_FOR(viewPopup()->isActive());
    EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"select"}));
    EXPECT_EQ(text(), "s");
    EXPECT_EQ(rest(), "elect");
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(text(), "select");
    EXPECT_EQ(view.beeps, 0);

    // Switched off again while the view stays open: the next letter opens nothing.
    setSqlPreference(PreferenceKey::syntaxAutoComplete, false);
    setText("");
    // The preference is read again at each key, so the existing controller stays closed.
    QTest::keyClick(&view, Qt::Key_S);
    processEvents();
    EXPECT_FALSE(viewPopup()->isActive());
    EXPECT_EQ(text(), "s");
}

// A word typed out in full has nothing left to complete: Return after it starts a new line instead of
// being taken by the popup ("email" Return "from" must not become "emailfrom").
TEST_F(AutoCompletePopupTest, AWordThatIsItsOnlySuggestionGetsNoPopup)
{
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    const QString before = "select * from emp where ";
    const struct {
        QString typed;      // the last key of it is typed
        bool popupOnTheWay; // the popup opens on the key before and closes on the last
    } cases[] = {
        {"enam", true}, {"ename", false}, {"ENAME", false}, // letter case aside
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        setText(before + c.typed.chopped(1));
        // Types only the last character, after the rest was set without key events, so only this
        // key can open a popup.
        QTest::keyClick(&view, c.typed.back().toLatin1());
        processEvents();
        // "enam" opens a popup with ENAME. The following "e" makes the word equal to its only
        // suggestion, so the popup closes.
        if (c.popupOnTheWay) {
            ASSERT_WAIT_FOR(viewPopup() && viewPopup()->isActive());
            EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"ENAME"}));
            QTest::keyClick(&view, Qt::Key_E);
        }
        EXPECT_TRUE(!viewPopup() || !viewPopup()->isActive());
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClicks(&view, "and");
        processEvents();
        const QString word = c.popupOnTheWay ? c.typed + "e" : c.typed;
        // before is 24 characters, so for "ename" this compares the first 24 + 5 + 4 = 33
        // characters, ending with "\nand". Return must have made a new line, not taken a word.
        EXPECT_EQ(text().left(before.size() + word.size() + 4), before + word + "\nand");
    }
    // A word that longer suggestions start with still gets its popup.
    setText(before + "emp");
    // "empn" still leaves EMPNO longer than the word, so the popup opens.
    QTest::keyClick(&view, Qt::Key_N);
    ASSERT_WAIT_FOR(viewPopup()->isActive());
    EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"EMPNO"}));
    EXPECT_EQ(view.beeps, 0);
}

TEST_F(AutoCompletePopupTest, TypingInCommentsAndStringsOpensNothingAndTypingANameStillDoes)
{
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    const QString text = "select * from emp where ename = 'SMITH' /* a note */";
    for (const QString &before : {QStringLiteral("'SM"), QStringLiteral("a no")}) {
        SCOPED_TRACE(before.toStdString());
        setText(text);
        // Puts the caret just after the fragment, inside the string literal or inside the comment.
        view.setSelectedRange(int(text.indexOf(before) + before.size()), 0);
        QTest::keyClick(&view, Qt::Key_E);
        processEvents();
        EXPECT_TRUE(viewPopup() == nullptr || !viewPopup()->isActive());
    }
    EXPECT_EQ(view.beeps, 0);

    // After "from ", "e" matches EMP but not DEPT. The rest "MP" takes the suggestion's case.
    setText("select * from ");
    QTest::keyClick(&view, Qt::Key_E);
    ASSERT_WAIT_FOR(viewPopup() && viewPopup()->isActive());
    EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"EMP"}));
    EXPECT_EQ(rest(), "MP");
}

TEST_F(AutoCompletePopupTest, ADotReopensCompletionForTheColumns)
{
    setText("select * from emp e where e");
    // An explicit request works with the preference off. It offers the columns of emp, which the
    // alias e stands for, and the alias itself.
    view.runAutoCompleteAtCursor(true);
    ASSERT_TRUE(viewPopup()->isActive());
    EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"EMPNO", "ENAME", "e"}));
    // The period is typed, closes the popup and reopens it with an empty prefix, listing only the
    // columns after "e.".
    QTest::keyClick(&view, Qt::Key_Period);
    EXPECT_EQ(text(), "select * from emp e where e.");
    ASSERT_WAIT_FOR(viewPopup()->isActive());
    EXPECT_EQ(viewPopup()->prefix(), "");
    EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"EMPNO", "ENAME"}));
}

TEST_F(AutoCompletePopupTest, ASecondRequestCancelsAndAnEmptyRequestBeeps)
{
    setText("select * from ");
    view.runAutoCompleteAtCursor(true);
    ASSERT_TRUE(viewPopup()->isActive());
    // A second explicit request while the popup is open closes it, and it does not beep.
    view.runAutoCompleteAtCursor(true);
    EXPECT_FALSE(viewPopup()->isActive());
    EXPECT_EQ(view.beeps, 0);

    setText("select a -- a note");
    // A caret inside a trailing "--" comment has nothing to offer. The request with true beeps
    // once, and the same request with false stays silent.
    view.runAutoCompleteAtCursor(true);
    EXPECT_FALSE(viewPopup()->isActive());
    EXPECT_EQ(view.beeps, 1);
    view.runAutoCompleteAtCursor(false);
    EXPECT_EQ(view.beeps, 1);
}

TEST_F(AutoCompletePopupTest, CtrlSpaceInTheEditorAsksForCompletion)
{
    setText("select * from ");
    // Ctrl+Space after "from " asks for completion and offers both tables from the source.
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_NE(viewPopup(), nullptr);
    EXPECT_TRUE(viewPopup()->isActive());
    EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"DEPT", "EMP"}));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(viewPopup()->isActive());
    EXPECT_EQ(text(), "select * from ");
}

// Knows no table until its names arrive, as names read in the background do.
class LateSource : public SQLCompletionSource
{
public:
    // Empty until arrive(), so a request made before it finds no table.
    QStringList tables;
    void arrive()
    {
        tables = {"CUSTOMERS", "ORDERS"};
        // Fills the names first, then emits namesArrived. A request still waiting where the user
        // stands can then complete with them.
        emit namesArrived();
    }

    QStringList autoCompleteNeedsObjectNamesForAutoCompleteOfType(const QString &) override { return {}; }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoComplete() override { return tables; }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema(const QString &) override
    {
        return {};
    }
    QStringList autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables(
        const QStringList &, bool, const std::optional<QList<SQLCompletionAlias>> &) override
    {
        return {};
    }
};

// A name typed before the names are known gets its popup when they arrive, without another key, as long
// as the user still stands where completion asked; a user who moved on, typed on or pressed Escape is
// left alone.
TEST_F(AutoCompletePopupTest, NamesArrivingLaterOfferThePopupWhereTheUserStillStands)
{
    struct Case {
        const char *name;
        std::function<void(SQLTextView &)> afterTheQuestion;
        bool popup;
    };
    const QList<Case> cases = {
        {"standing still", [](SQLTextView &) {}, true},
        {"caret moved", [](SQLTextView &view) { view.setSelectedRange(6, 0); }, false},
        {"text changed where the caret stays",
         [](SQLTextView &view) {
             view.textStorage()->replaceContents("SELECT * FROM cust");
             // "SELECT * FROM cust" is 18 characters. The caret ends where it was, but the text
             // changed, and that alone must stop the late popup.
             view.setSelectedRange(18, 0);
         },
         false},
        {"Escape", [](SQLTextView &view) { QTest::keyClick(&view, Qt::Key_Escape); }, false},
    };
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    // Waits for real focus before typing, because each case types through key events.
    view.activateWindow();
    view.setFocus();
    ASSERT_WAIT_FOR(view.hasFocus());
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto late = std::make_shared<LateSource>();
        // A fresh source with no tables for each case, so the question asked while typing "cust"
        // finds nothing (checked below).
        view.textStorage()->setAutoCompleteSource(late);
        setText("");
        QTest::keyClicks(&view, "select * from cust");
        processEvents();
        ASSERT_EQ(text(), "select * from cust");
        ASSERT_FALSE(viewPopup()->isActive());
        test.afterTheQuestion(view);
        processEvents();
        // The names arrive after the case's action. Only the case where the user stood still may
        // then get a popup.
        late->arrive();
        processEvents();
        EXPECT_EQ(viewPopup()->isActive(), test.popup);
        if (test.popup) {
            EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"CUSTOMERS"}));
        }
        // Closes any popup, so the next case starts with none open.
        view.completion().cancel();
    }
}

} // namespace

// Escape closes what is open and nothing else: it neither opens completion nor lets a following Return take
// a word into the script. Ctrl+Space asks for completion.
TEST_F(AutoCompletePopupTest, EscapeNeverCompletesAndCtrlSpaceDoes)
{
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    const QString script = "SELECT 1 FROM zone;\n\nSELECT 2;";
    setText(script);
    // 19 is just after "zone;". Escape there must open nothing, and Return inserts a newline,
    // giving three newlines in a row.
    view.setSelectedRange(19, 0);
    QTest::keyClick(&view, Qt::Key_Escape);
    processEvents();
    EXPECT_TRUE(!viewPopup() || !viewPopup()->isActive());
    QTest::keyClick(&view, Qt::Key_Return);
    processEvents();
    EXPECT_EQ(text(), "SELECT 1 FROM zone;\n\n\nSELECT 2;");

    setText("sel");
    // Ctrl+Space after "sel" offers "select", and Return takes it.
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_WAIT_FOR(viewPopup() && viewPopup()->isActive());
    EXPECT_EQ(viewPopup()->activeWordSuggestions(), QStringList({"select"}));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(text(), "select");
}

// A delimiter or any other punctuation typed by hand is no start of a word: no popup comes, and Return
// after it ends the line.
TEST_F(AutoCompletePopupTest, PunctuationOpensNoCompletion)
{
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    // Each character is typed after "DELIMITER /". Return must then add only "\n" and no word.
    for (const QChar typed : QStringLiteral("/$*,=<>+-'\"@#%&!?[]{}|^~`:")) {
        SCOPED_TRACE(QString(typed).toStdString());
        setText("DELIMITER /");
        QTest::keyClicks(&view, QString(typed));
        processEvents();
        EXPECT_TRUE(!viewPopup() || !viewPopup()->isActive());
        QTest::keyClick(&view, Qt::Key_Return);
        processEvents();
        EXPECT_EQ(text(), QString("DELIMITER /") + typed + "\n");
    }
}

// A DELIMITER block typed by hand, one key at a time as a user types it (each key handled before the next,
// and again with the keys of each line arriving at once, as a fast typist's do): whatever completion does
// on the way, the script holds exactly the keys typed, and no keyword comes in at a line's end.
TEST_F(AutoCompletePopupTest, ADelimiterBlockTypedByHandIsKeptAsTyped)
{
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    const QStringList lines = {
        "DELIMITER //", "CREATE PROCEDURE tally()", "BEGIN", "SELECT count(*) FROM emp;", "END //",
        "DELIMITER ;",  "CALL tally() //",          "//"};
    // The first pass processes events after every key. The second lets a line's keys queue before
    // any are handled.
    for (const bool keyByKey : {true, false}) {
        SCOPED_TRACE(keyByKey ? "key by key" : "a line at once");
        setText("");
        for (const QString &line : lines) {
            for (const QChar key : line) {
                QTest::keyClicks(&view, QString(key));
                if (keyByKey)
                    processEvents();
            }
            processEvents();
            // The user's Return after a line that ended in a delimiter or punctuation is a new line.
            if (!line.back().isLetter())
                EXPECT_TRUE(!viewPopup() || !viewPopup()->isActive()) << line.toStdString();
            else if (viewPopup() && viewPopup()->isActive())
                QTest::keyClick(&view, Qt::Key_Escape); // a word's popup the user waves away
            QTest::keyClick(&view, Qt::Key_Return);
            processEvents();
        }
        // The last Return adds the trailing newline, so the script equals the lines joined plus
        // one "\n".
        EXPECT_EQ(text(), lines.join('\n') + '\n');
    }
    EXPECT_EQ(view.beeps, 0);
}
