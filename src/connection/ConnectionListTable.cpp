#include "connection/ConnectionListTable.h"

QModelIndex ConnectionListTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A table's own Home and End stay in the row (its first and last column): here that moves nothing.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    if (!target.isValid())
        return target;
    const bool upwards =
        action == MoveUp || action == MovePageUp || action == MoveEnd || action == MovePrevious;
    const int step = upwards ? -1 : 1;
    int row = selectableRowFrom(target.row(), step);
    if (row < 0)
        row = selectableRowFrom(target.row(), -step);
    return row < 0 ? currentIndex() : model()->index(row, target.column());
}

int ConnectionListTable::selectableRowFrom(int row, int step) const
{
    for (; row >= 0 && row < model()->rowCount(); row += step) {
        if (model()->index(row, 0).flags() & Qt::ItemIsSelectable)
            return row;
    }
    return -1;
}
