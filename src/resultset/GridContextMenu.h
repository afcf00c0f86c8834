#pragma once

#include <QString>

class GridAccess;
class QMenu;
class QObject;

// The grid's context menu: refresh and the record commands (dropping the row's edit among them),
// copying the selected rows, and for a value of a table's searchable column the items that filter by it
// here or in a new tab or window (Ctrl, with Alt for a window); then the editors. Main thread.
class GridContextMenu
{
public:
    // The items' work ends with context.
    GridContextMenu(GridAccess &grid, QObject *context);

    // The menu for the cell (row and column of the grid; -1 where the point hits none); null for a cell
    // being typed into, which shows its own text menu, and where a row in edit cannot be left. The
    // caller takes it.
    QMenu *menuForCell(int row, int column, bool inEditMode);
    // Filters by the value a menu item carries: [element, column, value, add, modifiers].
    void selectFromContextMenu(QObject *sender);
    // A value as a menu title shows it: quoted, its middle cut out from 31 characters on.
    static QString shownMenuValue(const QString &value);

private:
    void addValueItems(QMenu *menu, int row, int column);

    GridAccess &grid_;
    QObject *context_;
};
