#include "window/PaneKeyboardOrder.h"

#include "window/ContentSplitView.h"
#include "window/PaneViewController.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace
{

// The widgets of a pane that take the keyboard, in the window's current order. Those taking it only by a
// click (the browser's, so that a new window's keyboard starts in the editor) have their place in the
// chain too: Tab from them goes on to the next pane.
QList<QWidget *> tabStopsOf(QWidget *pane)
{
    QList<QWidget *> stops;
    QWidget *widget = pane;
    do {
        if ((widget == pane || pane->isAncestorOf(widget)) && widget->focusPolicy() != Qt::NoFocus &&
            !widget->focusProxy())
            stops << widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != pane);
    return stops;
}

bool canTakeKeyboard(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// Where the keyboard goes in the pane: the widget that had it last, else the first stop that shows.
QWidget *keyboardTargetIn(QWidget *pane)
{
    if (!pane->isVisible())
        return nullptr;
    if (QWidget *last = pane->focusWidget(); canTakeKeyboard(last) && pane->isAncestorOf(last))
        return last;
    for (QWidget *stop : tabStopsOf(pane)) {
        if (canTakeKeyboard(stop))
            return stop;
    }
    return nullptr;
}

} // namespace

PaneKeyboardOrder::PaneKeyboardOrder(QList<QWidget *> panes) : panes_(std::move(panes))
{
    panes_.removeAll(nullptr);
}

PaneKeyboardOrder PaneKeyboardOrder::of(const VornTabbedWindowController &controller)
{
    using Pane = VornTabbedWindowController::Pane;
    const ContentSplitView *content = controller.contentSplitView();
    return PaneKeyboardOrder(
        {controller.pane(Pane::Browser)->view(), controller.pane(Pane::SqlEditor)->view(),
         content ? content->contentView() : nullptr, controller.pane(Pane::InfoColumn)->view()});
}

void PaneKeyboardOrder::orderTabChain() const
{
    if (panes_.isEmpty())
        return;
    QList<QWidget *> stops;
    for (QWidget *pane : panes_) {
        if (pane->window() == panes_.first()->window())
            stops << tabStopsOf(pane);
    }
    for (qsizetype i = 0; i + 1 < stops.size(); ++i)
        QWidget::setTabOrder(stops[i], stops[i + 1]);
}

void PaneKeyboardOrder::moveKeyboard(int direction) const
{
    const qsizetype count = panes_.size();
    if (count == 0)
        return;
    const QWidget *focus = QApplication::focusWidget();
    qsizetype current = -1;
    for (qsizetype i = 0; i < count && current < 0; ++i) {
        if (focus && (focus == panes_[i] || panes_[i]->isAncestorOf(focus)))
            current = i;
    }
    const int step = direction < 0 ? -1 : 1;
    qsizetype index = current >= 0 ? current : (step > 0 ? count - 1 : 0);
    // The panes that are hidden, or show nothing that takes the keyboard, are passed over.
    for (qsizetype tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (index == current)
            return;
        if (QWidget *target = keyboardTargetIn(panes_[index])) {
            target->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}
