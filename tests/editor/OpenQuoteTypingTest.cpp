#include "EditorTestSupport.h"
#include "WaitFor.h"

#include "editor/AutoCompleteViewController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "editor/SQLTextViewCompletion.h"
#include "platform/Preferences.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

// Keys typed after a quote that opens a string or name before the rest of a long script: each costs
// what its own line needs, and the colours stay those of a fresh parse wherever the view goes.
using namespace EditorTestSupport;

namespace
{

struct Opener {
    const char *connectionType;
    QString quote;
};
const Opener openers[] = {{"", "\""},      {"", "'"},      {"PostgreSQL", "\""}, {"PostgreSQL", "'"},
                          {"MySQL", "\""}, {"MySQL", "'"}, {"SQLite", "\""},     {"SQLite", "'"}};

// With quotes of its own, a quote typed pairs with the next one; without, it runs to the end.
QString script(bool withQuotes)
{
    QString text;
    for (int k = 0; k < 1500; ++k)
        text += withQuotes
                    ? QStringLiteral("select 'it''s %1', \"c\" from t where a = 1; -- it's\n/* don't */\n\n")
                          .arg(k)
                    : QStringLiteral("select %1, c from t where a = 1; -- note\n/* more */\n\n").arg(k);
    return text;
}

// The colours of a stretch as a storage that loads the text afresh and colours it gives them.
QString freshColours(const Opener &opener, const QString &text, qint64 from, qint64 to)
{
    SQLEditorTextStorage fresh;
    fresh.setReservedWords({"select", "from", "where"});
    fresh.setDialectForConnectionType(opener.connectionType);
    fresh.replaceContents(text);
    processEvents();
    fresh.redrawSyntaxInRange({from, to - from});
    return colourMap(fresh, from, to);
}

void typeAt(SQLEditorTextStorage &storage, qint64 position, const QString &text)
{
    QTextCursor cursor(&storage);
    cursor.setPosition(int(position));
    cursor.insertText(text);
}

class OpenQuoteTypingTest : public ::testing::Test
{
protected:
    void SetUp() override { writeDefaultPreferences(); }
};

} // namespace

// A key inside the quote recolours its own line: the lines after it, coloured before, keep the colour
// the quote gave them and wait for nothing.
TEST_F(OpenQuoteTypingTest, AKeyInsideTheQuoteRecoloursOnlyItsLine)
{
    const QString original = script(false);
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.connectionType + (" " + opener.quote.toStdString()));
        SQLEditorTextStorage storage;
        storage.setReservedWords({"select", "from", "where"});
        storage.setDialectForConnectionType(opener.connectionType);
        storage.replaceContents(original);
        processEvents();
        for (qint64 at = 0; at < storage.length(); at += 50000)
            storage.redrawSyntaxInRange({at, std::min<qint64>(50000, storage.length() - at)});
        const qint64 at = original.indexOf(u'\n', original.size() / 2) + 1;
        QString text = original;
        typeAt(storage, at, opener.quote);
        text.insert(at, opener.quote);
        ASSERT_WAIT_FOR(!storage.recolouringPending());

        for (const QString &key : {QStringLiteral("a"), QStringLiteral("b")}) {
            const qint64 caret = at + (key == u"a" ? 1 : 2);
            typeAt(storage, caret, key);
            text.insert(caret, key);
            EXPECT_FALSE(storage.recolouringPending()) << "after " << key.toStdString();
        }
        const qint64 below = text.indexOf(u'\n', at + 20000);
        EXPECT_EQ(colourMap(storage, at, below), freshColours(opener, text, at, below));
    }
}

// The closing quote typed far from the view: the lines below take the colours of a fresh parse when
// the view is scrolled to them, and the view never showed them with the old ones.
TEST_F(OpenQuoteTypingTest, LinesBelowAQuoteClosedFarFromTheViewShowTheirColoursOnceScrolledTo)
{
    for (const bool withQuotes : {false, true})
        for (const Opener &opener : openers) {
            SCOPED_TRACE(opener.connectionType + (" " + opener.quote.toStdString()) +
                         (withQuotes ? " quoted" : ""));
            const QString original = script(withQuotes);
            SQLTextView view;
            SQLEditorTextStorage &storage = *view.textStorage();
            storage.setReservedWords({"select", "from", "where"});
            storage.setDialectForConnectionType(opener.connectionType);
            view.resize(600, 400);
            view.show();
            storage.replaceContents(original);
            processEvents();
            // Shown through once, so that all of it is coloured, then back at the top.
            QScrollBar *bar = view.verticalScrollBar();
            for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
                bar->setValue(value);
                view.viewport()->repaint();
            }
            bar->setValue(0);
            view.viewport()->repaint();

            const qint64 at = original.indexOf(u'\n', original.size() / 2) + 1;
            QString text = original;
            for (const QString &typed : {opener.quote, QStringLiteral("ab"), opener.quote}) {
                const qint64 caret = at + (typed == opener.quote && text.size() > original.size() ? 3 : 0);
                typeAt(storage, caret, typed);
                text.insert(caret, typed);
                processEvents();
            }
            ASSERT_EQ(storage.string(), text);
            const qint64 line = storage.lineNumberForCharacterAtIndex(at);
            bar->setValue(int(line) + 2);
            view.viewport()->repaint();
            const std::vector<SQLTextView::VisibleBlock> shown = view.visibleBlocks();
            ASSERT_FALSE(shown.empty());
            const qint64 from = shown.front().block.position();
            const qint64 to = shown.back().block.position() + shown.back().block.length() - 1;
            EXPECT_EQ(colourMap(storage, from, to), freshColours(opener, text, from, to));
        }
}

namespace
{
// The script with procedures between DELIMITER lines and stretches with backslash escaping switched off
// spread through it, as a MariaDB user writes it.
QString withProcedures(const QString &script)
{
    const QString block = QStringLiteral(
        "DELIMITER //\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 'it\\'s; done'; DELETE FROM t;\nEND //\n"
        "DELIMITER ;\nSET sql_mode = 'NO_BACKSLASH_ESCAPES';\nINSERT INTO t VALUES ('C:\\temp\\');\n"
        "SET sql_mode = '';\n\n");
    QString text;
    qsizetype from = 0;
    for (int k = 0;; ++k) {
        const qsizetype at = script.indexOf(QLatin1String("\n\n"), from);
        if (at < 0)
            break;
        text += QStringView(script).mid(from, at + 2 - from);
        if (k % 100 == 0)
            text += block;
        from = at + 2;
    }
    text += QStringView(script).mid(from);
    return text;
}
} // namespace

// A run typed after the quote and closed, then undone (where the closing quote left the rest of the
// script waiting to be scanned, while it waits) and redone: once the editor is idle, every line coloured
// before has the colours of a fresh parse.
TEST_F(OpenQuoteTypingTest, UndoAndRedoOfARunTypedAfterTheQuoteLeaveTheColoursOfAFreshParse)
{
    const QString original = withProcedures(script(false));
    int undoneWhileWaiting = 0; // where the quote made the rest wait (MySQL's ", for one)
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.connectionType + (" " + opener.quote.toStdString()));
        SQLEditorTextStorage storage;
        storage.setReservedWords({"select", "from", "where"});
        storage.setDialectForConnectionType(opener.connectionType);
        storage.replaceContents(original);
        processEvents();
        for (qint64 at = 0; at < storage.length(); at += 50000)
            storage.redrawSyntaxInRange({at, std::min<qint64>(50000, storage.length() - at)});
        const qint64 at = original.indexOf(QLatin1String("from t"), original.size() / 4) + 2;
        const QString run = opener.quote + "abc" + opener.quote;
        for (qint64 k = 0; k < run.size(); ++k)
            typeAt(storage, at + k, run.mid(k, 1));
        processEvents();
        undoneWhileWaiting += storage.scanPending();
        QString typed = original;
        typed.insert(at, run);

        while (storage.string() != original && storage.isUndoAvailable())
            storage.undo();
        ASSERT_EQ(storage.string(), original);
        ASSERT_WAIT_FOR(!storage.recolouringPending());
        const qint64 end = storage.length();
        EXPECT_EQ(colourMap(storage, at, end), freshColours(opener, original, at, end)) << "undone";

        while (storage.string() != typed && storage.isRedoAvailable())
            storage.redo();
        ASSERT_EQ(storage.string(), typed);
        ASSERT_WAIT_FOR(!storage.recolouringPending());
        EXPECT_EQ(colourMap(storage, at, typed.size()), freshColours(opener, typed, at, typed.size()))
            << "redone";
    }
    EXPECT_GT(undoneWhileWaiting, 0);
}

namespace
{
// Counts what completion asks for.
class AskedSource : public SQLCompletionSource
{
public:
    int asked = 0;
    QStringList autoCompleteNeedsObjectNamesForAutoCompleteOfType(const QString &) override
    {
        ++asked;
        return {};
    }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoComplete() override
    {
        ++asked;
        return {"EMP"};
    }
    QStringList autoCompleteNeedsTableAndViewNamesForAutoCompleteInSchema(const QString &) override
    {
        ++asked;
        return {};
    }
    QStringList autoCompleteEditorNeedsColumnNamesForAutoCompleteInTables(
        const QStringList &, bool, const std::optional<QList<SQLCompletionAlias>> &) override
    {
        ++asked;
        return {};
    }
};

class BeepCountingTextView : public SQLTextView
{
public:
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};
} // namespace

// A name left open runs over every line after the caret: completion offers nothing for it (no
// suggestion holds a line break) and reads nothing to find that out; Ctrl+Space says so with a beep.
TEST_F(OpenQuoteTypingTest, CompletionInANameRunningOverTheNextLinesReadsNothing)
{
    setSqlPreference(PreferenceKey::syntaxAutoComplete, true);
    BeepCountingTextView view;
    auto source = std::make_shared<AskedSource>();
    view.textStorage()->setAutoCompleteSource(source);
    view.resize(600, 400);
    view.show();
    const QString text = "select * from emp;\n\nselect ename from emp where empno = 1;\n";
    view.textStorage()->replaceContents(text);
    view.setSelectedRange(int(text.indexOf("emp")), 0);
    processEvents();

    QTest::keyClick(&view, Qt::Key_QuoteDbl, Qt::NoModifier);
    QTest::keyClick(&view, Qt::Key_E);
    processEvents();
    const AutoCompleteViewController *popup = view.completion().autoCompleteViewController();
    EXPECT_TRUE(popup == nullptr || !popup->isActive());
    EXPECT_EQ(source->asked, 0);
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    processEvents();
    EXPECT_EQ(view.beeps, 1);
    EXPECT_EQ(view.toPlainText(), "select * from \"eemp;\n\nselect ename from emp where empno = 1;\n");

    // Closed on its line, the name is completed as before.
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClicks(&view, "\" from ");
    QTest::keyClick(&view, Qt::Key_E);
    ASSERT_WAIT_FOR(view.completion().autoCompleteViewController() &&
                    view.completion().autoCompleteViewController()->isActive());
    EXPECT_GT(source->asked, 0);
}
