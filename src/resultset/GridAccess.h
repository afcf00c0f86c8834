#pragma once

#include <QString>

class QObject;
class QTableView;
class ResultsetController;
class ResultsetTableModel;

// What the parts of the result grid (its sheets, drags, menus, record editor and removals) need of the
// grid: its model, table and rows, the selection as the grid keeps it, and its own commands. Rows here
// are the grid's, counted from 0. Main thread.
class GridAccess
{
public:
    virtual ~GridAccess() = default;

    // The bound model; null while none is bound.
    virtual ResultsetController *resultsetController() const = 0;
    virtual QTableView *tableView() const = 0;
    virtual ResultsetTableModel *tableModel() const = 0;
    // The first selected row; -1 for none.
    virtual int selectedRow() const = 0;
    // The current cell's row while it is selected, else the first selected row.
    virtual int currentRow() const = 0;
    // Selects the row, the current cell staying in its column.
    virtual void selectRowKeepingColumn(int row) = 0;
    // Writes the row being edited, as leaving it does; false while it stays in edit.
    virtual bool endRowEdit() = 0;
    // The grid's commands, as its menus perform them.
    virtual bool validateAction(const QString &action) const = 0;
    virtual void cancel(QObject *sender) = 0;
    virtual void copy(QObject *sender) = 0;
    virtual void edit(QObject *sender) = 0;
    virtual void editRecord(QObject *sender) = 0;
    // The model's quick filter was set outside the bar: the bar shows it.
    virtual void reloadQuickFilterBar() = 0;
};
