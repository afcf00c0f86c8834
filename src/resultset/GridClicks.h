#pragma once

#include <QModelIndex>

class GridAccess;
class GridCellEditors;
class GridDrags;
class QObject;

// The grid's click rules: an Alt-click on a cell of the selected row opens the popup editor (a large
// object only beeps; a management view selects its row instead), and a double click types into the cell
// in place (a management view selects its row). A header dragged downwards drags its column out. The
// connections end with context. Main thread.
class GridClicks
{
public:
    GridClicks(GridAccess &grid, GridCellEditors &cellEditors, GridDrags &drags, QObject *context);

private:
    void clicked(const QModelIndex &index);
    void doubleClicked(const QModelIndex &index);

    GridAccess &grid_;
    GridCellEditors &cellEditors_;
};
