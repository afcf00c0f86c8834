/*
 * An outline view whose clicks, arrow keys, Return, context-menu key and drops are decided through
 * a BrowserOutlineViewDelegate. Arrow keys pass over section rows via nextKeyRow. A Ctrl or Alt
 * press is remembered in modifiedPress_ and reaches the delegate on release only when released
 * over the same row. Without a delegate, plain clicks go to the base view, drops are refused, and
 * arrow keys may land on any element row.
 */
#include "browser/BrowserOutlineView.h"

#include "browser/BrowserOutlineModel.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace
{
// Ctrl opens in a new tab or window, Alt alone opens the info: neither selects.
bool isModifiedClick(Qt::KeyboardModifiers modifiers)
{
    // Any Ctrl or Alt bit counts, so Ctrl+Shift and Alt+Shift clicks are modified too.
    return modifiers & (Qt::ControlModifier | Qt::AltModifier);
}
} // namespace

BrowserOutlineView::BrowserOutlineView(QWidget *parent) : DragAndDroppableOutlineView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Drops count as copies and no indicator line is drawn; dragMoveEvent highlights the whole
    // target row instead.
    setDefaultDropAction(Qt::CopyAction);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setUniformRowHeights(true);
    // Rows never enter edit mode; keyPressEvent handles Return instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAnimated(true);
}

bool BrowserOutlineView::isSection(const QModelIndex &index) const
{
    // Sections are told apart by a model role, not by their depth in the tree.
    return index.isValid() && index.data(BrowserOutlineModel::IsSectionRole).toBool();
}

QModelIndex BrowserOutlineView::nextKeyRow(bool up) const
{
    QModelIndex row = currentIndex();
    // With no current row, moving down starts at the first row and tests that row itself; moving
    // up has nowhere to go.
    bool first = !row.isValid();
    if (first) {
        if (up || !model())
            return {};
        row = model()->index(0, 0);
    }
    // Walks rows as displayed, since indexAbove and indexBelow skip folded children. It passes
    // over sections and refused rows until a row qualifies or the list ends. Example: the first
    // element of section B is current and up is pressed; the walk reaches B's header, and if the
    // delegate says up leaves there, no row is returned.
    while (true) {
        if (!first)
            row = up ? indexAbove(row) : indexBelow(row);
        first = false;
        if (!row.isValid())
            return {};
        if (isSection(row)) {
            if (up && outlineDelegate_ && outlineDelegate_->outlineUpArrowLeavesAt(row))
                return {};
            continue;
        }
        if (!outlineDelegate_ || outlineDelegate_->outlineKeyMaySelect(row))
            return row;
    }
}

void BrowserOutlineView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A single folded ancestor cancels the scroll.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        if (!isExpanded(parent))
            return;
    }
    DragAndDroppableOutlineView::scrollTo(index, hint);
}

QModelIndex BrowserOutlineView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveUp && cursorAction != MoveDown)
        return DragAndDroppableOutlineView::moveCursor(cursorAction, modifiers);
    const QModelIndex next = nextKeyRow(cursorAction == MoveUp);
    // Returning the current index leaves the cursor where it is, so the key changes nothing.
    if (!next.isValid() || (outlineDelegate_ && !outlineDelegate_->outlineShouldSelect(next)))
        return currentIndex();
    return next;
}

void BrowserOutlineView::keyPressEvent(QKeyEvent *event)
{
    // The Menu key comes as a context menu event of its own; Shift+F10 is the other common key for it.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QModelIndex current = currentIndex();
        // With no current row the menu opens at the viewport's top-left corner.
        const QPoint at = current.isValid() ? visualRect(current).center() : QPoint(0, 0);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Return or Enter with no modifier other than the keypad flag counts; Shift+Return and
    // similar go to the base view.
    if (returnKey && !(event->modifiers() & ~Qt::KeypadModifier) && currentIndex().isValid() &&
        !isSection(currentIndex()) && outlineDelegate_) {
        outlineDelegate_->outlineReturnPressed(currentIndex());
        event->accept();
        return;
    }
    DragAndDroppableOutlineView::keyPressEvent(event);
}

void BrowserOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Cleared on every press, so an earlier modified press can never fire on a later release.
    modifiedPress_ = QPersistentModelIndex();
    if (event->button() == Qt::RightButton) {
        // The row the menu is for takes the keyboard's focus, so Return or a click loads it later; what
        // is selected, and loaded, stays as it is.
        if (index.isValid() && !isSection(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid() && !isSection(index) && outlineDelegate_) {
        if (isModifiedClick(event->modifiers())) {
            modifiedPress_ = index;
            event->accept();
            return;
        }
        // A click on the already-selected row goes to the base view without asking the delegate; a
        // refused unselected row swallows the click.
        if (!selectionModel()->isSelected(index) && !outlineDelegate_->outlineShouldSelect(index)) {
            event->accept();
            return;
        }
    }
    DragAndDroppableOutlineView::mousePressEvent(event);
}

void BrowserOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (modifiedPress_.isValid()) {
        // Releasing over another row sends nothing, but the release is still consumed.
        const bool same = index == QModelIndex(modifiedPress_);
        modifiedPress_ = QPersistentModelIndex();
        if (same && outlineDelegate_)
            outlineDelegate_->outlineModifiedClick(index, event->modifiers());
        event->accept();
        return;
    }
    DragAndDroppableOutlineView::mouseReleaseEvent(event);
}

void BrowserOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    // Every drag is followed, so that the rows can answer as the pointer moves over them.
    event->acceptProposedAction();
}

void BrowserOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    // The verdict is made per row as the pointer moves; dragEnterEvent accepted unconditionally
    // only so that these events arrive.
    const QModelIndex target = indexAt(event->position().toPoint());
    if (outlineDelegate_ && outlineDelegate_->outlineValidateDrop(event->mimeData(), target)) {
        event->setDropAction(Qt::CopyAction);
        // Accepting with the row's rectangle tells Qt the answer holds while the pointer stays
        // inside that row.
        event->accept(visualRect(target));
    } else {
        event->ignore();
    }
}

void BrowserOutlineView::dropEvent(QDropEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex target = indexAt(position);
    // Validated again before the delegate acts, since the drop point can differ from the last
    // move.
    if (outlineDelegate_ && outlineDelegate_->outlineValidateDrop(event->mimeData(), target) &&
        outlineDelegate_->outlineAcceptDrop(event->mimeData(), target, position, event->modifiers())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
