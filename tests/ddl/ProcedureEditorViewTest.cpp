/*
 * Drives the procedure editor pane through a controller whose root client is a fake that holds one
 * package header and body in memory. SetUp loads that text into the controller, attaches the pane,
 * resets it, and shows the view so that focus and key events can reach it. Each test then acts on
 * the pane's widgets (the caret, the member pop-up, the warning view and the find bar). It checks
 * either those widgets or the fake client, which receives typed edits at once.
 */
#include "FakeVornRootClient.h"
#include "WaitFor.h"
#include "ddl/ProcedureEditorController.h"
#include "ddl/ProcedureEditorViewController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "kit/TextFindBar.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

// The stored-code pane over a package held in memory: the member pop-up following the caret, the
// warning lines and their links, and edits going back to the backend.
namespace
{

const QString header = QStringLiteral("create package pkg as\n"       // 1
                                      "  function a return number;\n" // 2
                                      "\n"                            // 3
                                      "  procedure b;\n"              // 4
                                      "  procedure c;\n"              // 5
                                      "end;\n");                      // 6

class ProcedureEditorViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root->procedureClient = std::make_shared<FakeVornProcedureClient>();
        // The stored and current copies start equal, so any difference between them comes from a
        // test's own edits.
        root->procedureClient->storedSource = root->procedureClient->source = header;
        root->procedureClient->storedBody = root->procedureClient->body = QStringLiteral(
            "create package body pkg as\n  function a return number is begin return 1; end;\nend;\n");
        // The controller loads from the root first, and only then is the pane attached and reset,
        // so the pane fills itself from the loaded text.
        controller.resetProcedureFromRoot();
        pane.setProcedureEditorController(&controller);
        pane.procedureReset();
        // A sized and shown view gives the text views real geometry and lets them take focus,
        // which the find-bar test waits on.
        pane.view()->resize(600, 400);
        pane.view()->show();
    }

    // Declared before controller so that it is built first, because the controller is initialised
    // with it.
    std::shared_ptr<FakeVornRootClient> root = std::make_shared<FakeVornRootClient>();
    ProcedureEditorController controller{root};
    ProcedureEditorViewController pane;
};

TEST_F(ProcedureEditorViewTest, MemberPopUpFollowsTheCaretOnceAfterABurst)
{
    ASSERT_EQ(pane.procedureList()->count(), 3);
    // Index 0 is chosen before the spy exists, so only changes made by the caret following are
    // counted.
    pane.procedureList()->setCurrentIndex(0);
    QSignalSpy updates(pane.procedureList(), &QComboBox::currentIndexChanged);
    SQLEditorTextStorage *text = controller.sqlEditorTextStorage();
    // Ten caret moves in a row, ending on the line after the last member.
    for (int move = 0; move < 10; ++move) {
        const qint64 line = move % 2 ? 4 : 2;
        pane.sqlTextView()->setSelectedRange(int(text->characterIndexForLineNumber(line)), 0);
    }
    pane.sqlTextView()->setSelectedRange(int(text->characterIndexForLineNumber(6)), 0);
    // This is checked right after the moves, before caretFollowDelayMs has passed without a move.
    EXPECT_EQ(updates.count(), 0) << "nothing follows before the pause";
    ASSERT_WAIT_FOR(updates.count() > 0);
    EXPECT_EQ(pane.procedureList()->currentIndex(), 2);
    // A second update would come within another delay.
    VORN_WAIT_UNTIL(updates.count() > 1, 2 * ProcedureEditorViewController::caretFollowDelayMs);
    EXPECT_EQ(updates.count(), 1) << "one update for the whole burst";

    // Before the first member the pop-up keeps its choice.
    pane.sqlTextView()->setSelectedRange(0, 0);
    pane.autoproclistupdate();
    EXPECT_EQ(pane.procedureList()->currentIndex(), 2);
}

TEST_F(ProcedureEditorViewTest, EditsGoBackAndRescanTheMembers)
{
    // Appending after "end;" puts the new declaration after every existing member.
    pane.sqlTextView()->moveCursor(QTextCursor::End);
    pane.sqlTextView()->insertPlainText(QStringLiteral("procedure d;\n"));
    // The typed text has already reached the fake client's working source, which now differs from
    // the stored copy.
    EXPECT_TRUE(root->procedureClient->source.endsWith("procedure d;\n"));
    EXPECT_TRUE(controller.canRevert());
    pane.autoproclistupdate();
    EXPECT_EQ(pane.procedureList()->count(), 4);
    // The label is the ordinal, the keyword and the name, so the fourth member reads "4 procedure
    // d".
    EXPECT_EQ(controller.selectableProcedures().last().resultName, "4 procedure d");
}

TEST_F(ProcedureEditorViewTest, WarningLinksSelectTheirLine)
{
    root->procedureClient->warnings = {QVariantMap{{"position", "0:0"}, {"message", "whole object"}},
                                       QVariantMap{{"position", "4:3"}, {"message", "in the header"}},
                                       QVariantMap{{"position", "8:0"}, {"message", "past the header"}}};
    controller.loadWarnings();
    // The controller holds the loaded warnings, and procedureUpdate renders them into the warning
    // view.
    pane.procedureUpdate();
    const QString shown = pane.warningView()->toPlainText();
    EXPECT_TRUE(shown.contains("Error: whole object")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Line 4, column 3: in the header")) << shown.toStdString();
    // A warning with a line becomes a link whose target is that line number, the same value
    // warningLinkClicked takes.
    EXPECT_TRUE(pane.warningView()->toHtml().contains("href=\"8\""));

    pane.warningLinkClicked(4);
    EXPECT_FALSE(pane.modusIsBody());
    EXPECT_EQ(pane.sqlTextView()->textCursor().selectedText(), "  procedure b;\u2029");

    pane.warningLinkClicked(8);
    EXPECT_TRUE(pane.modusIsBody()) << "a line past the header's end lies in the body";
}

// A word on a build that went well (a notice) is listed with the information icon, never the error one.
TEST_F(ProcedureEditorViewTest, ANoticeIsNotShownAsAnError)
{
    const QVariantMap notice{{"position", "1:0"}, {"message", "built as a new function"}, {"notice", true}};
    const QVariantMap error{{"position", "4:3"}, {"message", "in the header"}};
    const struct {
        const char *what;
        QVariantList warnings;
        int errorIcons;
        int noticeIcons;
    } cases[] = {
        {"a notice alone", {notice}, 0, 1},
        {"a notice and an error", {notice, error}, 1, 1},
        {"an error alone", {error}, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the previous warnings, so the icon counts never carry over from one
        // case to the next.
        root->procedureClient->warnings = c.warnings;
        controller.loadWarnings();
        pane.procedureUpdate();
        const QString html = pane.warningView()->toHtml();
        // Icons are counted by their names in the HTML.
        EXPECT_EQ(html.count("vorn:error"), c.errorIcons) << html.toStdString();
        EXPECT_EQ(html.count("vorn:notice"), c.noticeIcons) << html.toStdString();
        // The text check only matters in cases that have a notice. The || lets it pass when
        // noticeIcons is 0.
        EXPECT_TRUE(pane.warningView()->toPlainText().contains("Line 1: built as a new function") ||
                    c.noticeIcons == 0);
    }
}

} // namespace

// Ctrl+F finds in the text that is shown, header or body; a read-only source is searched, never
// replaced.
TEST_F(ProcedureEditorViewTest, CtrlFFindsInTheShownText)
{
    pane.view()->activateWindow();
    // Both calls make the view the active window, so that the key clicks below are delivered and
    // focus can be gained.
    QApplication::setActiveWindow(pane.view());
    // Switches the pane to the body, whose own text view holds the find bar used below.
    pane.packageToggle(1);
    SQLTextView *body = pane.sqlBodyTextView();
    body->setFocus();
    // The caret starts at the beginning, so the first match is the first "return" in the body.
    body->setSelectedRange(0, 0);
    ASSERT_WAIT_FOR(body->hasFocus());
    QTest::keyClick(body, Qt::Key_F, Qt::ControlModifier);
    TextFindBar *bar = body->findBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_WAIT_FOR(bar->findField()->hasFocus());
    // Typing searches as it goes: the "return" in "function a return number" becomes selected.
    QTest::keyClicks(bar->findField(), "return");
    EXPECT_EQ(body->textCursor().selectedText(), "return");
    EXPECT_EQ(body->textCursor().selectionStart(), int(body->toPlainText().indexOf("return")));
    // Return moves on to the next match, the "return 1" inside the function body.
    QTest::keyClick(bar->findField(), Qt::Key_Return);
    EXPECT_EQ(body->textCursor().selectionStart(), int(body->toPlainText().indexOf("return 1")));
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    ASSERT_WAIT_FOR(body->hasFocus());

    body->setReadOnly(true); // as for a source the database does not let us edit
    // Ctrl+H still brings the bar up, but without its replace part.
    QTest::keyClick(body, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->replaceShown()) << "nothing to replace in a source that cannot be edited";
}
