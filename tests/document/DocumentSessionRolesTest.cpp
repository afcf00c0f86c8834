// The document's roles without a document or a window: a session on a real SQLite file through the
// real backend, a plain tab and a window that only records what it is told. The statement road runs
// the editor's text and the connection's life asks the closing checks before it disconnects.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "RecordingDocumentWindow.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "document/DocumentRoles.h"
#include "document/DocumentSession.h"
#include "resultset/ResultsetController.h"
#include "status/StatusManager.h"
#include "tabs/TabbedDocument.h"
#include "window/SimpleTextController.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class DocumentSessionRolesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        ASSERT_TRUE(folder.isValid());
        session->setConnectionParameters(parametersFor(sqliteTarget(folder, "shop.db")));
        roles.connectionLife().goStartupConnection();
        ASSERT_WAIT_FOR_MS(!session->connecting(), 30000);
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_TRUE(session->connected);
    }

    void TearDown() override
    {
        roles.endPanes();
        if (session->closeDocument())
            session->endRoot();
        session->statusManager->endStatusManager();
    }

    // Waits until no worker runs and the root is free, and handles what they posted.
    void settle()
    {
        ASSERT_WAIT_FOR_EQ(session->threadController->numberOfRegisteredThreads(true), 0);
        ASSERT_WAIT_FOR(!session->vornRoot->reserved());
        QCoreApplication::sendPostedEvents();
    }

    // Runs the whole of the editor's text as Execute does, to its end.
    void run(const QString &sql)
    {
        SQLEditorController &editor = *roles.sqlEditorController();
        editor.setContents(sql);
        editor.executeSQLInRange(TextRange{0, sql.size()}, nullptr);
        ASSERT_WAIT_FOR_MS(!editor.isExecuting(), 30000);
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_WAIT_FOR(roles.paneSelection().active() != ContentPane::Busy);
    }

    QTemporaryDir folder;
    std::shared_ptr<DocumentSession> session =
        DocumentSession::open(QString::fromLatin1(VornRootClient::className));
    TabbedDocument tab;
    RecordingDocumentWindow window;
    // The closing checks' answer, and how often they were asked.
    bool checksAgree = true;
    int checksAsked = 0;
    DocumentRoles roles{tab, *session, window,
                        [this](std::function<void(bool)> answer) {
                            ++checksAsked;
                            answer(checksAgree);
                        },
                        [](const QString &, QString *) { return false; }};
};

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
