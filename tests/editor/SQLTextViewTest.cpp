#include "EditorTestSupport.h"
#include "WaitFor.h"
#include "platform/Preferences.h"

#include "editor/SQLEditorLayoutManager.h"
#include "editor/SQLEditorRulerView.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "editor/SQLTextViewDelegate.h"
#include "platform/NotificationCenter.h"
#include "sql/SQLParserComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace EditorTestSupport;

namespace
{
// Counts beeps instead of sounding them.
class TestTextView : public SQLTextView
{
public:
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

class SelectionRecorder : public SQLTextViewDelegate
{
public:
    void textViewSelectionChanged(SQLTextView *, int location, int length) override
    {
        selections.push_back({location, length});
    }
    std::vector<std::pair<int, int>> selections;
};

class SQLTextViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDefaultPreferences();
        view = std::make_unique<TestTextView>();
        view->resize(600, 400);
        view->show();
        processEvents();
    }

    void setText(const QString &text)
    {
        view->textStorage()->replaceContents(text);
        processEvents();
    }

    QString text() const { return view->textStorage()->string(); }

    std::unique_ptr<TestTextView> view;
};
} // namespace

TEST_F(SQLTextViewTest, ReturnTakesThePreviousLinesIndentation)
{
    setText("  select a");
    view->setSelectedRange(10, 0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(text(), "  select a\n  ");
    QTest::keyClicks(view.get(), "from t");
    EXPECT_EQ(text(), "  select a\n  from t");
    // Return on a line of blanks empties it and indents nothing.
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(text(), "  select a\n  from t\n\n");
    view->textStorage()->undo(); // indentation and line feed are one step
    EXPECT_EQ(text(), "  select a\n  from t\n  ");
}

TEST_F(SQLTextViewTest, ShiftReturnInsertsABlankLine)
{
    setText("select 1");
    view->setSelectedRange(8, 0);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(text(), "select 1\n\n");
    EXPECT_FALSE(text().contains(QChar::LineSeparator));
}

TEST_F(SQLTextViewTest, PastedTextHasUnifiedLineBreaks)
{
    setText("");
    QApplication::clipboard()->setText("select 1\r\nfrom t\r\n\r\nselect 2\rfrom u");
    view->paste();
    EXPECT_EQ(text(), "select 1\nfrom t\n\nselect 2\nfrom u");
    auto *html = new QMimeData;
    html->setHtml("<b>x</b>");
    QApplication::clipboard()->setMimeData(html);
    view->paste(); // nothing to paste without a plain string
    EXPECT_EQ(view->beeps, 1);
    EXPECT_EQ(text(), "select 1\nfrom t\n\nselect 2\nfrom u");
}

TEST_F(SQLTextViewTest, CopyWritesPlainTextAndColouredHtml)
{
    view->textStorage()->setReservedWords({"select"});
    setText("select 1\nfrom t");
    view->setSelectedRange(0, 12);
    view->copy();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text(), "select 1\nfro");
    EXPECT_TRUE(data->html().contains(view->textStorage()->syntaxReservedColor().name()));
    EXPECT_TRUE(data->html().contains("#ffffff"));
    // A selection longer than a key's edit is read whole, its line breaks as line feeds too.
    setText(QString("select 1\nfrom t;\n").repeated(3));
    view->selectAll();
    view->copy();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QString("select 1\nfrom t;\n").repeated(3));
}

TEST_F(SQLTextViewTest, BlockIndentation)
{
    struct Case {
        QString text;
        int location, length;
        bool increase;
        QString result;
    };
    const Case cases[] = {
        {"\t      x", 3, 0, false, "  x"},    // a tab and then up to four spaces go
        {"a\n\nb", 0, 4, true, "\ta\n\n\tb"}, // empty lines stay empty
        {"a\nb\nc", 2, 2, true, "a\n\tb\nc"}, // a selection ending in a line feed stops before it
        {"a\nb", 1, 0, true, "\ta\nb"},       {"x\n\ty", 3, 0, false, "x\ny"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        setText(c.text);
        view->setSelectedRange(c.location, c.length);
        if (c.increase)
            view->increaseIdentation();
        else
            view->decreaseIdentation();
        EXPECT_EQ(text(), c.result);
    }
}

// Tab on a selection of several lines indents them rather than typing a tab over the selection; Shift+Tab
// takes the indentation off again. On one line Tab is typed as ever.
TEST_F(SQLTextViewTest, TabAndShiftTabIndentTheSelectedLines)
{
    struct Case {
        const char *what;
        QString text;
        int location, length;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString result;
    };
    const QString script = "select a\nfrom t\n\nwhere x";
    const Case cases[] = {
        {"the whole script", script, 0, int(script.size()), Qt::Key_Tab, Qt::NoModifier,
         "\tselect a\n\tfrom t\n\n\twhere x"},
        {"two lines in part", script, 2, 8, Qt::Key_Tab, Qt::NoModifier, "\tselect a\n\tfrom t\n\nwhere x"},
        {"Shift+Tab", "\tselect a\n    from t", 0, 20, Qt::Key_Tab, Qt::ShiftModifier, "select a\nfrom t"},
        {"Backtab", "\tselect a\n\tfrom t", 3, 8, Qt::Key_Backtab, Qt::ShiftModifier, "select a\nfrom t"},
        {"a word on one line", "select a", 0, 6, Qt::Key_Tab, Qt::NoModifier, "\t a"},
        {"the caret", "select a", 6, 0, Qt::Key_Tab, Qt::NoModifier, "select\t a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setText(c.text);
        view->setSelectedRange(c.location, c.length);
        QTest::keyClick(view.get(), c.key, c.modifiers);
        EXPECT_EQ(text(), c.result);
        EXPECT_TRUE(view->hasFocus() || !view->isActiveWindow()) << "the key stayed in the editor";
    }
}

TEST_F(SQLTextViewTest, GoToLineSelectsTheWholeLine)
{
    setText("select 1\nfrom t\nwhere x");
    struct Case {
        QString entry;
        int location, length;
        bool beeps;
    };
    const Case cases[] = {
        {"2", 9, 7, false}, {"3", 16, 7, false}, // the last line runs to the end
        {"1", 0, 9, false}, {"4", 0, 0, true},   {"0", 0, 0, true}, {"two", 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        view->setSelectedRange(0, 0);
        view->beeps = 0;
        view->gotoLine();
        view->lineNumberPopoverField()->setText(c.entry);
        view->gotoLineExecute();
        EXPECT_EQ(view->beeps, c.beeps ? 1 : 0);
        EXPECT_EQ(view->selectedLocation(), c.location);
        EXPECT_EQ(view->selectedLength(), c.length);
    }
}

TEST_F(SQLTextViewTest, CaretBehindAClosingBraceFindsItsPartnerOrBeeps)
{
    SelectionRecorder recorder;
    view->setDelegate(&recorder);
    setText("select (b) from (a[1)");
    view->beeps = 0;
    view->setSelectedRange(10, 0);
    EXPECT_EQ(view->braceIndicator().selectionStart(), 7);
    EXPECT_EQ(view->beeps, 0);
    view->setSelectedRange(21, 0);
    EXPECT_TRUE(view->braceIndicator().isNull());
    EXPECT_EQ(view->beeps, 1);
    view->setSelectedRange(20, 1); // a selection matches nothing
    EXPECT_EQ(view->beeps, 1);
    ASSERT_FALSE(recorder.selections.empty());
    EXPECT_EQ(recorder.selections.back(), (std::pair<int, int>{20, 1}));
    view->setDelegate(nullptr);
}

TEST_F(SQLTextViewTest, TypingAClosingBraceShowsThePartner)
{
    setText("select (a");
    view->setSelectedRange(9, 0);
    QTest::keyClicks(view.get(), ")");
    EXPECT_EQ(view->braceIndicator().selectionStart(), 7);
}

TEST_F(SQLTextViewTest, OnlyTheShownTextIsColoured)
{
    QString script;
    for (int i = 0; i < 10000; ++i)
        script += QString("select %1 from t;\n").arg(i);
    view->textStorage()->setReservedWords({"select"});
    setText(script);
    SQLEditorTextStorage &storage = *view->textStorage();
    const int middle = int(script.indexOf("select 2500 "));
    EXPECT_FALSE(colorAt(storage, middle).isValid());
    view->setSelectedRange(middle, 0);
    view->centerCursor();
    view->repaint();
    EXPECT_EQ(colorAt(storage, middle), storage.syntaxReservedColor());
    EXPECT_FALSE(colorAt(storage, int(script.indexOf("select 9900 "))).isValid());
}

// A quote in the middle of a long script that was all coloured before: the lines painted next show
// the new colours at once (the lines are long, so the screen reaches past what the edit itself
// colours); the rest of the script follows in steps after the key.
TEST_F(SQLTextViewTest, AQuoteRecoloursTheShownTextFirst)
{
    QString script;
    for (int i = 0; i < 4000; ++i)
        script += QString("select %1 from t where c = '%2';\n").arg(i).arg(QString(1500, u'x'));
    SQLEditorTextStorage &storage = *view->textStorage();
    storage.setReservedWords({"select"});
    setText(script);
    for (qint64 at = 0; at < storage.length(); at += 50000)
        storage.redrawSyntaxInRange({at, std::min<qint64>(50000, storage.length() - at)});
    const int caret = int(script.indexOf("select 2000 "));
    view->setSelectedRange(caret, 0);
    view->centerCursor();
    view->repaint();

    QTest::keyClicks(view.get(), "\"");
    view->repaint();
    const auto blocks = view->visibleBlocks();
    ASSERT_FALSE(blocks.empty());
    const int lastShown = blocks.back().block.position();
    ASSERT_GT(lastShown, caret + 9000);
    EXPECT_EQ(colorAt(storage, lastShown), storage.syntaxLiteralColor());
    const int far = int(storage.string().lastIndexOf("select"));
    EXPECT_EQ(colorAt(storage, far), storage.syntaxReservedColor());
    EXPECT_TRUE(storage.recolouringPending());
    // Six megabytes recoloured in steps: seconds on a machine busy with other tests.
    ASSERT_WAIT_FOR_MS(!storage.recolouringPending(), 60000);
    EXPECT_EQ(colorAt(storage, far), storage.syntaxLiteralColor());
}

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Colours changing far from what the view shows leave it unpainted; colours changing where it looks
// are painted.
TEST_F(SQLTextViewTest, BackgroundRecolouringRepaintsOnlyWhatIsShown)
{
    QString script;
    for (int i = 0; i < 4000; ++i)
        script += QString("select %1 from t where c = 'x';\n").arg(i);
    SQLEditorTextStorage &storage = *view->textStorage();
    storage.setReservedWords({"select"});
    setText(script);
    for (qint64 at = 0; at < storage.length(); at += 50000)
        storage.redrawSyntaxInRange({at, std::min<qint64>(50000, storage.length() - at)});
    view->repaint();
    processEvents();
    PaintCounter counter(view->viewport());

    storage.replaceCharactersInRange({script.indexOf("select 2000 "), 0}, "\"");
    processEvents();
    counter.paints = 0;
    ASSERT_TRUE(storage.recolouringPending());
    ASSERT_WAIT_FOR(!storage.recolouringPending());
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(colorAt(storage, int(storage.string().lastIndexOf("select"))), storage.syntaxLiteralColor());

    storage.setReservedWords({"select", "from"});
    ASSERT_WAIT_FOR(!storage.fullSyntaxReparsePending() && !storage.recolouringPending());
    WAIT_FOR(counter.paints > 0);
    EXPECT_EQ(colorAt(storage, int(script.indexOf("from"))), storage.syntaxReservedColor());
}

// What a widget paints: the part of it repainted, and how often.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

// A key repaints the lines whose text or colours it changes, as a plain editor repaints the line typed
// in: not the whole view, nor the line numbers, whether it is typed, deleted or undone; a quote repaints
// from its own line down and nothing above it.
TEST_F(SQLTextViewTest, AKeyRepaintsOnlyTheLinesItChanges)
{
    view->setVerticalRuler(std::make_unique<SQLEditorRulerView>(view.get()));
    QString script;
    for (int i = 0; i < 400; ++i)
        script += QString("select c%1, 'v' from t where c = %1;\n").arg(i);
    SQLEditorTextStorage &storage = *view->textStorage();
    storage.setReservedWords({"select", "from", "where"});
    setText(script);
    const int middle = int(script.indexOf("select c200,"));
    const struct {
        const char *name;
        int position;
        std::function<void()> press;
        int mostLines; // shown lines it may repaint
    } keys[] = {
        {"a letter in a word", middle + 8, [this] { QTest::keyClick(view.get(), Qt::Key_X); }, 1},
        {"Backspace", middle + 9, [this] { QTest::keyClick(view.get(), Qt::Key_Backspace); }, 1},
        {"a letter at a line end", int(script.indexOf('\n', middle)),
         [this] { QTest::keyClick(view.get(), Qt::Key_Y); }, 1},
        {"undo", middle, [this] { QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier); }, 1},
        {"a quote", middle + 7, [this] { QTest::keyClick(view.get(), Qt::Key_QuoteDbl); }, 1000},
    };
    for (const auto &key : keys) {
        SCOPED_TRACE(key.name);
        view->setSelectedRange(key.position, 0);
        view->centerCursor();
        view->repaint();
        view->verticalRuler()->repaint();
        processEvents();
        QRectF caretLine;
        for (const SQLTextView::VisibleBlock &line : view->visibleBlocks()) {
            if (line.block == view->textCursor().block())
                caretLine = line.rect;
        }
        ASSERT_FALSE(caretLine.isEmpty());
        PaintRecorder text(view->viewport());
        PaintRecorder ruler(view->verticalRuler());
        key.press();
        processEvents();
        ASSERT_GT(text.paints, 0);
        const QRect painted = text.painted.boundingRect();
        EXPECT_LT(painted.height(), (key.mostLines + 1) * caretLine.height()); // a line and its edges
        EXPECT_GE(painted.top(), caretLine.top() - 1);
        EXPECT_EQ(ruler.paints, 0);
    }
}

// New colours of the line typed in leave the lines around it laid out and shaped as they were.
TEST_F(SQLTextViewTest, AKeyLeavesTheNeighbouringLinesLaidOut)
{
    QString script;
    for (int i = 0; i < 100; ++i)
        script += QString("select c%1, 'v' from t;\n").arg(i);
    view->textStorage()->setReservedWords({"select", "from"});
    setText(script);
    view->setSelectedRange(int(script.indexOf("select c50,")) + 8, 0);
    view->centerCursor();
    view->repaint();
    const QTextBlock line = view->textCursor().block();
    QTest::keyClick(view.get(), Qt::Key_X);
    EXPECT_GT(line.previous().layout()->lineCount(), 0);
    EXPECT_GT(line.next().layout()->lineCount(), 0);
}

// The line numbers stand where the lines stand: scrolling sideways, by a key typed at the end of a
// line wider than the view, by End, or by the scroll bar, moves the text but leaves the numbers as
// they were; scrolling up or down repaints them.
TEST_F(SQLTextViewTest, ScrollingSidewaysLeavesTheLineNumbersAlone)
{
    view->setVerticalRuler(std::make_unique<SQLEditorRulerView>(view.get()));
    const QString wide = QString("select '%1' from t;").arg(QString(300, u'x'));
    QString script;
    for (int i = 0; i < 200; ++i)
        script += (i % 2 ? wide : QString("select c%1 from t;").arg(i)) + u'\n';
    setText(script);
    const int wideLine = int(script.indexOf(wide, script.size() / 2));
    QScrollBar *sideways = view->horizontalScrollBar();
    const struct {
        const char *name;
        int caret;
        std::function<void()> scroll;
        bool numbersMove;
    } roads[] = {
        {"a letter at the end of a wide line", int(wideLine + wide.size()),
         [this] { QTest::keyClick(view.get(), Qt::Key_Y); }, false},
        {"End in a wide line", wideLine, [this] { QTest::keyClick(view.get(), Qt::Key_End); }, false},
        {"the scroll bar", wideLine, [sideways] { sideways->setValue(sideways->maximum()); }, false},
        {"a page down", wideLine, [this] { QTest::keyClick(view.get(), Qt::Key_PageDown); }, true},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        view->setSelectedRange(road.caret, 0);
        view->centerCursor();
        sideways->setValue(0);
        view->repaint();
        view->verticalRuler()->repaint();
        processEvents();
        const int before = sideways->value();
        PaintRecorder text(view->viewport());
        PaintRecorder ruler(view->verticalRuler());
        road.scroll();
        processEvents();
        ASSERT_GT(text.paints, 0);
        // Below the text, the ruler lies over the end of the horizontal scroll bar, which repaints that
        // corner of it: the rows of numbers beside the text are what must stay.
        const QRegion numbers = ruler.painted.intersected(
            QRect(0, 0, view->verticalRuler()->width(), view->viewport()->height()));
        if (road.numbersMove) {
            EXPECT_FALSE(numbers.isEmpty());
        } else {
            ASSERT_NE(sideways->value(), before);
            EXPECT_TRUE(numbers.isEmpty()) << numbers.boundingRect().height();
        }
    }
}

// Colours the key sets after the layout has taken the edit in are those a fresh open of the text shows.
TEST_F(SQLTextViewTest, TypedKeysLeaveTheShownColoursOfAFreshOpen)
{
    QString script;
    for (int i = 0; i < 400; ++i)
        script += QString("select c%1, 'v' from t -- note\nwhere c = %1;\n").arg(i);
    SQLEditorTextStorage &storage = *view->textStorage();
    storage.setReservedWords({"select", "from", "where"});
    setText(script);
    view->setSelectedRange(int(script.indexOf("select c200,")) + 7, 0);
    view->centerCursor();
    view->repaint();
    QTest::keyClicks(view.get(), "x'y");
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClicks(view.get(), "\"/*");
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    processEvents();
    view->repaint();

    TestTextView fresh;
    fresh.resize(view->size());
    fresh.show();
    fresh.textStorage()->setReservedWords({"select", "from", "where"});
    fresh.textStorage()->replaceContents(text());
    processEvents();
    fresh.setSelectedRange(view->textCursor().position(), 0);
    fresh.verticalScrollBar()->setValue(view->verticalScrollBar()->value());
    fresh.repaint();
    const auto shown = view->visibleBlocks();
    ASSERT_GT(shown.size(), 10u);
    for (const SQLTextView::VisibleBlock &line : shown) {
        for (int at = line.block.position(); at < line.block.position() + line.block.length() - 1; ++at)
            ASSERT_EQ(colorAt(storage, at), colorAt(*fresh.textStorage(), at)) << "at " << at;
    }
}

// The lines the view colours, marks and numbers are where Qt puts them, also far down a scrolled text.
TEST_F(SQLTextViewTest, VisibleLinesLieWhereQtShowsThem)
{
    QString script;
    for (int i = 0; i < 3000; ++i)
        script += QString("select %1 from t;\n").arg(i);
    setText(script);
    view->setSelectedRange(int(script.indexOf("select 2000 ")), 0);
    view->centerCursor();
    const auto blocks = view->visibleBlocks();
    ASSERT_GT(blocks.size(), 5u);
    for (const SQLTextView::VisibleBlock &visible : blocks) {
        QTextCursor start(visible.block);
        const QRect caret = view->cursorRect(start);
        EXPECT_GE(caret.center().y(), visible.rect.top()) << visible.block.blockNumber();
        EXPECT_LE(caret.center().y(), visible.rect.bottom()) << visible.block.blockNumber();
    }
    const QRect band(0, int(blocks[3].rect.top()) + 1, 10, 1);
    const auto within = view->visibleBlocks(band);
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within.front().block, blocks[3].block);
}

TEST_F(SQLTextViewTest, ParameterBoxesAreAtMost300PointsWide)
{
    setText("select :a, :" + QString(200, u'p') + " from t");
    view->repaint();
    const auto boxes = view->layoutManager().parameterBoxes(*view);
    ASSERT_EQ(boxes.size(), 2u);
    const QFontMetricsF metrics(view->font());
    EXPECT_NEAR(boxes[0].width(), metrics.horizontalAdvance(":a"), 1.0);
    EXPECT_EQ(boxes[1].width(), 300.0);
    EXPECT_NEAR(boxes[1].left() - boxes[0].left(), metrics.horizontalAdvance(":a, "), 1.0);
}

// The parameter colour changed in the preferences shows in the open view at once, and back again.
TEST_F(SQLTextViewTest, ParameterBoxesTakeAChangedColourAtOnce)
{
    setText("select :a from t");
    view->repaint();
    const auto boxes = view->layoutManager().parameterBoxes(*view);
    ASSERT_EQ(boxes.size(), 1u);
    const QRect box = boxes.front().toAlignedRect();
    const auto boxPicture = [&](const char *colour) {
        setSqlPreference(PreferenceKey::syntaxParameterColor, QString(colour));
        view->viewport()->repaint();
        return view->viewport()->grab(box).toImage();
    };
    const QImage first = boxPicture("#0000ff");
    EXPECT_NE(boxPicture("#ff0000"), first);
    EXPECT_EQ(boxPicture("#0000ff"), first);
    writeDefaultPreferences();
}

TEST_F(SQLTextViewTest, SeparatorLinesCrossTheEmptyLinesOfAGap)
{
    setText("select 1;\n\n\nselect 2\n\nselect 3");
    view->repaint();
    EXPECT_TRUE(view->layoutManager().queryBreakLines(*view).empty()); // off until the editor pane asks
    view->setShowQueryBreaks(true);
    const auto lines = view->layoutManager().queryBreakLines(*view);
    ASSERT_EQ(lines.size(), 3u); // two for the gap of three line feeds, one for the gap of two
    EXPECT_EQ(lines[0].length(), view->viewport()->width() - 10.0);
    EXPECT_LT(lines[0].y1(), lines[1].y1());
}

// A blank line inside a statement is no break and shows no line; typing a WHERE below a blank line
// takes its line away.
TEST_F(SQLTextViewTest, SeparatorLinesOnlyWhereABlankLineEndsAStatement)
{
    view->textStorage()->setDialectForConnectionType("PostgreSQL");
    setText("DELETE FROM keep\n\nWHERE id = 2;\n\nSELECT 1\n\nSELECT 2");
    view->setShowQueryBreaks(true);
    view->repaint();
    EXPECT_EQ(view->layoutManager().queryBreakLines(*view).size(), 2u);
    view->setSelectedRange(int(view->textStorage()->string().lastIndexOf("SELECT 2")), 0);
    QTest::keyClicks(view.get(), "UNION ");
    EXPECT_EQ(view->layoutManager().queryBreakLines(*view).size(), 1u);
}

// A key may change whether a blank line away from its own line ends a statement: one above it, whose
// first word after it the key changes (a comment between them or not), or one below it, after a
// parenthesis the key opens. The separator that goes is painted away, though the key's own line is all
// that Qt repaints.
TEST_F(SQLTextViewTest, SeparatorLinesFollowAKeyAboveOrBelowIt)
{
    view->textStorage()->setDialectForConnectionType("PostgreSQL");
    view->setShowQueryBreaks(true);
    const struct {
        const char *name;
        QString script;
        const char *typedBefore; // the keys are typed before this text
        const char *typed;
    } cases[] = {
        {"the first word after the blank line above", "SELECT 1\n\nSELECT 2\n\nSELECT 3", "SELECT 2",
         "UNION "},
        {"the first word after a comment after the blank line above",
         "SELECT 1\n\n-- the second\n/* of three */\nSELECT 2\n\nSELECT 3", "SELECT 2", "UNION "},
        {"a parenthesis opened above the blank line below", "SELECT 1\n\nSELECT 2\n\nSELECT 3",
         "2\n\nSELECT 3", "("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setText(c.script);
        view->repaint();
        // Keys at the end first, as a user types on before going back up.
        view->setSelectedRange(int(text().size()), 0);
        QTest::keyClick(view.get(), Qt::Key_X);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        processEvents();
        const std::vector<QLineF> before = view->layoutManager().queryBreakLines(*view);
        ASSERT_EQ(before.size(), 2u);
        view->setSelectedRange(int(text().indexOf(c.typedBefore)), 0);
        processEvents();
        PaintRecorder painted(view->viewport());
        QTest::keyClicks(view.get(), c.typed);
        processEvents();
        const std::vector<QLineF> after = view->layoutManager().queryBreakLines(*view);
        ASSERT_EQ(after.size(), 1u);
        for (const QLineF &line : before) {
            if (std::find(after.begin(), after.end(), line) == after.end()) {
                EXPECT_TRUE(painted.painted.contains(QPoint(int(line.center().x()), int(line.y1()))));
            }
        }
    }
}

TEST_F(SQLTextViewTest, SeparatorLinesReachTheRightEdgeWhenScrolledSideways)
{
    setText("select '" + QString(400, 'x') + "';\n\n\nselect 2");
    view->setShowQueryBreaks(true);
    view->repaint();
    QScrollBar *sideways = view->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0);
    sideways->setValue(sideways->maximum());
    const auto lines = view->layoutManager().queryBreakLines(*view);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(lines[0].x1(), 0.0);
    EXPECT_GE(lines[0].x2(), view->viewport()->width() - 10.0);
    EXPECT_LT(lines[0].x2(), view->viewport()->width());
}

TEST_F(SQLTextViewTest, ActiveStatementIsPaintedBehindTheText)
{
    setText("select 1\nfrom t\n\nselect 2");
    view->textStorage()->markActiveRange({0, 15});
    const auto rects = view->layoutManager().activeRangeRects(*view);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_GT(rects[0].width(), 0);
    view->textStorage()->clearActiveRange();
    EXPECT_TRUE(view->layoutManager().activeRangeRects(*view).empty());
}

// An error's place is marked and the caret goes there, also for a place at the very end of the text;
// the next edit or run takes the mark away.
TEST_F(SQLTextViewTest, AnErrorsPlaceIsMarkedAndTakesTheCaret)
{
    setText("select 1;\nselect * frm t");
    SQLEditorTextStorage &storage = *view->textStorage();
    storage.markErrorRange({19, 3});
    EXPECT_EQ(view->textCursor().position(), 19);
    EXPECT_FALSE(view->textCursor().hasSelection());
    ASSERT_EQ(view->layoutManager().errorRangeRects(*view).size(), 1u);
    EXPECT_GT(view->layoutManager().errorRangeRects(*view).front().width(), 0);

    storage.markErrorRange({int(text().size()), 0});
    EXPECT_EQ(view->textCursor().position(), text().size());
    ASSERT_EQ(view->layoutManager().errorRangeRects(*view).size(), 1u) << "the end is shown too";

    QTest::keyClick(view.get(), Qt::Key_X);
    EXPECT_FALSE(storage.lastMarkedErrorRange().has_value());
    EXPECT_TRUE(view->layoutManager().errorRangeRects(*view).empty());
    storage.markErrorRange({0, 6});
    storage.markActiveRange({0, 8});
    EXPECT_FALSE(storage.lastMarkedErrorRange().has_value()) << "a new run takes it away";
}

TEST_F(SQLTextViewTest, RulerWidthFollowsTheDigitsOfTheLastLine)
{
    view->setVerticalRuler(std::make_unique<SQLEditorRulerView>(view.get()));
    SQLEditorRulerView *ruler = view->verticalRuler();
    const QFontMetricsF metrics(ruler->labelFont());
    auto expected = [&](int digits) {
        return std::ceil(std::max(metrics.horizontalAdvance(QString(digits, u'8')) + 10.0, 22.0));
    };
    for (const int lines : {1, 9, 10, 99, 100, 12345}) {
        SCOPED_TRACE(lines);
        setText(QString(lines - 1, u'\n'));
        ruler->sourceUpdated();
        const int digits = int(QString::number(lines).size());
        EXPECT_EQ(ruler->requiredThickness(), expected(digits));
        EXPECT_EQ(ruler->ruleThickness(), int(expected(digits)));
        EXPECT_GE(ruler->ruleThickness(), 22);
        EXPECT_EQ(view->viewport()->x(), ruler->ruleThickness() + view->contentsRect().left());
    }
}

TEST_F(SQLTextViewTest, RulerMeasuresAgainAfterAFontChange)
{
    view->setVerticalRuler(std::make_unique<SQLEditorRulerView>(view.get()));
    SQLEditorRulerView *ruler = view->verticalRuler();
    setText(QString(999, u'\n'));
    ruler->sourceUpdated();
    const int before = ruler->ruleThickness();
    UserDefaults::standard().setObject(30, "syntaxFontSize");
    NotificationCenter::defaultCenter().postNotification(Preferences::sqlPreferenceUpdateNotification);
    ruler->sourceUpdated(); // same line count, new font
    EXPECT_GT(ruler->ruleThickness(), before);
    UserDefaults::standard().setObject(11, "syntaxFontSize");
    NotificationCenter::defaultCenter().postNotification(Preferences::sqlPreferenceUpdateNotification);
}

// A larger font widens the strip at once, without an edit: line 11 must not show as ".1".
TEST_F(SQLTextViewTest, RulerWidensForALargerFontWithoutAnEdit)
{
    view->setVerticalRuler(std::make_unique<SQLEditorRulerView>(view.get()));
    SQLEditorRulerView *ruler = view->verticalRuler();
    setText(QString(10, u'\n'));
    ruler->sourceUpdated();
    for (const int size : {30, 11}) {
        SCOPED_TRACE(size);
        UserDefaults::standard().setObject(size, "syntaxFontSize");
        NotificationCenter::defaultCenter().postNotification(Preferences::sqlPreferenceUpdateNotification);
        const qreal label = QFontMetricsF(ruler->labelFont()).horizontalAdvance(QStringLiteral("11"));
        EXPECT_GE(ruler->ruleThickness(), label + 10.0);
        EXPECT_EQ(view->viewport()->x(), ruler->ruleThickness() + view->contentsRect().left());
    }
}

// Alt and Super with a key are commands of the window and the desktop (Alt+1 switches tabs in many
// programs): they never type into the text nor mark it edited.
TEST_F(SQLTextViewTest, AltOrSuperWithAKeyTypesNothing)
{
    setText("select");
    view->setSelectedRange(6, 0);
    view->document()->setModified(false);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString typed;
    } keys[] = {
        {Qt::Key_1, Qt::AltModifier, "1"},  {Qt::Key_9, Qt::AltModifier | Qt::KeypadModifier, "9"},
        {Qt::Key_X, Qt::AltModifier, "x"},  {Qt::Key_Exclam, Qt::AltModifier | Qt::ShiftModifier, "!"},
        {Qt::Key_2, Qt::MetaModifier, "2"},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.typed.toStdString());
        QTest::keyClick(view.get(), k.key, k.modifiers);
        EXPECT_EQ(text(), "select");
        EXPECT_FALSE(view->document()->isModified());
    }
    QTest::keyClick(view.get(), Qt::Key_1);
    EXPECT_EQ(text(), "select1"); // without Alt the key still types
}

TEST_F(SQLTextViewTest, ColouredEditorPicture)
{
    view->setVerticalRuler(std::make_unique<SQLEditorRulerView>(view.get()));
    view->setShowQueryBreaks(true);
    view->textStorage()->setReservedWords(
        {"select", "from", "where", "and", "order", "by", "insert", "into", "values"});
    view->textStorage()->setContextWords({"emp", "dept"});
    setText("-- employees of one department\nselect ename, \"sal\"\n  from emp\n where deptno = :dept\n"
            "   and job = 'CLERK'\n order by (sal + 1);\n\n\ninsert into dept values (50, 'X');");
    view->textStorage()->markActiveRange({31, 20});
    view->setSelectedRange(int(text().indexOf("1)")) + 2, 0);
    const QImage picture = view->grab().toImage();
    const QString path = qEnvironmentVariable("VORN_BUILD_DIR", ".") + "/tests/editor-coloured.png";
    EXPECT_TRUE(picture.save(path));
    // Something in the reserved-word blue is on the picture.
    bool blue = false;
    for (int y = 0; y < picture.height() && !blue; ++y)
        for (int x = 0; x < picture.width() && !blue; ++x)
            blue = picture.pixelColor(x, y).blue() > 200 && picture.pixelColor(x, y).red() < 60;
    EXPECT_TRUE(blue);
}

TEST_F(SQLTextViewTest, ABoundStorageThatGoesAwayLeavesAnEmptyText)
{
    auto storage = std::make_unique<SQLEditorTextStorage>();
    storage->replaceContents("select 1");
    view->setTextStorage(storage.get());
    EXPECT_EQ(view->toPlainText(), "select 1");
    storage.reset();
    view->repaint();
    QTest::keyClicks(view.get(), "x");
    EXPECT_EQ(text(), "x");
}

// Whatever road an edit takes into the view, the parser reads the text the document then holds, line
// breaks as line feeds: keys, input methods, Return, paste, indentation, undo and redo all end in the
// document's one report of a change, short or long.
TEST_F(SQLTextViewTest, EveryEditRoadLeavesTheParserWithTheDocumentsText)
{
    const auto documentText = [this] {
        return view->textStorage()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    };
    const auto commit = [this](const QString &text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(view.get(), &event);
    };
    const struct {
        const char *road;
        std::function<void()> edit;
    } roads[] = {
        {"letters typed", [&] { QTest::keyClicks(view.get(), "ab"); }},
        {"an input method's word with an emoji",
         [&] { commit(QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80")); }},
        {"Return, indented as the line before", [&] { QTest::keyClick(view.get(), Qt::Key_Return); }},
        {"Shift+Return", [&] { QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier); }},
        {"Backspace over a line break", [&] { QTest::keyClick(view.get(), Qt::Key_Backspace); }},
        {"a short paste with CR LF",
         [&] {
             QApplication::clipboard()->setText("x\r\ny");
             view->paste();
         }},
        {"a long paste with CR LF",
         [&] {
             QApplication::clipboard()->setText(QString("select 'a\r\nb';\r\n").repeated(8));
             view->paste();
         }},
        {"Tab on a selection of lines",
         [&] {
             view->selectAll();
             QTest::keyClick(view.get(), Qt::Key_Tab);
         }},
        {"Backtab", [&] { QTest::keyClick(view.get(), Qt::Key_Backtab); }},
        {"undo", [&] { view->undo(); }},
        {"undo again", [&] { view->undo(); }},
        {"redo", [&] { view->redo(); }},
    };
    setText("  select 1\n  from t");
    view->setSelectedRange(10, 0);
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        road.edit();
        processEvents();
        EXPECT_EQ(text(), documentText());
        EXPECT_EQ(SQLParserComponent::stringForComponents(
                      view->textStorage()->parsedComponentsInRange({0, view->textStorage()->length()}), false,
                      true),
                  documentText());
    }
}

// A parameter's box has a dashed edge of one even colour: its corners are not painted twice.
TEST_F(SQLTextViewTest, ParameterBoxesHaveADashedEdge)
{
    setText("select :parameter from t");
    view->repaint();
    const auto boxes = view->layoutManager().parameterBoxes(*view);
    ASSERT_EQ(boxes.size(), 1u);
    const QRect box = boxes.front().toAlignedRect();
    const QImage picture = view->viewport()->grab().toImage();
    const QRgb fill = picture.pixel(box.center().x(), box.bottom() - 2);
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "top edge" : "left edge");
        std::set<QRgb> edge;
        const int length = across ? box.width() : box.height();
        for (int k = 0; k < length; ++k)
            edge.insert(across ? picture.pixel(box.left() + k, box.top())
                               : picture.pixel(box.left(), box.top() + k));
        edge.erase(fill);
        edge.erase(view->palette().base().color().rgb());
        EXPECT_EQ(edge.size(), 1u) << "one colour of dash";
        int dashes = 0;
        for (int k = 0; k < length; ++k) {
            const QRgb pixel =
                across ? picture.pixel(box.left() + k, box.top()) : picture.pixel(box.left(), box.top() + k);
            dashes += !edge.empty() && pixel == *edge.begin();
        }
        EXPECT_GT(dashes, length / 4);
        EXPECT_LT(dashes, length * 3 / 4) << "dashed, not solid";
    }
}
