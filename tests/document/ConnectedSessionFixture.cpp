/*
 * Builds a session connected to a SQLite file in a temporary folder, with the document's roles
 * over a plain tab and a recording window; the closing check counts its calls and answers with
 * checksAgree. SetUp starts the backend, connects as at startup and fails fatally unless
 * connected. TearDown ends the panes, then the root if the document may end it, then the status
 * manager. settle and run let each step finish before anything is checked.
 */
#include "ConnectedSessionFixture.h"

#include "BackendTestSupport.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "status/StatusManager.h"

#include <QTimer>

ConnectedSessionFixture::ConnectedSessionFixture(quint64 autoCommit)
    : session(DocumentSession::open(QString::fromLatin1(VornRootClient::className))),
      roles{tab, *session, window,
            [this](std::function<void(bool)> answer) {
                // Counted before answering, so a test can see that the check was asked even when
                // it refuses.
                ++checksAsked;
                answer(checksAgree);
            },
            [](const QString &, QString *) { return false; }},
      autoCommit_(autoCommit)
{
}

void ConnectedSessionFixture::SetUp()
{
    startedDocumentBackend();
    ASSERT_TRUE(folder.isValid());
    session->setConnectionParameters(parametersFor(sqliteTarget(folder, "shop.db"), autoCommit_));
    roles.connectionLife().goStartupConnection();
    ASSERT_WAIT_FOR_MS(!session->connecting(), 30000);
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_TRUE(session->connected);
}

void ConnectedSessionFixture::TearDown()
{
    roles.endPanes();
    if (session->closeDocument())
        session->endRoot();
    session->statusManager->endStatusManager();
}

void ConnectedSessionFixture::settle()
{
    VORN_WAIT_EVENTS_HANDLED();
    ASSERT_WAIT_FOR_EQ_MS(session->threadController->numberOfRegisteredThreads(true), 0, 30000);
    ASSERT_WAIT_FOR(!session->vornRoot->reserved());
    VORN_WAIT_EVENTS_HANDLED();
}

void ConnectedSessionFixture::run(const QString &sql)
{
    SQLEditorController &editor = *roles.sqlEditorController();
    editor.setContents(sql);
    editor.executeSQLInRange(TextRange{0, sql.size()}, nullptr);
    ASSERT_WAIT_FOR_MS(!editor.isExecuting(), 30000);
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_WAIT_FOR(roles.paneSelection().active() != ContentPane::Busy);
}
