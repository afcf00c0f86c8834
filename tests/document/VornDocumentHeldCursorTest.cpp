// A result left alone whose rest would not fit in the backend's memory (a small heap here, the row limit
// raised as far as the preferences allow): the cursor that holds the rest, and with it a transaction, is
// shown in the status bar, and it ends while another session waits for what it holds, on PostgreSQL (which
// says who waits) as soon as that session waits, on MariaDB after its bounded time. The rows read stay in
// the grid; asking for the rest says, in the status line, to execute the statement again.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "TcpProxy.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusManager.h"

#include <QLocale>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

namespace
{

const QString heldTable = QStringLiteral("held_cursor_rows");

class VornDocumentHeldCursorTest : public ::testing::TestWithParam<QString>, protected DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        // A share of a 48 MB heap is read ahead: a few million numbers do not fit.
        startedDocumentBackend("48m");
        const std::optional<DatabaseTarget> target = serverTarget(GetParam());
        VORN_REQUIRE_SERVER(target, GetParam().toStdString());
        target_ = *target;
        ASSERT_NO_FATAL_FAILURE(createTable(
            target_, heldTable,
            {postgres()
                 ? "CREATE TABLE " + heldTable + " AS SELECT g AS n FROM generate_series(1, 3000000) g"
                 : "CREATE TABLE " + heldTable + " (n INTEGER) SELECT seq AS n FROM seq_1_to_3000000"}));
        UserDefaults::standard().setObject(100000000, PreferenceKey::numberOfResultSetRows);
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    }

    void TearDown() override
    {
        closeDocumentWindow();
        UserDefaults::standard().removeObjectForKey(PreferenceKey::numberOfResultSetRows);
    }

    bool postgres() const { return GetParam() == "PostgreSQL"; }

    StatusManager &status() const { return *document->session().statusManager; }

    DatabaseTarget target_;
};

} // namespace

TEST_P(VornDocumentHeldCursorTest, AHeldCursorIsShownAndEndsWhileAnotherSessionWaitsForIt)
{
    ASSERT_NO_FATAL_FAILURE(connectTo(target_, 1));
    runToEnd("SELECT n FROM " + heldTable);
    ResultsetController *rows = document->roles().resultsetController();
    ASSERT_GT(rows->numberOfRowsInResultset(), 0);

    // Left alone, the rest is read ahead as far as it fits; the cursor keeps the rest and says so.
    ASSERT_WAIT_FOR_MS(status().connectionStatusText().startsWith("Result cursor open: "), 120000);
    const QString held = status().connectionStatusText();
    EXPECT_TRUE(held.contains("rows read; the rest is not read")) << held.toStdString();
    EXPECT_TRUE(held.contains("scroll to the end to read on")) << held.toStdString();

    // Another session's schema change waits for the cursor's transaction, never longer than it allows.
    TestRootClient other;
    ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
    ASSERT_TRUE(other.run(postgres() ? "SET lock_timeout = '15s'" : "SET SESSION lock_wait_timeout = 60"));
    EXPECT_TRUE(other.run("ALTER TABLE " + heldTable + " ADD COLUMN x INTEGER"));

    ASSERT_WAIT_FOR(status().connectionStatusText().startsWith("Result cursor closed: "));
    const QString closed = status().connectionStatusText();
    EXPECT_TRUE(closed.contains("Execute the statement again")) << closed.toStdString();

    // Ctrl+End takes the rows read ahead into the grid and goes to the last of them. That the rest was let
    // go is no failure and no database error: the status line says it, the count is the grid's.
    QTableView *table = grid->tableView();
    const int shown = grid->tableModel()->rowCount();
    const auto endedAtTheLastRowRead = [&] {
        const int gridRows = grid->tableModel()->rowCount();
        return !rows->isPreloading() && gridRows > shown && table->currentIndex().row() == gridRows - 1 &&
               status().connectionStatusText() == closed;
    };
    const auto readState = [&] {
        return QStringLiteral("the grid holds %1 rows (%2 before), row %3 is current, %4reading; status: %5")
            .arg(grid->tableModel()->rowCount())
            .arg(shown)
            .arg(table->currentIndex().row())
            .arg(rows->isPreloading() ? "" : "not ")
            .arg(status().connectionStatusText())
            .toStdString();
    };
    table->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(table->window()));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    VORN_WAIT_UNTIL(endedAtTheLastRowRead(), 60000);
    ASSERT_TRUE(endedAtTheLastRowRead()) << readState();
    const auto saidOnceAsNoFailure = [&](const char *road) {
        const int gridRows = grid->tableModel()->rowCount();
        EXPECT_EQ(rows->numberOfRowsInResultset(), gridRows) << road;
        EXPECT_EQ(status().loadedRows(), gridRows) << road;
        EXPECT_FALSE(status().resultsetLoadFailed()) << road;
        EXPECT_FALSE(status().activeMessage() || status().hasPendingAlert()) << road;
        EXPECT_TRUE(closed.contains(QLocale().toString(gridRows)))
            << road << ": every row read is in the grid: " << closed.toStdString();
    };
    saidOnceAsNoFailure("Ctrl+End");
    EXPECT_LT(grid->tableModel()->rowCount(), 3000000);

    // Asked again, by key or by scrolling, nothing more is read or said.
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(endedAtTheLastRowRead()) << readState();
    saidOnceAsNoFailure("Ctrl+End again");
    rows->willDisplayRange(10, std::numeric_limits<qint64>::max());
    EXPECT_FALSE(rows->isPreloading());
    waitForIdle();
    saidOnceAsNoFailure("scrolled");
    EXPECT_TRUE(document->session().connected);
}

// The connection is cut while the cursor is held: the question whether another session waits finds the
// loss, which the tab says at once, as for a read ahead that finds it (not that the rest was let go).
TEST_P(VornDocumentHeldCursorTest, ALossFoundWhileTheCursorIsHeldIsSaid)
{
    if (!postgres())
        GTEST_SKIP() << "MariaDB's held cursor is not asked about beside the rows it streams";
    TcpProxy proxy(target_.server, target_.port);
    ASSERT_NE(proxy.port(), "0");
    DatabaseTarget proxied = target_;
    proxied.port = proxy.port();
    ASSERT_NO_FATAL_FAILURE(connectTo(proxied, 1));
    runToEnd("SELECT n FROM " + heldTable);
    ASSERT_WAIT_FOR_MS(status().connectionStatusText().startsWith("Result cursor open: "), 120000);

    proxy.cut();
    ASSERT_WAIT_FOR_MS(!document->session().connected, 10000);
    EXPECT_EQ(status().connectionStatusText(), "Disconnected from the database");
    ASSERT_WAIT_FOR(status().activeMessage() || status().hasPendingAlert());
    const std::shared_ptr<StatusManagerMessage> told =
        status().activeMessage() ? status().activeMessage() : status().messageQueue().first();
    EXPECT_TRUE(told->message.contains("lost the connection")) << told->message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, VornDocumentHeldCursorTest, ::testing::Values("PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });
