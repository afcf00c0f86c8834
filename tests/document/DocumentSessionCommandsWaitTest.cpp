// The user's commands while other work holds the connection, on a session over a real SQLite file in
// manual-commit mode: Execute, Commit, Rollback, the management-mode switch and the import's commit
// each wait for that work to end and then run, the status line says they wait, and Stop cancels the
// wait so that nothing of it runs.
#include "ConnectedSessionFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/BrowserPaneCommands.h"
#include "document/DocumentStatusBar.h"
#include "document/ImportRouting.h"
#include "resultset/ResultsetController.h"
#include "status/StatusManager.h"
#include "transfer/ImportController.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace
{

class DocumentSessionCommandsWaitTest : public ConnectedSessionFixture
{
protected:
    // A command the user gives, what it needs first, and whether it has run.
    struct Road {
        const char *name;
        std::function<void(DocumentSessionCommandsWaitTest &)> prepare;
        std::function<void(DocumentSessionCommandsWaitTest &)> ask;
        std::function<bool(DocumentSessionCommandsWaitTest &)> ran;
    };

    DocumentSessionCommandsWaitTest() : ConnectedSessionFixture(0) {}

    void SetUp() override
    {
        ConnectedSessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(run("CREATE TABLE stock (qty INTEGER)"));
        ASSERT_NO_FATAL_FAILURE(endTransaction(true));
    }

    void endTransaction(bool commit)
    {
        commit ? commands.commit() : commands.rollback();
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_FALSE(session->vornRoot->dirty());
    }

    // How many rows hold the quantity, as the connection sees them.
    qint64 rows(int qty)
    {
        run(QStringLiteral("SELECT count(*) AS n FROM stock WHERE qty = %1").arg(qty));
        return roles.resultsetController()->objectValueForColumn("n", 1).toLongLong();
    }

    // The import's rows, written and waiting for the commit its last page offers.
    void importAwaitingCommit()
    {
        const QString path = folder.filePath("stock.csv");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("qty\n4\n5\n");
        file.close();
        ImportController &import = *roles.importRouting().importController();
        import.setSelectedFilePath(path);
        import.setSelectedTable(QString(), "stock");
        ASSERT_WAIT_FOR(import.hadInitialPreview());
        import.beginImport();
        ASSERT_WAIT_FOR_MS(import.state() >= ImportController::Completed, 30000);
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_TRUE(import.awaitsCommit()) << import.errorMessage().toStdString();
    }

    // The roads of the user's commands that take the connection or follow it.
    static const std::vector<Road> &roads()
    {
        static const std::vector<Road> all = {
            {"Execute", [](auto &) {},
             [](auto &t) {
                 t.roles.sqlEditorController()->setContents("INSERT INTO stock VALUES (1)");
                 t.roles.sqlEditorController()->executeSQLInRange(TextRange{0, 0}, nullptr);
             },
             [](auto &t) { return t.session->vornRoot->dirty(); }},
            {"Commit",
             [](auto &t) { t.run("DELETE FROM stock WHERE qty = 2;\nINSERT INTO stock VALUES (2)"); },
             [](auto &t) { t.commands.commit(); },
             [](auto &t) { return !t.session->vornRoot->dirty() && t.rows(2) == 1; }},
            {"Rollback", [](auto &t) { t.run("INSERT INTO stock VALUES (3)"); },
             [](auto &t) { t.commands.rollback(); },
             [](auto &t) { return !t.session->vornRoot->dirty() && t.rows(3) == 0; }},
            {"Management mode", [](auto &) {}, [](auto &t) { t.commands.toggleManagementMode(); },
             [](auto &t) { return t.roles.browserController()->managementMode(); }},
            {"Import's commit", [](auto &t) { t.importAwaitingCommit(); },
             [](auto &t) { t.roles.importRouting().importController()->commitImportedRows(); },
             [](auto &t) { return t.roles.importRouting().importController()->committed(); }},
        };
        return all;
    }

    // What the road needs, then other work holding the connection, then the road's command given.
    void askWhileHeld(const Road &road, const std::function<RootLease()> &hold, RootLease &work)
    {
        ASSERT_NO_FATAL_FAILURE(road.prepare(*this));
        work = hold();
        ASSERT_TRUE(work);
        road.ask(*this);
        VORN_WAIT_EVENTS_HANDLED();
    }

    QString statusText() const { return session->statusManager->connectionStatusText(); }

    DocumentStatusBar statusBar{tab, *session, window,
                                DocumentStatusBar::Sources{roles.statementRouting(), roles.procedureRouting(),
                                                           roles.browserRouting(), roles.connectionLife()}};
    BrowserPaneCommands commands{[this] { return roles.browserController(); }, [] { return nullptr; },
                                 [] { return nullptr; }};
};

} // namespace

// Each command asked for while other work holds the connection (a read, or the connect itself) runs once
// that work has ended.
TEST_F(DocumentSessionCommandsWaitTest, ACommandAskedDuringARunningReadRunsAfterIt)
{
    const std::pair<const char *, std::function<RootLease()>> holders[] = {
        {"a read", [this] { return session->leaseRoot("Reading rows"); }},
        {"the connect", [this] { return session->leaseRootItself("Connecting to the database"); }},
    };
    for (const auto &[holder, hold] : holders) {
        for (const Road &road : roads()) {
            SCOPED_TRACE(std::string(road.name) + " during " + holder);
            RootLease work;
            ASSERT_NO_FATAL_FAILURE(askWhileHeld(road, hold, work));
            EXPECT_FALSE(road.ran(*this)) << "nothing runs while the work holds the connection";
            EXPECT_EQ(statusText(), "Waiting for the running work to finish\u2026");
            EXPECT_TRUE(session->statusManager->canCancelAction()) << "Stop is offered";
            work.release();
            ASSERT_NO_FATAL_FAILURE(settle());
            EXPECT_TRUE(road.ran(*this));
            if (session->vornRoot->dirty()) {
                ASSERT_NO_FATAL_FAILURE(endTransaction(false));
            }
            if (roles.browserController()->managementMode()) {
                commands.toggleManagementMode();
            }
            ASSERT_NO_FATAL_FAILURE(settle());
        }
    }
}

// Stop while a command waits: the read goes on, and the command never runs.
TEST_F(DocumentSessionCommandsWaitTest, StoppingTheWaitRunsNothing)
{
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        RootLease read;
        ASSERT_NO_FATAL_FAILURE(askWhileHeld(
            road, [this] { return session->leaseRoot("Reading rows"); }, read));
        ASSERT_TRUE(session->statusManager->canCancelAction());
        session->statusManager->cancelAction();
        EXPECT_TRUE(statusText().startsWith("Stopped waiting for the running work:"))
            << statusText().toStdString();
        EXPECT_TRUE(read) << "the read it waited for goes on";
        read.release();
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_FALSE(road.ran(*this));
        if (session->vornRoot->dirty()) {
            ASSERT_NO_FATAL_FAILURE(endTransaction(false));
        }
    }
    EXPECT_TRUE(roles.sqlEditorController()->canExecuteSQL()) << "a stopped run refuses no later one";
}
