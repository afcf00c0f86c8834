// A statement picked in the query history window lands in the SQL editor of the frontmost document
// window, near its caret, while the history window is the one in front.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "document/VornDocument.h"
#include "editor/QueryRecallController.h"
#include "editor/QueryRecallViewController.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "sql/SQLParser.h"
#include "tabs/TabbedDocumentController.h"
#include "window/ContentSplitView.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class VornDocumentQueryHistoryTest : public SqliteDocumentTest
{
protected:
    void afterOpening() override
    {
        SQLParser parser;
        parser.setParseProperties(SQLParserParseProperties::defaultParseProperties());
        auto connection = std::make_shared<ConnectionParameters>();
        connection->setConnectionName("Shop");
        store.registerQuery(parser.parsedComponentsForString2("select 9"), connection);
        UserDefaults::standard().setObject(100, PreferenceKey::recallCount);
        store.store();
        ASSERT_EQ(store.queryCount(), 1);
        history.setQueryRecallController(&store);
        // What the application does with a picked statement.
        history.setSelectedQueryAction([this](const QString &query) {
            if (!VornTabbedWindowController::insertTextInFrontDocument(query))
                ++beeps;
        });
    }

    // The document window, then the history window in front of it with its first row selected.
    void showHistoryInFront()
    {
        window->window()->activateWindow();
        ASSERT_WAIT_FOR(QApplication::activeWindow() == window->window());
        history.show();
        history.activateWindow();
        ASSERT_WAIT_FOR(QApplication::activeWindow() == &history);
        history.tableView()->setFocus();
        history.tableView()->selectRow(0);
    }

    QString editorText() const { return document->roles().sqlEditorController()->contents(); }

    TabbedDocumentController documents; // knows which document window was in front last
    QueryRecallController store{folder.filePath("QueryRecall.data")};
    QueryRecallViewController history;
    int beeps = 0;
};

} // namespace

TEST_F(VornDocumentQueryHistoryTest, APickedStatementLandsNearTheCaretOfTheFrontDocument)
{
    type("select 1;\nselect 2");
    editor->sqlTextView()->setSelectedRange(3, 0);
    ASSERT_NO_FATAL_FAILURE(showHistoryInFront());
    QTest::keyClick(history.tableView(), Qt::Key_Return);
    EXPECT_EQ(editorText(), "select 1;\n\nselect 9\nselect 2");
    EXPECT_EQ(beeps, 0);
    // The document window comes forward.
    ASSERT_WAIT_FOR(QApplication::activeWindow() == window->window());

    // A hidden editor shows again to take it; the caret in a gap of blank lines takes it there.
    type("select 1;\n\n\nselect 2");
    editor->sqlTextView()->setSelectedRange(11, 0);
    ASSERT_WAIT_FOR(!window->contentSplitView()->isAnimating());
    window->contentSplitView()->setViewAEnabled(false, false);
    ASSERT_NO_FATAL_FAILURE(showHistoryInFront());
    QTest::keyClick(history.tableView(), Qt::Key_Return);
    EXPECT_TRUE(window->contentSplitView()->viewAEnabled());
    EXPECT_EQ(editorText(), "select 1;\n\nselect 9\n\nselect 2");

    // Without a document window the pick only beeps.
    closeDocumentWindow();
    history.doubleClick(0);
    EXPECT_EQ(beeps, 1);
}
