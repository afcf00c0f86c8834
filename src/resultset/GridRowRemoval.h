#pragma once

#include <QList>

class GridAccess;
class QObject;

// Removing the grid's rows: the selected rows, or the clicked row alone when it lies outside the
// selection. Where a removal is final (auto-commit, or not known to be in a transaction) the user is
// asked first; a new row not yet written is only dropped. Once the rows have gone the row that took the
// first one's place is selected. Rows are the grid's, counted from 0. Main thread.
class GridRowRemoval
{
public:
    // The question's answer is dropped once context has gone.
    GridRowRemoval(GridAccess &grid, QObject *context);

    void removeSelectedRows();
    void removeFromContext(int clickedRow);
    // A row was removed from the model.
    void rowRemoved();
    // Another result came: no removal waits for its rows any more.
    void reset() { rowAfterRemoval_ = -1; }

private:
    void removeRows(QList<int> rows);
    bool removalIsFinal() const;
    void removeRowsNow(const QList<int> &rows);

    GridAccess &grid_;
    QObject *context_;
    // The row selected once the rows being removed have gone; -1 when no removal runs.
    int rowAfterRemoval_ = -1;
};
