// The browser reaches the document's DDL controller: a truncate and a drop confirmed in the document's
// real window show their outcome in the text pane and mark the schema for reloading, and an assistant's
// script lands in the SQL editor, selected.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/BrowserControllerDelegate.h"
#include "client/VornBrowserClient.h"
#include "client/VornProcedureClient.h"
#include "ddl/DDLController.h"
#include "ddl/ProcedureEditorController.h"
#include "document/BrowserRouting.h"
#include "document/ProcedureRouting.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "window/ContentSplitView.h"
#include "window/SimpleTextController.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace
{

const QString table = QStringLiteral("ddl_doc_fruit");

class VornDocumentDdlTest : public DocumentDatabaseTest
{
protected:
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(
            createTable(target_, table,
                        {"CREATE TABLE " + table + " (id INTEGER)", "INSERT INTO " + table + " VALUES (1)"}));
    }
    void afterOpening() override { ASSERT_NO_FATAL_FAILURE(connectTo(target_)); }

    BrowserElementPtr element() const
    {
        return std::make_shared<BrowserElement>(
            table, document->session().vornRoot->browser()->selectedSchema(), "TABLE", BrowserElement::Table);
    }
    DDLController *ddl() const
    {
        return static_cast<BrowserControllerDelegate &>(document->roles().browserRouting())
            .browserWantsDDLController();
    }
};

TEST_P(VornDocumentDdlTest, TruncateAndDropThroughTheBrowsersControllerShowTheirOutcome)
{
    DDLController *controller = ddl();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->canTruncate(element()));

    controller->truncate(element(), window->window());
    ASSERT_TRUE(answerMessageBox("Truncate"));
    ASSERT_WAIT_FOR(document->roles().simpleTextController()->text() == "Truncated " + table);
    EXPECT_EQ(document->roles().paneSelection().active(), ContentPane::SimpleText);
    EXPECT_FALSE(document->session().dirtyDDL.load());
    waitForIdle();

    controller->drop(element(), window->window());
    ASSERT_TRUE(answerMessageBox("Drop"));
    ASSERT_WAIT_FOR(document->roles().simpleTextController()->text() == "Dropped " + table);
    EXPECT_TRUE(document->session().dirtyDDL.load()) << "the schema's metadata is read again";
    waitForIdle();
}

// The script goes to the end and is selected, and the keyboard is in the editor at it, shown first when
// it was hidden, so that the user goes on with it at once.
TEST_P(VornDocumentDdlTest, ScriptForTheEditorIsAppendedAndSelected)
{
    SQLEditorController *editor = document->roles().sqlEditorController();
    editor->sqlEditorTextStorage()->replaceContents("SELECT 1;");
    window->window()->activateWindow();
    ASSERT_WAIT_FOR(QApplication::activeWindow() == window->window());
    window->contentSplitView()->setViewAEnabled(false, false);
    auto *browser = window->pane(VornTabbedWindowController::Pane::Browser)->view();
    browser->setFocus();
    ddl()->assistantWantsToInsertCodeIntoEditor("CREATE TABLE t(\n\ta INT\n);");
    EXPECT_EQ(editor->sqlEditorTextStorage()->toPlainText(), "SELECT 1;\n\nCREATE TABLE t(\n\ta INT\n);");
    EXPECT_TRUE(window->contentSplitView()->viewAEnabled()) << "a hidden editor shows";
    SQLTextView *textView = DocumentWindowFixture::editor->sqlTextView();
    ASSERT_WAIT_FOR(QApplication::focusWidget() == textView);
    EXPECT_EQ(textView->textCursor().selectedText(), QStringLiteral("CREATE TABLE t(\u2029\ta INT\u2029);"));
    ddl()->assistantWantsToInsertCodeIntoEditor(QString());
    EXPECT_TRUE(editor->sqlEditorTextStorage()->toPlainText().endsWith("a INT\n);"));
}

// A build that made a new routine beside its namesake leaves it under its name with its argument types:
// the schema is read again, so that the browser lists it.
TEST_P(VornDocumentDdlTest, ABuildUnderAnotherNameHasTheSchemaReadAgain)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL's routines share names";
    const auto other = connectedClient(1);
    ASSERT_TRUE(other);
    const QString drop = "DROP FUNCTION IF EXISTS ddl_doc_twice(integer), ddl_doc_twice(bigint)";
    other->execute(drop);
    ASSERT_TRUE(other->run("CREATE FUNCTION ddl_doc_twice(x integer) RETURNS integer LANGUAGE sql "
                           "AS $$ SELECT x * 2 $$"));
    const auto browser = document->session().vornRoot->browser();
    ASSERT_TRUE(browser->selectElement(browser->selectedSchema(), "FUNCTION", "ddl_doc_twice").successful);
    ProcedureEditorController *editor = document->roles().procedureRouting().procedureEditorController();
    editor->resetProcedureFromRoot();
    ASSERT_TRUE(editor->procedure());
    EXPECT_FALSE(document->session().dirtyDDL.load());

    QString text = editor->sqlEditorTextStorage()->string();
    editor->sqlEditorTextStorage()->replaceContents(text.replace("x integer", "x bigint"));
    editor->sourceUpdated();
    ASSERT_TRUE(editor->canCompile());
    editor->compileAndCommit();
    ASSERT_WAIT_FOR(editor->procedure()->name() == "ddl_doc_twice(bigint)");
    // The schema's metadata is read again.
    ASSERT_WAIT_FOR(document->session().dirtyDDL.load());
    waitForIdle();
    other->execute(drop);
}

INSTANTIATE_TEST_SUITE_P(Databases, VornDocumentDdlTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
