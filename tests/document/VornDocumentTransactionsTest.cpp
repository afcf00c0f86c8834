// A connection document in a real window, through the real backend on SQLite, PostgreSQL and MariaDB:
// what its transactions hold while the user only looks at rows.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
#include "document/VornDocument.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/ResultsetController.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Tables of this binary's own, so that tests running side by side on one server never share them.
const QString bigTable = QStringLiteral("tx_doc_big");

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

// A schema change that waits at most two seconds for the locks it needs.
QStringList alterWithShortWait(const QString &type)
{
    const QString alter = "ALTER TABLE " + bigTable + " ADD COLUMN extra INTEGER";
    if (type == "PostgreSQL")
        return {"SET lock_timeout = '2s'", alter};
    if (type == "MySQL")
        return {"SET SESSION lock_wait_timeout = 2", alter};
    return {"PRAGMA busy_timeout = 2000", alter};
}

class VornDocumentTransactionsTest : public DatabaseTest, protected DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        UserDefaults::standard().setObject(rowLimit, PreferenceKey::numberOfResultSetRows);
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    }

    void TearDown() override { closeDocumentWindow(); }

    // Connected with the auto-commit choice, the connection's own schema shown in the browser.
    void connect(quint64 autoCommit)
    {
        ASSERT_NO_FATAL_FAILURE(connectTo(target_, autoCommit));
        ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
    }

    BrowserElementPtr tableNamed(const QString &name) const
    {
        const BrowserElementStore *store = document->browserController()->dataBrowserElementStore();
        return store ? store->findElementInStoreWithName(name, store->selectedSchema()) : nullptr;
    }

    static constexpr int rowLimit = 10000;
};

// In auto-commit mode nothing the user did needs the table: the grid showing its first rows must not
// keep another session from changing it.
TEST_P(VornDocumentTransactionsTest, ATableOpenInTheGridDoesNotHoldItsLocks)
{
    ASSERT_NO_FATAL_FAILURE(createTable(target_, bigTable, bigTableStatements(GetParam())));
    ASSERT_NO_FATAL_FAILURE(connect(1));
    ASSERT_WAIT_FOR_MS(tableNamed(bigTable), 30000);
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(tableNamed(bigTable)));
    ResultsetController *rows = document->resultsetController();
    ASSERT_GT(rows->numberOfRowsInResultset(), 0);
    ASSERT_LT(rows->numberOfRowsInResultset(), rowLimit);

    TestRoot other;
    ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
    for (const QString &statement : alterWithShortWait(GetParam()))
        EXPECT_TRUE(other.run(statement));
    other.call("endConnection");

    // The rows the grid did not show yet still come, up to the row limit.
    const auto scrolledToTheEnd = [rows] {
        rows->willDisplayRange(1, std::numeric_limits<qint64>::max());
        return rows->numberOfRowsInResultset() == rowLimit && !rows->isPreloading();
    };
    ASSERT_WAIT_FOR_MS(scrolledToTheEnd(), 30000);
    EXPECT_TRUE(rows->stoppedAtRowLimit());
    EXPECT_FALSE(document->statusManager()->resultsetLoadFailed());
}

VORN_FOR_EVERY_DATABASE(VornDocumentTransactionsTest);

} // namespace
