// The find bar under a plain text view, driven with the keys a user presses.
#include "WaitFor.h"

#include "kit/TextFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// The text view and the bar are children of window in a vertical layout. SetUp makes the window
// active and waits for the text to hold focus, because several tests check where focus moves after
// a key.
class TextFindBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(text);
        layout->addWidget(bar);
        window.resize(700, 400);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        text->setFocus();
        ASSERT_WAIT_FOR(text->hasFocus());
    }

    // Searches start from the caret, so where it is placed decides which match is found first.
    void setText(const QString &plain, int caret = 0)
    {
        text->setPlainText(plain);
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(caret);
        text->setTextCursor(cursor);
    }

    // Ctrl+F as the text view hands it on, then the search typed into the bar's field.
    void findTyped(const QString &search)
    {
        // The Ctrl+F event goes straight to handleTextViewKey, as the text view would pass it on;
        // true means the bar took it. The field is cleared before typing because opening the bar
        // can fill it from the selection.
        QKeyEvent ctrlF(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(bar->handleTextViewKey(&ctrlF, text));
        ASSERT_WAIT_FOR(bar->findField()->hasFocus());
        bar->findField()->clear();
        QTest::keyClicks(bar->findField(), search);
    }

    int selectionStart() const { return text->textCursor().selectionStart(); }
    QString selected() const { return text->textCursor().selectedText(); }

    QWidget window;
    QPlainTextEdit *text = new QPlainTextEdit(&window);
    TextFindBar *bar = new TextFindBar(&window);
};

} // namespace

TEST_F(TextFindBarTest, TypingFindsAndReturnF3AndTheirShiftsWalkTheMatches)
{
    // Offsets: "select " is 7 characters, so "Name" is at 7, "name_2" at 13 and "NAME" at 21. The
    // second line starts at 26 and its "name" is at 36. Matching ignores case and whole words, so
    // name_2 counts.
    setText("select Name, name_2, NAME\nfrom t -- name\n", 0);
    EXPECT_FALSE(bar->isVisible());
    findTyped("name");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(selectionStart(), 7) << "typing finds the first match";
    EXPECT_EQ(selected(), "Name");

    // Return and F3 go forward; from 36 the search wraps to 7 and reports "Wrapped around". Shift
    // goes backward, wrapping from 7 to 36, and the status is cleared once a step does not wrap.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int start; // where the match selected after the key starts
        QString status;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 13, ""},
        {Qt::Key_F3, Qt::NoModifier, 21, ""},
        {Qt::Key_Return, Qt::NoModifier, 36, ""},
        {Qt::Key_Return, Qt::NoModifier, 7, "Wrapped around"},
        {Qt::Key_Return, Qt::ShiftModifier, 36, "Wrapped around"},
        {Qt::Key_F3, Qt::ShiftModifier, 21, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.start);
        QTest::keyClick(bar->findField(), step.key, step.modifiers);
        EXPECT_EQ(selectionStart(), step.start);
        EXPECT_EQ(selected().toLower(), "name");
        EXPECT_EQ(bar->statusText(), step.status);
    }
}

TEST_F(TextFindBarTest, MatchCaseWholeWordsAndWrapNarrowTheSearch)
{
    // Matches of "name" in the sample start at 0, 5, 12 and 17. Match case keeps only 5 and 17,
    // whole words drops name_2 at 5, and both together leave only 17. With no wrap and the caret
    // at 13, inside NAME, only 17 is found before "Not found".
    const QString sample = "Name name_2 NAME name";
    const struct {
        bool matchCase, wholeWords, wrap;
        int caret;
        QList<int> starts; // matches found one after another; -1: not found
    } cases[] = {
        {false, false, true, 0, {0, 5, 12, 17, 0}}, {true, false, true, 0, {5, 17, 5}},
        {false, true, true, 0, {0, 12, 17, 0}},     {true, true, true, 0, {17, 17}},
        {false, false, false, 13, {17, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            QString("case %1 words %2 wrap %3").arg(c.matchCase).arg(c.wholeWords).arg(c.wrap).toStdString());
        setText(sample, c.caret);
        // The bar is shown again for each case after setText has moved the caret, and the options
        // are set before the search text.
        bar->showFind(text);
        bar->matchCaseBox()->setChecked(c.matchCase);
        bar->wholeWordsBox()->setChecked(c.wholeWords);
        bar->wrapAroundBox()->setChecked(c.wrap);
        bar->findField()->setText("name");
        for (int start : c.starts) {
            const bool found = bar->findNext();
            EXPECT_EQ(found, start >= 0);
            if (found)
                EXPECT_EQ(selectionStart(), start);
            else
                EXPECT_EQ(bar->statusText(), "Not found");
        }
    }
}

// Text as users have it: an emoji before the match, a quote, a name that only starts with the word.
TEST_F(TextFindBarTest, ReplaceTakesOneMatchAtATimeAndReplaceAllIsOneUndo)
{
    // With whole words on, the standalone "a" appears after ", ", after "where", inside the quotes
    // and before "> 1"; a_b never matches. The emoji takes two UTF-16 units, which both indexOf
    // and the cursor positions count.
    const QString sample = "select '😀', a\nfrom t where a = 'a''s' and a_b > 1 and a > 1";
    setText(sample);
    QKeyEvent ctrlH(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(bar->handleTextViewKey(&ctrlH, text));
    EXPECT_TRUE(bar->replaceShown());
    bar->wholeWordsBox()->setChecked(true);
    bar->findField()->setText("a");
    bar->replaceField()->setText("col_a");
    // With no match selected yet, replace() only selects the first match and leaves the text as it
    // was.
    bar->replace(); // shows the first match
    EXPECT_EQ(text->toPlainText(), sample);
    EXPECT_EQ(selectionStart(), int(sample.indexOf(", a") + 2));
    QTest::keyClick(bar->replaceField(), Qt::Key_Return); // replaces it, shows the next
    EXPECT_EQ(text->toPlainText(), QString(sample).replace(", a\n", ", col_a\n"));
    EXPECT_EQ(selected(), "a");

    // The remaining three matches are replaced, and a single undo brings back the text as it was
    // after the one replacement above.
    EXPECT_EQ(bar->replaceAll(), 3);
    EXPECT_EQ(text->toPlainText(),
              "select '😀', col_a\nfrom t where col_a = 'col_a''s' and a_b > 1 and col_a > 1");
    text->undo();
    EXPECT_EQ(text->toPlainText(), QString(sample).replace(", a\n", ", col_a\n"));
    bar->findField()->setText("absent");
    EXPECT_EQ(bar->replaceAll(), 0);
    EXPECT_EQ(bar->statusText(), "Not found");
}

TEST_F(TextFindBarTest, AReadOnlyTextIsSearchedButNeverReplaced)
{
    setText("a b a");
    // For a read-only text the replace row stays hidden; searching still works, but replace and
    // replaceAll change nothing.
    text->setReadOnly(true);
    bar->showReplace(text);
    EXPECT_FALSE(bar->replaceShown());
    bar->findField()->setText("a");
    bar->replaceField()->setText("x");
    EXPECT_TRUE(bar->findNext());
    bar->replace();
    EXPECT_EQ(bar->replaceAll(), 0);
    EXPECT_EQ(text->toPlainText(), "a b a");
}

TEST_F(TextFindBarTest, EscapeClosesTheBarAndTheKeyboardGoesBackToTheText)
{
    setText("select 1");
    findTyped("1");
    ASSERT_TRUE(bar->findField()->hasFocus());
    // Escape hides the bar and gives focus back to the text, leaving the last match selected.
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_WAIT_FOR(text->hasFocus());
    EXPECT_EQ(selected(), "1") << "the match stays selected";

    // F3 in the text finds again without the bar; with nothing to find it opens the bar.
    setText("1 1 1");
    // The field still holds "1", so F3 finds the match at the caret, position 0, without showing
    // the bar. Once the field is cleared, F3 opens the bar and focuses the field instead.
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    ASSERT_TRUE(bar->handleTextViewKey(&f3, text));
    EXPECT_EQ(selectionStart(), 0);
    EXPECT_FALSE(bar->isVisible());
    bar->findField()->clear();
    ASSERT_TRUE(bar->handleTextViewKey(&f3, text));
    EXPECT_TRUE(bar->isVisible());
    ASSERT_WAIT_FOR(bar->findField()->hasFocus());

    // A selection on one line becomes the search; one over lines does not.
    setText("alpha beta\ngamma");
    // Positions 6 to 10 select "beta" on one line. The later selection from 0 to 13 crosses the
    // newline, so the field keeps "beta".
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    bar->showFind(text);
    EXPECT_EQ(bar->findField()->text(), "beta");
    cursor.setPosition(0);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    bar->showFind(text);
    EXPECT_EQ(bar->findField()->text(), "beta");
}
