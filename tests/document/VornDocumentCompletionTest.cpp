// Completion in a document whose connection is still to be made: the schema's names arrive with the
// connect, and a question that found none is asked again then, without another key.
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "document/VornDocument.h"
#include "editor/AutoCompleteViewController.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "editor/SQLTextViewCompletion.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class VornDocumentCompletionTest : public SqliteDocumentTest
{
protected:
    void prepare() override
    {
        UserDefaults::standard().setObject(true, PreferenceKey::syntaxAutoComplete);
        ASSERT_NO_FATAL_FAILURE(createTable(sqliteTarget(folder), "customers",
                                            {"CREATE TABLE customers (customer_id INTEGER PRIMARY KEY)"}));
    }

    bool popupShown() const
    {
        const AutoCompleteViewController *popup =
            editor->sqlTextView()->completion().autoCompleteViewController();
        return popup && popup->isActive();
    }

    // Types the text into the editor of the document not yet connected, connects, and gives what the
    // popup offers once the connect's names are known, without another key.
    QStringList offeredAfterTheConnect(const QString &typed)
    {
        SQLTextView *view = editor->sqlTextView();
        window->window()->activateWindow();
        WAIT_FOR(QApplication::activeWindow() == window->window());
        view->setFocus();
        WAIT_FOR(view->hasFocus());
        QTest::keyClicks(view, typed);
        QApplication::processEvents();
        EXPECT_FALSE(popupShown()) << "no names before the connect";
        EXPECT_NO_FATAL_FAILURE(connectTo(sqliteTarget(folder)));
        WAIT_FOR(popupShown());
        if (!popupShown())
            return {};
        return view->completion().autoCompleteViewController()->activeWordSuggestions();
    }
};

} // namespace

// Roads: the table names of the connection's schema (from the browser's loaded list) and the columns of a
// named table (read in the background once the connect has made the connection).
TEST_F(VornDocumentCompletionTest, TableNamesAskedBeforeTheConnectAreOfferedWhenTheSchemaLoads)
{
    EXPECT_EQ(offeredAfterTheConnect("select * from cust"), QStringList({"customers"}));
}

TEST_F(VornDocumentCompletionTest, ColumnNamesAskedBeforeTheConnectAreOfferedWhenTheyAreRead)
{
    EXPECT_TRUE(offeredAfterTheConnect("select * from customers where cust").contains("customer_id"));
}
