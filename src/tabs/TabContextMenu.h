#pragma once

#include <QList>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;
class TabbedDocument;

// The context menu of one tab: new and duplicate tab, connecting the tab's document when it is not
// connected, closing the tab, the window's own items for the tab, collecting all tabs and the tab
// preferences. The window-wide items go along the command router's chain from the window, as the
// menu bar's do.
class TabContextMenu
{
public:
    // What the menu asks of the window whose tab it is; context is the lifetime of the menu's
    // handlers.
    struct Window {
        QWidget *window = nullptr;
        QObject *context = nullptr;
        std::function<QList<TabbedDocument *>()> tabs;
        std::function<void(int)> activateTab;
        std::function<void(int)> closeTab;
        std::function<QList<QAction *>(int, QMenu *)> ownItems;
    };

    // The caller owns the menu.
    static QMenu *create(int index, const Window &window);
};
