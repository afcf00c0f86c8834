#pragma once

#include "elements/BrowserElement.h"

#include <QKeyCombination>

#include <functional>

class BrowserController;
class BrowserDefinitionActions;
class QAction;
class QMenu;
class QObject;
class QWidget;

// The browser pane's menus: the context menu of an element or of the pane (the element's commands, the
// New menu, reloading the connection info, showing the panel), the New menu of the object types the
// definitions create, and the back and forward history menus. An item performs the pane's command of
// its name, with the element it concerns as its data. Main thread.
class BrowserPaneMenus
{
public:
    // Reloads the connection's metadata while the browser has the keyboard.
    static constexpr QKeyCombination reloadKey{Qt::Key_F5};
    // The tag of a menu item whose submenu is the New menu.
    static constexpr int newMenuTag = 1192991;

    struct Sources {
        // The pane whose commands the items perform.
        QObject &pane;
        // Null while the pane has no browser or no definitions.
        std::function<BrowserController *()> browser;
        std::function<BrowserDefinitionActions *()> definitions;
        // The window that shows the pane.
        std::function<QWidget *()> window;
    };

    explicit BrowserPaneMenus(Sources sources);

    // The menu of the element; of the pane alone without one.
    QMenu *contextMenu(const BrowserElementPtr &element) const;
    QMenu *newMenu() const;
    QMenu *historyMenu(bool back) const;
    // Prepares a menu item of the application's menus for the browser's selected element.
    void validateMenuItem(QAction *item, const BrowserElementPtr &selected) const;
    // The element of the item that sent a command.
    static BrowserElementPtr representedElement(QObject *sender);

private:
    // An item performing the pane's command (no command: disabled), with the element as its data.
    QAction *addCommandItem(QMenu &menu, const QString &title, const char *action,
                            const BrowserElementPtr &element, bool enabled = true) const;
    void addElementItems(QMenu &menu, const BrowserElementPtr &element) const;

    Sources sources_;
};
