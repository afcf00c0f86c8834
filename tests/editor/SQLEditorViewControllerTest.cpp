/*
 * Exercises the SQL editor pane against a fake editor model that records each range and request
 * the pane sends it and answers from fields the tests set. The fixture shows a TestPane at 500 by
 * 300, binds the fake model, and unbinds it again in TearDown. setText replaces the model
 * storage's contents and then processes events, so the view has caught up before any assertion
 * runs. The tests cover: swapping models, running, analysing and formatting ranges, the context
 * menu and Copy as export, history insertion, the default caret, action validation, saved
 * interface state, the font preference, window command routing and the find bar.
 */
#include "EditorTestSupport.h"
#include "WaitFor.h"
#include "platform/Preferences.h"

#include "editor/SQLEditorControllerInterface.h"
#include "editor/SQLEditorRulerView.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "kit/CommandRouter.h"
#include "kit/TextFindBar.h"
#include "platform/NotificationCenter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace EditorTestSupport;

namespace
{
// An editor model that records what the pane asks of it.
class FakeEditorController : public SQLEditorControllerInterface
{
public:
    SQLEditorTextStorage *sqlEditorTextStorage() const override { return storage.get(); }
    bool canExecuteSQL() override { return canRun; }
    // Remembers the fastValidation flag so tests can check that neither Execute nor menu
    // validation asks for the fast check.
    bool canExecuteSQLInRange(TextRange, bool fastValidation) override
    {
        lastFastValidation = fastValidation;
        return canRun;
    }
    // Logs the range asked for. When unclear is set, it hands back statementRange as the extended
    // range and returns false, so the pane has a span to select instead of a run. Otherwise it
    // echoes the range and reports success.
    bool executeSQLInRange(TextRange range, TextRange *extendedRange) override
    {
        executed.push_back(range);
        if (extendedRange)
            *extendedRange = unclear ? statementRange : range;
        return !unclear;
    }
    bool canAnalyseSQLInRange(TextRange, bool) override { return canRun; }
    // Mirrors executeSQLInRange: logs the range, and when unclear is set reports statementRange
    // and returns false.
    bool analyseSQLInRange(TextRange range, TextRange *extendedRange) override
    {
        analysed.push_back(range);
        if (extendedRange)
            *extendedRange = unclear ? statementRange : range;
        return !unclear;
    }
    bool canFormatSQLInRange(TextRange) override { return canRun; }
    // Writes extendedRange without a null check, so the pane must always pass a pointer here. It
    // reports statementRange whatever range was asked for, which lets the tests see which span the
    // pane replaces and selects.
    QString formattedSQLInRange(TextRange range, TextRange *extendedRange) override
    {
        requested.push_back(range);
        *extendedRange = statementRange;
        return formatted;
    }
    bool canExportSQLInRange(TextRange) override { return canRun; }
    // The returned text names the format it was asked for, so the clipboard shows which menu item
    // was triggered.
    QString exportedSQLInRange(TextRange range, TextRange *extendedRange, const QString &format) override
    {
        requested.push_back(range);
        *extendedRange = statementRange;
        return "code in " + format;
    }
    QStringList sqlExportFormats() const override { return formats; }
    // Upper-casing makes the menu texts ("JAVA", "--LANGUAGES") show that the pane labels items
    // with the display name, not the raw format.
    QString displayNameForSqlExportFormat(const QString &format) const override { return format.toUpper(); }
    bool canCancelExecution() override { return canRun; }
    void cancelExecution() override { ++cancels; }

    std::unique_ptr<SQLEditorTextStorage> storage = std::make_unique<SQLEditorTextStorage>();
    bool canRun = true;
    bool unclear = false; // the statements at the caret cannot be told apart
    // A heading entry, a format, an empty entry and another format. The context menu test reads
    // these as a disabled bold header, an item, a separator and the item it triggers.
    QStringList formats{"--Languages", "java", "", "php"};
    bool lastFastValidation = false;
    std::vector<TextRange> executed;
    std::vector<TextRange> analysed;
    std::vector<TextRange> requested;
    TextRange statementRange;
    QString formatted;
    int cancels = 0;
};

// Counts beeps instead of sounding them, so refused commands can be tallied.
class TestPane : public SQLEditorViewController
{
public:
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

class SQLEditorViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDefaultPreferences();
        pane = std::make_unique<TestPane>();
        pane->view()->resize(500, 300);
        pane->view()->show();
        pane->setSqlEditorController(&model);
        processEvents();
    }

    // Unbinds the fake model before the fixture's members are destroyed.
    void TearDown() override { pane->setSqlEditorController(nullptr); }

    void setText(const QString &text)
    {
        model.storage->replaceContents(text);
        processEvents();
    }
    QString text() const { return model.storage->string(); }

    FakeEditorController model;
    std::unique_ptr<TestPane> pane;
};
} // namespace

// Typing " x" at the end of "select 1" changes only the first model's storage. Binding the other
// model shows its own text with the caret at 0, and binding back shows the edit. Undo then removes
// the edit from that storage, so the undo history stayed with the model.
TEST_F(SQLEditorViewControllerTest, EachBoundModelKeepsItsTextAndUndoHistory)
{
    FakeEditorController other;
    other.storage->replaceContents("select 2");
    setText("select 1");
    pane->sqlTextView()->setSelectedRange(8, 0);
    QTest::keyClicks(pane->sqlTextView(), " x");
    pane->setSqlEditorController(&other);
    EXPECT_EQ(pane->sqlTextView()->toPlainText(), "select 2");
    EXPECT_EQ(pane->sqlTextView()->selectedLocation(), 0);
    pane->setSqlEditorController(&model);
    EXPECT_EQ(pane->sqlTextView()->toPlainText(), "select 1 x");
    pane->sqlTextView()->undo();
    EXPECT_EQ(text(), "select 1");
    EXPECT_NE(pane->sqlTextView()->verticalRuler(), nullptr);
    pane->detachModel(); // an empty text of the view's own, never the gone model's
    EXPECT_EQ(pane->sqlTextView()->toPlainText(), "");
    EXPECT_NE(pane->sqlTextView()->textStorage(), model.storage.get());
}

// The selection {2, 3} reaches the model unchanged. With canRun false, Execute and Analyse each
// beep once, giving 2, and neither reaches the model.
TEST_F(SQLEditorViewControllerTest, ExecuteRunsTheSelectionOrBeeps)
{
    setText("select 1");
    pane->sqlTextView()->setSelectedRange(2, 3);
    pane->executeSql(nullptr);
    ASSERT_EQ(model.executed.size(), 1u);
    EXPECT_EQ(model.executed[0], (TextRange{2, 3}));
    EXPECT_FALSE(model.lastFastValidation);
    model.canRun = false;
    pane->executeSql(nullptr);
    pane->analyseSql(nullptr);
    EXPECT_EQ(model.executed.size(), 1u);
    EXPECT_TRUE(model.analysed.empty());
    EXPECT_EQ(pane->beeps, 2);
}

// Where the model cannot tell what the caret's statement is, it runs nothing and the pane selects what
// would have run.
TEST_F(SQLEditorViewControllerTest, AnUnclearStatementIsSelectedNotRun)
{
    setText("DELETE FROM keep\n\nk WHERE k.id = 2;");
    model.unclear = true;
    // The text is 16 + 2 + 17 = 35 characters, so {0, 35} is the whole document, and the caret at
    // 3 must end up selecting all of it.
    model.statementRange = {0, 35};
    // Loops over member pointers so both commands get the same check. The caret is reset on each
    // pass because the first command changes the selection.
    for (const auto command : {&SQLEditorViewController::executeSql, &SQLEditorViewController::analyseSql}) {
        pane->sqlTextView()->setSelectedRange(3, 0);
        (pane.get()->*command)(nullptr);
        EXPECT_EQ(pane->sqlTextView()->selectedLocation(), 0);
        EXPECT_EQ(pane->sqlTextView()->selectedLength(), 35);
    }
}

TEST_F(SQLEditorViewControllerTest, FormatTreatsAWordOrBlanksAsTheCaret)
{
    struct Case {
        int location, length;
        TextRange asked;
    };
    // In "select ename from emp" (21 characters), {7, 5} is the word "ename" and {6, 1} is the
    // blank before it; both are sent as the bare caret. {0, 8} spans "select e", which crosses a
    // blank, so it is sent as is.
    const Case cases[] = {
        {7, 5, {7, 0}}, // one word: the statement around it
        {6, 1, {6, 0}}, // only a blank
        {0, 8, {0, 8}}, // words with a blank between: the selection itself
        {12, 0, {12, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        setText("select ename from emp");
        model.requested.clear();
        model.statementRange = {0, 21};
        model.formatted = "SELECT ename\nFROM emp";
        pane->sqlTextView()->setSelectedRange(c.location, c.length);
        pane->formatSql(nullptr);
        ASSERT_EQ(model.requested.size(), 1u);
        EXPECT_EQ(model.requested[0], c.asked);
        EXPECT_EQ(text(), "SELECT ename\nFROM emp");
        // The replaced text is then selected; statementRange and the formatted text are both 21
        // characters long.
        EXPECT_EQ(pane->sqlTextView()->selectedLength(), 21);
    }
    // One undo brings back the text from before the last format, so the replacement was a single
    // undo step.
    model.storage->undo(); // the formatting was one edit
    EXPECT_EQ(text(), "select ename from emp");
    model.formatted = QString(); // nothing to format: nothing changes
    pane->formatSql(nullptr);
    EXPECT_EQ(text(), "select ename from emp");
}

// The caret at 12 is inside "select 2", which the model reports as {10, 8}.
TEST_F(SQLEditorViewControllerTest, CopyAsCodeFromTheContextMenu)
{
    setText("select 1;\nselect 2");
    model.statementRange = {10, 8};
    pane->sqlTextView()->setSelectedRange(12, 0);
    QMenu menu;
    // The pane appends three items to the given menu: a separator, Format, and a Copy as submenu
    // built from the model's formats.
    pane->textViewMenu(pane->sqlTextView(), &menu, nullptr, 12);
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->isSeparator());
    EXPECT_EQ(items[1]->text(), "Format SQL Statement");
    QMenu *copyAs = items[2]->menu();
    ASSERT_NE(copyAs, nullptr);
    EXPECT_EQ(items[2]->text(), "Copy SQL Statement as");
    const QList<QAction *> formats = copyAs->actions();
    ASSERT_EQ(formats.size(), 4);
    EXPECT_FALSE(formats[0]->isEnabled()); // the section header
    EXPECT_EQ(formats[0]->text(), "--LANGUAGES");
    EXPECT_TRUE(formats[0]->font().bold());
    EXPECT_EQ(formats[1]->text(), "JAVA");
    EXPECT_TRUE(formats[2]->isSeparator());
    // Triggering the fourth item ("php", after the separator made from the empty entry) puts that
    // export on the clipboard and selects the statement the model reported.
    formats[3]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "code in php");
    EXPECT_EQ(pane->sqlTextView()->selectedLocation(), 10);
    EXPECT_EQ(pane->sqlTextView()->selectedLength(), 8);
}

TEST_F(SQLEditorViewControllerTest, ContextMenuDisablesWhatCannotRunAndHidesAnEmptyCopyMenu)
{
    setText("select 1");
    pane->view()->activateWindow();
    pane->sqlTextView()->setFocus();
    struct Case {
        bool canRun;
        QStringList formats;
        bool formatEnabled;
        bool copyShown;
    };
    // Format is enabled exactly when the model can run. The Copy as submenu is hidden when the
    // format list is empty, or holds only a heading and an empty entry.
    const Case cases[] = {
        {true, {"--Languages", "java"}, true, true},
        {false, {"--Languages", "java"}, false, true},
        {true, {}, true, false},
        {true, {"--Languages", ""}, true, false}, // a heading alone offers nothing to copy as
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formats.join(',').toStdString() + (c.canRun ? " can run" : " cannot run"));
        model.canRun = c.canRun;
        model.formats = c.formats;
        QMenu menu;
        pane->textViewMenu(pane->sqlTextView(), &menu, nullptr, 0);
        const QList<QAction *> items = menu.actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[1]->isEnabled(), c.formatEnabled) << "Format is never shown usable but inert";
        EXPECT_EQ(items[2]->isVisible(), c.copyShown);
    }
}

TEST_F(SQLEditorViewControllerTest, HistoryStatementsLandNearTheCaret)
{
    struct Case {
        QString text;
        int caret;
        QString result;
    };
    // With a caret in the blank gap (11 lies among the three newlines), the query is inserted with
    // a blank line on each side. With the caret inside "select 1;", it goes after that statement's
    // line. At the end of text it is appended after a blank line. An empty document gets the query
    // alone.
    const Case cases[] = {
        {"select 1;\n\n\nselect 2", 11, "select 1;\n\nselect 9\n\nselect 2"}, // in the gap
        {"select 1;\nselect 2", 3, "select 1;\n\nselect 9\nselect 2"},        // after the statement
        {"select 1 from t", 15, "select 1 from t\n\nselect 9"},
        {"", 0, "select 9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        setText(c.text);
        pane->sqlTextView()->setSelectedRange(c.caret, 0);
        pane->insertQueryNearCursor("select 9");
        EXPECT_EQ(text(), c.result);
    }
}

// A document opened without a remembered place puts the caret at its first statement, past blank lines
// and comments, so that Execute runs it at once.
TEST_F(SQLEditorViewControllerTest, TheDefaultCaretIsAtTheFirstStatement)
{
    // In the second text, 12 + 1 + 7 + 12 = 32 characters of comments and blank lines come before
    // the line, plus two spaces of indent, so the caret lands at 34 on SELECT. A document that is
    // only a comment, or is empty, keeps the caret at 0.
    const struct {
        QString text;
        qint64 caret;
    } cases[] = {
        {"SELECT 1;\n\nSELECT 2;\n", 0},
        {"-- the demo\n\n/* two\n   lines */\n  SELECT 1;\n", 34},
        {"-- only a comment\n", 0},
        {"", 0},
    };
    for (const auto &c : cases) {
        setText(c.text);
        pane->setDefaultInterfaceState();
        EXPECT_EQ(pane->sqlTextView()->selectedLocation(), c.caret) << c.text.toStdString();
        EXPECT_EQ(pane->sqlTextView()->selectedLength(), 0);
    }
}

// Without focus in the text, even indentation is refused. With focus, every listed command
// validates. With canRun false, Execute and Cancel follow the model but indentation stays valid,
// and an unknown action is always refused.
TEST_F(SQLEditorViewControllerTest, CommandsAreValidOnlyWithTheFocusInTheText)
{
    setText("select 1");
    pane->sqlTextView()->clearFocus();
    EXPECT_FALSE(pane->validateAction("executeSql:"));
    EXPECT_FALSE(pane->validateAction("increaseIdentation:"));
    pane->view()->activateWindow();
    pane->sqlTextView()->setFocus();
    ASSERT_TRUE(pane->sqlTextView()->hasFocus());
    for (const char *action : {"executeSql:", "analyseSql:", "formatSql:", "exportSql:", "cancelExecution:",
                               "cancelOperation:", "increaseIdentation:", "decreaseIdentation:"})
        EXPECT_TRUE(pane->validateAction(action)) << action;
    EXPECT_FALSE(model.lastFastValidation) << "menu validation of Execute parses nothing";
    model.canRun = false;
    EXPECT_FALSE(pane->validateAction("executeSql:"));
    EXPECT_FALSE(pane->validateAction("cancelExecution:"));
    EXPECT_TRUE(pane->validateAction("increaseIdentation:"));
    EXPECT_FALSE(pane->validateAction("somethingElse:"));
}

TEST_F(SQLEditorViewControllerTest, InterfaceStateRestoresScrollOnlyAtTheSameSize)
{
    QString script;
    // 300 lines of "select N;\n" give enough text to scroll, so scroll position 100 is reachable.
    for (int i = 0; i < 300; ++i)
        script += QString("select %1;\n").arg(i);
    setText(script);
    pane->sqlTextView()->setSelectedRange(1200, 4);
    pane->sqlTextView()->verticalScrollBar()->setValue(100);
    QVariantMap state;
    pane->encodeInferfaceState(state);
    // The selection is stored as a "{location, length}" string.
    EXPECT_EQ(state.value("SQLEditor.selectedRange").toString(), "{1200, 4}");

    pane->setDefaultInterfaceState();
    EXPECT_EQ(pane->sqlTextView()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(pane->sqlTextView()->selectedLocation(), 0) << "at the first statement";
    // Selection and scroll come back after the events that follow decoding have been processed.
    pane->decodeInferfaceState(state);
    processEvents();
    EXPECT_EQ(pane->sqlTextView()->selectedLocation(), 1200);
    EXPECT_EQ(pane->sqlTextView()->selectedLength(), 4);
    EXPECT_EQ(pane->sqlTextView()->verticalScrollBar()->value(), 100);

    pane->sqlTextView()->setSelectedRange(0, 0);
    pane->sqlTextView()->verticalScrollBar()->setValue(100);
    QVariantMap atTheTop;
    pane->encodeInferfaceState(atTheTop);
    // The state was saved at 500 by 300. After resizing to 500 by 200, decoding restores the caret
    // but leaves the scroll at 0, although 100 was saved.
    pane->view()->resize(500, 200); // another window size
    processEvents();
    pane->decodeInferfaceState(atTheTop);
    processEvents();
    EXPECT_EQ(pane->sqlTextView()->selectedLocation(), 0);
    EXPECT_EQ(pane->sqlTextView()->verticalScrollBar()->value(), 0);
}

TEST_F(SQLEditorViewControllerTest, FontFollowsThePreference)
{
    // The pane picks up the new size only when the preference notification is posted.
    UserDefaults::standard().setObject(17, "syntaxFontSize");
    NotificationCenter::defaultCenter().postNotification(Preferences::sqlPreferenceUpdateNotification);
    EXPECT_EQ(pane->sqlTextView()->font().pointSize(), 17);
    // Posts again with size 11, so the pane and the stored preference both end at that size.
    UserDefaults::standard().setObject(11, "syntaxFontSize");
    NotificationCenter::defaultCenter().postNotification(Preferences::sqlPreferenceUpdateNotification);
}

TEST_F(SQLEditorViewControllerTest, CancelGoesToTheModel)
{
    pane->cancelExecution(nullptr);
    EXPECT_EQ(model.cancels, 1);
}

TEST_F(SQLEditorViewControllerTest, WindowCommandsReachThePaneAndTheText)
{
    setText("select 1\nfrom t");
    pane->view()->activateWindow();
    pane->sqlTextView()->setFocus();
    // Selects all 15 characters of "select 1\nfrom t".
    pane->sqlTextView()->setSelectedRange(0, 15);
    CommandRouter &router = CommandRouter::shared();
    // Chains the pane to its window, so commands sent to the view can reach the pane or the
    // focused text.
    router.setWindowResponder(pane->view(), pane.get()); // as the main window chains its panes
    EXPECT_TRUE(router.sendAction("increaseIdentation:", nullptr, nullptr, pane->view()));
    EXPECT_EQ(text(), "\tselect 1\n\tfrom t");
    EXPECT_TRUE(router.sendAction("executeSql:", nullptr, nullptr, pane->view()));
    ASSERT_EQ(model.executed.size(), 1u);
    // Indenting added two tabs, and the selection grew with them from 15 to 17, so Execute ran the
    // whole indented text.
    EXPECT_EQ(model.executed[0], (TextRange{0, 17}));
    EXPECT_TRUE(router.sendAction("cancelOperation:", nullptr, nullptr, pane->view()));
    // cancelOperation: resolves to the pane itself, not to the text view.
    EXPECT_EQ(router.targetForAction("cancelOperation:", pane->view()), pane.get());
}

// Ctrl+F, Ctrl+H and F3 in the editor reach its find bar with the keyboard alone; Escape there gives
// the keyboard back to the text. The same commands arrive from the window's menus.
TEST_F(SQLEditorViewControllerTest, TheFindBarIsReachedAndLeftWithKeys)
{
    setText("select name from t;\nselect NAME from u");
    SQLTextView *textView = pane->sqlTextView();
    TextFindBar *bar = textView->findBar();
    ASSERT_NE(bar, nullptr);
    pane->view()->activateWindow();
    QApplication::setActiveWindow(pane->view());
    textView->setFocus();
    textView->setSelectedRange(0, 0);
    ASSERT_WAIT_FOR(textView->hasFocus());
    EXPECT_FALSE(bar->isVisible());

    // Ctrl+F shows the bar and moves focus to its find field. Typing "name" selects the first
    // match, at 7.
    QTest::keyClick(textView, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_WAIT_FOR(bar->findField()->hasFocus());
    QTest::keyClicks(bar->findField(), "name");
    EXPECT_EQ(textView->textCursor().selectionStart(), 7);
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_WAIT_FOR(textView->hasFocus());
    EXPECT_EQ(text(), "select name from t;\nselect NAME from u") << "Escape in the bar types nothing";

    // F3 finds the next match at 20 + 7 = 27, the upper-case "NAME", so matching ignores case.
    // Shift+F3 goes back to 7.
    QTest::keyClick(textView, Qt::Key_F3);
    EXPECT_EQ(textView->textCursor().selectionStart(), 27);
    QTest::keyClick(textView, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(textView->textCursor().selectionStart(), 7);

    // Ctrl+H shows the bar with its replace field focused. Replace All changes both spellings of
    // the word to "col".
    QTest::keyClick(textView, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->replaceShown());
    ASSERT_WAIT_FOR(bar->replaceField()->hasFocus());
    QTest::keyClicks(bar->replaceField(), "col");
    bar->replaceAll();
    EXPECT_EQ(text(), "select col from t;\nselect col from u");

    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    CommandRouter &router = CommandRouter::shared();
    router.setWindowResponder(pane->view(), pane.get());
    ASSERT_WAIT_FOR(textView->hasFocus());
    // With the bar hidden again, the window-level find command sent through the router shows it
    // once more.
    EXPECT_TRUE(router.sendAction("performFindPanelAction:", nullptr, nullptr, pane->view()));
    EXPECT_TRUE(bar->isVisible());
}
