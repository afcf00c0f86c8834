#include "EditorTestSupport.h"

#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace EditorTestSupport;

namespace
{
// The lines whose glyphs are kept between paints.
int keptLines(const QTextDocument &document)
{
    int kept = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        kept += block.layout()->cacheEnabled();
    return kept;
}

bool kept(const QTextDocument &document, int line)
{
    return document.findBlockByNumber(line).layout()->cacheEnabled();
}

QString script(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QString("select %1, 'text %1' from t; -- line %1\n").arg(i);
    return text;
}

class ShownLineLayoutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDefaultPreferences();
        view = makeView();
    }

    static std::unique_ptr<SQLTextView> makeView()
    {
        auto view = std::make_unique<SQLTextView>();
        view->resize(500, 300);
        view->setCursorWidth(0); // pictures compared without a blinking caret
        view->textStorage()->setReservedWords({"select", "from"});
        view->show();
        processEvents();
        return view;
    }

    void show(SQLTextView &shown, const QString &text)
    {
        shown.textStorage()->replaceContents(text);
        processEvents();
        shown.repaint();
    }

    const QTextDocument &document() const { return *view->textStorage(); }
    int shownLines() const { return int(view->visibleBlocks().size()); }

    std::unique_ptr<SQLTextView> view;
};
} // namespace

// The glyphs of the shown lines are kept; scrolling lets go of those that left the view, so about one
// screen of lines is held however far the view travels.
TEST_F(ShownLineLayoutsTest, OnlyTheShownLinesAreKept)
{
    show(*view, script(3000));
    const int screen = shownLines();
    ASSERT_GT(screen, 5);
    EXPECT_TRUE(kept(document(), 0));
    EXPECT_TRUE(kept(document(), screen - 1));
    EXPECT_FALSE(kept(document(), 2 * screen + 2));

    QScrollBar *bar = view->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        view->repaint();
        ASSERT_LE(keptLines(document()), screen + 2) << "scrolled to " << value;
    }
    EXPECT_FALSE(kept(document(), 0));
    EXPECT_TRUE(kept(document(), view->visibleBlocks().front().block.blockNumber()));
}

// Lines added or removed above the view move the kept lines to other numbers; they are let go of all
// the same when the view moves on.
TEST_F(ShownLineLayoutsTest, LinesMovedByAnEditAreLetGoOfToo)
{
    show(*view, script(3000));
    const int screen = shownLines();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(1000);
    view->repaint();
    const struct {
        const char *what;
        QString text;
    } edits[] = {
        {"lines added above", QString(50, u'\n')},
        {"lines removed above", QString()},
    };
    int at = int(view->textStorage()->findBlockByNumber(10).position());
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.what);
        const int removed = edit.text.isEmpty() ? 50 : 0;
        view->textStorage()->replaceCharactersInRange({at, removed}, edit.text);
        processEvents();
        bar->setValue(2000);
        view->repaint();
        EXPECT_LE(keptLines(document()), screen + 2);
        bar->setValue(1000);
        view->repaint();
    }
}

// A kept line that is typed in, or recoloured by a quote above it, shows what a view that never kept
// anything shows.
TEST_F(ShownLineLayoutsTest, EditedAndRecolouredLinesLookAsInAFreshView)
{
    show(*view, script(40));
    QTextCursor cursor(view->textStorage());
    cursor.setPosition(int(view->textStorage()->findBlockByNumber(2).position()) + 7);
    view->setTextCursor(cursor);
    QTest::keyClicks(view.get(), "x 'y");
    view->repaint();
    processEvents();

    auto fresh = makeView();
    show(*fresh, view->textStorage()->string());
    fresh->setTextCursor(QTextCursor(fresh->textStorage()));
    view->setTextCursor(QTextCursor(view->textStorage()));
    view->repaint();
    fresh->repaint();
    EXPECT_EQ(view->grab().toImage(), fresh->grab().toImage());
}

// A view that shows another storage, or goes away, lets go of the lines it kept.
TEST_F(ShownLineLayoutsTest, AViewLetsGoWhenItShowsAnotherStorageOrCloses)
{
    SQLEditorTextStorage storage;
    storage.replaceContents(script(500));
    view->setTextStorage(&storage);
    view->repaint();
    ASSERT_GT(keptLines(storage), 0);
    view->setTextStorage(nullptr);
    EXPECT_EQ(keptLines(storage), 0);

    view->setTextStorage(&storage);
    view->repaint();
    ASSERT_GT(keptLines(storage), 0);
    view.reset();
    EXPECT_EQ(keptLines(storage), 0);
}

// Blanks take the colour of a word beside them so that a line holds fewer colour runs; drawn, they look
// as blanks in the normal colour do: a view whose lines are split back into a run per blank shows the
// same picture, with tabs, right-to-left text and emoji among them, whatever else the view shows.
TEST_F(ShownLineLayoutsTest, BlanksInAWordsRunLookAsBlanksOfTheirOwn)
{
    const QString text = QStringLiteral("  select a,\tb from t\n"
                                        "\twhere x = :since   and y <> 'o''k'  -- note\n"
                                        "    and name = 'שלום עולם' and (z = '😀 x')\n"
                                        "select :p :q from t;\n");
    const auto shown = [&] {
        auto shown = makeView();
        shown->textStorage()->setReservedWords({"select", "from", "where", "and"});
        show(*shown, text);
        return shown;
    };
    // The same text with a colour run of its own for every stretch of blanks.
    const auto splitBlanks = [](SQLEditorTextStorage &storage) {
        for (QTextBlock block = storage.begin(); block.isValid(); block = block.next()) {
            QList<QTextLayout::FormatRange> runs;
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                for (int k = range.start; k < range.start + range.length; ++k) {
                    QTextCharFormat format = range.format;
                    if (block.text().at(k).isSpace())
                        format.setForeground(storage.syntaxNormalColor());
                    if (!runs.isEmpty() && runs.back().format == format)
                        ++runs.back().length;
                    else
                        runs.append({k, 1, format});
                }
            }
            block.layout()->setFormats(runs);
            storage.markContentsDirty(block.position(), block.length());
        }
    };
    const auto select = [](SQLTextView &view, int from, int to) {
        QTextCursor cursor(view.textStorage());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    };
    const int parameter = int(text.indexOf(":since"));
    const struct {
        const char *what;
        std::function<void(SQLTextView &)> change;
    } situations[] = {
        {"as shown", [](SQLTextView &) {}},
        {"a selection", [&](SQLTextView &view) { select(view, 5, parameter + 3); }},
        {"the statement being run",
         [&](SQLTextView &view) {
             view.textStorage()->markActiveRange({0, parameter + 20});
         }},
        {"an error's place",
         [&](SQLTextView &view) {
             view.textStorage()->markErrorRange({parameter, 6});
         }},
        {"a matched brace",
         [&](SQLTextView &view) {
             select(view, int(text.indexOf("x')")) + 3, int(text.indexOf("x')")) + 3);
         }},
        {"a larger font", [](SQLTextView &view) { view.setFont(QFont(view.font().family(), 17)); }},
        {"zoomed in", [](SQLTextView &view) { view.zoomIn(3); }},
    };
    for (const auto &situation : situations) {
        SCOPED_TRACE(situation.what);
        auto joined = shown();
        auto split = shown();
        splitBlanks(*split->textStorage());
        const auto runs = [](const SQLTextView &view) {
            qsizetype count = 0;
            for (QTextBlock block = view.textStorage()->begin(); block.isValid(); block = block.next())
                count += block.layout()->formats().size();
            return count;
        };
        ASSERT_GT(runs(*split), runs(*joined));
        for (SQLTextView *view : {joined.get(), split.get()}) {
            situation.change(*view);
            processEvents();
            view->repaint();
        }
        EXPECT_EQ(joined->grab().toImage(), split->grab().toImage());
    }
}
