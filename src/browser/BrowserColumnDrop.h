#pragma once

#include "elements/BrowserElement.h"

#include <QPoint>

#include <functional>

class BrowserDrops;
class QAction;
class QMenu;
class QMimeData;

// A grid column's filter dropped on an element row of the outline: a menu of the element's columns to
// drop it on (those a key or the name suggest first, the likeliest in bold), and the chosen column
// handed to the browser's drops; Ctrl opens the target in a new tab. Main thread.
class BrowserColumnDrop
{
public:
    // Chooses one of the menu's columns at the point; -1 when the menu was dismissed.
    using ColumnChooser = std::function<int(QMenu &menu, QAction *first, const QPoint &globalPosition)>;

    // The browser's drops, null while the pane has no browser.
    explicit BrowserColumnDrop(std::function<BrowserDrops *()> drops);

    // Tests choose without a menu of their own on the screen.
    void setColumnChooser(ColumnChooser chooser) { chooser_ = std::move(chooser); }
    // The data is a column's filter and the target an element.
    static bool mayDrop(const QMimeData *data, const BrowserElementPtr &target);
    // Offers the menu at the point; true when the drop was accepted.
    bool drop(const QMimeData *data, const BrowserElementPtr &target, const QPoint &globalPosition,
              Qt::KeyboardModifiers modifiers);

private:
    std::function<BrowserDrops *()> drops_;
    ColumnChooser chooser_;
};
