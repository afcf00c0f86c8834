/*
 * Turns a set of grid rows into a removal on the model's row edits. removeRows checks that the
 * model can be edited and sorts the rows. It then removes them at once, or first asks through an
 * alert sheet when removalIsFinal() says the removal cannot be undone. removeRowsNow records the
 * lowest row, and rowRemoved() selects it once the model reports the removal, clamped to the new
 * last row.
 */
#include "resultset/GridRowRemoval.h"

#include "connection/ConnectedControllerDelegate.h"
#include "kit/DocumentAlertSheet.h"
#include "resultset/GridAccess.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "settings/ConnectionParameters.h"

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

// Rows of fully selected rows, in the selection model's order, not sorted.
QList<int> selectedRows(const QTableView &table)
{
    QList<int> rows;
    for (const QModelIndex &index : table.selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}
} // namespace

GridRowRemoval::GridRowRemoval(GridAccess &grid, QObject *context) : grid_(grid), context_(context) {}

void GridRowRemoval::removeSelectedRows()
{
    removeRows(selectedRows(*grid_.tableView()));
}

void GridRowRemoval::removeFromContext(int clickedRow)
{
    if (clickedRow < 0)
        return;
    QList<int> rows = selectedRows(*grid_.tableView());
    // A clicked row outside the selection is removed alone. With {2, 3} selected, a click on 5
    // gives {5}, a click on 3 gives {2, 3}.
    if (!rows.contains(clickedRow))
        rows = {clickedRow};
    removeRows(rows);
}

void GridRowRemoval::removeRows(QList<int> rows)
{
    ResultsetController *model = grid_.resultsetController();
    if (!model || !model->canEditResultSet() || rows.isEmpty())
        return;
    QTableView *table = grid_.tableView();
    // An open cell editor hands its text over first.
    if (QWidget *editor = QApplication::focusWidget(); editor && table->isAncestorOf(editor))
        table->setFocus();
    // Sorted so the first entry is the lowest row; for example {7, 2, 4} becomes {2, 4, 7}.
    std::sort(rows.begin(), rows.end());
    if (!removalIsFinal()) {
        removeRowsNow(rows);
        return;
    }
    const qsizetype count = rows.size();
    const QString name = model->tableName();
    // One row gets the singular question, any other count the plural.
    const QString question = count == 1 ? text("Remove 1 record from %1?").arg(name)
                                        : text("Remove %1 records from %2?").arg(count).arg(name);
    enum { Cancel, Remove };
    // The rows are those of this result: another one may have come while the question was open.
    DocumentAlertSheet::begin(
        table->window(), question, text("This cannot be undone."), {text("Cancel"), text("Remove")}, Cancel,
        [this, guard = QPointer<QObject>(context_), rows, asked = model->vornResultset()](int answer) {
            // The answer is dropped if the context has gone. It is also dropped if the grid now
            // shows a different VornResultset than the one the question was asked about.
            ResultsetController *shown = guard ? grid_.resultsetController() : nullptr;
            if (answer == Remove && shown && shown->vornResultset() == asked)
                removeRowsNow(rows);
        });
}

bool GridRowRemoval::removalIsFinal() const
{
    ResultsetController *model = grid_.resultsetController();
    // A new row not yet written is only dropped.
    const VornResultsetPtr resultset = model->vornResultset();
    // With no resultset, or while a new row is being added, removal is not final and nothing is
    // asked.
    if (!resultset || resultset->adding())
        return false;
    // Without a transaction the database keeps no way back; where the mode is not known, neither.
    ConnectedControllerDelegate *delegate = model->delegate();
    const ConnectionParametersPtr parameters =
        delegate ? delegate->connectedControllerWantsConnectionParameters(model) : nullptr;
    // Missing parameters count as final, as does any non-zero auto-commit value.
    return !parameters || parameters->autoCommit() != 0;
}

void GridRowRemoval::removeRowsNow(const QList<int> &rows)
{
    QList<qint64> modelRows;
    for (const int row : rows) {
        // A single row at or beyond the row count cancels the whole removal. With 5 rows, {1, 9}
        // removes nothing.
        if (row >= grid_.tableModel()->rowCount())
            return;
        modelRows << row + 1;
    }
    // Set before the removal call, so rowRemoved() finds it when the model reports back.
    rowAfterRemoval_ = rows.first();
    grid_.resultsetController()->rowEdits().removeRecordAtRows(modelRows);
}

void GridRowRemoval::rowRemoved()
{
    const int rows = grid_.tableModel()->rowCount();
    // Nothing is selected when no removal is running or the grid is now empty.
    if (rowAfterRemoval_ < 0 || rows == 0)
        return;
    // Clamped to the last row: removing row 4 of 5 leaves 4 rows, and min(4, 3) selects row 3.
    grid_.selectRowKeepingColumn(std::min(rowAfterRemoval_, rows - 1));
}
