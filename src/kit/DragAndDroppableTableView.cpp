/*
 * A table view whose drags of cells go through a delegate. The model writes the mime data, and the
 * delegate turns it into an item source that gives the drag image. While the drag runs, two
 * overlay widgets on the viewport fade in around the dragged cells. dragIndexes runs the drag to
 * its end, with begin, move and end hooks reporting to the delegate, which also supplies cell
 * menus and decides what Escape does.
 */
#include "kit/DragAndDroppableTableView.h"

#include "kit/DragAndDropItem.h"
#include "kit/DragAndDropItemSource.h"
#include "kit/DragAndDroppableTableViewOtherView.h"
#include "kit/DragAndDroppableTableViewSourceView.h"
#include "kit/WatchedDrag.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QScrollBar>

// Drag enabled so that a press-and-move on selected cells reaches startDrag.
DragAndDroppableTableView::DragAndDroppableTableView(QWidget *parent) : QTableView(parent)
{
    setDragEnabled(true);
}

DragAndDroppableTableView::~DragAndDroppableTableView() = default;

// Spans from the higher row's top to the lower row's bottom, clipped to the column, then narrowed
// by 1 pixel, or 3 for the last column. Example: rows at y 40 and 100, each 20 high, column at x
// 200 and 100 wide: a cell at 200,40 sized 99x80, or 97x80.
QRectF DragAndDroppableTableView::highlightTargetRect(const QRectF &columnRect, const QRectF &firstRowRect,
                                                      const QRectF &lastRowRect, bool isLastColumn)
{
    const double top = std::min(firstRowRect.y(), lastRowRect.y());
    const double bottom = std::max(firstRowRect.bottom(), lastRowRect.bottom());
    QRectF cell = QRectF(firstRowRect.x(), top, firstRowRect.width(), bottom - top).intersected(columnRect);
    if (isLastColumn)
        cell.setWidth(cell.width() - 2);
    cell.setWidth(cell.width() - 1);
    return cell;
}

// Matches the header text, and the first hit wins; the result is in unscrolled coordinates and as
// tall as all rows together, or empty without a model or a match.
QRectF DragAndDroppableTableView::columnRect(const QString &columnName) const
{
    if (!model())
        return {};
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (model()->headerData(column, Qt::Horizontal).toString() == columnName)
            return QRectF(columnViewportPosition(column) + horizontalOffset(), 0, columnWidth(column),
                          verticalHeader()->length());
    }
    return {};
}

void DragAndDroppableTableView::draggingSessionWillBegin(const DragAndDropItemSource &item)
{
    hideDragAndDropHighlight();
    // Sorted so first and last are the lowest and highest row numbers; the min and max below still
    // take the outermost edges if the rows are shown in another order.
    QList<int> rows = item.rowIndexes();
    std::sort(rows.begin(), rows.end());
    // Without rows or a model nothing is drawn, the delegate is not told, and scrolling stays on.
    if (rows.isEmpty() || !model())
        return;
    // Hides the selection colour so that only the overlays mark the dragged cells;
    // hideDragAndDropHighlight clears it again.
    setStyleSheet("QTableView { selection-background-color: transparent; }");
    const QRectF column = columnRect(item.columnName());
    const double pitch = rowHeight(rows.first());
    // Rows in document coordinates (unscrolled), as the column rectangle is.
    auto rowRect = [&](int row) {
        return QRectF(0, rowViewportPosition(row) + verticalOffset(), horizontalHeader()->length(),
                      rowHeight(row));
    };
    const QRectF first = rowRect(rows.first());
    const QRectF last = rowRect(rows.last());
    const double top = std::min(first.y(), last.y());
    const QRectF rowsRect(first.x(), top, first.width(), std::max(first.bottom(), last.bottom()) - top);
    const bool lastColumn =
        model()->headerData(model()->columnCount() - 1, Qt::Horizontal).toString() == item.columnName();
    const QRectF cell = highlightTargetRect(column, first, last, lastColumn);
    const QPointF delta(horizontalOffset(), verticalOffset());
    const QRectF visible(delta, QSizeF(viewport()->size()));

    // Covers the whole viewport and paints a path built from the visible area, the column and the
    // rows, fading from fully transparent to three-quarters opaque.
    otherView_ = new DragAndDroppableTableViewOtherView(viewport());
    otherView_->setGeometry(QRect(0, 0, viewport()->width(), viewport()->height()));
    otherView_->setPath(DragAndDroppableTableViewOtherView::cutOutPath(
        QRectF(QPointF(0, 0), visible.size()), column, rows, pitch, QPointF(delta.x(), delta.y() + 1)));
    sourceView_ = new DragAndDroppableTableViewSourceView(viewport());
    // Starts over the full width of the dragged rows, then shrinks onto the target cell.
    sourceView_->setGeometry(rowsRect.translated(-delta).toRect());
    sourceView_->setRows(rows);
    sourceView_->setRowHeight(float(pitch));
    otherView_->show();
    sourceView_->show();
    const QColor selected = palette().color(QPalette::Highlight);
    sourceView_->setContentColor(selected);
    sourceView_->setBorderColor(selected);
    otherView_->setColor(QColor::fromRgbF(1, 1, 1, 0));

    // Each animation is a child of its target, runs 200 ms and deletes itself when it stops, so
    // deleting an overlay also ends its animations.
    auto animate = [](QObject *target, const char *property, const QVariant &to) {
        auto *animation = new QPropertyAnimation(target, property, target);
        animation->setDuration(200);
        animation->setEndValue(to);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    animate(otherView_, "color", QColor::fromRgbF(1, 1, 1, 0.75));
    animate(sourceView_, "geometry", cell.translated(-delta).adjusted(-2, -2, 2, 2).toRect());
    animate(sourceView_, "contentColor", QColor::fromRgbF(229 / 255.0, 247 / 255.0, 237 / 255.0, 0.2));
    animate(sourceView_, "borderColor", QColor::fromRgbF(143 / 255.0, 201 / 255.0, 0.5066666666666667, 1.0));
    if (delegate_)
        delegate_->dragAndDroppableTableViewDragBegan(this);
    // The overlays are placed once in viewport coordinates, so scrolling during the drag would
    // leave them over the wrong cells.
    disableScroll_ = true;
}

// Only a modifier change asks the delegate to rewrite the mime data and rebuilds the drag image
// from it; the caller then sets the new image on the drag.
void DragAndDroppableTableView::draggingSessionMoved(QMimeData *pasteboard, Qt::KeyboardModifiers modifiers,
                                                     bool modifiersChanged)
{
    if (modifiersChanged && delegate_ && pasteboard) {
        delegate_->dragAndDroppableTableViewNeedsUpdatedPasteboard(this, pasteboard, modifiers);
        const std::unique_ptr<DragAndDropItemSource> item(
            delegate_->dragAndDroppableTableViewItemFromPasteboard(this, pasteboard));
        if (item)
            dragImage_ = DragAndDropItem::imageForDragAndDropItemSource(*item);
    }
    if (delegate_)
        delegate_->dragAndDroppableTableViewDragMoved(this);
}

void DragAndDroppableTableView::draggingSessionEnded()
{
    // The overlays go first, so the delegate hears of the end with the table already back to
    // normal.
    hideDragAndDropHighlight();
    if (delegate_)
        delegate_->dragAndDroppableTableViewDragEnded(this);
}

// Called both before a drag begins and after it ends; besides removing both overlays, it restores
// the style sheet and wheel scrolling.
void DragAndDroppableTableView::hideDragAndDropHighlight()
{
    delete sourceView_;
    setStyleSheet({});
    delete otherView_;
    disableScroll_ = false;
}

void DragAndDroppableTableView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    // Without a model, a selection or a delegate, the plain QTableView drag runs instead.
    if (!model() || indexes.isEmpty() || !delegate_) {
        QTableView::startDrag(supportedActions);
        return;
    }
    dragIndexes(indexes, supportedActions);
}

bool DragAndDroppableTableView::dragColumn(int column)
{
    // Fails without a model or a delegate, for a column out of range, or for an empty table.
    // Otherwise it drags every row of the column as a copy: 3 rows of column 2 give (0,2), (1,2)
    // and (2,2).
    if (!model() || !delegate_ || column < 0 || column >= model()->columnCount() || model()->rowCount() == 0)
        return false;
    QModelIndexList indexes;
    for (int row = 0; row < model()->rowCount(); ++row)
        indexes << model()->index(row, column);
    return dragIndexes(indexes, Qt::CopyAction);
}

// Callers check model and delegate first. Runs the whole drag before returning, and true means a
// drag ran, not that anything was dropped.
bool DragAndDroppableTableView::dragIndexes(const QModelIndexList &indexes, Qt::DropActions supportedActions)
{
    QMimeData *data = model()->mimeData(indexes); // the model writes the dragged item
    if (!data)
        return false;
    const std::unique_ptr<DragAndDropItemSource> item(
        delegate_->dragAndDroppableTableViewItemFromPasteboard(this, data));
    if (!item) {
        // The mime data is still ours here; once it is set on the QDrag, the drag owns it.
        delete data;
        return false;
    }
    dragImage_ = DragAndDropItem::imageForDragAndDropItemSource(*item);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(dragImage_);
    draggingSessionWillBegin(*item);
    execWatchedDrag(*drag, supportedActions, [&](Qt::KeyboardModifiers now, bool changed) {
        draggingSessionMoved(data, now, changed);
        if (changed)
            drag->setPixmap(dragImage_);
    });
    draggingSessionEnded();
    return true;
}

// Escape while editing closes the editor, taking the cell's index widget or else the focused
// widget as the editor; otherwise the delegate decides.
void DragAndDroppableTableView::cancelOperation()
{
    if (state() == QAbstractItemView::EditingState) {
        // Ends the edit and keeps the grid focused.
        if (QWidget *editor = indexWidget(currentIndex()) ? indexWidget(currentIndex()) : focusWidget())
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        setFocus();
        return;
    }
    if (delegate_)
        delegate_->cancelOperation(this);
}

void DragAndDroppableTableView::keyPressEvent(QKeyEvent *event)
{
    // The Menu key comes as a context menu event of its own; Shift+F10 is the other common key for it.
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (state() == QAbstractItemView::EditingState)
            cancelOperation();
        else if (!delegate_ || !delegate_->cancelOperation(this))
            event->ignore(); // travels on to the window
        return;
    }
    QTableView::keyPressEvent(event);
}

void DragAndDroppableTableView::wheelEvent(QWheelEvent *event)
{
    // Accepted so the wheel event does not go on to scroll a parent either.
    if (disableScroll_) {
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

void DragAndDroppableTableView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!delegate_)
        return;
    // A key's menu is the current cell's, shown on it: the position a key's event carries is the cell's
    // centre in the viewport taken as the grid's own, which points above the cell by the header's height.
    // A click's menu is the cell's under the pointer.
    int row = -1;
    int column = -1;
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = currentIndex();
        row = current.row();
        column = current.column();
        // An invalid current cell puts the menu at the viewport's top-left, with row and column
        // -1.
        global = viewport()->mapToGlobal(current.isValid() ? visualRect(current).center() : QPoint(0, 0));
    } else {
        const QPoint at = viewport()->mapFromGlobal(event->globalPos());
        row = rowAt(at.y());
        // Outside any cell, rowAt and columnAt give -1, which the delegate receives as is.
        column = columnAt(at.x());
    }
    if (QMenu *menu = delegate_->dragAndDroppableTableViewNeedsMenuForRow(this, row, column, false)) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    }
}

bool DragAndDroppableTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!QTableView::edit(index, trigger, event))
        return false;
    // The cell editor shows the delegate's menu for that cell, in edit mode.
    QWidget *editor = QApplication::focusWidget();
    // The focus widget counts as the editor only if it lies inside the viewport; row and column
    // are fixed when the edit opens.
    if (delegate_ && editor && viewport()->isAncestorOf(editor)) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        const int row = index.row();
        const int column = index.column();
        connect(editor, &QWidget::customContextMenuRequested, this,
                [this, editor, row, column](const QPoint &at) {
                    if (QMenu *menu =
                            delegate_->dragAndDroppableTableViewNeedsMenuForRow(this, row, column, true)) {
                        menu->setAttribute(Qt::WA_DeleteOnClose);
                        menu->popup(editor->mapToGlobal(at));
                    }
                });
    }
    return true;
}

// Stores the header texts in visual order, so moved columns keep the order shown; without a model
// the list is empty.
void DragAndDroppableTableView::encodeInferfaceState(QVariantMap &archive) const
{
    QStringList identifiers;
    if (model()) {
        for (int visual = 0; visual < horizontalHeader()->count(); ++visual)
            identifiers
                << model()->headerData(horizontalHeader()->logicalIndex(visual), Qt::Horizontal).toString();
    }
    archive.insert("DragAndDroppableTableView.columns", identifiers);
}

void DragAndDroppableTableView::decodeInferfaceState(const QVariantMap &)
{
    // The stored column order is not applied: the next result set may have other columns.
}
