/*
 * Builds the browser pane's context, Create New and history menus as parentless QMenus whose items
 * call back into the pane by name. commandItem stores the selector on the item. When the item is
 * triggered, it invokes the pane method named by the selector minus its trailing colon, passing
 * the item. Handlers therefore read their element from the item's data through representedElement,
 * or their index from the "tag" property. validateMenuItem refreshes items that already exist
 * before a menu shows.
 */
#include "browser/BrowserPaneMenus.h"

#include "browser/BrowserController.h"
#include "browser/BrowserDefinitionActions.h"
#include "kit/CommandMenu.h"
#include "kit/CommandRouter.h"
#include "kit/ImageUtil.h"
#include "tabs/MenuTitle.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>

#include <utility>

namespace
{
QString browserText(const char *text)
{
    return QCoreApplication::translate("browser", text);
}

// The object types of the "New" menu, in order, with their titles.
const QList<std::pair<QString, const char *>> &newItemTypes()
{
    // The order here is the menu order; titles are only marked for translation and are looked up
    // when the menu is built.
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
    // Compared case-sensitively, unlike BrowserLoadReport, which lowercases before comparing.
    return element.type() == QLatin1String("TABLE") || element.type() == QLatin1String("VIEW") ||
           element.subtype() == QLatin1String("table");
}

// A menu item that performs the command on the pane when chosen; the command is kept on the item.
QAction *commandItem(QMenu &menu, QObject &pane, const QString &title, const char *action)
{
    QAction *item = menu.addAction(title);
    // A null action gives an inert item with no property and no connection; disabled items are
    // built this way.
    if (!action)
        return item;
    const QByteArray selector(action);
    item->setProperty("vornAction", QString::fromLatin1(selector));
    // Drops the trailing colon, so "createNewItem:" invokes "createNewItem", which Qt's
    // meta-object system must know as a slot or invokable taking a QObject*.
    const QByteArray method = selector.left(selector.size() - 1);
    QObject *target = &pane;
    // The pane is the connection's context, so the connection ends when the pane is destroyed;
    // DirectConnection runs the handler at once.
    QObject::connect(item, &QAction::triggered, target, [target, item, method] {
        QMetaObject::invokeMethod(target, method.constData(), Qt::DirectConnection, Q_ARG(QObject *, item));
    });
    return item;
}
} // namespace

BrowserPaneMenus::BrowserPaneMenus(Sources sources) : sources_(std::move(sources)) {}

BrowserElementPtr BrowserPaneMenus::representedElement(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    // Null when the sender is not a QAction or its data holds no element.
    return item ? qvariant_cast<BrowserElementPtr>(item->data()) : nullptr;
}

QAction *BrowserPaneMenus::addCommandItem(QMenu &menu, const QString &title, const char *action,
                                          const BrowserElementPtr &element, bool enabled) const
{
    // Disabled items get no action, so even a programmatic trigger does nothing.
    QAction *item = commandItem(menu, sources_.pane, title, enabled ? action : nullptr);
    item->setEnabled(enabled);
    if (element)
        item->setData(QVariant::fromValue(element));
    return item;
}

void BrowserPaneMenus::validateMenuItem(QAction *item, const BrowserElementPtr &selected) const
{
    const QString action = item->property("vornAction").toString();
    BrowserController *browser = sources_.browser();
    // Made checkable only when there is both a selection and a browser; otherwise the item keeps
    // its previous state.
    if (action == QLatin1String("menuFavourite:") && selected && browser) {
        item->setCheckable(true);
        item->setChecked(browser->itemIsFavourite(*selected));
    } else if (action == QLatin1String("menuInfo:")) {
        // With element EMP selected, the text becomes "&Open Info on" followed by EMP as formatted
        // by menuTitleForName.
        item->setText(selected ? browserText("&Open Info on %1").arg(menuTitleForName(selected->name()))
                               : browserText("&Open Info on Object"));
    }
    // The Create New submenu is rebuilt each time and the old one deleted, so its enabled items
    // follow the current canCreateNew answers.
    if (item->property("tag").toInt() == newMenuTag) {
        delete item->menu();
        item->setMenu(newMenu());
    }
}

QMenu *BrowserPaneMenus::contextMenu(const BrowserElementPtr &element) const
{
    auto *menu = new QMenu;
    menu->setTitle(QStringLiteral("browsermenu"));
    // In management mode only the panel toggle is offered; the element items and the reload item
    // are left out.
    if (const BrowserController *browser = sources_.browser(); browser && !browser->managementMode()) {
        addElementItems(*menu, element);
        QAction *reload =
            addCommandItem(*menu, browserText("Reload Connection Info"), "reloadConnectionInfo:", nullptr,
                           browser->connectionInfoReload().canReload());
        reload->setShortcut(reloadKey);
    }
    // Built with no pane method and wired by hand, because the toggle goes through CommandRouter
    // to the window, not to the pane.
    QAction *panel =
        commandItem(*menu, sources_.pane, QCoreApplication::translate("menu", "Show Browser Panel"), nullptr);
    panel->setShortcut(QKeySequence(Qt::Key_F9));
    // Set by hand, since commandItem stores no selector for a null action.
    panel->setProperty("vornAction", QStringLiteral("toggleMainLeftView:"));
    const std::function<QWidget *()> window = sources_.window;
    // The callback is copied, so the window is looked up when the item is triggered, not when the
    // menu is built.
    QObject::connect(panel, &QAction::triggered, &sources_.pane, [window, panel] {
        CommandRouter::shared().sendAction(QStringLiteral("toggleMainLeftView:"), panel, nullptr, window());
    });
    // The window that performs the toggle names it, as in its View menu: Hide while the panel shows.
    CommandMenu::validateItem(panel, window());
    return menu;
}

void BrowserPaneMenus::addElementItems(QMenu &menu, const BrowserElementPtr &element) const
{
    const BrowserDefinitionActions *definitions = sources_.definitions();
    if (element) {
        QAction *info =
            addCommandItem(menu, browserText("Open Info on %1").arg(menuTitleForName(element->name())),
                           "contextMenuInfo:", element);
        QFont bold = menu.font();
        bold.setBold(true);
        info->setFont(bold);
        QAction *favourite = addCommandItem(menu, browserText("Favourite"), "contextMenuFavourite:", element);
        favourite->setCheckable(true);
        // Reached only from contextMenu after its browser null check, so the pointer here is
        // non-null.
        favourite->setChecked(sources_.browser()->itemIsFavourite(*element));
        menu.addSeparator();
        addCommandItem(menu, browserText("Open in New Tab"), "contextMenuTab:", element);
        addCommandItem(menu, browserText("Open in New Window"), "contextMenuWindow:", element);
        if (isExportable(*element)) {
            menu.addSeparator();
            // Only tables offer Import; views and table-subtyped elements offer Export alone.
            if (element->type() == QLatin1String("TABLE"))
                addCommandItem(menu, browserText("Import Data"), "contextMenuImport:", element);
            addCommandItem(menu, browserText("Export Data"), "contextMenuExport:", element);
        }
        menu.addSeparator();
    }
    QMenu *create = newMenu();
    create->setTitle(browserText("Create New"));
    // Parenting to the context menu deletes the submenu along with it; passing the submenu's own
    // window flags keeps it a popup, because setParent without flags resets them.
    create->setParent(&menu, create->windowFlags());
    menu.addMenu(create);
    menu.addSeparator();
    // Without an element the menu ends after Create New.
    if (!element)
        return;
    // Shown but disabled when there are no definitions or they refuse.
    addCommandItem(menu, browserText("Truncate…"), "contextMenuTruncate:", element,
                   definitions && definitions->canTruncate(element));
    addCommandItem(menu, browserText("Drop…"), "contextMenuDrop:", element,
                   definitions && definitions->canDrop(element));
    menu.addSeparator();
}

QMenu *BrowserPaneMenus::newMenu() const
{
    auto *menu = new QMenu;
    menu->setTitle(QStringLiteral("New menu"));
    const BrowserDefinitionActions *definitions = sources_.definitions();
    for (const auto &[type, title] : newItemTypes()) {
        // Types the definitions do not support are left out; supported types that cannot be
        // created now are shown disabled. With no definitions the menu is empty.
        if (!definitions || !definitions->supportCreateNew(type))
            continue;
        const bool enabled = definitions->canCreateNew(type);
        QAction *item =
            commandItem(*menu, sources_.pane, browserText(title), enabled ? "createNewItem:" : nullptr);
        item->setData(type);
        item->setEnabled(enabled);
    }
    return menu;
}

QMenu *BrowserPaneMenus::historyMenu(bool back) const
{
    auto *menu = new QMenu;
    menu->setTitle(QStringLiteral("Navigation Menu"));
    const BrowserController *browser = sources_.browser();
    // Without a browser an empty titled menu is returned, which callers can still attach.
    if (!browser)
        return menu;
    const QList<BrowserElementPtr> entries =
        back ? browser->history().backElements() : browser->history().forwardElements();
    for (int i = 0; i < entries.size(); ++i) {
        QAction *item = commandItem(*menu, sources_.pane, entries.at(i)->name(),
                                    back ? "navigateFromMenuBack:" : "navigateFromMenuForward:");
        item->setIcon(
            QIcon(ImageUtil::imageForBrowserElement(entries.at(i)->browserType(), entries.at(i)->subtype())));
        // The tag is the position in the history's list, for example 0 for the first entry;
        // navigateTo hands it back as the index to choose.
        item->setProperty("tag", i);
    }
    return menu;
}
