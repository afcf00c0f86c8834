#include "EditorTestSupport.h"
#include "TypedKeys.h"
#include "WaitFor.h"

#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "editor/SQLTextViewCompletion.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace EditorTestSupport;

// The sideways scroll range of an SQL view follows its widest line through edits that make a line wider,
// narrow the widest one below another, take it away, join or break lines, paste lines and undo: after
// each, the range is the width of the text's widest line, as the font measures it, beyond the viewport.

namespace
{

// Comments of x's (one colour throughout), each as long as given.
QString comments(const std::vector<int> &lengths)
{
    QString text;
    for (const int length : lengths)
        text += QStringLiteral("-- ") + QString(length, u'x') + u'\n';
    return text;
}

// One edit: the caret goes to the given line and column (-1: its end), then the keys are typed ("\n"
// Return, "\b" Backspace, "\x7f" Delete, "↓" Shift+Down), the text pasted, or the last edit undone.
struct Step {
    int line = 0;
    int column = 0;
    QString keys;
    QString pasted;
    bool undo = false;
};

Step typed(int line, int column, const QString &keys)
{
    return {line, column, keys, {}, false};
}
Step pasted(int line, int column, const QString &text)
{
    return {line, column, {}, text, false};
}
Step undone()
{
    return {0, 0, {}, {}, true};
}

struct Case {
    const char *name;
    std::vector<Step> steps;
    int widestLength; // the widest line's length afterwards, in characters
};

void PrintTo(const Case &edit, std::ostream *out)
{
    *out << edit.name;
}

void perform(SQLTextView &view, const Step &step)
{
    if (step.undo) {
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        return;
    }
    const QTextBlock block = view.document()->findBlockByNumber(step.line);
    view.setSelectedRange(block.position() + (step.column < 0 ? block.length() - 1 : step.column), 0);
    typeKeys(&view, step.keys);
    if (!step.pasted.isEmpty()) {
        QApplication::clipboard()->setText(step.pasted);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    }
}

// The text's widest line, as the view's font measures it, and its length.
std::pair<qreal, int> widestLine(const SQLTextView &view)
{
    const QFontMetricsF metrics(view.document()->defaultFont());
    qreal widest = 0;
    int length = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        const qreal width = metrics.horizontalAdvance(block.text());
        if (width > widest) {
            widest = width;
            length = int(block.text().size());
        }
    }
    return {widest, length};
}

int expectedRange(const SQLTextView &view)
{
    const qreal width = widestLine(view).first + 2 * view.document()->documentMargin();
    return std::max(0, int(std::ceil(width)) - view.viewport()->width());
}

const std::vector<int> lengths = {40, 70, 60, 30}; // line 1 the widest, line 2 the next

const QString widerLines = QStringLiteral("\n-- ") + QString(90, u'x') + u'\n';

const Case cases[] = {
    {"typing past the widest line", {typed(0, -1, QString(35, u'x'))}, 78},
    {"Backspace narrows the widest line below the next", {typed(1, -1, QString(15, u'\b'))}, 63},
    {"Backspace then undone", {typed(1, -1, QString(15, u'\b')), undone()}, 73},
    {"the widest line deleted", {typed(1, 0, QStringLiteral("↓\x7f"))}, 63},
    {"the widest line deleted then undone", {typed(1, 0, QStringLiteral("↓\x7f")), undone()}, 73},
    {"two lines joined", {typed(3, 0, QStringLiteral("\b"))}, 96},
    {"the widest line broken", {typed(1, 40, QStringLiteral("\n"))}, 63},
    {"wider lines pasted", {pasted(3, -1, widerLines)}, 93},
    {"wider lines pasted then undone", {pasted(3, -1, widerLines), undone()}, 73},
};

class LineWidthLayoutTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override { writeDefaultPreferences(); }
};

} // namespace

TEST_P(LineWidthLayoutTest, SidewaysRangeFollowsTheWidestLine)
{
    SQLTextView view;
    view.completion().setSuggestsWhileTyping(false);
    view.resize(200, 300); // every line shown, each wider than the viewport
    view.show();
    view.textStorage()->replaceContents(comments(lengths));
    view.viewport()->repaint();
    processEvents();
    ASSERT_EQ(widestLine(view).second, 73);
    ASSERT_GT(expectedRange(view), 0);
    EXPECT_NEAR(view.horizontalScrollBar()->maximum(), expectedRange(view), 1);

    for (const Step &step : GetParam().steps) {
        perform(view, step);
        view.viewport()->repaint();
        processEvents();
    }
    EXPECT_EQ(widestLine(view).second, GetParam().widestLength);
    WAIT_FOR(std::abs(view.horizontalScrollBar()->maximum() - expectedRange(view)) <= 1);
    EXPECT_NEAR(view.horizontalScrollBar()->maximum(), expectedRange(view), 1);
}

INSTANTIATE_TEST_SUITE_P(Edits, LineWidthLayoutTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")),
                                          QStringLiteral("_"));
                             return name.toStdString();
                         });
