// A connection document in a real window, through the real backend on SQLite, PostgreSQL and MariaDB:
// what its transactions hold while the user only looks at rows.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "document/StatusManagerViewController.h"
#include "document/StatusManagerViewPart.h"
#include "document/VornDocument.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/ResultsetController.h"
#include "status/StatusManager.h"
#include "window/FeaturedToolbar.h"
#include "window/PaneViewController.h"
#include "window/ToolbarController.h"
#include "window/ToolbarItem.h"
#include "window/ToolbarItemAdjustableLayout.h"
#include "window/VornTabbedWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

namespace
{

// Tables of this binary's own, so that tests running side by side on one server never share them.
const QString bigTable = QStringLiteral("tx_doc_big");
const QString stockTable = QStringLiteral("tx_doc_stock");

// A million rows with a primary key, filled by the database itself.
QStringList bigTableStatements(const QString &type)
{
    const QString create = "CREATE TABLE " + bigTable + " (id INTEGER PRIMARY KEY, label VARCHAR(40))";
    if (type == "PostgreSQL")
        return {create,
                "INSERT INTO " + bigTable + " SELECT g, md5(g::text) FROM generate_series(1, 1000000) g"};
    if (type == "MySQL")
        return {create, "INSERT INTO " + bigTable + " SELECT seq, MD5(seq) FROM seq_1_to_1000000"};
    return {create, "INSERT INTO " + bigTable +
                        " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 1000000) SELECT i, hex(randomblob(16)) FROM n"};
}

// A schema change that waits at most ten seconds for the locks it needs: long enough for a busy machine to
// close an idle cursor (a second after its last read, reading on to the row limit first), far shorter
// than the life of a tab that would keep them.
QStringList alterWithShortWait(const QString &type)
{
    const QString alter = "ALTER TABLE " + bigTable + " ADD COLUMN extra INTEGER";
    if (type == "PostgreSQL")
        return {"SET lock_timeout = '10s'", alter};
    if (type == "MySQL")
        return {"SET SESSION lock_wait_timeout = 10", alter};
    return {"PRAGMA busy_timeout = 10000", alter};
}

class VornDocumentTransactionsTest : public DocumentDatabaseTest
{
protected:
    void prepare() override
    {
        UserDefaults::standard().setObject(rowLimit, PreferenceKey::numberOfResultSetRows);
    }

    // Connected with the auto-commit choice, the connection's own schema shown in the browser.
    void connect(quint64 autoCommit)
    {
        ASSERT_NO_FATAL_FAILURE(connectTo(target_, autoCommit));
        ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
    }

    // The grid's row showing the key.
    qint64 rowOf(const QString &code) const
    {
        ResultsetController *rows = document->roles().resultsetController();
        for (qint64 row = 1; row <= rows->numberOfRowsInResultset(); ++row)
            if (rows->objectValueForColumn("code", row).toString() == code)
                return row;
        return 0;
    }

    // Types the quantity into the row of the key and leaves the row, as the grid does.
    bool write(const QString &code, const QString &qty)
    {
        ResultsetController *rows = document->roles().resultsetController();
        const qint64 row = rowOf(code);
        if (!rows->shouldEditColumn("qty", row))
            return false;
        rows->setValueOfColumn("qty", row, qty);
        return rows->shouldEndEdit();
    }

    QString shownQty(const QString &code) const
    {
        return document->roles().resultsetController()->objectValueForColumn("qty", rowOf(code)).toString();
    }

    // Whether the window's toolbar offers the action, validated as the window does.
    bool toolbarOffers(const QString &action) const
    {
        // The toolbar serves the active window: the window the user comes back to after an alert.
        window->window()->activateWindow();
        VORN_WAIT_UNTIL(QApplication::activeWindow() == window->window(), 5000);
        EXPECT_EQ(QApplication::activeWindow(), window->window());
        FeaturedToolbar *toolbar = window->toolbarController()->toolbar();
        toolbar->validateVisibleItems();
        for (ToolbarItem *item : toolbar->items())
            if (item->itemAction() == action)
                return item->isEnabled();
        ADD_FAILURE() << "no toolbar item for " << action.toStdString();
        return false;
    }

    // The stock table, made anew with the rows given ("('a', 1), ...") when there are any.
    void createStock(const QString &rows = {}, const QStringList &more = {})
    {
        QStringList statements{"CREATE TABLE " + stockTable + " (code VARCHAR(10) PRIMARY KEY, qty INTEGER)"};
        if (!rows.isEmpty())
            statements << "INSERT INTO " + stockTable + " VALUES " + rows;
        ASSERT_NO_FATAL_FAILURE(createTable(target_, stockTable, statements + more));
    }

    StatusManagerViewController *statusBar() const
    {
        return window->pane(VornTabbedWindowController::Pane::Status)
            ->findChild<StatusManagerViewController *>();
    }

    static constexpr int rowLimit = 10000;
};

// In auto-commit mode nothing the user did needs the table: the grid showing its first rows must not
// keep another session from changing it.
TEST_P(VornDocumentTransactionsTest, ATableOpenInTheGridDoesNotHoldItsLocks)
{
    ASSERT_NO_FATAL_FAILURE(createTable(target_, bigTable, bigTableStatements(GetParam())));
    ASSERT_NO_FATAL_FAILURE(connect(1));
    ASSERT_WAIT_FOR_MS(shownElement(bigTable), 30000);
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(bigTable)));
    ResultsetController *rows = document->roles().resultsetController();
    ASSERT_GT(rows->numberOfRowsInResultset(), 0);
    ASSERT_LT(rows->numberOfRowsInResultset(), rowLimit);

    TestRootClient other;
    ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
    for (const QString &statement : alterWithShortWait(GetParam()))
        EXPECT_TRUE(other.run(statement));
    other.endConnection();

    // The rows the grid did not show yet still come, up to the row limit.
    const auto scrolledToTheEnd = [rows] {
        rows->willDisplayRange(1, std::numeric_limits<qint64>::max());
        return rows->numberOfRowsInResultset() == rowLimit && !rows->isPreloading();
    };
    ASSERT_WAIT_FOR_MS(scrolledToTheEnd(), 30000);
    EXPECT_TRUE(rows->stoppedAtRowLimit());
    EXPECT_FALSE(document->session().statusManager->resultsetLoadFailed());
}

// Rollback is the way out of a write the database refuses: it is never held up by it, drops it with the
// rest of the transaction, and the grid shows what the database holds again.
TEST_P(VornDocumentTransactionsTest, RollbackDropsARefusedEditAndShowsTheDatabaseValuesAgain)
{
    ASSERT_NO_FATAL_FAILURE(createTable(target_, stockTable,
                                        {"CREATE TABLE " + stockTable +
                                             " (code VARCHAR(10) PRIMARY KEY, qty INTEGER, CONSTRAINT "
                                             "tx_doc_positive CHECK (qty >= 0))",
                                         "INSERT INTO " + stockTable + " VALUES ('a', 1), ('b', 2)"}));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    ASSERT_WAIT_FOR_MS(shownElement(stockTable), 30000);
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(stockTable)));
    ResultsetController *rows = document->roles().resultsetController();
    BrowserController *browser = document->roles().browserController();

    ASSERT_TRUE(write("a", "5"));
    EXPECT_TRUE(browser->canCommitOrRollback());
    EXPECT_FALSE(write("b", "-1"));
    ASSERT_TRUE(rows->refusedEdit());
    ASSERT_TRUE(answerMessageBox("OK")) << "the refusal's alert";

    browser->rollback();
    ASSERT_NO_FATAL_FAILURE(waitForIdle());
    ASSERT_WAIT_FOR_EQ(document->session().statusManager->connectionStatusText(),
                       QString("Successfully rolled back changes from the database"));
    EXPECT_FALSE(rows->refusedEdit());
    EXPECT_EQ(rows->editingRowNumber(), -1);
    EXPECT_EQ(shownQty("a"), "1");
    EXPECT_EQ(shownQty("b"), "2");
    EXPECT_FALSE(document->session().vornRoot->dirty());
    EXPECT_FALSE(browser->canCommitOrRollback());
}

// In manual-commit mode the toolbar's Commit and Rollback and what the status bar shows follow the work
// the connection holds.
TEST_P(VornDocumentTransactionsTest, CommitAndRollbackAndTheStatusBarFollowUncommittedWork)
{
    ASSERT_NO_FATAL_FAILURE(createStock("('a', 1), ('b', 2)"));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    ASSERT_WAIT_FOR_MS(shownElement(stockTable), 30000);
    const struct {
        const char *path;
        std::function<void()> act;
    } cases[] = {
        {"editor", [&] { runToEnd("UPDATE " + stockTable + " SET qty = 3 WHERE code = 'a'"); }},
        {"grid",
         [&] {
             ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(stockTable)));
             ASSERT_TRUE(write("b", "7"));
         }},
    };
    auto *bar = statusBar();
    ASSERT_NE(bar, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(toolbarOffers("commit:"));
        EXPECT_FALSE(bar->uncommittedView()->isShown());
        EXPECT_FALSE(document->session().statusManager->uncommittedChanges());
        ASSERT_NO_FATAL_FAILURE(c.act());
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        EXPECT_TRUE(toolbarOffers("commit:"));
        EXPECT_TRUE(toolbarOffers("rollback:"));
        EXPECT_TRUE(document->session().statusManager->uncommittedChanges());
        ASSERT_WAIT_FOR(bar->uncommittedView()->isShown()); // the status bar says work waits
        EXPECT_TRUE(bar->uncommittedView()->text().startsWith("Uncommitted changes "))
            << bar->uncommittedView()->text().toStdString(); // and for how long
        document->roles().browserController()->rollback();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        ASSERT_WAIT_FOR(!toolbarOffers("rollback:"));
        EXPECT_FALSE(document->session().statusManager->uncommittedChanges());
        ASSERT_WAIT_FOR(!bar->uncommittedView()->isShown());
    }
}

// In auto-commit mode the transaction a script's own BEGIN opened is shown and ended as the user's
// transaction in manual-commit mode: the status bar says it is open, and the menu's Commit ends it (the
// toolbar offers Commit and Rollback in manual-commit mode only).
TEST_P(VornDocumentTransactionsTest, AScriptsOwnTransactionInAutoCommitModeIsShownAndCommitted)
{
    ASSERT_NO_FATAL_FAILURE(createStock("('a', 1)"));
    ASSERT_NO_FATAL_FAILURE(connect(1));
    auto *bar = statusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NO_FATAL_FAILURE(runToEnd("BEGIN; UPDATE " + stockTable + " SET qty = 5 WHERE code = 'a';"));
    BrowserController *browser = document->roles().browserController();
    EXPECT_TRUE(browser->canCommit());
    EXPECT_TRUE(browser->canCommitOrRollback());
    ASSERT_WAIT_FOR(bar->uncommittedView()->isShown());
    browser->commit();
    ASSERT_NO_FATAL_FAILURE(waitForIdle());
    ASSERT_WAIT_FOR(!bar->uncommittedView()->isShown());
    EXPECT_FALSE(browser->canCommitOrRollback());
    TestRootClient other;
    ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
    ASSERT_TRUE(other.execute("SELECT qty FROM " + stockTable + " WHERE code = 'a'"));
    EXPECT_EQ(other.resultset()->rowValues(1).values().value(0).toString(), "5");
    other.endConnection();
}

// A transaction of the user's that holds no change but a lock (a row read FOR UPDATE) is as visible as
// one that changed rows: Commit and Rollback are offered, and the status bar says it is open and for how
// long. It stays open while the program reads on its own, and only the user's Rollback ends it.
TEST_P(VornDocumentTransactionsTest, ATransactionHoldingOnlyALockIsShownAndOffersCommitAndRollback)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite locks no single row";
    ASSERT_NO_FATAL_FAILURE(createStock("('a', 1), ('b', 2)"));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    ASSERT_WAIT_FOR_MS(shownElement(stockTable), 30000);
    auto *bar = statusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NO_FATAL_FAILURE(runToEnd("SELECT * FROM " + stockTable + " WHERE code = 'a' FOR UPDATE"));
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(stockTable))); // the program's own read
    ASSERT_NO_FATAL_FAILURE(waitForIdle());
    EXPECT_TRUE(toolbarOffers("commit:"));
    EXPECT_TRUE(toolbarOffers("rollback:"));
    ASSERT_WAIT_FOR(bar->uncommittedView()->isShown());
    // PostgreSQL counts the locked row as a change (the transaction took an id), MariaDB does not.
    EXPECT_TRUE(bar->uncommittedView()->text().startsWith(GetParam() == "PostgreSQL" ? "Uncommitted changes "
                                                                                     : "Transaction open "))
        << bar->uncommittedView()->text().toStdString();
    const QString shown = bar->uncommittedView()->text();
    ASSERT_WAIT_FOR_MS(bar->uncommittedView()->text() != shown, 5000); // the time counts on

    // Another session waits for the row, and gives up.
    TestRootClient other;
    ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
    ASSERT_TRUE(other.run(GetParam() == "PostgreSQL" ? "SET lock_timeout = '300ms'"
                                                     : "SET SESSION innodb_lock_wait_timeout = 1"));
    const QString update = "UPDATE " + stockTable + " SET qty = 9 WHERE code = 'a'";
    EXPECT_FALSE(other.run(update)) << "the row stays locked";
    document->roles().browserController()->rollback();
    ASSERT_NO_FATAL_FAILURE(waitForIdle());
    ASSERT_WAIT_FOR(!bar->uncommittedView()->isShown());
    EXPECT_FALSE(toolbarOffers("rollback:"));
    EXPECT_TRUE(other.run(update));
    other.endConnection();
}

// A Rollback never runs the user's statement again: after a function that wrote, the grid lets its
// result go instead of running the function once more, and nothing of it is left to commit; after an
// UPDATE ... RETURNING, no alert says a database error where nothing failed.
TEST_P(VornDocumentTransactionsTest, RollbackRunsNoStatementAgain)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "a query that writes through a function";
    ASSERT_NO_FATAL_FAILURE(createStock(
        {}, {"CREATE OR REPLACE FUNCTION tx_doc_add() RETURNS integer LANGUAGE sql AS $$ INSERT INTO " +
             stockTable + " VALUES ('f', 1) RETURNING qty $$"}));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    StatusManager &status = *document->session().statusManager;
    ResultsetController *rows = document->roles().resultsetController();
    for (const QString &sql :
         {QString("SELECT tx_doc_add()"), "INSERT INTO " + stockTable + " VALUES ('r', 1) RETURNING *"}) {
        SCOPED_TRACE(sql.toStdString());
        ASSERT_NO_FATAL_FAILURE(runToEnd(sql));
        ASSERT_EQ(rows->numberOfRowsInResultset(), 1);
        EXPECT_TRUE(document->session().vornRoot->dirty());
        document->roles().browserController()->rollback();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        ASSERT_WAIT_FOR_EQ(status.connectionStatusText(),
                           QString("Successfully rolled back changes from the database"));
        EXPECT_EQ(waitForMessageBox(), nullptr) << "no alert: nothing failed";
        EXPECT_EQ(rows->numberOfRowsInResultset(), 0) << "the rolled-back result is let go of";
        EXPECT_FALSE(document->session().vornRoot->dirty()) << "nothing ran again";
        EXPECT_FALSE(document->session().vornRoot->transactionOpen());
        document->roles().browserController()->commit();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        TestRootClient other;
        ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
        ASSERT_TRUE(other.execute("SELECT count(*) FROM " + stockTable));
        EXPECT_EQ(other.resultset()->rowValues(1).values().value(0).toString(), "0");
        other.endConnection();
    }
}

// In manual-commit mode a statement that fails keeps the work before it, and the status says so; that
// work commits.
TEST_P(VornDocumentTransactionsTest, AFailedStatementKeepsTheEarlierWorkAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(createStock("('a', 1), ('b', 2)"));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    ASSERT_NO_FATAL_FAILURE(runToEnd("UPDATE " + stockTable + " SET qty = 3 WHERE code = 'a'"));
    ASSERT_NO_FATAL_FAILURE(runToEnd("SELECT * FROM tx_doc_missing"));
    ASSERT_TRUE(answerMessageBox("OK")) << "the failure's alert";
    StatusManager &status = *document->session().statusManager;
    EXPECT_EQ(status.connectionStatusText(),
              "The statement failed; your earlier uncommitted changes are kept");
    EXPECT_TRUE(toolbarOffers("commit:"));
    document->roles().browserController()->commit();
    ASSERT_NO_FATAL_FAILURE(waitForIdle());
    ASSERT_WAIT_FOR_EQ(status.connectionStatusText(),
                       QString("Successfully committed changes to the database"));
    TestRootClient other;
    ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
    ASSERT_TRUE(other.execute("SELECT qty FROM " + stockTable + " WHERE code = 'a'"));
    EXPECT_EQ(other.resultset()->rowValues(1).values().value(0).toString(), "3");
    other.endConnection();
}

// A failure that ends the transaction nevertheless (a ROLLBACK TO a savepoint that is not there) is said
// at once, with Rollback offered: Commit is not, the status bar says the transaction failed, and closing
// the tab asks nothing, for nothing can be kept. After the Rollback the status bar says it rolled back.
TEST_P(VornDocumentTransactionsTest, ATransactionAFailureEndedOffersOnlyRollback)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL ends a transaction at a failure";
    ASSERT_NO_FATAL_FAILURE(createStock("('a', 1)"));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    auto *bar = statusBar();
    ASSERT_NE(bar, nullptr);
    StatusManager &status = *document->session().statusManager;
    for (const QString answer : {"Later", "Rollback"}) {
        SCOPED_TRACE(answer.toStdString());
        ASSERT_NO_FATAL_FAILURE(runToEnd("UPDATE " + stockTable + " SET qty = 3 WHERE code = 'a'"));
        ASSERT_NO_FATAL_FAILURE(runToEnd("ROLLBACK TO SAVEPOINT tx_doc_none"));
        ASSERT_TRUE(answerMessageBox("OK")) << "the failure's alert";
        EXPECT_EQ(status.connectionStatusText(),
                  "The failure ended the transaction: nothing can be committed, only rolled back");
        ASSERT_WAIT_FOR(bar->uncommittedView()->isShown());
        EXPECT_EQ(bar->uncommittedView()->text(), "Transaction failed");
        QString said;
        ASSERT_TRUE(answerMessageBox(answer, &said)) << "the transaction's end is said and Rollback offered";
        EXPECT_TRUE(said.contains("Roll back to go on")) << said.toStdString();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        if (answer == "Later") {
            EXPECT_FALSE(toolbarOffers("commit:"));
            EXPECT_TRUE(toolbarOffers("rollback:"));
            document->setDocumentEdited(false); // the typed statements are no work to save here
            std::optional<bool> agreed;
            document->closing().canClose([&](bool closes) { agreed = closes; });
            ASSERT_WAIT_FOR(agreed.has_value());
            EXPECT_TRUE(*agreed) << "closing asks no Commit or Rollback of what is lost";
            document->roles().browserController()->rollback();
            ASSERT_NO_FATAL_FAILURE(waitForIdle());
        }
        ASSERT_WAIT_FOR(!document->session().vornRoot->dirty());
        EXPECT_EQ(status.connectionStatusText(), "Successfully rolled back changes from the database");
        ASSERT_WAIT_FOR(!bar->uncommittedView()->isShown());
        ASSERT_NO_FATAL_FAILURE(runToEnd("SELECT qty FROM " + stockTable));
        EXPECT_EQ(cell(0, 1), "1");
    }
}

// ATTACH and DETACH only change which files the connection reads: in manual-commit mode they hold no
// change to commit and leave no transaction open, while a write to an attached file is a change like any
// other, kept by an ATTACH that follows it and committed into that file. The files are read and written
// with sqlite3 itself.
TEST_P(VornDocumentTransactionsTest, AttachingAFileHoldsNoChangeAndAWriteToItCommits)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "attached database files are SQLite's";
    const auto sqlite3 = [](const QString &file, const QString &sql) -> std::optional<QString> {
        QProcess shell;
        shell.start("sqlite3", {"-cmd", ".timeout 2000", file, sql});
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0) {
            ADD_FAILURE() << "sqlite3: " << shell.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    };
    const QString shelfFile = folder_.filePath("shelf.db");
    const QString binFile = folder_.filePath("bin.db");
    ASSERT_TRUE(sqlite3(shelfFile, "CREATE TABLE shelf (code TEXT PRIMARY KEY, qty INTEGER);"
                                   "INSERT INTO shelf VALUES ('007', 1);"));
    ASSERT_TRUE(sqlite3(binFile, "CREATE TABLE bin (n INTEGER);"));
    ASSERT_TRUE(sqlite3(target_.database, "CREATE TABLE main_note (n INTEGER);"));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    StatusManager &status = *document->session().statusManager;
    const struct {
        const char *statement;
        bool holdsChanges;
    } steps[] = {
        {"ATTACH DATABASE '%1' AS shelf", false},
        {"UPDATE shelf.shelf SET qty = 4 WHERE code = '007'", true},
        {"ATTACH DATABASE '%2' AS bin", true}, // the change before it stays to commit
        {"DETACH DATABASE bin", true},
    };
    for (const auto &step : steps) {
        const QString statement = QString(step.statement).arg(shelfFile, binFile);
        SCOPED_TRACE(statement.toStdString());
        ASSERT_NO_FATAL_FAILURE(runToEnd(statement));
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        QCoreApplication::processEvents();
        ASSERT_FALSE(status.activeMessage() || status.hasPendingAlert()) << "the statement failed";
        EXPECT_EQ(toolbarOffers("commit:"), step.holdsChanges);
        EXPECT_EQ(toolbarOffers("rollback:"), step.holdsChanges);
        EXPECT_EQ(status.uncommittedChanges(), step.holdsChanges);
    }
    document->roles().browserController()->commit();
    ASSERT_NO_FATAL_FAILURE(waitForIdle());
    ASSERT_WAIT_FOR_EQ(status.connectionStatusText(),
                       QString("Successfully committed changes to the database"));
    EXPECT_EQ(sqlite3(shelfFile, "SELECT code || '=' || qty FROM shelf"), "007=4");

    ASSERT_NO_FATAL_FAILURE(runToEnd("DETACH DATABASE shelf"));
    ASSERT_NO_FATAL_FAILURE(waitForIdle());
    EXPECT_FALSE(toolbarOffers("commit:"));
    EXPECT_FALSE(status.uncommittedChanges());
    // No transaction is left holding the files: another program writes to them at once.
    EXPECT_TRUE(sqlite3(target_.database, "INSERT INTO main_note VALUES (1);"));
    EXPECT_TRUE(sqlite3(binFile, "INSERT INTO bin VALUES (1);"));
}

// In manual-commit mode a query reads in SQLite's transaction, which holds the file's lock: once its rows
// are read, nothing of the user's is in it, so it ends. Another program writes to the file (in rollback-
// journal mode a read's lock refuses its commit), or checkpoints all of its log (in WAL mode a read's
// snapshot holds the log back), and nothing offers to commit or reminds of a transaction. A change made
// before the query stays the user's to commit.
TEST_P(VornDocumentTransactionsTest, AReadLeavesNoTransactionHoldingTheFile)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "the file's lock is SQLite's";
    const auto sqlite3 = [this](const QString &sql) -> std::optional<QString> {
        QProcess shell;
        shell.start("sqlite3", {"-cmd", ".timeout 5000", target_.database, sql});
        if (!shell.waitForFinished(60000) || shell.exitCode() != 0) {
            ADD_FAILURE() << "sqlite3: " << shell.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    };
    ASSERT_NO_FATAL_FAILURE(createStock("('a', 1), ('b', 2)"));
    const struct {
        const char *journal;
        const char *otherProgram;
        const char *otherSees;
    } modes[] = {
        {"DELETE", "UPDATE tx_doc_stock SET qty = qty + 1 WHERE code = 'b'", ""},
        {"WAL", "PRAGMA wal_checkpoint(TRUNCATE)", "0|0|0"}, // not busy, the log emptied
    };
    ASSERT_NO_FATAL_FAILURE(connect(0));
    StatusManager &status = *document->session().statusManager;
    for (const auto &mode : modes) {
        SCOPED_TRACE(mode.journal);
        ASSERT_EQ(sqlite3(QString("PRAGMA journal_mode = %1").arg(mode.journal)),
                  QString(mode.journal).toLower());
        ASSERT_NO_FATAL_FAILURE(runToEnd("SELECT code, qty FROM " + stockTable + " ORDER BY code"));
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        ASSERT_EQ(document->roles().resultsetController()->numberOfRowsInResultset(), 2);
        ASSERT_WAIT_FOR(!status.transactionOpen());
        EXPECT_FALSE(status.uncommittedChanges());
        EXPECT_FALSE(toolbarOffers("commit:"));
        EXPECT_FALSE(document->roles().browserController()->canCommitOrRollback());
        EXPECT_EQ(sqlite3(mode.otherProgram), QString(mode.otherSees));

        // A write before the read keeps the transaction the user's, read or not.
        ASSERT_NO_FATAL_FAILURE(runToEnd("UPDATE " + stockTable + " SET qty = 5 WHERE code = 'a'"));
        ASSERT_NO_FATAL_FAILURE(runToEnd("SELECT code, qty FROM " + stockTable + " ORDER BY code"));
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        EXPECT_TRUE(status.uncommittedChanges());
        EXPECT_TRUE(toolbarOffers("commit:"));
        document->roles().browserController()->rollback();
        ASSERT_NO_FATAL_FAILURE(waitForIdle());
        ASSERT_WAIT_FOR(!status.transactionOpen());
    }
}

VORN_FOR_EVERY_DATABASE(VornDocumentTransactionsTest);

} // namespace
