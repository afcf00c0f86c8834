#pragma once

#include <QString>

class CellEditorControllerViewController;
class GridAccess;
class QObject;

// What a cell of the grid is given besides its in-place editor: the current date or moment, or the next
// value of a sequence, replacing the text being typed; and the popup editor for a long value, which
// starts from the cell's text (an open in-place editor hands its text over first) and writes into the
// cell when it closes, unless the cell may no longer be edited by then. Main thread.
class GridCellEditors
{
public:
    explicit GridCellEditors(GridAccess &grid);

    void insertDate();
    void insertTime();
    // The sequence named by the sender's "representedObject" [sequence, column]; no value (the
    // connection busy or refused) leaves the typed text.
    void selectSequence(QObject *sender);
    // The popup editor for the cell (grid row and column); nothing for a cell that may not be edited.
    void editInPopup(int row, int column);
    // Made on first use; null before.
    CellEditorControllerViewController *popup() const { return popup_; }

private:
    void replaceEditorText(const QString &text);
    void popupClosed(const QString &text);

    GridAccess &grid_;
    CellEditorControllerViewController *popup_ = nullptr;
};
