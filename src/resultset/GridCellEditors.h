#pragma once

#include "client/VornCell.h"

#include <QModelIndex>
#include <QString>

#include <functional>
#include <optional>

class CellEditorControllerViewController;
class GridAccess;
class QObject;

// What a cell of the grid is given besides its in-place editor: the current date or moment, or the next
// value of a sequence, replacing the text being typed; and the popup editor for a long value, which
// starts from the cell's text (an open in-place editor hands its text over first) and, when it closes
// after the user changed the text, writes into the cell, unless the cell may no longer be edited by then.
// Main thread.
class GridCellEditors
{
public:
    explicit GridCellEditors(GridAccess &grid);

    void insertDate();
    void insertTime();
    // The sequence named by the sender's "representedObject" [sequence, column]; no value (the
    // connection busy or refused) leaves the typed text.
    void selectSequence(QObject *sender);
    // The popup editor for the cell (grid row and column); nothing for a cell that may not be edited. A
    // binary value opens to read, with its size and its bytes in hexadecimal.
    void editInPopup(int row, int column);
    // Whether an editor may open on the cell (grid row and column) now, as far as its text goes: a date or
    // time the grid shows in part opens on its whole value (RowEdits::wholeTextsKnown), read first where
    // it is not known; once read, the cell's line editor opens, if the cell is still the current one.
    bool wholeTextKnown(const QModelIndex &index);
    // Whether the popup shows the cell's value to read where it cannot be edited: a long text or a binary
    // value.
    bool opensToRead(const QModelIndex &index) const;
    // Made on first use; null before.
    CellEditorControllerViewController *popup() const { return popup_; }

private:
    void replaceEditorText(const QString &text);
    void preparePopup(bool readOnly);
    // As wholeTextKnown, opening with open once the whole text is read.
    bool wholeTextKnown(const QModelIndex &index, const std::function<void(const QModelIndex &)> &open);
    // The cell's binary value, when it holds one that is not NULL.
    std::optional<VornCell::Bytes> binaryValue(const QModelIndex &index) const;
    void popupClosed(const std::optional<QString> &text);

    GridAccess &grid_;
    CellEditorControllerViewController *popup_ = nullptr;
};
