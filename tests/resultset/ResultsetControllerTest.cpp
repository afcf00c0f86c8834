// The result-set model over the real backend: reset, cells, distinct values, paging, refresh and work
// that outlives its model; the description and sort of a browser object over the fake root.
#include "FakeVornRootClient.h"
#include "ResultsetTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "resultset/ExtendedFilter.h"
#include "resultset/ResultsetTableModel.h"
#include "status/StatusManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

namespace
{
// The largest qint64, used as a range length or location so that location + length would overflow
// unless the rule saturates.
const qint64 largest = std::numeric_limits<qint64>::max();

// Gives each test its own temporary folder for its SQLite database file; QTemporaryDir removes the
// folder when the fixture goes.
class ResultsetControllerTest : public ::testing::Test
{
protected:
    QTemporaryDir folder_;
};

using ResultsetControllerDatabaseTest = ResultsetDatabaseTest;

// Runs each parameterised test once per backend; the lambda names each instance after its backend,
// so a failure shows which database it ran on.
INSTANTIATE_TEST_SUITE_P(Databases, ResultsetControllerDatabaseTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });
} // namespace

// Each case reads as one comparison: the end of the visible range (location + length) against the
// loaded row count less 10, asking for more only when the end passes it. For example, 85 + 10 = 95
// passes 100 - 10 = 90, while 80 + 10 = 90 does not. With `largest` as the length or location the
// sum must saturate rather than wrap to a negative number, so those cases still ask.
TEST(ResultsetPagingRuleTest, VisibleRowsNearTheEndAskForMore)
{
    struct Case {
        qint64 location;
        qint64 length;
        qint64 rowCount;
        bool wanted;
    };
    // Negative locations and empty results are covered: with nothing loaded (0 rows), 1 + 0
    // already passes 0 - 10, so the first portion is always asked for.
    const Case cases[] = {
        {85, 10, 100, true},    // 95 > 90
        {80, 10, 100, false},   // 90 is not beyond 90
        {91, 10, 100, true},    // ends at 101: no exception for that sum
        {1, 20, 100, false},    // the first rows of a large result
        {1, 4, 5, true},        // fewer than 10 rows loaded: the last rows stay reachable
        {1, 0, 0, true},        // nothing loaded yet
        {10, largest, 5, true}, // the touch after removals
        {10, largest, 100000, true},
        {largest, largest, 100, true}, // saturates instead of wrapping round
        {-5, 2, 100, false},
    };
    // The case's numbers are streamed into the failure message, since the loop alone would not
    // show which case failed.
    for (const Case &c : cases) {
        EXPECT_EQ(ResultsetPaging::wantsMoreRows(c.location, c.length, c.rowCount), c.wanted)
            << c.location << ", " << c.length << " of " << c.rowCount;
    }
}

// A reset after the result is gone empties every view of the model. The quick filter stays valid
// while a connection remains, but becomes invalid once the connection is ended too.
TEST_F(ResultsetControllerTest, ResetWithoutConnectionOrResult)
{
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.show("SELECT 1 AS a"));
    EXPECT_TRUE(fixture.controller->vornResultset());
    EXPECT_TRUE(fixture.controller->filterAndSort().quickFilterValid());

    // Only the root's result is dropped here; the connection stays open for the second half of the
    // test.
    fixture.root.clearResultset();
    fixture.controller->resetResultsetFromRoot();
    EXPECT_FALSE(fixture.controller->vornResultset());
    EXPECT_TRUE(fixture.controller->filterAndSort().quickFilterValid());
    EXPECT_TRUE(fixture.controller->filterAndSort().conditions().columnInfo().isEmpty());
    EXPECT_EQ(fixture.controller->numberOfRowsInResultset(), 0);
    EXPECT_TRUE(fixture.controller->columnNames().isEmpty());
    EXPECT_TRUE(fixture.controller->resultsetDescription().isNull());
    // Row 1 of a vanished result gives an invalid QVariant rather than a stale value.
    EXPECT_FALSE(fixture.controller->objectValueForColumn("a", 1).isValid());

    // Ending the connection as well makes the same reset report the quick filter as invalid, the
    // one difference from the reset above.
    fixture.root.endConnection();
    fixture.controller->resetResultsetFromRoot();
    EXPECT_FALSE(fixture.controller->vornResultset());
    EXPECT_FALSE(fixture.controller->filterAndSort().quickFilterValid());
}

// Three columns are labelled id, yet each keeps its own value because cells are looked up by the
// backend's unique column names, not by labels.
TEST_F(ResultsetControllerTest, CellsShowWrappersAndDuplicateNamesKeepTheirOwnValues)
{
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.root.run("CREATE TABLE t (id INTEGER, doc CLOB, data BLOB, note TEXT)"));
    ASSERT_TRUE(
        fixture.root.run("INSERT INTO t VALUES (1, 'long text', x'0102', NULL), (2, NULL, NULL, 'n')"));
    // Three of the six columns carry the label id: t.id, t.id AS id, and the constant 7 AS id.
    ASSERT_TRUE(fixture.show("SELECT t.id, doc, data, note, t.id AS id, 7 AS id FROM t ORDER BY t.id"));
    ResultsetController &model = *fixture.controller;

    // Cells are addressed by these backend names from here on; the labels below are only for
    // display.
    const QStringList names = model.columnNames();
    ASSERT_EQ(names.size(), 6);
    EXPECT_EQ(QStringList(names).removeDuplicates(), 0) << "the backend's names are unique";
    EXPECT_EQ(model.columnLabels(), QStringList({"id", "doc", "data", "note", "id", "id"}));
    EXPECT_EQ(model.numberOfRowsInResultset(), 2);

    // A BLOB cell shows the wrapper text "<<Binary>>", a NULL cell an invalid QVariant, and a row
    // past the two fetched is invalid too.
    EXPECT_EQ(model.objectValueForColumn(names[1], 1).toString(), "long text");
    EXPECT_EQ(model.objectValueForColumn(names[2], 1).toString(), "<<Binary>>");
    EXPECT_FALSE(model.objectValueForColumn(names[3], 1).isValid()) << "NULL";
    EXPECT_EQ(model.objectValueForColumn(names[3], 2).toString(), "n");
    EXPECT_EQ(model.objectValueForColumn(names[0], 2).toString(), "2");
    EXPECT_EQ(model.objectValueForColumn(names[4], 2).toString(), "2");
    EXPECT_EQ(model.objectValueForColumn(names[5], 2).toString(), "7");
    EXPECT_FALSE(model.objectValueForColumn(names[0], 3).isValid()) << "a row not fetched";
    // Row 2's doc is NULL and is skipped, so only row 1's text remains; binary values contribute
    // nothing at all.
    EXPECT_EQ(model.uniqueObjectValuesForColumn(names[1], {1, 2}), QVariantList({"long text"}));
    EXPECT_EQ(model.uniqueObjectValuesForColumn(names[2], {1, 2}), QVariantList())
        << "binary values have no text";
    // A free statement's result is not editable: no edit to cancel, and editingRowNumber -1 means
    // no row is in edit.
    EXPECT_FALSE(model.canEditResultSet());
    EXPECT_FALSE(model.rowEdits().canCancel());
    EXPECT_EQ(model.editingRowNumber(), -1);

    // For a statement, the description carries only the query text; table, filter and sort stay
    // empty.
    const ExtendedResultsetDescription description = model.extendedResultsetDescription();
    EXPECT_EQ(description.query, "SELECT t.id, doc, data, note, t.id AS id, 7 AS id FROM t ORDER BY t.id");
    EXPECT_TRUE(description.table.isEmpty());
    EXPECT_TRUE(description.filter.isEmpty());
    EXPECT_TRUE(description.sort.isEmpty());
}

// The grid's cells through its table model: NULL of every kind shows no value, while an empty text, an
// empty binary value and a text that reads like the binary wrapper are values; the row in edit shows what
// was typed (a typed NULL as NULL), the other rows what was read.
TEST_F(ResultsetControllerTest, GridCellsShowEveryNullAsNoValue)
{
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(
        fixture.root.run("CREATE TABLE cells (id INTEGER PRIMARY KEY, doc CLOB, data BLOB, note TEXT)"));
    // The bound parameter mixes Greek, an emoji outside the BMP and a ligature, to show that
    // non-ASCII text reaches the grid unchanged.
    ASSERT_TRUE(
        fixture.root.run("INSERT INTO cells VALUES (1, 'long text', x'0102', ''), (2, NULL, NULL, NULL), "
                         "(3, '<<Binary>>', x'', '<<Binary>>'), (4, ?, NULL, 'x')",
                         {QStringLiteral("Ελληνικά \U0001F600 ĳ")}));
    ASSERT_TRUE(fixture.showTable("cells"));
    ResultsetController &model = *fixture.controller;
    // The table model reads its cells through the controller given to reset; grid rows are
    // 0-based, hence the c.row - 1 below.
    ResultsetTableModel grid;
    grid.reset(&model);

    struct Case {
        int row;
        const char *column;
        // An empty optional means the cell must show an invalid QVariant, i.e. NULL.
        std::optional<QString> shown; // none: NULL
    };
    const auto check = [&](const std::vector<Case> &cases, const char *when) {
        for (const Case &c : cases) {
            const QVariant value =
                grid.data(grid.index(c.row - 1, grid.columnForIdentifier(c.column)), Qt::DisplayRole);
            // Validity is checked first and the text only when both sides hold a value, so a wrong
            // NULL-ness is reported once rather than twice.
            EXPECT_EQ(value.isValid(), c.shown.has_value()) << when << ": row " << c.row << ", " << c.column;
            if (c.shown && value.isValid()) {
                EXPECT_EQ(value.toString(), *c.shown) << when << ": row " << c.row << ", " << c.column;
            }
        }
    };
    // Rows 2 to 4 never change in this test, and row 5 lies beyond the four inserted rows; these
    // cases are checked both before and during the edit of row 1.
    const std::vector<Case> others = {
        {2, "doc", std::nullopt},
        {2, "data", std::nullopt},
        {2, "note", std::nullopt},
        {3, "doc", "<<Binary>>"},
        {3, "data", "<<Binary>>"},
        {3, "note", "<<Binary>>"},
        {4, "doc", "Ελληνικά \U0001F600 ĳ"},
        {4, "data", std::nullopt},
        {4, "note", "x"},
        {5, "note", std::nullopt}, // not fetched
    };
    check({{1, "doc", "long text"}, {1, "data", "<<Binary>>"}, {1, "note", ""}}, "as read");
    check(others, "as read");

    // Row 1 is put into edit; an empty QString typed into doc must show as NULL, not as an empty
    // text.
    RowEdits &edits = model.rowEdits();
    ASSERT_TRUE(edits.shouldEditColumn("doc", 1));
    edits.setValueOfColumn("doc", 1, QString());
    edits.setValueOfColumn("note", 1, "typed");
    check({{1, "doc", std::nullopt}, {1, "data", "<<Binary>>"}, {1, "note", "typed"}}, "typed");
    check(others, "beside the row in edit");
    // The cancel discards the typed values so the fixture ends without a pending row edit.
    edits.cancel();
}

// Runs over the fake root with no database; the description and sort come only from the fake
// browser's fields.
TEST(ResultsetObjectTest, DescriptionAndSortFollowTheBrowser)
{
    auto root = std::make_shared<FakeVornRootClient>();
    FakeVornBrowserClient &browser = *root->browserClient;
    browser.objectName = "EMP";
    browser.freeFilter = "salary > 1000";
    // Each sort is a column and a direction; the description turns them into
    // "descending"/"ascending" joined by ", ".
    browser.sorts = {{"name_2", "DESC"}, {"id", "ASC"}};
    ResultsetController model(root);

    const ExtendedResultsetDescription description = model.extendedResultsetDescription();
    EXPECT_TRUE(description.query.isEmpty());
    EXPECT_EQ(description.table, "EMP");
    EXPECT_EQ(description.filter, "salary > 1000");
    EXPECT_EQ(description.sort, "name_2 descending, id ascending");
    EXPECT_EQ(model.filterAndSort().quickSortColumnCurrentSort(), QStringList({"name_2", "id"}));
    // The direction codes read as 2 for DESC, 1 for ASC and 0 for a column not in the sort.
    EXPECT_EQ(model.filterAndSort().quickSortColumnSortDirection("name_2"), 2);
    EXPECT_EQ(model.filterAndSort().quickSortColumnSortDirection("id"), 1);
    EXPECT_EQ(model.filterAndSort().quickSortColumnSortDirection("salary"), 0);
    EXPECT_EQ(model.extendedFilter()->quickFilterSort(), browser.sorts);

    // The same model is asked again after the browser changes, so the description and sort must be
    // read from the browser on each call rather than kept from construction.
    browser.freeFilter.clear();
    browser.sorts.clear();
    ExtendedResultsetDescription tableOnly;
    tableOnly.table = "EMP";
    EXPECT_EQ(model.extendedResultsetDescription(), tableOnly);
    EXPECT_TRUE(model.filterAndSort().quickSortColumnCurrentSort().isEmpty());
}

// Rows are 1-based and visited in the order given. For the first column, 4,3,2,1 reads NULL
// (skipped), 'b', 'a', then 'b' again (a duplicate), giving {"b", "a"}.
TEST_F(ResultsetControllerTest, DistinctValuesInFirstSeenOrder)
{
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.show("SELECT * FROM (VALUES ('b', 'x'), ('a', NULL), ('b', 'y'), (NULL, 'z'))"));
    const QStringList names = fixture.controller->columnNames();
    EXPECT_EQ(fixture.controller->uniqueObjectValuesForColumn(names[0], {4, 3, 2, 1}),
              QVariantList({"b", "a"}));
    // Row 2's second column is NULL, so no values are collected.
    EXPECT_EQ(fixture.controller->uniqueObjectValuesForColumn(names[1], {2}), QVariantList());
    EXPECT_EQ(fixture.controller->uniqueObjectValuesForColumn(names[1], {1, 3}), QVariantList({"x", "y"}));
}

TEST_F(ResultsetControllerTest, ManagementColumnsAreFormatted)
{
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    // The selected browser element's options name which columns are formatted as seconds,
    // percentages or bytes; each option lists one column with a value and one with NULL.
    auto element = std::make_shared<BrowserElement>("Sessions", "Management", "Activity", 20, "MANAGEMENT");
    element->setOptions({{"secondColumns", QStringList{"secs", "nosecs"}},
                         {"percentageColumns", QStringList{"pct", "nopct"}},
                         {"byteColumns", QStringList{"bytes", "nobytes"}}});
    fixture.document.selectedElement = element;
    ASSERT_TRUE(fixture.show("SELECT 90 AS secs, NULL AS nosecs, 12 AS pct, NULL AS nopct, 2048 AS bytes, "
                             "NULL AS nobytes, 'plain' AS other"));
    ResultsetController &model = *fixture.controller;
    EXPECT_TRUE(model.management());
    // 90 seconds shows as "1m 30s" and 2048 bytes as "2 KB". A NULL in a seconds column shows
    // "0s", but a NULL percentage or byte count shows an empty text. Unlisted columns are
    // untouched.
    EXPECT_EQ(model.objectValueForColumn("secs", 1).toString(), "1m 30s");
    EXPECT_EQ(model.objectValueForColumn("nosecs", 1).toString(), "0s");
    EXPECT_EQ(model.objectValueForColumn("pct", 1).toString(), "12 %");
    EXPECT_EQ(model.objectValueForColumn("nopct", 1).toString(), "");
    EXPECT_EQ(model.objectValueForColumn("bytes", 1).toString(), "2 KB");
    EXPECT_EQ(model.objectValueForColumn("nobytes", 1).toString(), "");
    EXPECT_EQ(model.objectValueForColumn("other", 1).toString(), "plain");
    // The grid shows a missing formatted value as an empty text, not as NULL.
    ResultsetTableModel grid;
    grid.reset(&model);
    // Even the empty formatted text is a valid value in the grid, unlike a plain NULL.
    const QVariant missing = grid.data(grid.index(0, grid.columnForIdentifier("nopct")), Qt::DisplayRole);
    EXPECT_TRUE(missing.isValid());
    EXPECT_EQ(missing.toString(), "");
}

TEST_F(ResultsetControllerTest, PreloadsOnlyWhenWantedAndTheRootIsFree)
{
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.show(numbersQuery("SQLite", 1000)));
    ResultsetController &model = *fixture.controller;
    // The first portion holds 100 of the 1000 rows, so the paging rule's threshold here is 90.
    ASSERT_EQ(model.numberOfRowsInResultset(), 100);

    // 80 + 10 = 90 does not pass 90, so no reservation is even asked for.
    model.willDisplayRange(80, 10);
    EXPECT_TRUE(fixture.document.reservations.isEmpty());

    // 85 + 10 = 95 passes 90, so a reservation is asked for under "Loading more results"; because
    // it is refused, no preload starts.
    fixture.document.refuseReservations = true;
    model.willDisplayRange(85, 10);
    EXPECT_EQ(fixture.document.reservations, QStringList({"Loading more results"}));
    EXPECT_FALSE(model.isPreloading());

    // A root held by another action is not asked at all.
    fixture.document.refuseReservations = false;
    ASSERT_TRUE(fixture.root.reserveRoot("Other work"));
    model.willDisplayRange(85, 10);
    EXPECT_EQ(fixture.document.reservations.size(), 1);
    fixture.root.releaseReservedRoot();

    // 91 + 10 = 101 passes 90, and the reservation is granted, so the preload runs.
    model.willDisplayRange(91, 10);
    EXPECT_TRUE(model.isPreloading());
    // While the preload runs, the rows already in are read as ever and no second preload starts.
    EXPECT_EQ(model.objectValueForColumn("n", 1).toString(), "1");
    EXPECT_EQ(model.objectValueForColumn("n", 100).toString(), "100");
    // The second call during the preload adds no reservation; the count of 2 is the refused one
    // plus the granted one.
    model.willDisplayRange(91, 10);
    EXPECT_EQ(fixture.document.reservations.size(), 2);
    // A finished preload gives one update and one release, and no filter or sort update.
    ASSERT_TRUE(fixture.waitForIdle());
    ASSERT_WAIT_FOR_EQ(fixture.document.updates, 1);
    EXPECT_EQ(fixture.document.releases, 1);
    EXPECT_EQ(fixture.document.filterOrSortUpdates, 0);
    EXPECT_GT(model.numberOfRowsInResultset(), 100);
    EXPECT_EQ(model.objectValueForColumn("n", 150).toString(), "150");
    EXPECT_EQ(fixture.status->connectionStatusText(), "Resultset loaded successfully");
}

// Needs a PostgreSQL server. The session's backend pid is read first, so that a second connection
// can end that very session under the open cursor.
TEST(ResultsetPreloadFailureTest, AlertsAndKeepsTheRows)
{
    const auto server = serverTarget("PostgreSQL");
    VORN_REQUIRE_SERVER(server, "PostgreSQL");
    ResultsetFixture fixture(*server, 10000);
    ASSERT_TRUE(fixture.show("SELECT pg_backend_pid() AS pid"));
    const QString pid = fixture.controller->objectValueForColumn("pid", 1).toString();
    ASSERT_TRUE(fixture.show(numbersQuery("PostgreSQL", 100000)));

    // The server ends the session under the open cursor: the next portion cannot come.
    TestRootClient other;
    ASSERT_TRUE(other.connect(*server, 10, 1));
    ASSERT_TRUE(other.run("SELECT pg_terminate_backend(" + pid + ")"));
    other.endConnection();

    // 95 + 10 passes 90, so a preload starts, but its read must fail.
    fixture.controller->willDisplayRange(95, 10);
    ASSERT_TRUE(fixture.controller->isPreloading());
    ASSERT_TRUE(fixture.waitForIdle());
    ASSERT_WAIT_FOR(!fixture.alerts().isEmpty());
    EXPECT_TRUE(fixture.alerts().first().startsWith(
        "Database error: A database error occurred while reading from the resultset.\n"))
        << fixture.alerts().first().toStdString();
    EXPECT_EQ(fixture.status->connectionStatusText(), "Error loading resultset");
    // After the failure, the root is released once and no update is sent. The 100 rows already
    // read stay readable, and the status marks the load as failed.
    ASSERT_WAIT_FOR_EQ(fixture.document.releases, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.document.updates, 0);
    EXPECT_EQ(fixture.controller->numberOfRowsInResultset(), 100);
    EXPECT_EQ(fixture.controller->objectValueForColumn("n", 100).toString(), "100");
    EXPECT_TRUE(fixture.status->resultsetLoadFailed()) << "the 100 rows are not the whole result";

    // After a reconnect and a new statement, the failure mark must be cleared.
    fixture.root.endConnection();
    ASSERT_TRUE(fixture.root.connect(*server, 10, 1));
    ASSERT_TRUE(fixture.show("SELECT 1 AS n"));
    EXPECT_FALSE(fixture.status->resultsetLoadFailed()) << "a new result starts without the mark";
}

// A second connection adds a row between the first show and the refresh; a refresh that ran the
// statement again must see both rows.
TEST_F(ResultsetControllerTest, RefreshRunsTheStatementAgain)
{
    const DatabaseTarget target = sqliteTarget(folder_);
    ResultsetFixture fixture(target, 10000);
    ASSERT_TRUE(fixture.root.run("CREATE TABLE t (n INTEGER)"));
    ASSERT_TRUE(fixture.root.run("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(fixture.show("SELECT n FROM t"));
    ASSERT_TRUE(fixture.controller->canRefresh());
    // The resultset object is held so that after the refresh a different object can be told apart.
    const QoJavaObjectPtr before = fixture.controller->vornResultset()->object();

    TestRootClient other;
    ASSERT_TRUE(other.connect(target, 10, 1));
    ASSERT_TRUE(other.run("INSERT INTO t VALUES (2)"));
    other.endConnection();

    // The refresh reserves the root under "Refreshing resultset", and canRefresh stays false until
    // it is released.
    fixture.controller->refresh();
    EXPECT_EQ(fixture.document.reservations, QStringList({"Refreshing resultset"}));
    EXPECT_FALSE(fixture.controller->canRefresh()) << "the root is reserved meanwhile";
    ASSERT_TRUE(fixture.waitForIdle());
    ASSERT_WAIT_FOR_EQ(fixture.document.filterOrSortUpdates, 1);
    EXPECT_EQ(fixture.document.updates, 1);
    EXPECT_EQ(fixture.document.releases, 1);
    // The refreshed result is a new resultset object, announced by one filter-or-sort update and
    // one update.
    EXPECT_NE(fixture.controller->vornResultset()->object().get(), before.get());
    EXPECT_EQ(fixture.controller->numberOfRowsInResultset(), 2);
    EXPECT_EQ(fixture.status->connectionStatusText(), "Resultset loaded successfully");
}

// A refresh refused, since the statement calls a function that may write, says so under a title of its own
// and keeps the rows shown; neither that result nor one of a statement that changes data offers it again.
TEST(ResultsetRefusedRefreshTest, SaysTheStatementWritesAndIsNoLongerOffered)
{
    const auto server = serverTarget("PostgreSQL");
    VORN_REQUIRE_SERVER(server, "PostgreSQL");
    ResultsetFixture fixture(*server, 10000);
    // The function inserts into rrr_log each time it runs, so the log's row count shows how often
    // the statement was really executed.
    ASSERT_TRUE(fixture.root.run("CREATE TABLE IF NOT EXISTS rrr_log (n INTEGER)"));
    ASSERT_TRUE(fixture.root.run("CREATE OR REPLACE FUNCTION rrr_touch() RETURNS int AS $$ BEGIN INSERT INTO "
                                 "rrr_log VALUES (1); RETURN 7; END $$ LANGUAGE plpgsql"));
    ASSERT_TRUE(fixture.show("SELECT rrr_touch() AS n"));
    ASSERT_TRUE(fixture.controller->canRefresh());

    fixture.controller->refresh();
    ASSERT_TRUE(fixture.waitForIdle());
    ASSERT_WAIT_FOR(!fixture.alerts().isEmpty());
    const QString alert = fixture.alerts().first();
    EXPECT_TRUE(alert.startsWith("Statement not run again: ")) << alert.toStdString();
    EXPECT_TRUE(alert.contains("calls rrr_touch")) << "the function named: " << alert.toStdString();
    EXPECT_EQ(fixture.controller->numberOfRowsInResultset(), 1) << "the rows shown stay";
    EXPECT_EQ(fixture.controller->objectValueForColumn("n", 1).toString(), "7");
    EXPECT_FALSE(fixture.controller->canRefresh()) << "Refresh is no longer offered for it";
    TestRootClient other;
    ASSERT_TRUE(other.connect(*server, 10, 1));
    // The single row comes from the first show, which shows the refused refresh never called the
    // function again.
    EXPECT_EQ(rowsOf(other, "SELECT count(*) FROM rrr_log"), QStringList({"1"})) << "written once";

    // An INSERT ... RETURNING yields rows but changes data, so it is never offered for refresh.
    ASSERT_TRUE(fixture.show("INSERT INTO rrr_log VALUES (2) RETURNING n"));
    EXPECT_FALSE(fixture.controller->canRefresh()) << "a statement that changes data is never run again";
    ASSERT_TRUE(other.run("DROP FUNCTION rrr_touch()"));
    ASSERT_TRUE(other.run("DROP TABLE rrr_log"));
}

// Work whose model went before its result arrived gives the root back once and reports to nobody.
TEST_F(ResultsetControllerTest, WorkOfAModelThatWentFreesTheRootOnce)
{
    // Both kinds of background work that reserve the root are checked: a preload (91 + 10 passes
    // 90) and a refresh.
    struct Case {
        const char *what;
        std::function<void(ResultsetController &)> start;
    };
    const Case cases[] = {
        {"preload", [](ResultsetController &model) { model.willDisplayRange(91, 10); }},
        {"refresh", [](ResultsetController &model) { model.refresh(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own database file, named after the case, so the second case does not
        // see the first's data.
        ResultsetFixture fixture(sqliteTarget(folder_, QString(c.what) + ".db"), 10000);
        ASSERT_TRUE(fixture.show(numbersQuery("SQLite", 1000)));
        c.start(*fixture.controller);
        ASSERT_EQ(fixture.document.reservations.size(), 1);
        ASSERT_TRUE(fixture.root.reserved());

        // The model is destroyed while its work still holds the root; the work must then release
        // the root through the client, and send nothing to the document.
        fixture.controller.reset();
        ASSERT_TRUE(fixture.waitForIdle()) << "the root stays reserved";
        QCoreApplication::processEvents();
        EXPECT_EQ(fixture.client->releases, 1);
        EXPECT_EQ(fixture.document.releases, 0);
        EXPECT_EQ(fixture.document.updates, 0);
        EXPECT_EQ(fixture.document.filterOrSortUpdates, 0);
    }
}

TEST_P(ResultsetControllerDatabaseTest, ModelOfAStatementResultPagesToTheEnd)
{
    // Pages a 3000-row statement result to its end, on every backend.
    ResultsetFixture fixture(target_, 0);
    ASSERT_TRUE(fixture.show(numbersQuery(GetParam(), 3000)));
    ResultsetController &model = *fixture.controller;
    EXPECT_EQ(model.columnLabels(), QStringList({"n", "label"}));
    const QStringList names = model.columnNames();
    // Each pass asks for a range ending 15 rows past the loaded count, which always passes the
    // threshold, so a preload must start. The growth check stops the loop if a preload adds
    // nothing.
    while (!model.vornResultset()->fullyLoaded()) {
        const qint64 rows = model.numberOfRowsInResultset();
        model.willDisplayRange(rows - 5, 20);
        ASSERT_TRUE(model.isPreloading());
        ASSERT_TRUE(fixture.waitForIdle());
        ASSERT_GT(model.numberOfRowsInResultset(), rows);
    }
    EXPECT_EQ(model.numberOfRowsInResultset(), 3000);
    EXPECT_EQ(model.objectValueForColumn(names[1], 3000).toString(), "row 3000");
    EXPECT_EQ(model.objectValueForColumn(names[0], 1).toLongLong(), 1);
    // 2990 + 11 = 3001 would pass 2990, but a fully loaded result must not start a preload.
    model.willDisplayRange(2990, 11);
    EXPECT_FALSE(model.isPreloading()) << "a fully loaded result asks for nothing";
    // The test waits until every update has its release before the fixture is torn down.
    WAIT_FOR(fixture.document.updates == fixture.document.releases);
}
