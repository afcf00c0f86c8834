// A result read to the row limit in auto-commit mode on PostgreSQL and MariaDB: its cursor closes, and what
// its statement held on the server ends with it, at once: on PostgreSQL the transaction the program holds
// for the cursor (another session watches it in pg_stat_activity), on MariaDB the statement and its table's
// lock (another session takes the table's write lock). Over every road that reads the last row within the
// limit: the statement's first portion alone, the backend's read ahead of a result left alone, the grid
// taken to its end by Ctrl+End; for a statement and for a table the browser shows.
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

const QString limitTable = QStringLiteral("row_limit_rows");

class VornDocumentRowLimitTest : public DocumentDatabaseTest
{
protected:
    void prepare() override
    {
        // MariaDB's rows are wide, so that the rows up to the limit do not all wait in the sockets' buffers
        // with the statement already ended on the server.
        ASSERT_NO_FATAL_FAILURE(
            createTable(target_, limitTable,
                        {postgres() ? "CREATE TABLE " + limitTable +
                                          " AS SELECT g, md5(g::text) AS h FROM generate_series(1, 50000) g"
                                    : "CREATE TABLE " + limitTable +
                                          " (g INTEGER, h TEXT) SELECT seq AS g, REPEAT(MD5(seq), 32) AS h "
                                          "FROM seq_1_to_50000"}));
        ASSERT_TRUE(watcher_.connect(target_, 10, 1)) << watcher_.lastErrorMessage().toStdString();
        if (!postgres()) {
            ASSERT_TRUE(watcher_.run("SET SESSION lock_wait_timeout = 1"));
        }
    }

    void TearDown() override
    {
        DocumentDatabaseTest::TearDown();
        UserDefaults::standard().removeObjectForKey(PreferenceKey::numberOfResultSetRows);
    }

    bool postgres() const { return GetParam() == "PostgreSQL"; }

    // Whether the document's session still holds anything on the server, as another session sees it.
    bool holds(const QString &sessionId)
    {
        if (postgres()) {
            const QString sql =
                "SELECT count(*) FROM pg_stat_activity WHERE xact_start IS NOT NULL AND pid = ";
            return rowsOf(watcher_, sql + sessionId) != QStringList{"0"};
        }
        if (!watcher_.run("LOCK TABLES " + limitTable + " WRITE"))
            return true;
        EXPECT_TRUE(watcher_.run("UNLOCK TABLES"));
        return false;
    }

    TestRootClient watcher_;
};

} // namespace

TEST_P(VornDocumentRowLimitTest, AResultReadToItsLimitEndsWhatItsStatementHeldAtOnce)
{
    enum class Road { FirstPortion, LeftAlone, ControlEnd };
    const struct {
        const char *road;
        Road how;
        bool table; // else the statement
        int limit;
    } cases[] = {
        {"a statement's first portion", Road::FirstPortion, false, 50},
        {"a statement left alone", Road::LeftAlone, false, 10000},
        {"a statement's grid at its end", Road::ControlEnd, false, 10000},
        {"a table's first portion", Road::FirstPortion, true, 50},
        {"a table left alone", Road::LeftAlone, true, 10000},
        {"a table's grid at its end", Road::ControlEnd, true, 10000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        UserDefaults::standard().setObject(c.limit, PreferenceKey::numberOfResultSetRows);
        closeDocumentWindow();
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
        ASSERT_NO_FATAL_FAILURE(connectTo(target_, 1));
        runToEnd(postgres() ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
        const QString sessionId = cell(0, 1);
        ASSERT_FALSE(sessionId.isEmpty());
        ASSERT_FALSE(holds(sessionId));

        if (c.table) {
            ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
            ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement(limitTable)));
        } else {
            runToEnd("SELECT g, h FROM " + limitTable);
        }
        ResultsetController *rows = document->roles().resultsetController();
        const VornResultsetPtr result = document->session().vornRoot->resultset();
        ASSERT_TRUE(result);
        switch (c.how) {
        case Road::FirstPortion:
            ASSERT_EQ(rows->numberOfRowsInResultset(), c.limit);
            break;
        case Road::LeftAlone:
            // The backend reads the last row on its own; only the commit after it is waited for.
            ASSERT_WAIT_FOR_MS(result->rowsRead() == c.limit, 60000);
            ASSERT_WAIT_FOR(!holds(sessionId));
            break;
        case Road::ControlEnd: {
            QTableView *table = grid->tableView();
            table->window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(table->window()));
            table->setFocus();
            QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
            ASSERT_WAIT_FOR_MS(!rows->isPreloading() && grid->tableModel()->rowCount() == c.limit, 60000);
            break;
        }
        }
        EXPECT_FALSE(holds(sessionId)) << "the last row read ended it";
        EXPECT_EQ(result->rowsRead(), c.limit);
        document->session().vornRoot->clearResultset();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, VornDocumentRowLimitTest, ::testing::Values("PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });
