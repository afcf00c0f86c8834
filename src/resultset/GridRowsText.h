#pragma once

#include <QString>

class QTableView;

// The selected rows of a result grid as tab-separated text: one line per row, the data columns in the
// order shown (the row-number column and hidden columns left out), each value as shown and NULL as an
// empty field. A value holding a tab, a line break or a double quote is quoted, its quotes doubled, as
// spreadsheets read it.
class GridRowsText
{
public:
    static QString selectedRows(const QTableView &table);
    // Copy takes the grid's selected rows wherever the keyboard is (a menu dismissed, a button), unless it
    // is in a field the user types into, which copies its own text.
    static bool copiesRows(const QTableView &table);
    static void copySelectedRows(const QTableView &table);
};
