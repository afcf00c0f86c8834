#pragma once

#include <QModelIndex>
#include <QPoint>

class GridAccess;
class QKeyEvent;
class QScrollBar;

// The grid from the keyboard: a current cell that Left, Right, Tab and Shift+Tab move over the data
// columns (never resting in the row-number column), Ctrl+Home and Ctrl+End to the first and last row, Return
// and F2 to type into it, Ctrl+E for the popup editor and Ctrl+I for the record editor, Ctrl+C to copy the
// rows and Delete to remove them. A key or a mouse press that leaves the row in edit first ends that edit; a
// refused one keeps the selection where it is (the grid moves it before it tells of the move). A cell that
// cannot be edited says why in the status. Main thread.
class GridKeys
{
public:
    explicit GridKeys(GridAccess &grid);

    // A key pressed while the grid has the keyboard; true when taken.
    bool keyPressed(QKeyEvent *event);
    // A press at the position in the table's viewport; false when it must not reach the grid.
    bool mayPress(const QPoint &position);
    // The current cell moves to the next or previous data column, from the last one on to the next row;
    // false at the end of the grid.
    bool moveCurrentCell(bool forward);
    void currentCellChanged(const QModelIndex &current);
    // The scroll bar dragged to its bottom asks for the end of the result, not for one more portion.
    void readToEndFromScrollBar(QScrollBar *scrollBar);

private:
    // The popup editor on the current cell, or the reason it cannot be edited.
    bool editOrSayWhyNot();
    bool moveToEnd(bool last);
    void selectEndRow(bool last);
    bool leavesRow(int key, Qt::KeyboardModifiers modifiers) const;
    bool mayLeaveEditedRow();

    GridAccess &grid_;
};
