// The grid's filter and sort sheets over a real SQLite table: when the grid offers them, what they open
// with, Set applying to the rows, and Cancel leaving the rows as they were.
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "resultset/FilterWindowController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "resultset/SortWindowController.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Each test starts on a SQLite table of six rows shown in an exposed grid, with the fake document
// forwarding to that grid.
class ResultsetSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The SQLite file lives in the temporary folder. The row limit of 2000 is far above the
        // six rows, so every row is shown.
        fixture_ = std::make_unique<ResultsetFixture>(sqliteTarget(folder_), 2000);
        ASSERT_TRUE(fixture_->root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                                       "amount DECIMAL(8, 2))"));
        // The name is 'n' followed by id % 3, and the amount is id plus .5. For example, id 4
        // gives 'n1' and 4.5. That makes ids 1 and 4 'n1', ids 2 and 5 'n2', and ids 3 and 6 'n0'.
        for (int id = 1; id <= 6; ++id)
            ASSERT_TRUE(
                fixture_->root.run(QString("INSERT INTO item VALUES (%1, 'n%2', %1.5)").arg(id).arg(id % 3)));
        ASSERT_TRUE(fixture_->showTable("item"));
        // The tests check that each sheet's panel is visible, so the grid must be shown and
        // exposed before a sheet opens over it.
        grid_.view()->resize(700, 400);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        // Through this pointer the fake document passes updates, resets and removed rows on to the
        // grid.
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(fixture_->controller.get());
    }

    void TearDown() override
    {
        // Waits so that background work started by a test is done before the fixture is torn down.
        if (fixture_)
            fixture_->waitForIdle();
    }

    // The ids in the grid's rows, as it shows them.
    QStringList ids() const
    {
        // Reads model column 1, which is where the grid shows the id column.
        QStringList shown;
        for (int row = 0; row < grid_.tableModel()->rowCount(); ++row)
            shown << grid_.tableModel()->index(row, 1).data().toString();
        return shown;
    }

    // The fake document records every reservation it is asked for, so this counts the sort runs
    // that reached the root: none after Cancel and one after Set.
    int sortReservations() const { return int(fixture_->document.reservations.count("Sorting results")); }

    static void selectRow(QTableView *table, int row)
    {
        // Clearing first leaves only this row selected, and the add buttons act on that selection.
        table->selectionModel()->clearSelection();
        table->selectRow(row);
    }

    // Declared first so it is destroyed last, after the fixture whose SQLite file lies inside it.
    QTemporaryDir folder_;
    // Outlives the fixture, which lets go of it.
    ResultsetViewController grid_;
    // Destroyed before grid_. Its destructor detaches the controller from document.grid, which
    // needs the grid still alive.
    std::unique_ptr<ResultsetFixture> fixture_;
};
} // namespace

TEST_F(ResultsetSheetsTest, SheetsAreOfferedForATablesRowsOnly)
{
    EXPECT_TRUE(grid_.validateAction("sort:"));
    EXPECT_TRUE(grid_.validateAction("filter:"));

    // The reservation must be released again, or the later steps and the teardown's wait for idle
    // would find the root busy.
    ASSERT_TRUE(fixture_->client->reserveRoot("busy"));
    EXPECT_FALSE(grid_.validateAction("sort:")) << "not while the root is busy";
    fixture_->client->releaseReservedRoot();

    ASSERT_TRUE(fixture_->show("SELECT id FROM item"));
    grid_.resultsetReset();
    EXPECT_FALSE(grid_.validateAction("sort:")) << "a statement's result has no sort of its own";
    EXPECT_FALSE(grid_.validateAction("filter:"));

    grid_.setResultsetController(nullptr);
    EXPECT_FALSE(grid_.validateAction("filter:"));
}

TEST_F(ResultsetSheetsTest, SortSheetSortsOnlyOnSet)
{
    grid_.sort(nullptr);
    SortWindowController *sheet = grid_.sortWindowController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->panel()->isVisible());
    // All three columns are available at first, in the table's order.
    EXPECT_EQ(sheet->remainingColumnNames(), (QStringList{"id", "name", "amount"}));
    EXPECT_TRUE(sheet->currentSort().isEmpty());

    // Row 1 of the available list is name. Once name moves to the sort, row 0 is still id.
    selectRow(sheet->tableAvailable(), 1);
    sheet->addDescButton()->click();
    selectRow(sheet->tableAvailable(), 0);
    sheet->addDescButton()->click();
    sheet->cancel();
    ASSERT_TRUE(fixture_->waitForIdle());
    // Cancel must not start a sort run, so no reservation was asked for.
    EXPECT_EQ(sortReservations(), 0);
    EXPECT_TRUE(fixture_->controller->filterAndSort().quickSortColumns().isEmpty())
        << "Cancel keeps the grid's sort";
    EXPECT_EQ(ids(), (QStringList{"1", "2", "3", "4", "5", "6"}));

    grid_.sort(nullptr);
    EXPECT_EQ(grid_.sortWindowController(), sheet) << "made once, then kept";
    EXPECT_TRUE(sheet->currentSort().isEmpty()) << "the cancelled entries are gone";
    selectRow(sheet->tableAvailable(), 1);
    sheet->addDescButton()->click(); // name, descending
    selectRow(sheet->tableAvailable(), 0);
    sheet->addAscButton()->click(); // then id, ascending
    sheet->setButton()->click();
    // Set runs exactly one sort.
    ASSERT_WAIT_FOR(sortReservations() == 1);
    ASSERT_TRUE(fixture_->waitForIdle());
    // Sorting by name descending gives n2 (2, 5), then n1 (1, 4), then n0 (3, 6). Within each
    // name, id ascending orders the pair.
    ASSERT_WAIT_FOR_EQ(ids(), (QStringList{"2", "5", "1", "4", "3", "6"}));
    EXPECT_EQ(fixture_->controller->filterAndSort().quickSortColumns(),
              (QList<VornSort>{{"name", "DESC"}, {"id", "ASC"}}));

    grid_.sort(nullptr);
    EXPECT_EQ(sheet->currentSort(), (QList<VornSort>{{"name", "DESC"}, {"id", "ASC"}}))
        << "the sheet opens with the grid's sort";
    // Only amount is left, because the other two columns are already in the sort.
    EXPECT_EQ(sheet->remainingColumnNames(), QStringList{"amount"});
    sheet->cancel();
}

TEST_F(ResultsetSheetsTest, FilterSheetSetMakesTheOneCustomRow)
{
    grid_.filter(nullptr);
    FilterWindowController *sheet = grid_.filterWindowController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->panel()->isVisible());
    EXPECT_TRUE(sheet->filter().isEmpty());
    ASSERT_EQ(sheet->columnNames()->count(), 3) << "the table's columns, not the markers after them";
    EXPECT_EQ(sheet->columnNames()->itemText(0), "id");

    // A condition written by the backend for the chosen column, operator and value.
    sheet->operators()->setCurrentIndex(sheet->operators()->findData(">"));
    // The column is left at index 0 (id), so this condition is id > 3.
    sheet->value()->setText("3");
    sheet->andAction();
    // Index 1 is name, so andNotAction adds NOT name = 'n1' to the condition.
    sheet->columnNames()->setCurrentIndex(1);
    sheet->operators()->setCurrentIndex(sheet->operators()->findData("="));
    sheet->value()->setText("n1");
    sheet->andNotAction();
    const QString condition = sheet->filter();
    EXPECT_TRUE(condition.contains(" AND NOT ")) << condition.toStdString();

    sheet->setButton()->click();
    ASSERT_TRUE(fixture_->waitForIdle());
    // Ids 4, 5 and 6 pass id > 3. Of those, 4 is 'n1' and is excluded, which leaves 5 and 6.
    ASSERT_WAIT_FOR_EQ(ids(), (QStringList{"5", "6"}));
    // The whole text is stored as a single condition row. Its column and operator are the marker,
    // and its value is the sheet's text.
    EXPECT_EQ(fixture_->controller->filterAndSort().conditions().columns(),
              QVariantList{"__CUSTOM_FILTER__"});
    EXPECT_EQ(fixture_->controller->filterAndSort().conditions().operators(),
              QVariantList{"__CUSTOM_FILTER__"});
    EXPECT_EQ(fixture_->controller->filterAndSort().conditions().values(), QVariantList{condition});

    grid_.filter(nullptr);
    EXPECT_EQ(grid_.filterWindowController(), sheet);
    EXPECT_TRUE(sheet->filter().contains(condition)) << "the sheet opens with the filter in force";
    // Applied, this would leave ids 1 and 2. Cancel must discard it.
    sheet->filterText()->setPlainText("id < 3");
    sheet->cancel();
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(ids(), (QStringList{"5", "6"})) << "Cancel keeps the grid's filter";

    grid_.filter(nullptr);
    sheet->clearFilter();
    sheet->setButton()->click();
    ASSERT_TRUE(fixture_->waitForIdle());
    // An empty condition filters nothing.
    ASSERT_WAIT_FOR_EQ(ids().size(), 6);
}
