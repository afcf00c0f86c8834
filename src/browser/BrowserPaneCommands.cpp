/*
 * Forwards the pane's commands to whichever BrowserController and BrowserDefinitionActions the
 * stored callbacks return at the moment of the call. Because of that, commands follow the pane
 * when its browser changes. Each method looks up its target anew and returns quietly when the
 * target is null. Truncate, drop and create first ask the definitions' matching can-check, then
 * pass the window from window_ for their dialogs.
 */
#include "browser/BrowserPaneCommands.h"

#include "browser/BrowserController.h"
#include "browser/BrowserDefinitionActions.h"

#include <QAction>
#include <QCoreApplication>

#include <utility>

BrowserPaneCommands::BrowserPaneCommands(std::function<BrowserController *()> browser,
                                         std::function<BrowserDefinitionActions *()> definitions,
                                         std::function<QWidget *()> window)
    : browser_(std::move(browser)), definitions_(std::move(definitions)), window_(std::move(window))
{
}

void BrowserPaneCommands::navigate(bool back)
{
    if (BrowserController *browser = browser_())
        back ? browser->navigateBack() : browser->navigateForward();
}

void BrowserPaneCommands::navigateTo(QObject *menuItem, bool back)
{
    // The "tag" property holds the entry's index, set by BrowserPaneMenus::historyMenu; a missing
    // or unparsable tag reads as 0. browser_ is called twice, once for the check and once for the
    // call.
    if (const auto *item = qobject_cast<QAction *>(menuItem); item && browser_())
        browser_()->selectItem(item->property("tag").toULongLong(), back);
}

void BrowserPaneCommands::reloadConnectionInfo()
{
    if (BrowserController *browser = browser_())
        browser->connectionInfoReload().reload();
}

void BrowserPaneCommands::commit()
{
    if (BrowserController *browser = browser_())
        browser->commit();
}

void BrowserPaneCommands::rollback()
{
    if (BrowserController *browser = browser_())
        browser->rollback();
}

void BrowserPaneCommands::connect()
{
    if (BrowserController *browser = browser_())
        browser->panelActions().connect();
}

void BrowserPaneCommands::disconnect()
{
    if (BrowserController *browser = browser_())
        browser->panelActions().disconnect();
}

void BrowserPaneCommands::importInto(const BrowserElementPtr &element)
{
    // The element is passed on even when null.
    if (BrowserController *browser = browser_())
        browser->panelActions().importIntoElement(element);
}

void BrowserPaneCommands::exportOf(const BrowserElementPtr &element)
{
    if (BrowserController *browser = browser_())
        browser->panelActions().exportOfElement(element);
}

void BrowserPaneCommands::importIntoElement(const BrowserElementPtr &element)
{
    // A null-checked wrapper for context menus, unlike importInto, which lets a null element
    // through.
    if (element)
        importInto(element);
}

void BrowserPaneCommands::exportOfElement(const BrowserElementPtr &element)
{
    if (element)
        exportOf(element);
}

void BrowserPaneCommands::openRecycleBin()
{
    if (BrowserController *browser = browser_())
        browser->panelActions().openRecycleBin();
}

void BrowserPaneCommands::toggleManagementMode()
{
    // The views it shows read the connection: while other work holds it, the switch waits for it.
    if (BrowserController *browser = browser_(); browser && browser->canToggleManagementMode())
        browser->whenRootFree(QCoreApplication::translate("activity", "Switching management mode"),
                              [browser] { browser->toggleManagementMode(); });
}

void BrowserPaneCommands::openInfo(const BrowserElementPtr &element)
{
    if (BrowserController *browser = browser_(); browser && element)
        browser->shouldOpenInfoOfElement(element);
}

void BrowserPaneCommands::favourite(const BrowserElementPtr &element)
{
    // Toggles the element's favourite state: the new state is the opposite of the current one.
    if (BrowserController *browser = browser_(); browser && element)
        browser->updateFavouriteStatus(!browser->itemIsFavourite(*element), *element);
}

void BrowserPaneCommands::openElsewhere(const BrowserElementPtr &element, bool newWindow)
{
    if (BrowserController *browser = browser_(); browser && element)
        browser->shouldSelectElementInNewTab(element, newWindow);
}

void BrowserPaneCommands::truncate(const BrowserElementPtr &element)
{
    // window_ is called only once canTruncate has agreed.
    if (BrowserDefinitionActions *definitions = definitions_();
        definitions && definitions->canTruncate(element))
        definitions->truncate(element, window_());
}

void BrowserPaneCommands::drop(const BrowserElementPtr &element)
{
    if (BrowserDefinitionActions *definitions = definitions_(); definitions && definitions->canDrop(element))
        definitions->drop(element, window_());
}

void BrowserPaneCommands::createNew(QObject *menuItem)
{
    // The item's data carries the type set in BrowserPaneMenus::newMenu, such as "TABLE". A sender
    // that is not a QAction gives an empty type, and canCreateNew decides on it.
    const auto *item = qobject_cast<QAction *>(menuItem);
    const QString type = item ? item->data().toString() : QString();
    if (BrowserDefinitionActions *definitions = definitions_();
        definitions && definitions->canCreateNew(type))
        definitions->createNew(type, window_());
}
