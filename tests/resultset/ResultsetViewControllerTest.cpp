// The result grid over a real result set: columns, widths, duplicate labels, remembered layouts and paging
// by scrolling against SQLite, PostgreSQL and MariaDB.
#include "resultset/ResultsetViewController.h"
#include "ResultsetTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "resultset/ResultsetTableModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A grid in a shown window of the given width, bound to a fixture's model.
struct ShownGrid {
    // Shows the view at the given size and waits until it is exposed. Section widths, visual rects
    // and grabs read by the tests then come from a laid-out window. A failed wait is recorded, but
    // the test goes on.
    explicit ShownGrid(int width = 800, int height = 400)
    {
        grid.view()->resize(width, height);
        grid.view()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.view()));
    }
    ~ShownGrid() { grid.setResultsetController(nullptr); }

    // Links both ways: the fixture's document gets this grid, and the grid gets the fixture's
    // controller. Tests call it once the fixture holds its result, so the grid lays out that
    // result.
    void bind(ResultsetFixture &fixture)
    {
        fixture.document.grid = &grid;
        grid.setResultsetController(fixture.controller.get());
    }
    QHeaderView *header() const { return grid.tableView()->horizontalHeader(); }
    // The width in pixels of a logical column. Column 0 is always the row-number column, so data
    // columns start at 1.
    int width(int column) const { return header()->sectionSize(column); }
    // The display value as text. An invalid QVariant, as a NULL gives, also comes out as "", so
    // tests that must tell NULL from empty text check data().isValid() instead.
    QString cell(int row, int column) const
    {
        return grid.tableModel()->index(row, column).data().toString();
    }
    QString title(int column) const
    {
        return grid.tableModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    ResultsetViewController grid;
};

// folder_ holds the SQLite files of the tests that take it and is removed with the test.
class ResultsetViewControllerTest : public ::testing::Test
{
protected:
    QTemporaryDir folder_;
};

using ResultsetGridPagingTest = ResultsetDatabaseTest;

// Runs each TEST_P once per database name given, and names each instance by that string.
INSTANTIATE_TEST_SUITE_P(Databases, ResultsetGridPagingTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

// Scrolls to the last row until no more rows arrive; the row count reached.
int scrollToTheEnd(ShownGrid &shown, ResultsetFixture &fixture)
{
    // Each pass notes the row count, scrolls to the bottom and lets events run so the scroll can
    // ask for more. It waits for the connection to go idle, then lets events run again so arrived
    // rows reach the model. It stops once a pass adds no rows and nothing is preloading. With a
    // limit of 10000 the passes stop growing at 10000. The loop has no cap of its own.
    for (;;) {
        const int rows = shown.grid.tableModel()->rowCount();
        shown.grid.tableView()->scrollToBottom();
        QCoreApplication::processEvents();
        EXPECT_TRUE(fixture.waitForIdle());
        QCoreApplication::processEvents();
        if (shown.grid.tableModel()->rowCount() == rows && !fixture.controller->isPreloading())
            return rows;
    }
}
} // namespace

// With no controller bound, the model holds only the row-number column, which has no rows.
TEST_F(ResultsetViewControllerTest, WithoutModelOnlyTheRowNumberColumn)
{
    ShownGrid shown;
    EXPECT_EQ(shown.grid.tableModel()->columnCount(), 1);
    EXPECT_EQ(shown.grid.tableModel()->rowCount(), 0);
    EXPECT_EQ(shown.grid.tableModel()->identifier(0), "_ROWNUM_COL");
    EXPECT_EQ(shown.width(0), 43);

    const QList<VisualShortcut> shortcuts = shown.grid.visualShortcuts();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts[0].keyEquivalent, "l");
    EXPECT_EQ(shortcuts[0].modifierFlags, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(shortcuts[0].subTitle, "Select the resultset");

    // The second fixture argument is the row limit: the paging test sees 10000 stop a 50000-row
    // result, and 0 lets all of it through.
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.root.run("CREATE TABLE t (n INTEGER)"));
    // CREATE TABLE gives the root no result set, so binding still leaves only the row-number
    // column.
    fixture.controller->resetResultsetFromRoot();
    shown.bind(fixture);
    EXPECT_EQ(shown.grid.tableModel()->columnCount(), 1);
}

TEST_F(ResultsetViewControllerTest, ColumnsByUniqueNameTitledByLabel)
{
    ShownGrid shown(1000);
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    // Two columns labelled "a" must still get distinct identifiers. The NULL in the first row of b
    // tests a missing value against a present one in the second row.
    ASSERT_TRUE(fixture.show("SELECT 1 AS a, 2 AS a, NULL AS b UNION ALL SELECT 3, 4, 'x'"));
    shown.bind(fixture);
    ResultsetTableModel *model = shown.grid.tableModel();
    ASSERT_EQ(model->columnCount(), 4);
    // mid(1) drops the row-number column's identifier; the rest follow the controller's column
    // names in order.
    EXPECT_EQ(model->identifiers().mid(1), fixture.controller->columnNames());
    EXPECT_NE(model->identifier(1), model->identifier(2));
    EXPECT_EQ(shown.title(1), "a");
    EXPECT_EQ(shown.title(2), "a");
    EXPECT_EQ(shown.title(0), "");
    EXPECT_EQ(shown.cell(0, 1), "1");
    EXPECT_EQ(shown.cell(0, 2), "2");
    EXPECT_EQ(shown.cell(1, 2), "4");
    EXPECT_EQ(shown.cell(0, 0), "");
    // Row 0's b is NULL, and the model gives an invalid QVariant for it rather than an empty
    // string.
    EXPECT_FALSE(model->index(0, 3).data().isValid());
    EXPECT_EQ(shown.cell(1, 3), "x");

    for (int column = 1; column <= 3; ++column)
        EXPECT_EQ(shown.width(column), GridColumnLayout::minimumColumnWidth) << "short titles and values";
    EXPECT_EQ(shown.width(0), 43);

    // The screenshot goes to the build folder named by VORN_BUILD_DIR, for looking at by eye.
    const QString path = qEnvironmentVariable("VORN_BUILD_DIR") + "/resultset-grid.png";
    EXPECT_TRUE(shown.grid.view()->grab().save(path));
}

// Each column as wide as its title and the values of the first page, within the minimum and maximum
// widths; numbers right-aligned.
TEST_F(ResultsetViewControllerTest, ColumnsFitTitleAndFirstPageNumbersAlignRight)
{
    const QString medium = "a value that needs more room than the minimum";
    const QString longTitle = "a_column_title_that_needs_more_room";
    ShownGrid shown(1400);
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.root.run(
        QString("CREATE TABLE t (id INTEGER, amount REAL, early TEXT, late TEXT, %1 TEXT, essay TEXT)")
            .arg(longTitle)));
    // 150 rows, of which the grid first reads 100. early holds the medium text at n = 50, inside
    // that first page, and late holds it at n = 120, past it. The long-titled column holds 'y'
    // throughout, and essay holds 600 characters only at n = 1, NULL elsewhere. Columns are 1 id,
    // 2 amount, 3 early, 4 late, 5 the long title and 6 essay.
    ASSERT_TRUE(fixture.root.run(
        QString("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 150) "
                "INSERT INTO t SELECT n, n * 1.5, CASE WHEN n = 50 THEN '%1' ELSE 'x' END, "
                "CASE WHEN n = 120 THEN '%1' ELSE 'x' END, 'y', CASE WHEN n = 1 THEN '%2' END FROM c")
            .arg(medium, QString(600, 'w'))));
    ASSERT_TRUE(fixture.show("SELECT * FROM t ORDER BY id"));
    shown.bind(fixture);
    ResultsetTableModel *model = shown.grid.tableModel();
    ASSERT_EQ(model->columnCount(), 7);
    ASSERT_EQ(model->rowCount(), 100) << "the first page";

    const QFontMetrics cells(shown.grid.tableView()->font());
    const QFontMetrics titles(shown.header()->font());
    EXPECT_EQ(shown.width(1), GridColumnLayout::minimumColumnWidth);
    // Only early widens for the medium text; late keeps the minimum, since fitting looks at the
    // first page alone.
    EXPECT_GT(shown.width(3), cells.horizontalAdvance(medium)) << "a value on the first page";
    EXPECT_EQ(shown.width(4), GridColumnLayout::minimumColumnWidth) << "a value past the first page";
    EXPECT_GT(shown.width(5), titles.horizontalAdvance(longTitle)) << "the title";
    EXPECT_EQ(shown.width(6), GridColumnLayout::maximumFittedColumnWidth) << "a very long value";

    // The horizontal part of the alignment role of row 0, with any vertical flags masked off.
    const auto alignment = [&](int column) {
        return Qt::Alignment(model->index(0, column).data(Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(1), Qt::AlignRight) << "integer";
    EXPECT_EQ(alignment(2), Qt::AlignRight) << "floating point";
    // The row-number column, a text column, and essay, whose row 0 holds text.
    for (int column : {0, 3, 6})
        EXPECT_NE(alignment(column), Qt::AlignRight) << column;

    // Widths the user chose win over the fitted ones when the result comes back.
    shown.header()->resizeSection(6, 150);
    // The same statement shown again, then reset. The hand-set 150 must win over the fitted
    // maximum.
    ASSERT_TRUE(fixture.show("SELECT * FROM t ORDER BY id"));
    shown.grid.resultsetReset();
    EXPECT_EQ(shown.width(6), 150);

    const QString path = qEnvironmentVariable("VORN_BUILD_DIR") + "/resultset-fitted-columns.png";
    EXPECT_TRUE(shown.grid.view()->grab().save(path));
}

namespace
{
// The horizontal extent of the dark pixels of an image; {-1, -1} when there are none.
std::pair<int, int> inkExtent(const QImage &image)
{
    // Scans the image column by column. The first dark pixel (gray below 200) in a column marks it
    // inked and moves on to the next column. left keeps the first inked column and right the last.
    // Ink in columns 3 through 20 gives {3, 20}.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 200) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}
} // namespace

TEST_F(ResultsetViewControllerTest, RowNumbersShowAllTheirDigits)
{
    ShownGrid shown(600, 300);
    // Limit 0, so the whole 10000 rows load and the last row number has five digits.
    ResultsetFixture fixture(sqliteTarget(folder_), 0);
    ASSERT_TRUE(fixture.show(numbersQuery("SQLite", 10000)));
    shown.bind(fixture);
    // Before scrolling, the row numbers shown need three digits at most.
    EXPECT_EQ(shown.width(0), GridColumnLayout::rowNumberColumnWidth) << "three digits fit";
    ASSERT_EQ(scrollToTheEnd(shown, fixture), 10000);

    // The last row number as drawn: its first digit is not cut off at the left edge of the column.
    QTableView *table = shown.grid.tableView();
    // Grid row 9999 is the 10000th row, whose row number has five digits.
    const QRect cell = table->visualRect(shown.grid.tableModel()->index(9999, 0));
    // The cell must lie wholly inside the viewport, or the grab would cut its digits itself.
    ASSERT_TRUE(table->viewport()->rect().contains(cell));
    const QImage image = table->viewport()->grab(cell).toImage();
    const auto [left, right] = inkExtent(image);
    ASSERT_GE(left, 0) << "the row number is drawn";
    // Ink starting at x 0 or 1 would mean the first digit touches or crosses the column's left
    // edge.
    EXPECT_GT(left, 1);
    // The drawn width must reach the tight width of "10000" within 2 pixels, so no digit was
    // dropped.
    EXPECT_GE(right - left + 1, table->fontMetrics().tightBoundingRect("10000").width() - 2);
    EXPECT_TRUE(image.save(qEnvironmentVariable("VORN_BUILD_DIR") + "/resultset-row-number.png"));
}

TEST_F(ResultsetViewControllerTest, RowNumberColumnStaysFirstAndLayoutsAreRemembered)
{
    ShownGrid shown(600);
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.show("SELECT 1 AS a, 2 AS b, 3 AS c"));
    shown.bind(fixture);
    QHeaderView *header = shown.header();

    // Visual position 0 belongs to the row-number column. Both moves must leave logical 0 there.
    header->moveSection(2, 0);
    EXPECT_EQ(header->logicalIndex(0), 0) << "nothing moves before the row-number column";
    header->moveSection(0, 2);
    EXPECT_EQ(header->logicalIndex(0), 0) << "the row-number column does not move";
    // Moves logical column 3 (c) to visual position 1, ahead of a and b.
    header->moveSection(3, 1);
    EXPECT_EQ(header->logicalIndex(1), 3);
    header->resizeSection(2, 150);
    // Asking for 20 pixels on a data column gives its minimum width of 80.
    header->resizeSection(1, 20);
    EXPECT_EQ(shown.width(1), 80) << "data columns keep their minimum width";

    // The same description gets the same layout; another statement gets its own.
    ASSERT_TRUE(fixture.show("SELECT 9 AS x"));
    // A statement of another description gets its own layout: two sections, the row-number column
    // and x.
    shown.grid.resultsetReset();
    EXPECT_EQ(header->count(), 2);
    ASSERT_TRUE(fixture.show("SELECT 4 AS a, 5 AS b, 6 AS c"));
    shown.grid.resultsetReset();
    // The a, b, c description comes back with c moved and b at 150. Moves change only visual
    // order, so logical column 3 still holds c's value 6.
    EXPECT_EQ(header->logicalIndex(1), 3);
    EXPECT_EQ(shown.width(2), 150);
    EXPECT_EQ(shown.cell(0, 3), "6");
}

// An empty table read again once rows were written into it (an import, say): the columns fit the rows
// as they would on first opening, whether the grid's layout was recorded meanwhile (a restoration
// write, a focus change) or not, and whether the table is read again in place or shown anew. Widths the
// user gave stay.
TEST_F(ResultsetViewControllerTest, ColumnsFitTheFirstRowsReadIntoAnEmptyTable)
{
    // meanwhile runs after the empty table is first fitted and before rows arrive. userWidth marks
    // the one case that sets a width by hand.
    struct Case {
        const char *name;
        std::function<void(ShownGrid &)> meanwhile;
        bool userWidth;
    };
    const Case cases[] = {
        {"nothing recorded", [](ShownGrid &) {}, false},
        {"a restoration write",
         [](ShownGrid &shown) {
             // The encoded map is thrown away; only the grid recording its layout matters here.
             QVariantMap state;
             shown.grid.encodeInferfaceState(state);
         },
         false},
        {"a focus change", [](ShownGrid &shown) { shown.grid.resultsetWillBeOrderedOut(); }, false},
        {"the user's width", [](ShownGrid &shown) { shown.header()->resizeSection(2, 120); }, true},
    };
    // InPlace tells the controller the table's rows changed. ShownAgain shows another statement
    // and then the table again, with a reset after each.
    enum class Road { InPlace, ShownAgain };
    const QString moment = "2021-03-15 12:30:45";
    const QString place = "Museum Square by the Harbour Bridge";
    for (const Case &each : cases) {
        for (const Road road : {Road::InPlace, Road::ShownAgain}) {
            SCOPED_TRACE(std::string(each.name) + (road == Road::InPlace ? ", in place" : ", shown again"));
            // A fresh database file per pass, so no pass sees another's table or rows.
            QTemporaryDir folder;
            ShownGrid shown(1200);
            ResultsetFixture fixture(sqliteTarget(folder), 10000);
            ASSERT_TRUE(fixture.root.run("CREATE TABLE visits (id INTEGER, place TEXT, visited_at TEXT)"));
            ASSERT_TRUE(fixture.showTable("visits"));
            shown.bind(fixture);
            ASSERT_TRUE(fixture.waitForIdle());
            const QFontMetrics cells(shown.grid.tableView()->font());
            // Both text columns start narrower than the values to come, so a wider width
            // afterwards can only come from refitting.
            ASSERT_LT(shown.width(2), cells.horizontalAdvance(place)) << "fitted to the titles";
            ASSERT_LT(shown.width(3), cells.horizontalAdvance(moment));
            each.meanwhile(shown);
            // The width of visited_at once meanwhile ran. The user's-width case expects it
            // unchanged, since only column 2 was resized.
            const int laidOut = shown.width(3);

            // Written by another connection, as an import's are.
            TestRootClient writer;
            ASSERT_TRUE(writer.connect(sqliteTarget(folder), 10, 1));
            ASSERT_TRUE(
                writer.run(QString("INSERT INTO visits VALUES (1, '%1', '%2'), (2, 'Old Town Hall', '%2')")
                               .arg(place, moment)));
            if (road == Road::InPlace) {
                // The browser's schema and the table name identify whose rows changed.
                fixture.controller->tableRowsChanged(fixture.root.browser()->schema(), "visits");
            } else {
                ASSERT_TRUE(fixture.show("SELECT 1 AS other"));
                shown.grid.resultsetReset();
                ASSERT_TRUE(fixture.showTable("visits"));
                shown.grid.resultsetReset();
            }
            ASSERT_TRUE(fixture.waitForIdle());
            // Rows arrive asynchronously, so the count is awaited rather than read at once.
            ASSERT_WAIT_FOR_EQ(shown.grid.tableModel()->rowCount(), 2);

            if (each.userWidth) {
                EXPECT_EQ(shown.width(2), 120) << "the user's layout stays";
                EXPECT_EQ(shown.width(3), laidOut);
            } else {
                EXPECT_GT(shown.width(2), cells.horizontalAdvance(place));
                EXPECT_GT(shown.width(3), cells.horizontalAdvance(moment));
            }
            // id holds only 1 and 2, so it keeps the minimum width on every pass.
            EXPECT_EQ(shown.width(1), GridColumnLayout::minimumColumnWidth);
            if (std::string(each.name) == "a restoration write" && road == Road::InPlace) {
                EXPECT_TRUE(shown.grid.view()->grab().save(qEnvironmentVariable("VORN_BUILD_DIR") +
                                                           "/resultset-read-again.png"));
            }
        }
    }
}

TEST_F(ResultsetViewControllerTest, InterfaceStateKeepsSelectionAndPosition)
{
    ShownGrid shown(600, 200);
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.show(numbersQuery("SQLite", 50)));
    shown.bind(fixture);
    // Row 30 of 50 in a 200-pixel view lies below the first screen, so scrolling to it moves the
    // scrollbar off 0.
    shown.grid.tableView()->selectRow(30);
    shown.grid.tableView()->scrollTo(shown.grid.tableModel()->index(30, 1));
    QVariantMap state;
    shown.grid.encodeInferfaceState(state);
    const int position = shown.grid.tableView()->verticalScrollBar()->value();
    EXPECT_GT(position, 0);

    // The default state scrolls back to the top, and the selection is cleared by hand. Decoding
    // must then bring back both the position and row 30 alone.
    shown.grid.setDefaultInterfaceState();
    shown.grid.tableView()->clearSelection();
    EXPECT_EQ(shown.grid.tableView()->verticalScrollBar()->value(), 0);
    shown.grid.decodeInferfaceState(state);
    EXPECT_EQ(shown.grid.tableView()->verticalScrollBar()->value(), position);
    const auto selected = shown.grid.tableView()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 30);
}

TEST_F(ResultsetViewControllerTest, ScrollingNearTheEndLoadsMoreRows)
{
    ShownGrid shown(600, 300);
    ResultsetFixture fixture(sqliteTarget(folder_), 10000);
    ASSERT_TRUE(fixture.show(numbersQuery("SQLite", 1000)));
    shown.bind(fixture);
    ASSERT_TRUE(fixture.waitForIdle());
    // The first page is 100 rows, and loading it reserves the connection for nothing.
    EXPECT_EQ(shown.grid.tableModel()->rowCount(), 100);
    EXPECT_TRUE(fixture.document.reservations.isEmpty()) << "the first rows ask for nothing";

    // Grid row 88 is model row 89: more than ten rows remain below it; row 90 is within ten of the end.
    QTableView *table = shown.grid.tableView();
    table->scrollTo(shown.grid.tableModel()->index(88, 1), QAbstractItemView::PositionAtBottom);
    ASSERT_TRUE(fixture.waitForIdle());
    EXPECT_TRUE(fixture.document.reservations.isEmpty());
    table->scrollTo(shown.grid.tableModel()->index(89, 1), QAbstractItemView::PositionAtBottom);
    ASSERT_TRUE(fixture.waitForIdle());
    EXPECT_EQ(fixture.document.reservations, QStringList({"Loading more results"}));
    ASSERT_WAIT_FOR(shown.grid.tableModel()->rowCount() > 100);
    // Numbers start at 1, so grid row 150 shows n = 151 in column 1.
    EXPECT_EQ(shown.cell(150, 1), "151");
}

TEST_P(ResultsetGridPagingTest, ScrollingReachesTheRowLimitAndWithoutItTheEnd)
{
    ShownGrid shown(800, 400);
    {
        ResultsetFixture fixture(target_, 10000);
        // 50000 rows against a limit of 10000: scrolling stops at 10000 and the notice appears.
        ASSERT_TRUE(fixture.show(numbersQuery(GetParam(), 50000)));
        shown.bind(fixture);
        EXPECT_FALSE(shown.grid.rowLimitNotice()->isVisible()) << "the limit has not stopped the result yet";
        EXPECT_EQ(scrollToTheEnd(shown, fixture), 10000);
        EXPECT_TRUE(fixture.controller->vornResultset()->fullyLoaded());
        EXPECT_EQ(shown.cell(9999, 2), "row 10000");
        EXPECT_TRUE(shown.grid.rowLimitNotice()->isVisible());
        EXPECT_EQ(shown.grid.rowLimitNotice()->text(),
                  QString("The result stops at the row limit: only its first %1 rows are shown.")
                      .arg(QLocale().toString(10000)));
        // Unbinding the controller hides the notice.
        shown.grid.setResultsetController(nullptr);
        EXPECT_FALSE(shown.grid.rowLimitNotice()->isVisible());
    }
    {
        // A result that ends exactly at the limit is whole.
        ResultsetFixture fixture(target_, 150);
        // A limit of 150 and exactly 150 rows: the whole result fits, so no notice shows.
        ASSERT_TRUE(fixture.show(numbersQuery(GetParam(), 150)));
        shown.bind(fixture);
        EXPECT_EQ(scrollToTheEnd(shown, fixture), 150);
        EXPECT_FALSE(shown.grid.rowLimitNotice()->isVisible());
        shown.grid.setResultsetController(nullptr);
    }
    // Limit 0: all 50000 rows load, and no alert is raised on the way.
    ResultsetFixture fixture(target_, 0);
    ASSERT_TRUE(fixture.show(numbersQuery(GetParam(), 50000)));
    shown.bind(fixture);
    EXPECT_EQ(scrollToTheEnd(shown, fixture), 50000);
    EXPECT_EQ(shown.cell(49999, 2), "row 50000");
    EXPECT_EQ(shown.cell(0, 1), "1");
    EXPECT_FALSE(shown.grid.rowLimitNotice()->isVisible());
    EXPECT_TRUE(fixture.alerts().isEmpty()) << fixture.alerts().join('\n').toStdString();
}

// While more rows load, the rows on screen keep what they show: NULL (a large object's too), empty text,
// text and binary values stay as they were, repainted, copied or dragged.
TEST_P(ResultsetGridPagingTest, RowsOnScreenKeepTheirValuesWhileMoreRowsLoad)
{
    // binaryOf turns the text column label into bytes, in each dialect's own form.
    struct Dialect {
        const char *type;
        const char *binaryType;
        const char *binaryOf; // the bytes of the text column "label"
    };
    const Dialect dialects[] = {
        {"SQLite", "BLOB", "CAST(label AS BLOB)"},
        {"PostgreSQL", "BYTEA", "convert_to(label, 'UTF8')"},
        {"MySQL", "LONGBLOB", "CAST(label AS BINARY)"},
    };
    const Dialect *dialect = nullptr;
    // The dialect whose name matches the parameter. It stays nullptr for an unknown name, which
    // the next assertion stops.
    for (const Dialect &d : dialects)
        dialect = GetParam() == d.type ? &d : dialect;
    ASSERT_NE(dialect, nullptr);

    ShownGrid shown(800, 400);
    ResultsetFixture fixture(target_, 10000);
    // Dropping goes through execute, whose result is not checked, so a database without the table
    // goes on.
    fixture.root.execute("DROP TABLE grid_preload");
    ASSERT_TRUE(fixture.root.run(QString("CREATE TABLE grid_preload (n INTEGER PRIMARY KEY, data %1, "
                                         "note VARCHAR(20))")
                                     .arg(dialect->binaryType)));
    // Every third row NULL in both columns, the next one empty text and bytes, the next text and bytes.
    ASSERT_TRUE(fixture.root.run(
        QString("INSERT INTO grid_preload SELECT n, CASE WHEN n % 3 = 0 THEN NULL ELSE %1 END, "
                "CASE WHEN n % 3 = 0 THEN NULL WHEN n % 3 = 1 THEN '' ELSE label END FROM (%2) q")
            .arg(dialect->binaryOf, numbersQuery(GetParam(), 600))));
    ASSERT_TRUE(fixture.showTable("grid_preload"));
    shown.bind(fixture);
    ASSERT_TRUE(fixture.waitForIdle());
    ResultsetTableModel *model = shown.grid.tableModel();
    ASSERT_EQ(model->rowCount(), 100);
    const int nColumn = model->columnForIdentifier("n");
    const int dataColumn = model->columnForIdentifier("data");
    const int noteColumn = model->columnForIdentifier("note");

    // Each of the first rows as "n|data|note", NULL apart from quoted texts.
    const auto cells = [&] {
        QStringList rows;
        for (int row = 0; row < 100; ++row) {
            QStringList shown;
            for (const int column : {nColumn, dataColumn, noteColumn}) {
                const QVariant value = model->index(row, column).data();
                shown << (value.isValid() ? "'" + value.toString() + "'" : QString("NULL"));
            }
            rows << shown.join('|');
        }
        return rows;
    };
    const QStringList before = cells();
    for (int row = 0; row < 100; ++row) {
        const int n = model->index(row, nColumn).data().toInt();
        ASSERT_GT(n, 0);
        // n = 3 gives "NULL|NULL". n = 4 gives "'<<Binary>>'|''". n = 5 gives "'<<Binary>>'|'row
        // 5'".
        const QString expected = n % 3 == 0   ? "NULL|NULL"
                                 : n % 3 == 1 ? "'<<Binary>>'|''"
                                              : QString("'<<Binary>>'|'row %1'").arg(n);
        EXPECT_EQ(before[row], QString("'%1'|%2").arg(n).arg(expected));
    }

    QTableView *table = shown.grid.tableView();
    // Scrolling to the bottom of the first 100 rows starts the preload before any events run, as
    // the next assertion checks.
    table->scrollToBottom();
    ASSERT_TRUE(fixture.controller->isPreloading()) << "the last rows on screen ask for more";
    // Selects rows 96 through 99, the bottom of the first page, for the copy below.
    table->selectionModel()->select(QItemSelection(model->index(96, 0), model->index(99, 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The pixels on screen while loading, to compare with those drawn once the rows are in.
    const QImage loading = table->viewport()->grab().toImage();
    EXPECT_EQ(cells(), before);
    const QString copiedWhileLoading = shown.grid.selectedRowsText();
    EXPECT_TRUE(fixture.controller->largeObjects().columnIsBlob("data"));
    // The values for the list {1, 2, 3, 4, 5}, read while the load is under way, to compare with
    // the same call afterwards.
    const QVariantList dragged = fixture.controller->uniqueObjectValuesForColumn("note", {1, 2, 3, 4, 5});
    ASSERT_TRUE(fixture.controller->isPreloading()) << "all of it read while the rows were loading";

    // Only now is the load let finish. Every read above happened while it was running.
    ASSERT_TRUE(fixture.waitForIdle());
    ASSERT_WAIT_FOR(model->rowCount() > 100);
    EXPECT_EQ(cells(), before);
    EXPECT_TRUE(table->viewport()->grab().toImage() == loading) << "repainted the same once the rows are in";
    EXPECT_EQ(shown.grid.selectedRowsText(), copiedWhileLoading);
    EXPECT_EQ(fixture.controller->uniqueObjectValuesForColumn("note", {1, 2, 3, 4, 5}), dragged);
    EXPECT_FALSE(dragged.isEmpty());
    EXPECT_TRUE(fixture.alerts().isEmpty()) << fixture.alerts().join('\n').toStdString();
}
