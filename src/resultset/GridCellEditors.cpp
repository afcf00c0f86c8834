#include "resultset/GridCellEditors.h"

#include "resultset/CellEditorControllerViewController.h"
#include "resultset/GridAccess.h"
#include "resultset/ResultsetCellDelegate.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

GridCellEditors::GridCellEditors(GridAccess &grid) : grid_(grid) {}

void GridCellEditors::replaceEditorText(const QString &text)
{
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        editor && grid_.tableView()->isAncestorOf(editor)) {
        editor->setText(text);
        // Chosen from the menu is as good as typed: the cell takes it.
        editor->setModified(true);
    }
}

void GridCellEditors::insertDate()
{
    if (ResultsetController *model = grid_.resultsetController())
        replaceEditorText(model->editorValues().dateValueForEditor());
}

void GridCellEditors::insertTime()
{
    if (ResultsetController *model = grid_.resultsetController())
        replaceEditorText(model->editorValues().timeValueForEditor());
}

void GridCellEditors::selectSequence(QObject *sender)
{
    const QStringList sequenceAndColumn =
        sender ? sender->property("representedObject").toStringList() : QStringList();
    ResultsetController *model = grid_.resultsetController();
    if (!model || sequenceAndColumn.size() != 2)
        return;
    const QString value =
        model->editorValues().sequenceValueForEditor(sequenceAndColumn[0], sequenceAndColumn[1]);
    if (!value.isNull())
        replaceEditorText(value);
}

void GridCellEditors::editInPopup(int row, int column)
{
    QTableView *table = grid_.tableView();
    ResultsetTableModel *rows = grid_.tableModel();
    const QModelIndex index = rows->index(row, column);
    ResultsetController *model = grid_.resultsetController();
    if (const std::optional<VornCell::Bytes> bytes = binaryValue(index)) {
        // Binary values are loaded from and saved to files: here they are read, in any result.
        preparePopup(true);
        popup_->setBinaryValue(bytes->size, bytes->first);
        popup_->runForTableView(table, row, column, rows->identifier(column));
        return;
    }
    const bool editable = grid_.mayEditCell(index);
    // A long value of a result that cannot be edited is still read whole there.
    if (!editable && !(model && !model->canEditResultSet() &&
                       ResultsetCellDelegate::needsPopupEditor(index.data(Qt::EditRole).toString())))
        return;
    if (editable &&
        !wholeTextKnown(index, [this](const QModelIndex &cell) { editInPopup(cell.row(), cell.column()); }))
        return;
    preparePopup(!editable);
    // After preparePopup: the text an open in-place editor handed over is the cell's now.
    popup_->setStringValue(index.data(ResultsetTableModel::EditorTextRole).toString());
    popup_->runForTableView(table, row, column, rows->identifier(column));
}

bool GridCellEditors::wholeTextKnown(const QModelIndex &index)
{
    return wholeTextKnown(index, [this](const QModelIndex &cell) { grid_.tableView()->edit(cell); });
}

bool GridCellEditors::wholeTextKnown(const QModelIndex &index,
                                     const std::function<void(const QModelIndex &)> &open)
{
    ResultsetController *model = grid_.resultsetController();
    if (!model || !index.isValid())
        return true;
    QPointer<QTableView> table(grid_.tableView());
    const QPersistentModelIndex cell(index);
    const QString column = grid_.tableModel()->identifier(index.column());
    return model->rowEdits().wholeTextsKnown(index.row() + 1, column, [table, cell, open] {
        // The user may have gone on meanwhile: only the cell still current opens.
        if (table && cell.isValid() && table->currentIndex() == cell && table->isVisible())
            open(cell);
    });
}

bool GridCellEditors::opensToRead(const QModelIndex &index) const
{
    return ResultsetCellDelegate::needsPopupEditor(index.data(Qt::EditRole).toString()) || binaryValue(index);
}

std::optional<VornCell::Bytes> GridCellEditors::binaryValue(const QModelIndex &index) const
{
    ResultsetController *model = grid_.resultsetController();
    if (!model || !index.isValid() || index.column() <= 0)
        return std::nullopt;
    return model->largeObjects().binaryValue(grid_.tableModel()->identifier(index.column()), index.row() + 1);
}

void GridCellEditors::preparePopup(bool readOnly)
{
    QTableView *table = grid_.tableView();
    if (!popup_) {
        popup_ = new CellEditorControllerViewController(table);
        popup_->setClosedWithUpdatedText([this](const std::optional<QString> &text) { popupClosed(text); });
    }
    // An open cell editor hands its text over first; the popup starts from it.
    table->setFocus();
    popup_->setReadOnly(readOnly);
}

void GridCellEditors::popupClosed(const std::optional<QString> &text)
{
    grid_.tableView()->setFocus();
    // A value nobody changed is not handed back.
    if (!text)
        return;
    const int row = popup_->editingRow();
    const QModelIndex index = grid_.tableModel()->index(row, popup_->editingColumn());
    ResultsetController *model = grid_.resultsetController();
    // A cell that may no longer be edited keeps its value.
    if (!model || !index.isValid() ||
        !model->rowEdits().shouldEditColumn(popup_->editingColumnName(), row + 1))
        return;
    grid_.tableModel()->setData(index, *text, Qt::EditRole);
}
