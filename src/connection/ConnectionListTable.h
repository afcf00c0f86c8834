#pragma once

#include <QTableView>

// The table of saved connections: the keyboard moves from connection to connection. Home and End go to
// the first and the last connection, and a group's header row is passed over, as a click cannot select
// it either.
class ConnectionListTable : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // The first selectable row from row on in the direction step (+1 or -1); -1 when there is none.
    int selectableRowFrom(int row, int step) const;
};
