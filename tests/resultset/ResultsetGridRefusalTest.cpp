// A row the database refuses, in the result grid offscreen over a table keyed by text with a CHECK
// constraint, on SQLite and the PostgreSQL and MariaDB test servers: its typed cell is marked with the
// database's reason, the row keeps the selection against clicks as against keys, and Escape or the
// context menu's Cancel Edit drop the change and show the stored values again.
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace
{

const QString table = QStringLiteral("grid_refusal");

class ResultsetGridRefusalTest : public ResultsetDatabaseTest
{
protected:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000);
        // The DROP goes through execute and its result is not checked, so setup goes on when the
        // table does not exist yet.
        fixture_->root.execute("DROP TABLE " + table);
        // The CHECK on qty is what refuses -5 in refuseB, and the text key is what refuses a
        // second 'a' in ARefusedNewRecordGoesWithEscape.
        ASSERT_TRUE(fixture_->root.run("CREATE TABLE " + table +
                                       " (code VARCHAR(10) PRIMARY KEY, qty INTEGER CHECK (qty >= 0),"
                                       " note VARCHAR(40))"));
        // Row b, with qty 2, is the one the tests edit, so 2 is the stored value expected back
        // after a cancel.
        ASSERT_TRUE(fixture_->root.run("INSERT INTO " + table +
                                       " VALUES ('a', 1, 'x'), ('b', 2, NULL), ('c', 3, '')"));
        ASSERT_TRUE(fixture_->showTable(table));
        // The view is sized, shown and exposed so that key clicks, mouse clicks and visualRect act
        // on real geometry.
        grid_.view()->resize(800, 400);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(fixture_->controller.get());
        // Column 0 holds the row number, which the tests read as index(row, 0), so the first table
        // column, code, must be column 1.
        ASSERT_EQ(column("code"), 1);
        // The rows show in insertion order, so grid row 1 is b and the row after it is c.
        ASSERT_EQ(cell(1, column("code")), "b");
    }

    void TearDown() override
    {
        // The grid lets go of the controller, which the fixture owns, before the fixture is
        // destroyed.
        grid_.setResultsetController(nullptr);
        // fixture_ is null when SetUp returned early for a skipped database.
        if (fixture_)
            fixture_->document.grid = nullptr;
        fixture_.reset();
    }

    QTableView *grid() const { return grid_.tableView(); }
    int column(const QString &name) const { return grid_.tableModel()->columnForIdentifier(name); }
    QModelIndex index(int row, const QString &name) const
    {
        return grid_.tableModel()->index(row, column(name));
    }
    QString cell(int row, int column) const
    {
        return grid_.tableModel()->index(row, column).data().toString();
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &selected : grid()->selectionModel()->selectedRows())
            rows << selected.row();
        return rows;
    }
    // This reads through a fresh fixture with its own connection, so it returns what the database
    // holds rather than what the grid shows; its result rows count from 1.
    QString stored(const QString &code) const
    {
        ResultsetFixture reader(target_, 10);
        EXPECT_TRUE(reader.show("SELECT qty FROM " + table + " WHERE code = '" + code + "'"));
        return reader.controller->objectValueForColumn(reader.controller->columnNames().value(0), 1)
            .toString();
    }

    // Types -5 into b's quantity and leaves the row with Down, as a user does; the database refuses it.
    void refuseB()
    {
        grid()->setFocus();
        grid()->selectRow(1);
        const QModelIndex qty = index(1, "qty");
        grid()->setCurrentIndex(qty);
        // The editor takes focus, which is how it is found on the next line.
        grid()->edit(qty);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // Selecting all first makes the typing replace "2", giving "-5" rather than "2-5".
        editor->selectAll();
        QTest::keyClicks(editor, "-5");
        grid()->setFocus(); // hands the text over
        // Leaving the row is what writes it. The controller counts rows from 1, so grid row 1 is
        // controller row 2, and it stays the editing row after the refusal.
        QTest::keyClick(grid(), Qt::Key_Down);
        ASSERT_EQ(fixture_->controller->editingRowNumber(), 2) << "the database took -5";
        // The refusal keeps the selection on b instead of moving it down to c.
        ASSERT_EQ(selectedRows(), QList<int>{1});
        ASSERT_EQ(cell(1, column("qty")), "-5");
    }

    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetViewController grid_;
};

} // namespace

TEST_P(ResultsetGridRefusalTest, TheRefusedCellIsMarkedWithTheDatabasesReason)
{
    ASSERT_NO_FATAL_FAILURE(refuseB());
    const QString reason = index(1, "qty").data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(index(1, "qty").data(ResultsetTableModel::RefusedRole).toBool());
    EXPECT_FALSE(index(1, "note").data(ResultsetTableModel::RefusedRole).toBool()) << "not typed into";
    EXPECT_FALSE(index(0, "qty").data(ResultsetTableModel::RefusedRole).toBool());
    // The row's number says so too, with the same reason.
    const QModelIndex number = grid_.tableModel()->index(1, 0);
    EXPECT_TRUE(number.data(ResultsetTableModel::RefusedRole).toBool());
    EXPECT_EQ(number.data(Qt::ToolTipRole).toString(), reason);
    EXPECT_FALSE(reason.isEmpty());
    // The tool tip must carry the database's own words, not a generic code.
    EXPECT_NE(reason, "INVALID_INPUT");
    // The alert can come after the key click returns, so the test waits for it.
    ASSERT_WAIT_FOR(!fixture_->alerts().isEmpty());
    EXPECT_TRUE(fixture_->alerts().last().contains(reason)) << fixture_->alerts().last().toStdString();

    // Refused again: marked again; a new value is no longer refused, and is written when the row is left.
    QTest::keyClick(grid(), Qt::Key_Down);
    // The second Down writes the row again, and the new refusal puts the mark back.
    EXPECT_TRUE(index(1, "qty").data(ResultsetTableModel::RefusedRole).toBool());
    grid()->edit(index(1, "qty"));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "7");
    grid()->setFocus();
    // The mark is cleared as soon as the new text reaches the model, before the row is written.
    EXPECT_FALSE(index(1, "qty").data(ResultsetTableModel::RefusedRole).toBool());
    QTest::keyClick(grid(), Qt::Key_Down);
    // An editing row of -1 means the write was taken.
    EXPECT_EQ(fixture_->controller->editingRowNumber(), -1);
    EXPECT_FALSE(index(1, "qty").data(ResultsetTableModel::RefusedRole).toBool());
    EXPECT_EQ(stored("b"), "7");
}

TEST_P(ResultsetGridRefusalTest, ARefusedEditIsDroppedWithEscapeOrCancelEdit)
{
    // Both ways run one after the other on the same fixture; each starts again with refuseB, which
    // reselects row 1.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Escape", [this] { QTest::keyClick(grid(), Qt::Key_Escape); }},
        {"the context menu's Cancel Edit",
         [this] {
             // The caller owns the returned menu, and the unique_ptr frees it when the lambda
             // ends.
             std::unique_ptr<QMenu> menu(
                 grid_.dragAndDroppableTableViewNeedsMenuForRow(nullptr, 1, column("note"), false));
             ASSERT_NE(menu, nullptr);
             QAction *cancel = nullptr;
             for (QAction *action : menu->actions())
                 cancel = action->text() == "Cancel Edit" ? action : cancel;
             ASSERT_NE(cancel, nullptr);
             ASSERT_TRUE(cancel->isEnabled());
             cancel->trigger();
         }},
    };
    for (const auto &[way, leave] : ways) {
        SCOPED_TRACE(way);
        ASSERT_NO_FATAL_FAILURE(refuseB());
        // Both cancel actions are enabled while a refused edit is pending, and cancel: is expected
        // to be disabled once it is dropped.
        EXPECT_TRUE(grid_.validateAction("cancel:"));
        EXPECT_TRUE(grid_.validateAction("cancelOperation:"));
        leave();
        EXPECT_EQ(fixture_->controller->editingRowNumber(), -1);
        // The cell shows b's stored 2 again, not the typed -5.
        EXPECT_EQ(cell(1, column("qty")), "2");
        EXPECT_FALSE(index(1, "qty").data(ResultsetTableModel::RefusedRole).toBool());
        EXPECT_EQ(selectedRows(), QList<int>{1});
        EXPECT_FALSE(grid_.validateAction("cancel:"));
        // Free to move on; the database never had -5.
        QTest::keyClick(grid(), Qt::Key_Down);
        // With nothing refused, Down moves the selection as usual.
        EXPECT_EQ(selectedRows(), QList<int>{2});
        EXPECT_EQ(stored("b"), "2");
    }
}

TEST_P(ResultsetGridRefusalTest, ARefusedNewRecordGoesWithEscape)
{
    // A new record whose key is taken already.
    grid()->setFocus();
    grid()->selectRow(1);
    // The new row is put at the selected position, row 1, and pushes b down. Its key editor opens
    // with focus, so the row count becomes 4.
    grid_.addRow(nullptr);
    ASSERT_EQ(grid_.tableModel()->rowCount(), 4);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // 'a' is already the key of row 0, so the insert breaks the primary key.
    QTest::keyClicks(editor, "a");
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Down);
    ASSERT_TRUE(grid_.hasRefusedEdit()) << "the database took a second key a";
    EXPECT_EQ(selectedRows(), QList<int>{1});
    // The refused cell is the new row's key, now at row 1.
    EXPECT_TRUE(index(1, "code").data(ResultsetTableModel::RefusedRole).toBool());

    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_FALSE(grid_.hasRefusedEdit());
    EXPECT_EQ(fixture_->controller->editingRowNumber(), -1);
    // Escape removes the unwritten row, and b is back at row 1.
    ASSERT_EQ(grid_.tableModel()->rowCount(), 3);
    EXPECT_EQ(cell(1, column("code")), "b");
    // The existing row a keeps its quantity of 1.
    EXPECT_EQ(stored("a"), "1");
}

TEST_P(ResultsetGridRefusalTest, AClickElsewhereKeepsTheRefusedRowSelected)
{
    ASSERT_NO_FATAL_FAILURE(refuseB());
    const QPoint onC = grid()->visualRect(index(2, "note")).center();
    // The point lies 40 pixels below the last row, on empty viewport.
    const QPoint belowTheRows(onC.x(), grid()->visualRect(index(2, "note")).bottom() + 40);
    for (const QPoint &at : {onC, belowTheRows}) {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(selectedRows(), QList<int>{1});
        EXPECT_EQ(grid()->currentIndex().row(), 1);
        // The refused write is still pending, so the controller keeps editing row 2.
        EXPECT_EQ(fixture_->controller->editingRowNumber(), 2);
    }
    // A click within the row stays in it.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid()->visualRect(index(1, "note")).center());
    // A click inside the refused row still moves the current cell within it.
    EXPECT_EQ(grid()->currentIndex(), index(1, "note"));
    EXPECT_EQ(selectedRows(), QList<int>{1});
}

// The suite is instantiated once for each database the support code provides.
VORN_FOR_EVERY_DATABASE(ResultsetGridRefusalTest);
