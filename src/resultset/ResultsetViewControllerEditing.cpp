// The grid's editing: cells typed into in place, rows that are written when the selection leaves them,
// rows the database refused, new and copied records, cancelling an edit, and the values and the popup
// editor a cell is given.
#include "resultset/ResultsetViewController.h"

#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ResultsetCellDelegate.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetFieldEditorMenu.h"
#include "resultset/ResultsetRowNumberDelegate.h"
#include "resultset/ResultsetTableModel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace
{
// Room kept visible left of a cell that starts editing near the grid's left edge.
const int leftMargin = 46;

// "Scroll to new rows", on unless the user turned it off.
bool scrollsToNewRows()
{
    const UserDefaults &defaults = UserDefaults::standard();
    return !defaults.contains(PreferenceKey::resultSetScroll) ||
           defaults.boolForKey(PreferenceKey::resultSetScroll);
}
} // namespace

void ResultsetViewController::setUpEditing()
{
    cellDelegate_ = new ResultsetCellDelegate(
        [this](const QModelIndex &index) { return mayEditCell(index) && cellEditors_.wholeTextKnown(index); },
        tableView_);
    tableView_->setItemDelegate(cellDelegate_);
    cellDelegate_->setEditorMenuItems([this](QMenu *menu, const QModelIndex &index) {
        ResultsetFieldEditorMenu::addEditModeItems(menu, resultsetController_,
                                                   tableModel_->identifier(index.column()), this);
    });
    cellDelegate_->setTooLongForLine(
        [this](const QModelIndex &index) { cellEditors_.editInPopup(index.row(), index.column()); });
    cellDelegate_->setTabbed([this](bool forward) {
        tableView_->setFocus();
        if (keys_.moveCurrentCell(forward))
            tableView_->edit(tableView_->currentIndex());
    });
    // Double clicks start editing through the click rules.
    tableView_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    clicks_ = std::make_unique<GridClicks>(static_cast<GridAccess &>(*this), cellEditors_, drags_, this);
    connect(cellDelegate_, &QAbstractItemDelegate::closeEditor, this, &ResultsetViewController::editorClosed);
    connect(tableModel_, &QAbstractItemModel::modelReset, this, [this] {
        connect(tableView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &ResultsetViewController::currentRowChanged, Qt::UniqueConnection);
    });
    connect(tableView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ResultsetViewController::currentRowChanged, Qt::UniqueConnection);
    if (auto *rowNumbers = qobject_cast<ResultsetRowNumberDelegate *>(tableView_->itemDelegateForColumn(0))) {
        rowNumbers->setEditedRowTest([this](int row) {
            return resultsetController_ && resultsetController_->rowEdits().editingRowNumber() == row + 1;
        });
    }
    // A typed value makes its row's number show the unsent change.
    connect(tableModel_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) { tableView_->update(tableModel_->index(topLeft.row(), 0)); });
}

bool ResultsetViewController::mayEditCell(const QModelIndex &index)
{
    if (!resultsetController_ || !index.isValid() || index.column() == 0)
        return false;
    if (tableView_->selectionModel()->selectedRows().size() >= 2)
        return false;
    const QString column = tableModel_->identifier(index.column());
    if (!resultsetController_->rowEdits().shouldEditColumn(column, index.row() + 1)) {
        resultsetController_->rowEdits().showEditRefusal(column, index.row() + 1); // the user tried
        return false;
    }
    QRect cell = tableView_->visualRect(index);
    if (cell.left() < leftMargin)
        cell.translate(-leftMargin, 0);
    const int left = tableView_->horizontalScrollBar()->value() + cell.left();
    if (cell.left() < 0)
        tableView_->horizontalScrollBar()->setValue(std::max(0, left));
    tableView_->scrollTo(index);
    return true;
}

int ResultsetViewController::selectedRow() const
{
    const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Leaving a row writes its edit (an edit begun without a change ends too, so the next row may start
// one); a row the database refuses keeps the selection.
void ResultsetViewController::currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    if (!resultsetController_ || keepingEditedRow_)
        return;
    const qint64 edited = resultsetController_->rowEdits().editingRowNumber();
    if (current.isValid() && current.row() + 1 == edited)
        return;
    if (!endRowEdit() && edited >= 1)
        selectRowKeepingColumn(int(edited - 1));
}

bool ResultsetViewController::endRowEdit()
{
    if (!resultsetController_)
        return true;
    const qint64 edited = resultsetController_->rowEdits().editingRowNumber();
    // A busy root is no refusal: the row is written once the root is free (a refusal kept from an earlier
    // write is not this one's).
    const bool busy = resultsetController_->vornRoot()->reserved();
    if (resultsetController_->rowEdits().shouldEndEdit()) {
        tableModel_->editEnded();
        tableModel_->rowChanged(int(edited - 1));
        return true;
    }
    const std::optional<RefusedEdit> &refused = resultsetController_->rowEdits().refusedEdit();
    if (!busy && refused)
        tableModel_->setRefusedEdit(int(refused->row - 1),
                                    tableModel_->columnForIdentifier(refused->columnName), refused->message);
    return false;
}

bool ResultsetViewController::hasRefusedEdit() const
{
    return resultsetController_ && tableModel_->refusedRow() >= 0;
}

QString ResultsetViewController::refusedEditMessage() const
{
    return hasRefusedEdit() ? tableModel_->refusalMessage() : QString();
}

void ResultsetViewController::editorClosed()
{
    if (cellDelegate_->endedWithReturn())
        QTimer::singleShot(0, this, &ResultsetViewController::endTableEditingUsingReturn);
}

void ResultsetViewController::endTableEditingUsingReturn()
{
    if (!resultsetController_)
        return;
    // The row the edit was in, wherever the selection went meanwhile.
    const qint64 edited = resultsetController_->rowEdits().editingRowNumber();
    const int row = edited >= 1 ? int(edited - 1) : currentRow();
    if (!endRowEdit() || row < 0 || row >= tableModel_->rowCount())
        return;
    // The next row; after the last one the edited row stays selected, its cell current, so the next key
    // goes on from the row the user sees, never from the first row's key.
    selectRowKeepingColumn(std::min(row + 1, tableModel_->rowCount() - 1));
}

void ResultsetViewController::addRow(QObject *sender)
{
    if (!resultsetController_ || !resultsetController_->canEditResultSet())
        return;
    const int position = std::max(0, selectedRow());
    const bool copy = sender && sender->property("duplicate").toBool();
    tableView_->setFocus();
    tableView_->closePersistentEditor(tableView_->currentIndex());
    const qint64 added = copy ? resultsetController_->rowEdits().duplicateRowAt(position + 1)
                              : resultsetController_->rowEdits().addRecordAtRow(position + 1);
    if (added < 0)
        return;
    const QPoint scrolled(tableView_->horizontalScrollBar()->value(),
                          tableView_->verticalScrollBar()->value());
    tableModel_->rowInserted(position);
    if (added > 0) {
        const QModelIndex first = tableModel_->index(position, 1);
        selectOnlyRow(int(added - 1), 1);
        if (!scrollsToNewRows()) {
            // The grid stays where the user scrolled; a cell out of sight is not typed into unseen.
            tableView_->horizontalScrollBar()->setValue(scrolled.x());
            tableView_->verticalScrollBar()->setValue(scrolled.y());
            if (!tableView_->viewport()->rect().contains(tableView_->visualRect(first)))
                return;
        }
        tableView_->edit(first);
    }
}

void ResultsetViewController::duplicate(QObject *)
{
    if (selectedRow() < 0)
        return;
    QObject copy;
    copy.setProperty("duplicate", true);
    addRow(&copy);
}

void ResultsetViewController::deleteRow(QObject *)
{
    removal_.removeSelectedRows();
}

void ResultsetViewController::deleteRowFromContext(int clickedRow)
{
    removal_.removeFromContext(clickedRow);
}

void ResultsetViewController::cancel(QObject *)
{
    if (!resultsetController_)
        return;
    const int selected = selectedRow();
    const qint64 edited = resultsetController_->rowEdits().editingRowNumber();
    const bool added =
        resultsetController_->vornResultset() && resultsetController_->vornResultset()->adding();
    // The typed text is dropped with the edit, not handed over.
    if (QWidget *editor = QApplication::focusWidget();
        editor && tableView_->isAncestorOf(editor) && editor != tableView_)
        cellDelegate_->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    if (!resultsetController_->rowEdits().cancel())
        return;
    tableModel_->editEnded();
    if (added && edited > 0)
        tableModel_->rowRemoved(int(edited - 1));
    else
        tableModel_->rowChanged(int(edited - 1));
    if (selected >= 0 && tableModel_->rowCount() > 0)
        selectRowKeepingColumn(std::min(selected, tableModel_->rowCount() - 1));
    tableView_->setFocus();
}

void ResultsetViewController::cancelOperation(QObject *sender)
{
    cancel(sender);
}

bool ResultsetViewController::cancelOperation(DragAndDroppableTableView *)
{
    if (!validateAction(QStringLiteral("cancel:")))
        return false;
    cancel(nullptr);
    return true;
}

void ResultsetViewController::edit(QObject *)
{
    const QModelIndex current = tableView_->currentIndex();
    if (current.isValid() && current.column() > 0)
        cellEditors_.editInPopup(current.row(), current.column());
}

void ResultsetViewController::setUpKeys()
{
    // Tab moves the current cell while there is a next one, then on to the next control.
    tableView_->setTabKeyNavigation(false);
    tableView_->installEventFilter(this);
    keys_.readToEndFromScrollBar(tableView_->verticalScrollBar());
    connect(tableModel_, &QAbstractItemModel::modelReset, this, [this] {
        connect(tableView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &ResultsetViewController::currentCellChanged, Qt::UniqueConnection);
    });
    connect(tableView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ResultsetViewController::currentCellChanged, Qt::UniqueConnection);
}

void ResultsetViewController::currentCellChanged(const QModelIndex &current)
{
    keys_.currentCellChanged(current);
}

// The row alone, whatever keys are held: the grid's own row selection adds to the selection while Ctrl is
// down (Ctrl+= for a new row, Ctrl+End), and a cell of two selected rows cannot be typed into.
void ResultsetViewController::selectOnlyRow(int row, int column)
{
    keepingEditedRow_ = true;
    tableView_->selectionModel()->setCurrentIndex(tableModel_->index(row, column),
                                                  QItemSelectionModel::NoUpdate);
    tableView_->selectionModel()->select(tableModel_->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    keepingEditedRow_ = false;
}

int ResultsetViewController::currentRow() const
{
    const QModelIndex current = tableView_->currentIndex();
    if (current.isValid() && tableView_->selectionModel()->isRowSelected(current.row()))
        return current.row();
    return selectedRow();
}
