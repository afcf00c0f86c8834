// The document's roles without a document or a window: a session on a real SQLite file through the
// real backend, a plain tab and a window that only records what it is told. The statement road runs
// the editor's text and the connection's life asks the closing checks before it disconnects.
#include "ConnectedSessionFixture.h"
#include "resultset/ResultsetController.h"
#include "window/SimpleTextController.h"

#include <gtest/gtest.h>

namespace
{

using DocumentSessionRolesTest = ConnectedSessionFixture;

TEST_F(DocumentSessionRolesTest, TheStatementRoadShowsEachRunsOutcomeInTheContentPane)
{
    run("CREATE TABLE fruit (id INTEGER, name TEXT);\nINSERT INTO fruit VALUES (1, 'apple'), (2, 'pear')");
    EXPECT_EQ(roles.paneSelection().active(), ContentPane::SimpleText);
    EXPECT_EQ(window.shown.last(), ContentPane::SimpleText);
    EXPECT_TRUE(roles.simpleTextController()->text().startsWith("Successfully executed 2 SQL statements"))
        << roles.simpleTextController()->text().toStdString();
    EXPECT_TRUE(session->dirtyDDL) << "the CREATE leaves the schema to be read again";

    const int updatesBefore = window.statusUpdates;
    run("SELECT name FROM fruit ORDER BY id");
    EXPECT_EQ(roles.paneSelection().active(), ContentPane::Resultset);
    EXPECT_EQ(window.shown.last(), ContentPane::Resultset);
    EXPECT_EQ(roles.resultsetController()->numberOfRowsInResultset(), 2);
    ASSERT_NE(roles.statementRouting().statementResultElement(), nullptr);
    EXPECT_EQ(roles.statementRouting().statementResultElement()->name(), "SQL Statement");
    EXPECT_GT(window.statusUpdates, updatesBefore) << "the tab shows the new result";

    // Without a window nothing can ask for the values: nothing runs and the grid stays.
    run("SELECT name FROM fruit WHERE id = :id");
    EXPECT_EQ(roles.paneSelection().active(), ContentPane::Resultset);
    EXPECT_EQ(roles.resultsetController()->numberOfRowsInResultset(), 2);
}

TEST_F(DocumentSessionRolesTest, DisconnectingAsksTheClosingChecksAndEndsTheConnectionOnlyWhenTheyAgree)
{
    run("SELECT 1 AS one");
    ASSERT_EQ(roles.resultsetController()->numberOfRowsInResultset(), 1);
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "the checks agree" : "the checks refuse");
        checksAgree = agree;
        checksAsked = 0;
        roles.connectionLife().disconnect();
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(checksAsked, 1);
        EXPECT_EQ(session->connected.load(), !agree);
        EXPECT_EQ(session->vornRoot->hasConnection(), !agree);
        EXPECT_EQ(roles.resultsetController()->numberOfRowsInResultset(), agree ? 0 : 1)
            << "a connection gone takes its result along";
    }
}

} // namespace
