/*
 * Builds the browser pane's context, New and history menus and carries out the commands their
 * items send. Each item made by commandItem keeps its selector in the vornAction property. When
 * enabled, the item calls the pane method of that name with itself as sender. So context-menu
 * commands read their element back from the item's data, and history commands read their index
 * from its tag property. validateAction and validateMenuItem set enabling, check marks and titles
 * by selector, and most commands do nothing while browserController_ or definitions_ is missing.
 */
#include "browser/BrowserController.h"
#include "browser/BrowserDefinitionActions.h"
#include "browser/BrowserElementStore.h"
#include "browser/BrowserOutlineModel.h"
#include "browser/BrowserViewController.h"
#include "kit/CommandMenu.h"
#include "kit/CommandRouter.h"
#include "kit/ImageUtil.h"
#include "tabs/MenuTitle.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QMetaObject>

namespace
{
QString browserText(const char *text)
{
    return QCoreApplication::translate("browser", text);
}

// The object types of the "New" menu, in order, with their titles.
const QList<std::pair<QString, const char *>> &newItemTypes()
{
    // Titles are only marked for extraction here and are translated by browserText each time a New
    // menu is built, so the current translation applies.
    static const QList<std::pair<QString, const char *>> types = {
        {QStringLiteral("TABLE"), QT_TRANSLATE_NOOP("browser", "Table")},
        {QStringLiteral("PROCEDURE"), QT_TRANSLATE_NOOP("browser", "Procedure")},
        {QStringLiteral("FUNCTION"), QT_TRANSLATE_NOOP("browser", "Function")},
        {QStringLiteral("PACKAGE"), QT_TRANSLATE_NOOP("browser", "Package")},
        {QStringLiteral("INDEX"), QT_TRANSLATE_NOOP("browser", "Index")},
        {QStringLiteral("SEQUENCE"), QT_TRANSLATE_NOOP("browser", "Sequence")},
        {QStringLiteral("CONSTRAINT"), QT_TRANSLATE_NOOP("browser", "Constraint")},
    };
    return types;
}

bool isExportable(const BrowserElement &element)
{
    // A view, or any element whose subtype is table, also counts; in the context menu only the
    // TABLE type gets Import, and the others get Export alone.
    return element.type() == QLatin1String("TABLE") || element.type() == QLatin1String("VIEW") ||
           element.subtype() == QLatin1String("table");
}

// A menu item that performs the command on this pane when chosen; the command is kept on the item.
QAction *commandItem(QMenu &menu, BrowserViewController *pane, const QString &title, const char *action)
{
    QAction *item = menu.addAction(title);
    // Without a selector the item is inert: it gets no vornAction property and no connection,
    // which is how callers show an item that cannot be used.
    if (!action)
        return item;
    const QByteArray selector(action);
    item->setProperty("vornAction", QString::fromLatin1(selector));
    // Drops the selector's last character, the colon: "contextMenuInfo:" becomes
    // "contextMenuInfo", which must be an invokable pane method taking one QObject pointer, or
    // invokeMethod finds nothing to call.
    const QByteArray method = selector.left(selector.size() - 1);
    // The pane is the connection's context, so the connection ends with the pane; DirectConnection
    // runs the command at once, inside the triggered signal.
    QObject::connect(item, &QAction::triggered, pane, [pane, item, method] {
        QMetaObject::invokeMethod(pane, method.constData(), Qt::DirectConnection, Q_ARG(QObject *, item));
    });
    return item;
}
} // namespace

BrowserElementPtr BrowserViewController::representedElement(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    // Null both for a sender that is not a menu item and for an item with no element attached,
    // since qvariant_cast then yields a default-constructed pointer.
    return item ? qvariant_cast<BrowserElementPtr>(item->data()) : nullptr;
}

QAction *BrowserViewController::addCommandItem(QMenu &menu, const QString &title, const char *action,
                                               const BrowserElementPtr &element, bool enabled)
{
    // A disabled item gets no selector, so it is never connected and validateMenuItem matches it
    // against no command.
    QAction *item = commandItem(menu, this, title, enabled ? action : nullptr);
    item->setEnabled(enabled);
    if (element)
        item->setData(QVariant::fromValue(element));
    return item;
}

// Commands.

void BrowserViewController::navigateBack(QObject *)
{
    // Each menu-bar command forwards to the browser controller and does nothing when none is
    // attached; the sender is unused.
    if (browserController_)
        browserController_->navigateBack();
}

void BrowserViewController::navigateForward(QObject *)
{
    if (browserController_)
        browserController_->navigateForward();
}

void BrowserViewController::reloadConnectionInfo(QObject *)
{
    if (browserController_)
        browserController_->reloadConnectionInfo();
}

void BrowserViewController::commit(QObject *)
{
    if (browserController_)
        browserController_->commit();
}

void BrowserViewController::rollback(QObject *)
{
    if (browserController_)
        browserController_->rollback();
}

void BrowserViewController::connect(QObject *)
{
    if (browserController_)
        browserController_->connect();
}

void BrowserViewController::disconnect(QObject *)
{
    if (browserController_)
        browserController_->disconnect();
}

void BrowserViewController::importDatafile(QObject *)
{
    // The null element sets this menu-bar command apart from contextMenuImport, which passes the
    // element of the clicked item.
    if (browserController_)
        browserController_->importIntoElement(nullptr);
}

void BrowserViewController::exportData(QObject *)
{
    if (browserController_)
        browserController_->exportOfElement(nullptr);
}

void BrowserViewController::openRecycleBin(QObject *)
{
    if (browserController_)
        browserController_->openRecycleBin();
}

void BrowserViewController::toggleManagementMode(QObject *)
{
    // The controller's own check guards the toggle however the command arrives, not only when
    // validateAction enabled it.
    if (browserController_ && browserController_->canToggleManagementMode())
        browserController_->toggleManagementMode();
}

void BrowserViewController::menuInfo(QObject *)
{
    // The menu variants act on the current selection, and the contextMenu variants act on the
    // element stored on the clicked item.
    if (browserController_ && selectedDataElement())
        browserController_->shouldOpenInfoOfElement(selectedDataElement());
}

void BrowserViewController::contextMenuInfo(QObject *sender)
{
    if (browserController_ && representedElement(sender))
        browserController_->shouldOpenInfoOfElement(representedElement(sender));
}

void BrowserViewController::menuFavourite(QObject *)
{
    favourite(selectedDataElement());
}

void BrowserViewController::contextMenuFavourite(QObject *sender)
{
    favourite(representedElement(sender));
}

void BrowserViewController::favourite(const BrowserElementPtr &element)
{
    if (browserController_ && element)
        browserController_->updateFavouriteStatus(!browserController_->itemIsFavourite(*element), *element);
}

void BrowserViewController::menuDrop(QObject *)
{
    // Dropping proceeds only when definitions_ exists and canDrop accepts the selected element;
    // otherwise the command does nothing.
    if (definitions_ && definitions_->canDrop(selectedDataElement()))
        definitions_->drop(selectedDataElement(), outline_->window());
}

void BrowserViewController::contextMenuDrop(QObject *sender)
{
    if (definitions_ && definitions_->canDrop(representedElement(sender)))
        definitions_->drop(representedElement(sender), outline_->window());
}

void BrowserViewController::menuTruncate(QObject *)
{
    if (definitions_ && definitions_->canTruncate(selectedDataElement()))
        definitions_->truncate(selectedDataElement(), outline_->window());
}

void BrowserViewController::contextMenuTruncate(QObject *sender)
{
    if (definitions_ && definitions_->canTruncate(representedElement(sender)))
        definitions_->truncate(representedElement(sender), outline_->window());
}

void BrowserViewController::contextMenuTab(QObject *sender)
{
    if (browserController_ && representedElement(sender))
        browserController_->shouldSelectElementInNewTab(representedElement(sender), false);
}

void BrowserViewController::contextMenuWindow(QObject *sender)
{
    if (browserController_ && representedElement(sender))
        browserController_->shouldSelectElementInNewTab(representedElement(sender), true);
}

void BrowserViewController::contextMenuImport(QObject *sender)
{
    if (browserController_ && representedElement(sender))
        browserController_->importIntoElement(representedElement(sender));
}

void BrowserViewController::contextMenuExport(QObject *sender)
{
    if (browserController_ && representedElement(sender))
        browserController_->exportOfElement(representedElement(sender));
}

void BrowserViewController::createNewItem(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    // The type comes from the item data set in generateNewMenu; a sender that is not an item
    // yields an empty type, which canCreateNew then judges.
    const QString type = item ? item->data().toString() : QString();
    if (definitions_ && definitions_->canCreateNew(type))
        definitions_->createNew(type, outline_->window());
}

void BrowserViewController::navigateFromMenuBack(QObject *sender)
{
    if (const auto *item = qobject_cast<QAction *>(sender); item && browserController_)
        browserController_->selectItem(item->property("tag").toULongLong(), true);
}

void BrowserViewController::navigateFromMenuForward(QObject *sender)
{
    if (const auto *item = qobject_cast<QAction *>(sender); item && browserController_)
        browserController_->selectItem(item->property("tag").toULongLong(), false);
}

// A selector that does nothing; validateAction enables it even with no browser attached.
void BrowserViewController::menuNothing(QObject *) {}

// Enabling.

bool BrowserViewController::validateAction(const QString &action) const
{
    const BrowserController *browser = browserController_;
    // Without a browser only the commands of the pane itself remain.
    if (!browser)
        return action == QLatin1String("menuNothing:") || action == QLatin1String("selectSearchField:") ||
               action == QLatin1String("performFindPanelAction:");
    const BrowserElementPtr selected = selectedDataElement();
    // Element commands need a selected element and are off in management mode.
    const bool elementCommand = selected && !browser->managementMode();
    // Built once: each selector maps to the controller's own predicate, a member function pointer
    // wrapped in std::function and called on the current browser.
    static const QHash<QString, std::function<bool(const BrowserController &)>> rules = {
        {"reloadConnectionInfo:", &BrowserController::canReloadConnectionInfo},
        {"navigateBack:", &BrowserController::canNavigateBack},
        {"navigateForward:", &BrowserController::canNavigateForward},
        {"commit:", &BrowserController::canCommitOrRollback},
        {"rollback:", &BrowserController::canCommitOrRollback},
        {"connect:", &BrowserController::canConnect},
        {"disconnect:", &BrowserController::canDisconnect},
        {"importDatafile:", &BrowserController::canImport},
        {"exportData:", &BrowserController::canExport},
        {"openRecycleBin:", &BrowserController::canOpenRecycleBin},
        {"toggleManagementMode:", &BrowserController::canToggleManagementMode},
    };
    if (const auto rule = rules.constFind(action); rule != rules.cend())
        return (*rule)(*browser);
    if (action == QLatin1String("menuInfo:") || action == QLatin1String("menuFavourite:"))
        return elementCommand;
    if (action == QLatin1String("menuTruncate:"))
        return elementCommand && definitions_ && definitions_->canTruncate(selected);
    if (action == QLatin1String("menuDrop:"))
        return elementCommand && definitions_ && definitions_->canDrop(selected);
    // Any selector not listed, including every contextMenu command, counts as enabled.
    return true;
}

bool BrowserViewController::validateMenuItem(QAction *item)
{
    // Items built without a selector have an empty property and match none of the cases below.
    const QString action = item->property("vornAction").toString();
    const BrowserElementPtr selected = selectedDataElement();
    // Favourite becomes a check item showing whether the selection is already a favourite.
    if (action == QLatin1String("menuFavourite:") && selected && browserController_) {
        item->setCheckable(true);
        item->setChecked(browserController_->itemIsFavourite(*selected));
    } else if (action == QLatin1String("menuInfo:")) {
        // The title names the selected element by its menu title, and falls back to a generic
        // title when nothing is selected.
        item->setText(selected ? browserText("&Open Info on %1").arg(menuTitleForName(selected->name()))
                               : browserText("&Open Info on Object"));
    }
    // The New submenu is rebuilt at each validation so that its items follow supportCreateNew and
    // canCreateNew as they are now; the old submenu is deleted first.
    if (item->property("tag").toInt() == newMenuTag) {
        delete item->menu();
        item->setMenu(generateNewMenu());
    }
    // Always true, so this method never disables an item.
    return true;
}

// Menus.

QMenu *BrowserViewController::generateContextMenu()
{
    return generateContextMenu(selectedDataElement());
}

QMenu *BrowserViewController::generateContextMenu(const BrowserElementPtr &element)
{
    // The menu has no parent, so the caller owns it.
    auto *menu = new QMenu;
    menu->setTitle(QStringLiteral("browsermenu"));
    // In management mode, or without a browser, only the panel toggle remains.
    if (browserController_ && !browserController_->managementMode()) {
        addContextMenuItems(*menu, element);
        QAction *reload =
            addCommandItem(*menu, browserText("Reload Connection Info"), "reloadConnectionInfo:", nullptr,
                           browserController_->canReloadConnectionInfo());
        reload->setShortcut(reloadConnectionInfoKey);
    }
    // Built inert and routed by hand: the toggle goes through CommandRouter to the outline's
    // window, not to a method of this pane.
    QAction *panel =
        commandItem(*menu, this, QCoreApplication::translate("menu", "Show Browser Panel"), nullptr);
    panel->setShortcut(QKeySequence(Qt::Key_F9));
    // The selector is set by hand so that validation by selector still finds the item.
    panel->setProperty("vornAction", QStringLiteral("toggleMainLeftView:"));
    QObject::connect(panel, &QAction::triggered, this, [this, panel] {
        CommandRouter::shared().sendAction(QStringLiteral("toggleMainLeftView:"), panel, nullptr,
                                           outline_->window());
    });
    // The window that performs the toggle names it, as in its View menu: Hide while the panel shows.
    CommandMenu::validateItem(panel, outline_->window());
    return menu;
}

void BrowserViewController::addContextMenuItems(QMenu &menu, const BrowserElementPtr &element)
{
    if (element) {
        QAction *info =
            addCommandItem(menu, browserText("Open Info on %1").arg(menuTitleForName(element->name())),
                           "contextMenuInfo:", element);
        // The Info item is set in bold as the menu's leading item.
        QFont bold = menu.font();
        bold.setBold(true);
        info->setFont(bold);
        QAction *favourite = addCommandItem(menu, browserText("Favourite"), "contextMenuFavourite:", element);
        favourite->setCheckable(true);
        // browserController_ is used unchecked here; generateContextMenu calls this only when it
        // is set.
        favourite->setChecked(browserController_->itemIsFavourite(*element));
        menu.addSeparator();
        addCommandItem(menu, browserText("Open in New Tab"), "contextMenuTab:", element);
        addCommandItem(menu, browserText("Open in New Window"), "contextMenuWindow:", element);
        if (isExportable(*element)) {
            menu.addSeparator();
            // Views and table-subtype elements get Export only.
            if (element->type() == QLatin1String("TABLE"))
                addCommandItem(menu, browserText("Import Data"), "contextMenuImport:", element);
            addCommandItem(menu, browserText("Export Data"), "contextMenuExport:", element);
        }
        menu.addSeparator();
    }
    QMenu *create = generateNewMenu();
    create->setTitle(browserText("Create New"));
    // Passing the menu's own window flags keeps the submenu a popup while the context menu takes
    // ownership of it and frees it with itself.
    create->setParent(&menu, create->windowFlags());
    menu.addMenu(create);
    menu.addSeparator();
    // Without an element the menu ends with Create New, because Truncate and Drop need something
    // to act on.
    if (!element)
        return;
    // Shown even when not allowed, in which case it is disabled and has no command.
    addCommandItem(menu, browserText("Truncate..."), "contextMenuTruncate:", element,
                   definitions_ && definitions_->canTruncate(element));
    addCommandItem(menu, browserText("Drop..."), "contextMenuDrop:", element,
                   definitions_ && definitions_->canDrop(element));
    menu.addSeparator();
}

QMenu *BrowserViewController::generateNewMenu()
{
    auto *menu = new QMenu;
    menu->setTitle(QStringLiteral("New menu"));
    for (const auto &[type, title] : newItemTypes()) {
        // Unsupported types are left out; supported ones that cannot be created now stay,
        // disabled. With no definitions_, the menu is empty.
        if (!definitions_ || !definitions_->supportCreateNew(type))
            continue;
        const bool enabled = definitions_->canCreateNew(type);
        QAction *item = commandItem(*menu, this, browserText(title), enabled ? "createNewItem:" : nullptr);
        // createNewItem reads this type back as its argument.
        item->setData(type);
        item->setEnabled(enabled);
    }
    return menu;
}

QMenu *BrowserViewController::dragAndDroppableOutlineViewNeedsContextMenu(DragAndDroppableOutlineView *,
                                                                          const QPoint &position)
{
    // The menu is for the element under the click, as the model maps the outline's index there,
    // not for the selection.
    return generateContextMenu(model_->elementAt(outline_->indexAt(position)));
}

QMenu *BrowserViewController::historyMenu(bool back)
{
    auto *menu = new QMenu;
    menu->setTitle(QStringLiteral("Navigation Menu"));
    if (!browserController_)
        return menu;
    // Each entry's position in the history list becomes its item's tag for navigateFromMenuBack or
    // navigateFromMenuForward.
    const QList<BrowserElementPtr> entries =
        back ? browserController_->history().backElements() : browserController_->history().forwardElements();
    for (int i = 0; i < entries.size(); ++i) {
        QAction *item = commandItem(*menu, this, entries.at(i)->name(),
                                    back ? "navigateFromMenuBack:" : "navigateFromMenuForward:");
        item->setIcon(
            QIcon(ImageUtil::imageForBrowserElement(entries.at(i)->browserType(), entries.at(i)->subtype())));
        item->setProperty("tag", i);
    }
    return menu;
}

void BrowserViewController::showButtonMenuForSelector(const QString &action, QWidget *view, QPoint)
{
    // Any selector other than navigateBack: gives the forward history.
    QMenu *menu = historyMenu(action == QLatin1String("navigateBack:"));
    // The menu is freed when it closes, since nothing else holds it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Opens at the view's bottom-left corner, so the list drops below the button.
    menu->popup(view->mapToGlobal(QPoint(0, view->height())));
}
