#pragma once

#include <QString>

class GridCellEditors;
class GridSheets;
class QTableView;
class QuickFilterController;
class ResultsetController;

// Which of the grid's commands its menus, keys and toolbar offer now: the filter and sort sheets,
// refreshing, selecting the grid or its quick filter, adding, duplicating, editing and deleting rows,
// cancelling an edit, copying rows, and typing a date, time or sequence value into the cell being
// typed into.
class GridCommandRules
{
public:
    // What the rules look at; rows is null while the grid shows no result.
    struct Grid {
        ResultsetController *rows;
        const QTableView &table;
        const GridSheets &sheets;
        const QuickFilterController &quickFilter;
        const GridCellEditors &cellEditors;
    };

    static bool enabled(const QString &action, const Grid &grid);
};
