// The sheets of the stored quick filters, opened from the grid over a real SQLite table and its real
// model: storing under a name, renaming in place, deleting, names of white space alone refused, and the
// stored filters seen again from another root of the same database.
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "resultset/EditedStoredFilters.h"
#include "resultset/QuickFilterController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "resultset/StoreQuickFilter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Each test gets its own SQLite file holding rows 1 to 4 in "item", shown in a grid window whose
// model already has the quick filter id > 2 applied. That gives the sheets a condition to store.
class StoredFilterSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture_ = std::make_unique<ResultsetFixture>(sqliteTarget(folder_), 2000);
        ASSERT_TRUE(fixture_->root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
        for (int id = 1; id <= 4; ++id)
            ASSERT_TRUE(fixture_->root.run(QString("INSERT INTO item VALUES (%1, 'n%1')").arg(id)));
        ASSERT_TRUE(fixture_->showTable("item"));
        grid_.view()->resize(600, 300);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(model());
        // With ids 1 to 4, the condition id > 2 leaves rows 3 and 4. Waiting for idle lets that
        // read end before a test opens a sheet.
        model()->filterAndSort().updateQuickFilterWithColumns({"id"}, {">"}, {"2"});
        ASSERT_TRUE(fixture_->waitForIdle());
    }

    void TearDown() override
    {
        // Waiting for idle lets queued database work end before the members go. fixture_ goes
        // first, then grid_, then folder_, so the file stays in place while the fixture closes it.
        if (fixture_)
            fixture_->waitForIdle();
    }

    ResultsetController *model() const { return fixture_->controller.get(); }

    // The grid's name sheet, once it is open.
    StoreQuickFilter *storeSheet()
    {
        // A sheet from the previous call may still be on its way out. Waiting until none is a
        // child of the view keeps findChild from returning the old one.
        VORN_WAIT_UNTIL(sheetsGone(), 5000);
        grid_.storeCurrentQuickFilter();
        StoreQuickFilter *sheet = grid_.view()->findChild<StoreQuickFilter *>();
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function returning
        // a value. Callers check the pointer for null themselves.
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }

    void store(const QString &name)
    {
        StoreQuickFilter *sheet = storeSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->textfield()->setText(name);
        sheet->saveButton()->click();
        // Waiting for the sheet to close makes the next store or editSheet start with no sheet
        // open.
        ASSERT_WAIT_FOR(sheetsGone());
    }

    // Ended sheets go.
    bool sheetsGone() const
    {
        // True only when neither kind of sheet is left among the grid view's children. The sheet
        // helpers wait on this between one sheet and the next.
        return !grid_.view()->findChild<StoreQuickFilter *>() &&
               !grid_.view()->findChild<EditedStoredFilters *>();
    }

    EditedStoredFilters *editSheet()
    {
        VORN_WAIT_UNTIL(sheetsGone(), 5000);
        grid_.editStoredQuickFilters();
        EditedStoredFilters *sheet = grid_.view()->findChild<EditedStoredFilters *>();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }

    QTemporaryDir folder_;
    // Outlives the fixture, which lets go of it.
    ResultsetViewController grid_;
    std::unique_ptr<ResultsetFixture> fixture_;
};
} // namespace

// The sheet offers "New Filter" by default. Cancel must close it with nothing stored; Save must
// store the name, make it current and raise no alert.
TEST_F(StoredFilterSheetsTest, TheNameSheetStoresOnlyOnSave)
{
    StoreQuickFilter *sheet = storeSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->name(), "New Filter");
    sheet->cancel();
    ASSERT_WAIT_FOR(sheetsGone());
    EXPECT_TRUE(model()->storedFilters().names().isEmpty());

    store("above two");
    EXPECT_EQ(model()->storedFilters().names(), QStringList{"above two"});
    EXPECT_EQ(model()->storedFilters().current(), "above two");
    EXPECT_TRUE(fixture_->alerts().isEmpty()) << fixture_->alerts().join("\n").toStdString();
}

TEST_F(StoredFilterSheetsTest, NamesOfWhiteSpaceAloneAreRefusedInTheSheets)
{
    StoreQuickFilter *sheet = storeSheet();
    ASSERT_NE(sheet, nullptr);
    // Both the empty name and a name of three spaces disable Save and show the notice. Calling
    // save() directly must still leave the sheet open, so the refusal does not rest on the button
    // alone.
    for (const char *name : {"", "   "}) {
        sheet->textfield()->setText(name);
        EXPECT_FALSE(sheet->saveButton()->isEnabled()) << '"' << name << '"';
        EXPECT_TRUE(sheet->notice()->isVisible());
        EXPECT_EQ(sheet->notice()->text(), "A stored filter needs a name.");
        sheet->save();
        EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";
    }
    EXPECT_TRUE(model()->storedFilters().names().isEmpty());
    // A name with text between its spaces is accepted, and it is stored without trimming.
    sheet->textfield()->setText(" spaced ");
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_FALSE(sheet->notice()->isVisible());
    sheet->save();
    ASSERT_WAIT_FOR(sheetsGone());
    EXPECT_EQ(model()->storedFilters().names(), QStringList{" spaced "}) << "kept as typed";

    EditedStoredFilters *edit = editSheet();
    ASSERT_NE(edit, nullptr);
    // A blank rename returns false and shows the same notice. processEvents lets any queued reload
    // of the list run before the list is checked for the old name.
    EXPECT_FALSE(edit->rename(0, "  "));
    EXPECT_TRUE(edit->notice()->isVisible());
    EXPECT_EQ(edit->notice()->text(), "A stored filter needs a name.");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->names(), QStringList{" spaced "}) << "the old name stays";
    edit->closeAction();
}

TEST_F(StoredFilterSheetsTest, TheListRenamesAndDeletesByName)
{
    store("first");
    store("second");
    store("third");
    EditedStoredFilters *sheet = editSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->names(), (QStringList{"first", "second", "third"}));
    EXPECT_EQ(sheet->dataview()->model()->rowCount(), 3);
    // With no row selected, the remove button is disabled and deleteAction removes nothing.
    EXPECT_FALSE(sheet->removeButton()->isEnabled()) << "nothing selected";
    sheet->deleteAction();
    EXPECT_EQ(model()->storedFilters().names().size(), 3) << "delete does nothing without a selection";

    // Typed in place; Close hands the name being typed over before the sheet ends.
    QTableView *table = sheet->dataview();
    // Row 1 holds "second". Its in-place editor is found through indexWidget once edit opens it,
    // and closeAction must hand over "2nd" before the sheet ends, without Return being pressed.
    table->selectRow(1);
    EXPECT_TRUE(sheet->removeButton()->isEnabled());
    table->edit(table->model()->index(1, 0));
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(table->model()->index(1, 0)));
    ASSERT_NE(editor, nullptr);
    editor->setText("2nd");
    sheet->closeAction();
    EXPECT_EQ(model()->storedFilters().names(), (QStringList{"first", "2nd", "third"}));
    ASSERT_WAIT_FOR(sheetsGone());

    sheet = editSheet();
    ASSERT_NE(sheet, nullptr);
    // Removing row 0 ("first") leaves two names. The sheet's list already matches the stored names
    // right after the click.
    sheet->dataview()->selectRow(0);
    sheet->removeButton()->click();
    EXPECT_EQ(sheet->names(), (QStringList{"2nd", "third"})) << "read again after the change";
    EXPECT_EQ(model()->storedFilters().names(), (QStringList{"2nd", "third"}));

    // A name in use is the backend's to refuse; the list keeps what it kept.
    EXPECT_FALSE(sheet->rename(0, "third"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->names(), (QStringList{"2nd", "third"}));
    EXPECT_TRUE(fixture_->alerts().join("\n").contains("exists already"));

    // While the root is reserved under "busy", reloadList lists nothing. The reservation is
    // released before the sheet closes so teardown is not held up.
    ASSERT_TRUE(fixture_->client->reserveRoot("busy"));
    sheet->reloadList();
    EXPECT_TRUE(sheet->names().isEmpty()) << "nothing is listed while the root is busy";
    fixture_->client->releaseReservedRoot();
    sheet->closeAction();
}

TEST_F(StoredFilterSheetsTest, StoredFiltersAreSeenFromAnotherRoot)
{
    store("kept");
    EditedStoredFilters *sheet = editSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->rename(0, "kept and renamed"));
    sheet->closeAction();

    // A second fixture on the same file, opened after the rename, reads the renamed filter through
    // its own root. It then loads the filter there.
    ResultsetFixture other(sqliteTarget(folder_), 2000);
    ASSERT_TRUE(other.showTable("item"));
    EXPECT_EQ(other.controller->storedFilters().names(), QStringList{"kept and renamed"});
    other.controller->storedFilters().load("kept and renamed");
    ASSERT_TRUE(other.waitForIdle());
    // Loading applies id > 2 again, so two of the four rows remain and "2" is the only condition
    // value.
    EXPECT_EQ(other.controller->numberOfRowsInResultset(), 2) << "the stored condition applies";
    EXPECT_EQ(other.controller->filterAndSort().conditions().values(), QVariantList{"2"});
}

namespace
{
// The grid and its model over a table "item" (id 1 to 4, name "n1" to "n4") on each database.
class StoredFilterLoadTest : public ResultsetDatabaseTest
{
protected:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        // Stops when the base test skipped this database or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000);
        // execute's result is not checked, so a missing table on a fresh database does no harm.
        // run below must succeed.
        fixture_->root.execute("DROP TABLE item");
        ASSERT_TRUE(fixture_->root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
        for (int id = 1; id <= 4; ++id)
            ASSERT_TRUE(fixture_->root.run(QString("INSERT INTO item VALUES (%1, 'n%1')").arg(id)));
        ASSERT_TRUE(fixture_->showTable("item"));
        grid_.view()->resize(600, 300);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(model());
    }

    // The grid is unhooked from the model before fixture_ is reset. Since grid_ is declared before
    // fixture_, the fixture would otherwise be destroyed first while the grid still pointed at its
    // controller.
    void TearDown() override
    {
        if (fixture_)
            fixture_->waitForIdle();
        grid_.setResultsetController(nullptr);
        fixture_.reset();
    }

    ResultsetController *model() const { return fixture_->controller.get(); }
    void filter(const QString &column, const QString &operatorCode, const QString &value)
    {
        // One column, one operator, one value; the wait lets the new rows be read before the test
        // goes on.
        model()->filterAndSort().updateQuickFilterWithColumns({column}, {operatorCode}, {value});
        ASSERT_TRUE(fixture_->waitForIdle());
    }

    ResultsetViewController grid_;
    std::unique_ptr<ResultsetFixture> fixture_;
};

VORN_FOR_EVERY_DATABASE(StoredFilterLoadTest);
} // namespace

// A stored filter whose column was renamed since cannot be loaded: the rows shown stay those of the filter in
// force, and neither the model, the bar nor the stored filters name the one that failed as in force.
TEST_P(StoredFilterLoadTest, AFilterThatFailsToLoadIsNotShownAsTheOneInForce)
{
    // "over two" holds id > 2 (rows 3 and 4) and "by name" holds name = n4. Loading "over two"
    // last makes it current with two rows shown.
    ASSERT_NO_FATAL_FAILURE(filter("id", ">", "2"));
    ASSERT_TRUE(model()->storedFilters().store("over two"));
    ASSERT_NO_FATAL_FAILURE(filter("name", "=", "n4"));
    ASSERT_TRUE(model()->storedFilters().store("by name"));
    model()->storedFilters().load("over two");
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_EQ(model()->numberOfRowsInResultset(), 2);
    ASSERT_EQ(model()->storedFilters().current(), "over two");

    ResultsetFixture other(target_, 2000);
    // Another root renames the column, so "by name" now filters on a column that no longer exists.
    ASSERT_TRUE(other.root.run("ALTER TABLE item RENAME COLUMN name TO label"));
    // Alerts are counted first so the check below sees only the ones the failed load adds.
    const qsizetype alerts = fixture_->alerts().size();
    model()->storedFilters().load("by name");
    ASSERT_TRUE(fixture_->waitForIdle());
    // processEvents lets queued updates of the bar and grid run before they are read.
    QCoreApplication::processEvents();

    EXPECT_GT(fixture_->alerts().size(), alerts) << "the failure is told";
    EXPECT_EQ(model()->storedFilters().current(), "over two");
    EXPECT_EQ(model()->filterAndSort().conditions().columns(), QVariantList{"id"});
    EXPECT_EQ(model()->filterAndSort().conditions().values(), QVariantList{"2"});
    EXPECT_EQ(grid_.quickFilterController()->columns(), QVariantList{"id"});
    EXPECT_EQ(grid_.tableModel()->rowCount(), 2);
    // The grid's first row still shows "3", the lowest id above two.
    EXPECT_EQ(grid_.tableModel()->index(0, 1).data().toString(), "3") << "the rows of the filter in force";
    // The rows stay those of a filter that can be changed and refreshed.
    ASSERT_NO_FATAL_FAILURE(filter("id", ">", "3"));
    // id > 3 leaves only the row with id 4.
    EXPECT_EQ(model()->numberOfRowsInResultset(), 1);
}
