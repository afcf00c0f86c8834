// Imports that end halfway: the network path to the server is cut, or the server ends the session,
// on PostgreSQL and MariaDB reached through a proxy of the test's own. The run must fail with the
// database's or the network's words, and count exactly the rows the table keeps. The commit of the rows
// a run left waiting ends on Stop, then Drop Connection, on a network gone silent.
#include "../backend/BackendTestSupport.h"
#include "../status/StatusManagerFakes.h"
#include "ImportOwner.h"
#include "TcpProxy.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"
#include "status/WorkStop.h"
#include "transfer/ImportController.h"
#include "transfer/ImportStatusViewController.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

enum class Interruption { NetworkCut, ServerEndsSession };

struct Case {
    const char *name;
    Interruption how;
    bool autoCommit;
};

class ImportInterruptionTest : public ::testing::TestWithParam<QString>
{
protected:
    static constexpr int fileRows = 1000000;

    void SetUp() override
    {
        const std::optional<DatabaseTarget> server = serverTarget(GetParam());
        VORN_REQUIRE_SERVER(server, GetParam().toStdString());
        proxy_ = std::make_unique<TcpProxy>(server->server, server->port);
        ASSERT_NE(proxy_->port(), "0");
        throughProxy_ = *server;
        throughProxy_.port = proxy_->port();
        observer_ = std::make_unique<TestRootClient>();
        ASSERT_TRUE(observer_->connect(*server, 10, 1)) << observer_->lastErrorMessage().toStdString();
        locker_ = std::make_unique<TestRootClient>();
        ASSERT_TRUE(locker_->connect(*server, 10, 0)) << locker_->lastErrorMessage().toStdString();
        observer_->execute("DROP TABLE IF EXISTS vii_rows");
        ASSERT_TRUE(
            observer_->run("CREATE TABLE vii_rows (id INTEGER NOT NULL PRIMARY KEY, label VARCHAR(40))"));
        QByteArray content = "id,label\n";
        for (int i = 1; i <= fileRows; ++i)
            content += QByteArray::number(i) + ",row " + QByteArray::number(i) + '\n';
        file_ = folder_.filePath("rows.csv");
        QFile file(file_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void TearDown() override
    {
        if (controller_)
            VORN_WAIT_UNTIL(!root_->reserved(), 60000);
        controller_.reset();
        // A session left waiting on the stalled network ends with its sockets, and its locks with it.
        proxy_.reset();
        if (observer_)
            observer_->execute("DROP TABLE IF EXISTS vii_rows");
    }

    // A document's root connected through the proxy, its import controller, and the file and the
    // table chosen.
    void startImport(bool autoCommit)
    {
        importRoot_ = std::make_shared<TestRootClient>();
        ASSERT_TRUE(importRoot_->connect(throughProxy_, 10, autoCommit ? 1 : 0))
            << importRoot_->lastErrorMessage().toStdString();
        root_ = importRoot_;
        sessionId_ = value(*importRoot_,
                           GetParam() == "PostgreSQL" ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
        root_->clearResultset();
        owner_ = std::make_unique<ImportOwner>(root_, QStringLiteral("IMPORT_INTERRUPTION"));
        controller_ = std::make_unique<ImportController>(root_);
        controller_->setDelegate(owner_.get());
        controller_->setImportDelegate(owner_.get());
        controller_->setThreadController(std::make_shared<ThreadController>(startedBackend()));
        controller_->setSelectedFilePath(file_);
        controller_->setSelectedTable(QString(), "vii_rows");
        ASSERT_WAIT_FOR(controller_->hadInitialPreview());
        controller_->beginImport();
    }

    static QString value(const TestRootClient &root, const QString &sql)
    {
        if (!root.execute(sql))
            return root.lastErrorMessage();
        const std::shared_ptr<VornResultset> rows = root.resultset();
        return rows ? rows->rowValues(1).values().value(0).toString() : QString();
    }

    // Keeps the import's next write waiting on the table, so that what it committed stays put while
    // the test interrupts it; a session that holds the table in an open transaction is not waited for.
    void holdTheTable()
    {
        const bool postgres = GetParam() == "PostgreSQL";
        ASSERT_TRUE(
            locker_->run(postgres ? "LOCK TABLE vii_rows IN EXCLUSIVE MODE" : "LOCK TABLES vii_rows READ"));
        const QString waiting =
            postgres ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + sessionId_ +
                           " AND wait_event_type = 'Lock'"
                     : "SELECT COUNT(*) FROM information_schema.processlist WHERE id = " + sessionId_ +
                           " AND state LIKE 'Waiting for table%'";
        ASSERT_WAIT_FOR_MS(value(*observer_, waiting) == "1", 30000);
    }

    void releaseTheTable()
    {
        if (GetParam() != "PostgreSQL")
            locker_->execute("UNLOCK TABLES");
        locker_->rollback();
    }

    void interrupt(Interruption how)
    {
        if (how == Interruption::NetworkCut) {
            proxy_->cut();
            return;
        }
        ASSERT_TRUE(observer_->run(GetParam() == "PostgreSQL"
                                       ? "SELECT pg_terminate_backend(" + sessionId_ + ")"
                                       : "KILL " + sessionId_));
    }

    QTemporaryDir folder_;
    QString file_;
    std::unique_ptr<TcpProxy> proxy_;
    DatabaseTarget throughProxy_;
    std::unique_ptr<TestRootClient> observer_;
    std::unique_ptr<TestRootClient> locker_;
    // The import's root; the controller's client is the test's own, so that rows cross to one client.
    std::shared_ptr<TestRootClient> importRoot_;
    VornRootClientPtr root_;
    QString sessionId_;
    std::unique_ptr<ImportOwner> owner_;
    std::unique_ptr<ImportController> controller_;
};

INSTANTIATE_TEST_SUITE_P(Servers, ImportInterruptionTest, ::testing::Values("PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace

// With auto-commit every batch the database acknowledged is kept; in manual commit the rows were in
// the session's transaction, which ended with it: none is kept, and none is counted.
TEST_P(ImportInterruptionTest, AnInterruptedImportFailsAndCountsOnlyTheRowsKept)
{
    const Case cases[] = {
        {"network cut, auto-commit", Interruption::NetworkCut, true},
        {"server ends the session, auto-commit", Interruption::ServerEndsSession, true},
        {"network cut, manual commit", Interruption::NetworkCut, false},
        {"server ends the session, manual commit", Interruption::ServerEndsSession, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(observer_->run("DELETE FROM vii_rows"));
        ASSERT_NO_FATAL_FAILURE(startImport(c.autoCommit));
        ASSERT_WAIT_FOR_MS(controller_->rowsImported() > 0, 60000);
        if (c.autoCommit) {
            ASSERT_NO_FATAL_FAILURE(holdTheTable());
        }
        ASSERT_NO_FATAL_FAILURE(interrupt(c.how));
        if (c.autoCommit)
            releaseTheTable();
        ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);

        EXPECT_EQ(controller_->state(), ImportController::Failed);
        EXPECT_FALSE(controller_->errorMessage().trimmed().isEmpty());
        EXPECT_TRUE(controller_->importResultErrorLog().contains(controller_->errorMessage()))
            << controller_->importResultErrorLog().toStdString();
        const QString kept = value(*observer_, "SELECT COUNT(*) FROM vii_rows");
        EXPECT_EQ(kept, QString::number(controller_->rowsImported()))
            << controller_->errorMessage().toStdString();
        if (c.autoCommit) {
            EXPECT_GT(controller_->rowsImported(), 0);
        } else {
            EXPECT_EQ(kept, "0");
        }
        EXPECT_LT(controller_->rowsImported(), fileRows);
        controller_.reset();
        importRoot_.reset();
    }
}

// The user stops an import while its write waits on the server and the network has gone silent. Nothing
// starts or commits after the Stop: the write that waited is undone when the network returns, and the
// run is said stopped only once it has ended. It reports the rows that stayed: in auto-commit those a
// second client counted at the Stop (and counts after), in manual commit those waiting in the session's
// transaction for the commit it offers (none for a second client, and exactly those once committed), all
// of them rows before the one the write waited at. In auto-commit the write waits for the table, in manual
// commit for a row that another session inserted and has not committed (its table lock would wait for the
// import's own transaction).
TEST_P(ImportInterruptionTest, AStopDuringAStallWritesAndCommitsNothingAfterIt)
{
    constexpr int heldRow = 300000;
    const bool postgres = GetParam() == "PostgreSQL";
    for (const bool autoCommit : {true, false}) {
        SCOPED_TRACE(autoCommit ? "auto-commit" : "manual commit");
        ASSERT_TRUE(observer_->run("DELETE FROM vii_rows"));
        if (!autoCommit) {
            ASSERT_TRUE(locker_->run("INSERT INTO vii_rows (id, label) VALUES (" + QString::number(heldRow) +
                                     ", 'held')"));
        }
        ASSERT_NO_FATAL_FAILURE(startImport(autoCommit));
        ASSERT_WAIT_FOR_MS(controller_->rowsImported() > 0, 60000);
        if (autoCommit) {
            ASSERT_NO_FATAL_FAILURE(holdTheTable());
        } else {
            // MariaDB shows a load waiting for a row as still reading its file: one load of a batch
            // takes a fraction of a second, one waiting at the row seconds.
            const QString waiting =
                postgres ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + sessionId_ +
                               " AND wait_event_type = 'Lock'"
                         : "SELECT COUNT(*) FROM information_schema.processlist WHERE id = " + sessionId_ +
                               " AND info LIKE 'LOAD DATA%' AND time >= 2";
            ASSERT_WAIT_FOR_MS(value(*observer_, waiting) == "1", 60000);
        }
        const QString committedAtStop = value(*observer_, "SELECT COUNT(*) FROM vii_rows");
        proxy_->stall();
        // The Stop comes from the assistant's last page, which says the run is stopping and offers no
        // second Stop until it has ended.
        ImportStatusViewController page;
        page.setImportController(controller_.get());
        page.updateInterface();
        ASSERT_TRUE(page.cancelButton()->isEnabled());
        page.cancelButton()->click();
        EXPECT_TRUE(controller_->stopRequested());
        EXPECT_EQ(controller_->state(), ImportController::Running) << "said stopped while it still writes";
        EXPECT_TRUE(page.statusMessage()->text().startsWith("Stopping import…"))
            << page.statusMessage()->text().toStdString();
        EXPECT_FALSE(page.cancelButton()->isEnabled());
        proxy_->resume();
        releaseTheTable();
        ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);

        EXPECT_EQ(controller_->state(), ImportController::Stopped)
            << controller_->errorMessage().toStdString();
        const qint64 imported = controller_->rowsImported();
        page.updateInterface();
        const QString reported = (autoCommit ? QStringLiteral("Imported rows: %1\n")
                                             : QStringLiteral("Imported rows: %1 (not committed yet)\n"))
                                     .arg(imported);
        EXPECT_TRUE(page.statusMessage()->text().contains(reported))
            << page.statusMessage()->text().toStdString();
        if (autoCommit) {
            EXPECT_EQ(value(*observer_, "SELECT COUNT(*) FROM vii_rows"), committedAtStop);
            EXPECT_EQ(QString::number(imported), committedAtStop);
            EXPECT_FALSE(controller_->awaitsCommit());
        } else {
            EXPECT_EQ(value(*observer_, "SELECT COUNT(*) FROM vii_rows"), "0");
            EXPECT_EQ(value(*importRoot_, "SELECT COUNT(*) FROM vii_rows"), QString::number(imported));
            EXPECT_LT(value(*importRoot_, "SELECT MAX(id) FROM vii_rows").toInt(), heldRow);
            EXPECT_GT(imported, 0);
            ASSERT_TRUE(controller_->awaitsCommit());
            page.commitButton()->click();
            ASSERT_WAIT_FOR_MS(!controller_->committing() && !root_->reserved(), 60000);
            EXPECT_TRUE(controller_->committed()) << controller_->commitError().toStdString();
            EXPECT_EQ(value(*observer_, "SELECT COUNT(*) FROM vii_rows"), QString::number(imported));
        }
        controller_.reset();
        importRoot_.reset();
    }
}

// Manual commit: the rows of a run wait for the commit the assistant's last page offers, the network goes
// silent, Commit. The assistant covers the document's window as a sheet, as in the program. The page
// offers Stop; neither it nor a further Stop soon after ends the commit; one once it has waited a while
// asks over the assistant whether to drop the connection: Keep Waiting changes nothing, and the question
// comes again at the next Stop; Drop Connection ends the commit, failed, and frees the connection within
// seconds. No rows are offered for a commit any more: they went with the connection.
TEST_P(ImportInterruptionTest, TheImportsCommitOnASilentNetworkEndsOnStopThenDrop)
{
    constexpr int rows = 20000;
    {
        QByteArray content = "id,label\n";
        for (int i = 1; i <= rows; ++i)
            content += QByteArray::number(i) + ",row " + QByteArray::number(i) + '\n';
        file_ = folder_.filePath("commit.csv");
        QFile file(file_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ASSERT_NO_FATAL_FAILURE(startImport(false));
    ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);
    ASSERT_EQ(controller_->state(), ImportController::Completed) << controller_->errorMessage().toStdString();
    ASSERT_TRUE(controller_->awaitsCommit());
    // The document shows its alerts on its own window, which no alert reaches while a sheet covers it.
    QWidget documentWindow;
    documentWindow.show();
    FakeDocument document;
    document.window = &documentWindow;
    FakeClock clock;
    FakeNotifier notifier(clock);
    const auto status = std::make_shared<StatusManager>(root_, notifier.notifier);
    status->setClock(clock.function());
    status->setDelegate(&document);
    controller_->setStatusManager(status);
    QDialog assistant(&documentWindow, Qt::Sheet);
    assistant.setWindowModality(Qt::WindowModal);
    ImportStatusViewController page;
    page.setImportController(controller_.get());
    (new QVBoxLayout(&assistant))->addWidget(page.view());
    page.updateInterface();
    assistant.open();
    ASSERT_TRUE(page.commitButton()->isEnabled());
    EXPECT_FALSE(page.stopCommitButton()->isVisible()) << "nothing to stop before the commit";

    proxy_->stall();
    page.commitButton()->click();
    ASSERT_WAIT_FOR(root_->reserved() && status->runningWork().running());
    EXPECT_TRUE(controller_->committing());
    page.updateInterface();
    ASSERT_TRUE(page.stopCommitButton()->isVisible() && page.stopCommitButton()->isEnabled())
        << "Stop is offered";
    // The question to drop, shown over the assistant; null while there is none.
    const auto question = [&assistant]() -> QMessageBox * {
        for (QMessageBox *box : assistant.findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    const auto answer = [](QMessageBox *box, const QString &button) {
        for (QAbstractButton *shown : box->buttons())
            if (shown->text() == button)
                return shown->click();
        FAIL() << "no button " << button.toStdString();
    };
    page.stopCommitButton()->click();
    clock.now += 1;
    page.stopCommitButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(question()) << "soon after the first Stop nothing is asked yet";
    EXPECT_TRUE(controller_->committing()) << "a commit under way is not called back";
    clock.now += WorkStop::unansweredStopSeconds;
    page.stopCommitButton()->click();
    ASSERT_WAIT_FOR(question() != nullptr);
    EXPECT_EQ(question()->text(), "The database does not answer");
    EXPECT_TRUE(question()->informativeText().contains("Whether the database committed"))
        << question()->informativeText().toStdString();
    answer(question(), "Keep Waiting");
    ASSERT_WAIT_FOR(!question());
    EXPECT_TRUE(controller_->committing()) << "keeping on waiting changes nothing";
    page.stopCommitButton()->click();
    ASSERT_WAIT_FOR(question() != nullptr);
    answer(question(), "Drop Connection");

    ASSERT_WAIT_FOR_MS(!controller_->committing() && !root_->reserved(), 10000);
    EXPECT_FALSE(root_->hasConnection());
    EXPECT_FALSE(status->runningWork().running());
    EXPECT_FALSE(controller_->committed());
    EXPECT_FALSE(controller_->commitError().isEmpty());
    EXPECT_FALSE(controller_->awaitsCommit()) << "no commit is offered for rows the drop took";
    page.updateInterface();
    EXPECT_FALSE(page.stopCommitButton()->isVisible());
    EXPECT_FALSE(page.commitButton()->isVisible());
    status->clear();
    proxy_->resume();
    controller_.reset();
    importRoot_.reset();
}
