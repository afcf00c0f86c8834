// Editing in the result grid over a real SQLite table, offscreen: new and copied records and where they
// go, Return moving on, removals from the context row (asked first, the removal being final), cancelling,
// and a NULL cell left untouched.
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Each test starts with a SQLite table called item of eight rows, ids 1 to 8 named n1 to n8, shown
// in a bound grid. Column 1 is the id and column 2 the name.
class ResultsetGridEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // folder_ is declared first, so the database's directory outlives the fixture.
        fixture_ = std::make_unique<ResultsetFixture>(sqliteTarget(folder_), 2000);
        ASSERT_TRUE(fixture_->root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
        for (int id = 1; id <= 8; ++id)
            ASSERT_TRUE(fixture_->root.run(QString("INSERT INTO item VALUES (%1, 'n%1')").arg(id)));
        ASSERT_TRUE(fixture_->showTable("item"));
        grid_.view()->resize(800, 400);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        // The document is told of the grid before the controller is bound, and TearDown undoes
        // these two steps in reverse.
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(fixture_->controller.get());
    }

    void TearDown() override
    {
        grid_.setResultsetController(nullptr);
        // fixture_ is null if SetUp stopped before it was made.
        if (fixture_)
            fixture_->document.grid = nullptr;
        // Destroys the fixture here, after the grid was unbound and while grid_ is still alive;
        // otherwise member destruction would destroy grid_ first.
        fixture_.reset();
    }

    QTableView *table() const { return grid_.tableView(); }
    QString cell(int row, int column) const
    {
        return grid_.tableModel()->index(row, column).data().toString();
    }
    // Lists the id column of every row in display order; a new record with no id yet shows as "".
    QStringList ids() const
    {
        QStringList shown;
        for (int row = 0; row < grid_.tableModel()->rowCount(); ++row)
            shown << cell(row, 1);
        return shown;
    }
    // Sorted so that the comparison does not depend on the order in which the rows were selected.
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : table()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }
    // A failed ASSERT in a void helper returns only from the helper. Selecting everything first
    // makes the typed keys replace the value instead of appending to it.
    void type(const QString &text)
    {
        ASSERT_TRUE(editor());
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
    }

    QTemporaryDir folder_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetViewController grid_;
};
} // namespace

TEST_F(ResultsetGridEditingTest, NewRecordsGoAtTheSelectedRowOrTheTop)
{
    // With nothing selected, a record can be added but none can be removed.
    EXPECT_TRUE(grid_.validateAction("addRow:"));
    EXPECT_FALSE(grid_.validateAction("deleteRow:"));
    // With no selection, the new record goes to row 0 and the row count goes from 8 to 9.
    grid_.addRow(nullptr);
    EXPECT_EQ(grid_.tableModel()->rowCount(), 9);
    EXPECT_EQ(selectedRows(), QList<int>{0});
    ASSERT_WAIT_FOR(editor() != nullptr);
    EXPECT_EQ(table()->currentIndex().column(), 1);
    type("20");
    QTest::keyClick(editor(), Qt::Key_Return);
    // editingRowNumber is -1 once no row is being edited. Return wrote the record and moved the
    // selection down to row 1.
    ASSERT_WAIT_FOR(fixture_->controller->editingRowNumber() == -1);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    EXPECT_EQ(ids().mid(0, 3), (QStringList{"20", "1", "2"}));

    // With row 5 selected the copy becomes row 5 and the old row 5 moves to 6.
    table()->selectRow(5);
    // After the new top row, row 5 is id 5. The copy keeps the name n5 but has no id.
    grid_.duplicate(nullptr);
    EXPECT_EQ(selectedRows(), QList<int>{5});
    EXPECT_EQ(cell(5, 2), "n5");
    EXPECT_EQ(cell(5, 1), "");
    EXPECT_EQ(cell(6, 1), "5");
    ASSERT_WAIT_FOR(editor() != nullptr);
    type("50");
    QTest::keyClick(editor(), Qt::Key_Return);
    ASSERT_WAIT_FOR(fixture_->controller->editingRowNumber() == -1);
    // 20 sits at the top from the first add, and 50 sits between 4 and 5 from the copy.
    EXPECT_EQ(ids(), (QStringList{"20", "1", "2", "3", "4", "50", "5", "6", "7", "8"}));
}

// "Scroll to new rows": on (also when never set), the grid moves to the new record at the top and opens
// it for typing; off, the grid stays where the user scrolled, and nothing out of sight takes the keys.
TEST_F(ResultsetGridEditingTest, ANewRecordScrollsIntoViewOnlyWhenThePreferenceSaysSo)
{
    // Adds 72 more rows, 80 in all, so the grid can scroll.
    for (int id = 9; id <= 80; ++id)
        ASSERT_TRUE(fixture_->root.run(QString("INSERT INTO item VALUES (%1, 'n%1')").arg(id)));
    struct Case {
        QVariant preference; // invalid: never set
        bool scrolls;
    };
    // The cases are unset, on and off. The last case leaves the preference off for the part after
    // the loop.
    const Case cases[] = {{QVariant(), true}, {true, true}, {false, false}};
    UserDefaults &defaults = UserDefaults::standard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preference.toString().toStdString());
        if (c.preference.isValid())
            defaults.setObject(c.preference, PreferenceKey::resultSetScroll);
        else
            defaults.removeObjectForKey(PreferenceKey::resultSetScroll);
        // Showing the table again and resetting the grid reloads it, so each pass starts from the
        // same 80 rows.
        ASSERT_TRUE(fixture_->showTable("item"));
        grid_.resultsetReset();
        table()->clearSelection();
        ASSERT_WAIT_FOR(table()->verticalScrollBar()->maximum() > 0);
        // Scrolling half-way down puts row 0 out of sight.
        table()->verticalScrollBar()->setValue(table()->verticalScrollBar()->maximum() / 2);
        const int scrolled = table()->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0);

        grid_.addRow(nullptr);
        QApplication::processEvents();
        // editingRowNumber counts from 1, so the new record at model row 0 reads 1.
        ASSERT_EQ(fixture_->controller->editingRowNumber(), 1);
        EXPECT_EQ(selectedRows(), QList<int>{0});
        if (c.scrolls) {
            EXPECT_EQ(table()->verticalScrollBar()->value(), 0);
            ASSERT_WAIT_FOR(editor() != nullptr);
        } else {
            EXPECT_EQ(table()->verticalScrollBar()->value(), scrolled);
            EXPECT_EQ(editor(), nullptr) << "no editor out of sight";
        }
        // Cancelling removes the new record again, so each pass adds to the same rows.
        grid_.cancel(nullptr);
        ASSERT_EQ(fixture_->controller->editingRowNumber(), -1);
    }

    // Off, a record added at a selected row in sight opens for typing where it is.
    const int scrolled = table()->verticalScrollBar()->value();
    // The row at the vertical middle of the viewport is one that is in sight.
    const int shown = table()->rowAt(table()->viewport()->height() / 2);
    table()->selectRow(shown);
    ASSERT_EQ(table()->verticalScrollBar()->value(), scrolled);
    grid_.addRow(nullptr);
    ASSERT_WAIT_FOR(editor() != nullptr);
    EXPECT_EQ(table()->currentIndex().row(), shown);
    EXPECT_EQ(table()->verticalScrollBar()->value(), scrolled);
    grid_.cancel(nullptr);
    // Cleared so that later tests see the preference unset.
    defaults.removeObjectForKey(PreferenceKey::resultSetScroll);
}

// Return in the last row writes it and keeps it selected with the edited cell current: the next arrow key
// and F2 act on that row, never on the first row's key.
TEST_F(ResultsetGridEditingTest, ReturnInTheLastRowKeepsItsCellCurrent)
{
    // Waiting first means rowCount is read only after reading settles.
    ASSERT_TRUE(fixture_->waitForIdle());
    const int last = grid_.tableModel()->rowCount() - 1;
    table()->setFocus();
    table()->selectRow(last);
    const QModelIndex name = grid_.tableModel()->index(last, 2);
    table()->setCurrentIndex(name);
    QTest::keyClick(table(), Qt::Key_F2);
    // isAncestorOf tells the in-place editor apart from any other line edit that could hold focus.
    ASSERT_WAIT_FOR(editor() && table()->isAncestorOf(editor()));
    type("last");
    QTest::keyClick(editor(), Qt::Key_Return);
    // Waiting for last + 1 (the written row in the one-based count) and then for -1 follows the
    // write from start to end.
    ASSERT_WAIT_FOR(fixture_->controller->editingRowNumber() == last + 1);
    ASSERT_WAIT_FOR(fixture_->controller->editingRowNumber() == -1);
    EXPECT_EQ(cell(last, 2), "last");
    EXPECT_EQ(selectedRows(), QList<int>{last});
    EXPECT_EQ(table()->currentIndex(), name);

    // Down from the last row has nowhere to go, so the current cell and the selection stay.
    QTest::keyClick(table(), Qt::Key_Down);
    EXPECT_EQ(table()->currentIndex(), name);
    EXPECT_EQ(selectedRows(), QList<int>{last});
    QTest::keyClick(table(), Qt::Key_F2);
    ASSERT_WAIT_FOR(editor() && table()->isAncestorOf(editor()));
    type("again");
    QTest::keyClick(editor(), Qt::Key_Return);
    ASSERT_WAIT_FOR(fixture_->controller->editingRowNumber() == last + 1);
    ASSERT_WAIT_FOR(fixture_->controller->editingRowNumber() == -1);
    EXPECT_EQ(cell(last, 2), "again");
    // Row 0 being untouched shows that the second write went to the last row's key and not the
    // first row's.
    EXPECT_EQ(cell(0, 1), "1");
    EXPECT_EQ(cell(0, 2), "n1");

    // Up from there goes to the row above, as from any selected row.
    QTest::keyClick(table(), Qt::Key_Up);
    EXPECT_EQ(table()->currentIndex(), grid_.tableModel()->index(last - 1, 2));
}

TEST_F(ResultsetGridEditingTest, ContextRemovalTakesTheSelectionOnlyWhenClickedInside)
{
    // Rows 1 and 2 are selected, and the context row 6 lies outside them.
    table()->selectionModel()->select(grid_.tableModel()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table()->selectionModel()->select(grid_.tableModel()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Clicked outside the selection, only row 6 (id 7) is removed, and the question names one
    // record.
    grid_.deleteRowFromContext(6);
    ASSERT_TRUE(confirmRemoval("Remove 1 record from item?"));
    ASSERT_TRUE(fixture_->waitForIdle());
    // The row count drops from 8 to 7 once the removal is read back.
    ASSERT_WAIT_FOR(grid_.tableModel()->rowCount() == 7);
    EXPECT_EQ(ids(), (QStringList{"1", "2", "3", "4", "5", "6", "8"}));

    table()->clearSelection();
    table()->selectionModel()->select(grid_.tableModel()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table()->selectionModel()->select(grid_.tableModel()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 2 is inside the selection of rows 1 and 2, so both go: ids 2 and 3.
    grid_.deleteRowFromContext(2);
    ASSERT_TRUE(confirmRemoval("Remove 2 records from item?"));
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR(grid_.tableModel()->rowCount() == 5);
    EXPECT_EQ(ids(), (QStringList{"1", "4", "5", "6", "8"}));
    // The selection lands on row 1, which is now id 4.
    EXPECT_EQ(selectedRows(), QList<int>{1});
}

TEST_F(ResultsetGridEditingTest, CancelRestoresTheRowAndTwoSelectedRowsAreNotEdited)
{
    table()->selectRow(3);
    const QModelIndex name = grid_.tableModel()->index(3, 2);
    // Row 3 is id 4, with the name n4.
    table()->edit(name);
    ASSERT_WAIT_FOR(editor() != nullptr);
    type("typed");
    table()->setFocus(); // hands the text over
    // The model shows the typed text before anything has been written.
    EXPECT_EQ(cell(3, 2), "typed");
    EXPECT_TRUE(grid_.validateAction("cancel:"));
    // cancel puts the row back as it was read, keeps row 3 selected and ends the edit.
    grid_.cancel(nullptr);
    EXPECT_EQ(cell(3, 2), "n4");
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(fixture_->controller->editingRowNumber(), -1);

    // A new record cancelled goes again.
    grid_.addRow(nullptr);
    EXPECT_EQ(grid_.tableModel()->rowCount(), 9);
    grid_.cancel(nullptr);
    // The row count is back to 8 and row 3 is still id 4, so no row shifted.
    EXPECT_EQ(grid_.tableModel()->rowCount(), 8);
    EXPECT_EQ(cell(3, 1), "4");

    // Adding row 4 leaves two rows selected.
    table()->selectionModel()->select(grid_.tableModel()->index(4, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(selectedRows().size(), 2);
    table()->edit(grid_.tableModel()->index(4, 2));
    // Gives a deferred editor its chance to appear before checking that none did.
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(ResultsetGridEditingTest, AnUntouchedNullCellStaysNull)
{
    // Row 1 (id 2) gets a NULL name; showing the table again and resetting the grid reloads it.
    ASSERT_TRUE(fixture_->root.run("UPDATE item SET name = NULL WHERE id = 2"));
    ASSERT_TRUE(fixture_->showTable("item"));
    grid_.resultsetReset();
    table()->selectRow(1);
    table()->edit(grid_.tableModel()->index(1, 2));
    ASSERT_WAIT_FOR(editor() != nullptr);
    // Focus leaves the editor without anything having been typed.
    table()->setFocus();
    // Ending the edit succeeds, reserves nothing in the document, and the cell's data stays
    // invalid, meaning NULL rather than empty text.
    EXPECT_TRUE(fixture_->controller->shouldEndEdit());
    EXPECT_TRUE(fixture_->document.reservations.isEmpty());
    EXPECT_FALSE(grid_.tableModel()->index(1, 2).data().isValid());
}

TEST_F(ResultsetGridEditingTest, ThePopupEditorWritesOnCloseAndStartsEachCellWithoutUndo)
{
    table()->selectRow(2);
    table()->setCurrentIndex(grid_.tableModel()->index(2, 2));
    // edit(nullptr) opens the popup editor on the current cell, row 2's name n3.
    grid_.edit(nullptr);
    CellEditorControllerViewController *popup = grid_.cellEditor();
    ASSERT_TRUE(popup && popup->active());
    EXPECT_EQ(popup->stringValue(), "n3");
    // The popup starts with no undo history, and typing creates some.
    EXPECT_FALSE(popup->textView()->document()->isUndoAvailable());
    QTest::keyClicks(popup->textView(), " and more");
    EXPECT_TRUE(popup->textView()->document()->isUndoAvailable());
    // Hiding the popup writes its text into the cell.
    popup->hide();
    EXPECT_FALSE(popup->active());
    EXPECT_EQ(cell(2, 2), "n3 and more");

    // Another cell of the row being edited starts again without undo.
    table()->setCurrentIndex(grid_.tableModel()->index(2, 1));
    // Column 1 of row 2 is id 3; typing 9 appends to it, giving 39.
    grid_.edit(nullptr);
    ASSERT_TRUE(popup->active());
    EXPECT_FALSE(popup->textView()->document()->isUndoAvailable());
    QTest::keyClicks(popup->textView(), "9");
    popup->hide();
    EXPECT_EQ(cell(2, 1), "39");
    // Ending the row edit keeps both values written from the popup.
    ASSERT_TRUE(fixture_->controller->shouldEndEdit());
    EXPECT_EQ(cell(2, 1), "39");
    EXPECT_EQ(cell(2, 2), "n3 and more");
}
