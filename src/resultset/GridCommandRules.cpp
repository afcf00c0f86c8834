/*
 * Decides, for a command's selector string, whether the grid offers it now, from the snapshot of
 * grid parts passed in Grid. The filter and sort sheets answer first for the actions they claim.
 * The rest are matched one by one against the result's controller, the table's current index and
 * selection, and the focused widget. Any action not matched is disabled.
 */
#include "resultset/GridCommandRules.h"

#include "kit/DragAndDroppableTableView.h"
#include "kit/DragAndDroppableTableViewOtherView.h"
#include "kit/DragAndDroppableTableViewSourceView.h"
#include "resultset/GridCellEditors.h"
#include "resultset/GridRowsText.h"
#include "resultset/GridSheets.h"
#include "resultset/QuickFilterController.h"
#include "resultset/ResultsetController.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

bool GridCommandRules::enabled(const QString &action, const Grid &grid)
{
    // When validateAction returns true, the answer is what it wrote into valid; a false return
    // passes the action on to the checks below.
    if (bool valid = false; grid.sheets.validateAction(action, &valid))
        return valid;
    ResultsetController *rows = grid.rows;
    const QTableView &table = grid.table;
    if (action == QLatin1String("refresh:"))
        return rows && rows->canRefresh();
    if (action == QLatin1String("selectResultset:"))
        return table.window() != nullptr && table.isVisible();
    if (action == QLatin1String("selectQuickFilter:"))
        return grid.quickFilter.canSelectQuickFilter();
    const bool editable = rows && rows->canEditResultSet();
    if (action == QLatin1String("addRow:"))
        return editable;
    // Column 0 is the row-number column, so editing needs a data cell. A result that cannot be
    // edited may still open a cell editor when opensToRead allows it for the current cell.
    if (action == QLatin1String("edit:"))
        return rows && table.currentIndex().column() > 0 &&
               (editable || grid.cellEditors.opensToRead(table.currentIndex()));
    if (action == QLatin1String("editRecord:"))
        return rows && table.selectionModel()->hasSelection();
    if (action == QLatin1String("duplicate:") || action == QLatin1String("deleteRow:"))
        return editable && table.selectionModel()->hasSelection();
    if (action == QLatin1String("cancel:") || action == QLatin1String("cancelOperation:")) {
        const auto *editing = qobject_cast<const DragAndDroppableTableView *>(&table);
        // Cancel is offered while a cell is being typed into (only when the table is a
        // DragAndDroppableTableView) or while the row edit has something to cancel.
        return rows && ((editing && editing->isEditingCell()) || rows->rowEdits().canCancel());
    }
    if (action == QLatin1String("copy:"))
        return GridRowsText::copiesRows(table);
    // These type into the line edit of the cell being edited, so they need the focus on a
    // QLineEdit inside the table.
    if (action == QLatin1String("insertDate:") || action == QLatin1String("insertTime:") ||
        action == QLatin1String("selectSequence:"))
        return qobject_cast<QLineEdit *>(QApplication::focusWidget()) &&
               table.isAncestorOf(QApplication::focusWidget());
    return false;
}
