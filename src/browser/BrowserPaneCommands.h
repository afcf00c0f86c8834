#pragma once

#include "elements/BrowserElement.h"

#include <functional>

class BrowserController;
class BrowserDefinitionActions;
class QObject;
class QWidget;

// The browser pane's commands, carried out on its browser: navigating the history, reloading the
// connection info, ending the transaction, connecting, importing and exporting, the recycle bin,
// management mode, and the commands on one element (the selected one, or the one a context menu
// names): its info, favouring it, opening it elsewhere, truncating or dropping it after the
// definitions' confirmation, and creating an object. Without a browser or an element a command does
// nothing. Main thread.
class BrowserPaneCommands
{
public:
    // Null while the pane has no browser or no definitions; the window that shows the pane.
    BrowserPaneCommands(std::function<BrowserController *()> browser,
                        std::function<BrowserDefinitionActions *()> definitions,
                        std::function<QWidget *()> window);

    void navigate(bool back);
    // The history menu's item that was chosen.
    void navigateTo(QObject *menuItem, bool back);
    void reloadConnectionInfo();
    void commit();
    void rollback();
    void connect();
    void disconnect();
    // Into or of the element; without one, the panel's own choice.
    void importInto(const BrowserElementPtr &element);
    void exportOf(const BrowserElementPtr &element);
    // A context menu's element; nothing without one.
    void importIntoElement(const BrowserElementPtr &element);
    void exportOfElement(const BrowserElementPtr &element);
    void openRecycleBin();
    void toggleManagementMode();

    void openInfo(const BrowserElementPtr &element);
    void favourite(const BrowserElementPtr &element);
    void openElsewhere(const BrowserElementPtr &element, bool newWindow);
    void truncate(const BrowserElementPtr &element);
    void drop(const BrowserElementPtr &element);
    // The New menu's item that was chosen names the type.
    void createNew(QObject *menuItem);

private:
    std::function<BrowserController *()> browser_;
    std::function<BrowserDefinitionActions *()> definitions_;
    std::function<QWidget *()> window_;
};
