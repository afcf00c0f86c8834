// The grid from the keyboard: a current cell that Left, Right, Tab and Shift+Tab move over the data
// columns, Return and F2 to type into it, Ctrl+E for the popup editor and Ctrl+I for the record editor,
// Delete to remove the selected rows and Escape to drop the row's edit. A mouse press outside a row in
// edit first ends that edit.
#include "resultset/ResultsetViewController.h"

#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

#include <functional>

void ResultsetViewController::setUpKeys()
{
    // Tab moves the current cell while there is a next one, then on to the next control.
    tableView_->setTabKeyNavigation(false);
    tableView_->installEventFilter(this);
    connect(tableModel_, &QAbstractItemModel::modelReset, this, [this] {
        connect(tableView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &ResultsetViewController::currentCellChanged, Qt::UniqueConnection);
    });
    connect(tableView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ResultsetViewController::currentCellChanged, Qt::UniqueConnection);
}

bool ResultsetViewController::gridKeyPressed(QKeyEvent *event)
{
    // Keys an open cell editor let pass are its own, not the grid's.
    if (QApplication::focusWidget() != tableView_)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The grid would select the new row once more after the move: a refused row must hold it first.
    if (leavesRow(event->key(), modifiers) && !mayLeaveEditedRow())
        return true;
    const auto perform = [this](const char *action, const std::function<void()> &work) {
        if (validateAction(QLatin1String(action)))
            work();
        return true;
    };
    if (event->matches(QKeySequence::Copy))
        return perform("copy:", [this] { copy(nullptr); });
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_E)
        return perform("edit:", [this] { edit(nullptr); });
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_I)
        return perform("editRecord:", [this] { editRecord(nullptr); });
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Delete:
        return modifiers == Qt::NoModifier && perform("deleteRow:", [this] { deleteRow(nullptr); });
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier || tableView_->currentIndex().column() <= 0)
            return false;
        tableView_->edit(tableView_->currentIndex());
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return moveCurrentCell(event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
    default:
        return false;
    }
}

bool ResultsetViewController::moveCurrentCell(bool forward)
{
    const QHeaderView *header = tableView_->horizontalHeader();
    const QModelIndex current = tableView_->currentIndex();
    const int rows = tableModel_->rowCount();
    if (rows == 0 || header->count() < 2)
        return false;
    // The row-number column stays first: data columns are visual 1 to count - 1.
    const int firstVisual = 1;
    const int lastVisual = header->count() - 1;
    int row = current.isValid() ? current.row() : 0;
    int visual = current.isValid() ? std::max(header->visualIndex(current.column()), firstVisual - 1) : 0;
    visual += forward ? 1 : -1;
    if (visual > lastVisual) {
        visual = firstVisual;
        ++row;
    } else if (visual < firstVisual) {
        visual = lastVisual;
        --row;
    }
    if (row < 0 || row >= rows)
        return false;
    const QModelIndex next = tableModel_->index(row, header->logicalIndex(visual));
    if (row == current.row()) {
        tableView_->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    } else {
        tableView_->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        // A row edit the database refused keeps the selection where it is.
        if (tableView_->currentIndex().row() != row)
            return true;
    }
    tableView_->scrollTo(next);
    return true;
}

void ResultsetViewController::currentCellChanged(const QModelIndex &current)
{
    const QHeaderView *header = tableView_->horizontalHeader();
    if (!current.isValid() || current.column() != 0 || header->count() < 2)
        return;
    tableView_->selectionModel()->setCurrentIndex(tableModel_->index(current.row(), header->logicalIndex(1)),
                                                  QItemSelectionModel::NoUpdate);
}

void ResultsetViewController::selectRowKeepingColumn(int row)
{
    const int column = std::max(tableView_->currentIndex().column(), 0);
    keepingEditedRow_ = true;
    tableView_->selectRow(row);
    tableView_->selectionModel()->setCurrentIndex(tableModel_->index(row, column),
                                                  QItemSelectionModel::NoUpdate);
    keepingEditedRow_ = false;
}

int ResultsetViewController::currentRow() const
{
    const QModelIndex current = tableView_->currentIndex();
    if (current.isValid() && tableView_->selectionModel()->isRowSelected(current.row()))
        return current.row();
    return selectedRow();
}

bool ResultsetViewController::leavesRow(int key, Qt::KeyboardModifiers modifiers) const
{
    const int row = tableView_->currentIndex().row();
    const int last = tableModel_->rowCount() - 1;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return row > 0;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        return row < last;
    case Qt::Key_Home:
        return modifiers & Qt::ControlModifier && row > 0;
    case Qt::Key_End:
        return modifiers & Qt::ControlModifier && row < last;
    default:
        return false;
    }
}

bool ResultsetViewController::mayLeaveEditedRow()
{
    const qint64 edited = resultsetController_ ? resultsetController_->rowEdits().editingRowNumber() : -1;
    if (edited < 1 || endRowEdit())
        return true;
    selectRowKeepingColumn(int(edited - 1));
    return false;
}

bool ResultsetViewController::mayPressOutsideEditedRow(const QPoint &position)
{
    if (!resultsetController_)
        return true;
    const int pressed = tableView_->rowAt(position.y());
    // An open cell editor hands its text over first: it belongs to the row being left.
    if (QWidget *editor = QApplication::focusWidget(); editor && editor != tableView_ &&
                                                       tableView_->isAncestorOf(editor) &&
                                                       pressed != tableView_->currentIndex().row())
        tableView_->setFocus();
    const qint64 edited = resultsetController_->rowEdits().editingRowNumber();
    return pressed + 1 == edited || mayLeaveEditedRow();
}
