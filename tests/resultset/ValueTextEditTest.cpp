// The popup's text editor holds a value exactly: every line break as the value had it, long lines shown
// in pieces that read, copy, delete and move as one line, and what the user types or pastes as typed.
#include "resultset/ValueTextEdit.h"
#include "WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace
{
const QString emoji = QStringLiteral("\U0001F600");
// A family emoji: four people joined by zero-width joiners, one character on the screen.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");

// One line far longer than a piece, of characters that must not be torn apart where it is cut.
QString longLine(const QString &unit, qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += unit;
    return text;
}

class ValueTextEditTest : public ::testing::Test
{
protected:
    void show(const QString &value)
    {
        edit_.resize(360, 200);
        edit_.show();
        edit_.setValue(value);
        ASSERT_WAIT_FOR(!edit_.isFilling());
        edit_.setFocus();
    }

    void placeCaret(int position)
    {
        QTextCursor cursor = edit_.textCursor();
        cursor.setPosition(position);
        edit_.setTextCursor(cursor);
    }

    ValueTextEdit edit_;
};
} // namespace

TEST_F(ValueTextEditTest, EveryValueComesBackAsItWas)
{
    const struct {
        const char *name;
        QString value;
    } cases[] = {
        {"empty", ""},
        {"mixed line ends", "one\r\ntwo\rthree\nfour\r\n\r\r\n"},
        {"characters a document takes for paragraph and frame ends",
         QStringLiteral("a\u2029b\uFDD0c\uFDD1d")},
        {"line separator, no-break space, tab and NUL", QStringLiteral("a\u2028b\u00A0c\td") + QChar(0)},
        {"only line ends", "\n\n\r\r\n"},
        {"one long line of one letter", QString(300000, u'y')},
        {"one long line of emoji", longLine(emoji, 20001)},
        {"one long line of joined emoji", longLine(family, 20001)},
        {"one long line of a letter with many marks", longLine(QStringLiteral("e\u0301\u0302\u0303"), 20001)},
        {"long lines of words between CRs", longLine("word \U0001F600 ", 9000) + "\r" + longLine("x ", 9001)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(show(c.value));
        EXPECT_EQ(edit_.value(), c.value);
        for (QTextBlock block = edit_.document()->begin(); block.isValid(); block = block.next())
            ASSERT_LE(block.length(), 4200) << "a long line is laid out in pieces";
    }
}

// Keys at the seam between two pieces of a long line act on the characters beside it, as in one line.
TEST_F(ValueTextEditTest, KeysAtASeamActOnTheCharactersBesideIt)
{
    QString value;
    for (int k = 0; value.size() < 10000; ++k)
        value += QChar(u'a' + k % 26);
    const struct {
        const char *name;
        bool atSeamStart; // else at the end of the piece before it
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // What becomes of the value, places counted from the seam.
        int removeFrom;
        int removed;
        QString typed;
        int typedAt;
    } cases[] = {
        {"Backspace", true, Qt::Key_Backspace, {}, -1, 1, "", 0},
        {"Delete", false, Qt::Key_Delete, {}, 0, 1, "", 0},
        {"Left, then typing", true, Qt::Key_Left, {}, 0, 0, "X", -1},
        {"Right, then typing", false, Qt::Key_Right, {}, 0, 0, "X", 1},
        {"Shift+Left, then typing over it", true, Qt::Key_Left, Qt::ShiftModifier, -1, 1, "X", -1},
        {"Shift+Right, then typing over it", false, Qt::Key_Right, Qt::ShiftModifier, 0, 1, "X", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(show(value));
        const QTextBlock seam = edit_.document()->begin().next();
        ASSERT_TRUE(seam.isValid()) << "the line is shown in pieces";
        const int seamInValue = seam.position() - 1; // the pieces' separator is no character of the value
        ASSERT_EQ(seam.previous().text(), value.left(seamInValue));
        placeCaret(c.atSeamStart ? seam.position() : seam.position() - 1);
        QTest::keyClick(&edit_, c.key, c.modifiers);
        QTest::keyClicks(&edit_, c.typed);
        QString expected = value;
        expected.remove(seamInValue + c.removeFrom, c.removed);
        expected.insert(seamInValue + c.typedAt, c.typed);
        EXPECT_EQ(edit_.value(), expected);
    }
}

TEST_F(ValueTextEditTest, TypedAndPastedBreaksAreKeptAndOthersStay)
{
    const QString value = QStringLiteral("one\rtwo\r\nthree ") + emoji;
    ASSERT_NO_FATAL_FAILURE(show(value));
    // Shift+Return inside the line that follows a CR: the new break is a line feed, the CR stays.
    placeCaret(QStringLiteral("one\rt").size());
    QTest::keyClick(&edit_, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(edit_.value(), QStringLiteral("one\rt\nwo\r\nthree ") + emoji);
    edit_.undo();
    EXPECT_EQ(edit_.value(), value);

    // Pasted text keeps its own breaks, and a long pasted line is laid out in pieces too.
    const QString pasted = "x\r\ny\rz" + QString(9000, u'q');
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(&edit_, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&edit_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit_.value(), value + pasted);
    EXPECT_LT(edit_.document()->lastBlock().length(), 5000);

    // Copying across breaks and seams gives the value's characters.
    QTest::keyClick(&edit_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), value + pasted);
}

// Return and Escape end the editing in the window around the editor: the value opened and left is
// untouched, even while a long one is still laid in. Shift+Return starts a new line.
TEST(ValueTextEditKeysTest, ReturnAndEscapeAreTheWindowsAndShiftReturnStartsALine)
{
    struct Window : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent *) override { ++keys; }
    } window;
    auto *edit = new ValueTextEdit(&window);
    window.resize(360, 200);
    window.show();
    const QString value = "l1\r\nl2";
    edit->setValue(value);
    ASSERT_WAIT_FOR(!edit->isFilling());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(edit, key);
    EXPECT_EQ(window.keys, 3) << "each key went on to the window";
    EXPECT_EQ(edit->value(), value);
    EXPECT_FALSE(edit->changed());

    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(edit->value(), value + "\n");
    EXPECT_TRUE(edit->changed());
    edit->undo();
    EXPECT_FALSE(edit->changed()) << "undone to the value given";

    const QString longValue = longLine("lorem ipsum \r\n", 1 << 20);
    edit->setValue(longValue);
    ASSERT_TRUE(edit->isFilling());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->isFilling()) << "Return does not wait for the rest of the value";
    EXPECT_EQ(edit->value(), longValue);
    EXPECT_FALSE(edit->changed());
}

TEST_F(ValueTextEditTest, AKeyPressedWhileALongValueIsLaidInIsNotLost)
{
    const QString value = longLine("lorem ipsum \r\n", 1 << 20);
    edit_.resize(360, 200);
    edit_.show();
    edit_.setValue(value);
    ASSERT_TRUE(edit_.isFilling());
    EXPECT_TRUE(edit_.isReadOnly()) << "nothing is pasted into half a value";
    QTest::keyClicks(&edit_, "Q");
    EXPECT_FALSE(edit_.isFilling());
    EXPECT_EQ(edit_.value(), value + "Q");
}

// What the user emptied is an empty text, as in the cell's own editor; a NULL left empty stays NULL.
TEST_F(ValueTextEditTest, AnEmptiedValueIsAnEmptyTextAndAnUntouchedNullStaysNull)
{
    ASSERT_NO_FATAL_FAILURE(show("zip 08123"));
    QTest::keyClick(&edit_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit_, Qt::Key_Delete);
    EXPECT_TRUE(edit_.value().isEmpty());
    EXPECT_FALSE(edit_.value().isNull()) << "an emptied value would be written as NULL";

    ASSERT_NO_FATAL_FAILURE(show(QString()));
    EXPECT_TRUE(edit_.value().isNull());
    QTest::keyClicks(&edit_, "a");
    QTest::keyClick(&edit_, Qt::Key_Backspace);
    EXPECT_TRUE(edit_.value().isNull()) << "typing and taking it back leaves the NULL as it was";
}
