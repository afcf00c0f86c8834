#include "resultset/GridKeys.h"

#include "resultset/GridAccess.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>

#include <functional>

GridKeys::GridKeys(GridAccess &grid) : grid_(grid) {}

bool GridKeys::keyPressed(QKeyEvent *event)
{
    QTableView *table = grid_.tableView();
    // Keys an open cell editor let pass are its own, not the grid's.
    if (QApplication::focusWidget() != table)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The grid would select the new row once more after the move: a refused row must hold it first.
    if (leavesRow(event->key(), modifiers) && !mayLeaveEditedRow())
        return true;
    const auto perform = [this](const char *action, const std::function<void()> &work) {
        if (grid_.validateAction(QLatin1String(action)))
            work();
        return true;
    };
    if (event->matches(QKeySequence::Copy))
        return perform("copy:", [this] { grid_.copy(nullptr); });
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_E)
        return editOrSayWhyNot();
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_I)
        return perform("editRecord:", [this] { grid_.editRecord(nullptr); });
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && grid_.resultsetController() &&
        grid_.resultsetController()->isPreloading()) {
        grid_.resultsetController()->stopReading();
        return true;
    }
    // An editor asked for and waiting for its whole dates and times opens no more.
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && grid_.resultsetController() &&
        grid_.resultsetController()->rowEdits().forgoEditorAwaitingRead())
        return true;
    if (modifiers == Qt::ControlModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End))
        return moveToEnd(event->key() == Qt::Key_End);
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Delete:
        return modifiers == Qt::NoModifier && perform("deleteRow:", [this] { grid_.deleteRow(nullptr); });
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (modifiers != Qt::NoModifier || table->currentIndex().column() <= 0)
            return false;
        // The rows of a result that cannot be edited show a long value whole, to read.
        if (!grid_.resultsetController() || !grid_.resultsetController()->canEditResultSet())
            return editOrSayWhyNot();
        if (event->key() == Qt::Key_F2)
            return false;
        table->edit(table->currentIndex());
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return moveCurrentCell(event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
    default:
        return false;
    }
}

bool GridKeys::editOrSayWhyNot()
{
    if (grid_.validateAction(QStringLiteral("edit:")))
        grid_.edit(nullptr);
    else if (grid_.resultsetController())
        grid_.mayEditCell(grid_.tableView()->currentIndex()); // tells why not
    return true;
}

bool GridKeys::moveCurrentCell(bool forward)
{
    QTableView *table = grid_.tableView();
    const QHeaderView *header = table->horizontalHeader();
    const QModelIndex current = table->currentIndex();
    const int rows = grid_.tableModel()->rowCount();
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
    const QModelIndex next = grid_.tableModel()->index(row, header->logicalIndex(visual));
    if (row == current.row()) {
        table->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    } else {
        table->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        // A row edit the database refused keeps the selection where it is.
        if (table->currentIndex().row() != row)
            return true;
    }
    table->scrollTo(next);
    return true;
}

// Ctrl+Home and Ctrl+End select the first or the last row alone, as a spreadsheet does: the grid's own
// Ctrl navigation would move the current cell and leave the selection where it was, so a following action
// (Ctrl+D, Ctrl+C, Delete) would take a row the user left.
bool GridKeys::moveToEnd(bool last)
{
    // The end of the result, not of the rows read so far: the rest is read (Escape stops it), then the
    // last row is selected, unless the user moved on meanwhile.
    QTableView *table = grid_.tableView();
    if (ResultsetController *model = grid_.resultsetController(); last && model)
        model->readToEnd(
            [this, table = QPointer<QTableView>(table), from = grid_.tableModel()->rowCount() - 1] {
                if (table && table->currentIndex().row() == from)
                    selectEndRow(true);
            });
    selectEndRow(last);
    return true;
}

void GridKeys::readToEndFromScrollBar(QScrollBar *scrollBar)
{
    QObject::connect(scrollBar, &QScrollBar::sliderReleased, scrollBar, [this, scrollBar] {
        if (ResultsetController *model = grid_.resultsetController();
            model && scrollBar->value() == scrollBar->maximum())
            model->readToEnd();
    });
}

void GridKeys::selectEndRow(bool last)
{
    QTableView *table = grid_.tableView();
    const int rows = grid_.tableModel()->rowCount();
    if (rows == 0)
        return;
    grid_.selectRowKeepingColumn(last ? rows - 1 : 0);
    table->scrollTo(table->currentIndex());
}

void GridKeys::currentCellChanged(const QModelIndex &current)
{
    QTableView *table = grid_.tableView();
    const QHeaderView *header = table->horizontalHeader();
    if (!current.isValid() || current.column() != 0 || header->count() < 2)
        return;
    table->selectionModel()->setCurrentIndex(
        grid_.tableModel()->index(current.row(), header->logicalIndex(1)), QItemSelectionModel::NoUpdate);
}

bool GridKeys::leavesRow(int key, Qt::KeyboardModifiers modifiers) const
{
    const int row = grid_.tableView()->currentIndex().row();
    const int last = grid_.tableModel()->rowCount() - 1;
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

bool GridKeys::mayLeaveEditedRow()
{
    const ResultsetController *model = grid_.resultsetController();
    const qint64 edited = model ? model->rowEdits().editingRowNumber() : -1;
    if (edited < 1 || grid_.endRowEdit())
        return true;
    grid_.selectRowKeepingColumn(int(edited - 1));
    return false;
}

bool GridKeys::mayPress(const QPoint &position)
{
    const ResultsetController *model = grid_.resultsetController();
    if (!model)
        return true;
    QTableView *table = grid_.tableView();
    const int pressed = table->rowAt(position.y());
    // An open cell editor hands its text over first: it belongs to the row being left.
    if (QWidget *editor = QApplication::focusWidget();
        editor && editor != table && table->isAncestorOf(editor) && pressed != table->currentIndex().row())
        table->setFocus();
    const qint64 edited = model->rowEdits().editingRowNumber();
    return pressed + 1 == edited || mayLeaveEditedRow();
}
