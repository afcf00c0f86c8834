/*
 * Builds the menu bar of a main window from tables of items: each entry gives a translatable
 * title, a command name and its keys, and CommandMenu turns it into an action for the window.
 * Menus appear in the bar in the order install adds them. Two menus also change each time they
 * open: the Query menu's Copy As submenu is refilled from the window's SQL editor pane, and the
 * Window menu's list of windows and tabs is rebuilt by the shared document controller.
 */
#include "app/ApplicationMenu.h"

#include "app/RecentDocumentsMenu.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "kit/CommandMenu.h"
#include "tabs/TabbedDocumentController.h"
#include "window/VornTabbedWindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace
{

QString text(const char *source)
{
    // Titles are only marked by QT_TRANSLATE_NOOP in the "MainMenu" context and translated here,
    // so a title marked in any other context would show untranslated.
    return QCoreApplication::translate("MainMenu", source);
}

// One item of a menu table; an item without a title is a separator. A hint names a key that a pane
// or the window answers itself: the menu shows it without taking it, since the same key twice would
// do neither.
struct Item {
    Item() = default;
    // title and action are kept as pointers, so both must point at strings that outlive the table,
    // as the literals below do.
    Item(const char *title, const char *action, QList<QKeySequence> keys, QKeySequence hint = {})
        : title(title), action(action), keys(std::move(keys)), hint(std::move(hint))
    {
    }
    const char *title = nullptr;
    const char *action = nullptr;
    QList<QKeySequence> keys;
    // Only shown: addItems appends its native text after a tab, while the item's keys, empty
    // beside every hint below, are what gets bound.
    QKeySequence hint;
};

QKeySequence key(QKeyCombination combination)
{
    // Wraps one key combination so the tables can list keys as QKeySequence values in braces.
    return QKeySequence(combination);
}

void addItems(QMenu *menu, QMainWindow *window, const std::vector<Item> &items)
{
    for (const Item &item : items) {
        // The title is tested for null, not for being empty; a title of "" would give an item with
        // no text.
        if (!item.title)
            menu->addSeparator();
        else if (item.hint.isEmpty())
            CommandMenu::addItem(menu, window, text(item.title), QString::fromLatin1(item.action), item.keys);
        else
            CommandMenu::addItem(menu, window,
                                 text(item.title) + u'\t' + item.hint.toString(QKeySequence::NativeText),
                                 QString::fromLatin1(item.action), item.keys);
    }
}

// Returns the menu so callers can add submenus or handlers after the table.
QMenu *addMenu(QMenuBar *bar, QMainWindow *window, const char *title)
{
    QMenu *menu = bar->addMenu(text(title));
    // Done once per menu, before its items are added, for the window that carries out its
    // commands.
    CommandMenu::validateOnShow(menu, window);
    return menu;
}

// The SQL editor pane of a document window; null for other windows.
SQLEditorViewController *sqlEditorPaneOf(const QWidget *window)
{
    // Controllers of another class, and those whose window is not loaded, are passed over.
    for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
        auto *vorn = qobject_cast<VornTabbedWindowController *>(controller);
        // isWindowLoaded is tested first, so window() is called only on controllers that report a
        // loaded window.
        if (vorn && vorn->isWindowLoaded() && vorn->window() == window)
            return qobject_cast<SQLEditorViewController *>(
                vorn->pane(VornTabbedWindowController::Pane::SqlEditor));
    }
    // Reached when no loaded document window matches; a matching window whose pane is not an SQL
    // editor returns null earlier through qobject_cast.
    return nullptr;
}

} // namespace

// Fills the window's own menu bar and returns it; a second call for the same window would add
// every menu again.
QMenuBar *ApplicationMenu::install(QMainWindow *window)
{
    // Done before any menu is built, once for each window installed.
    CommandMenu::installKeyValidation();
    QMenuBar *bar = window->menuBar();
    // Call order is menu order in the bar; moving a call moves its menu.
    addFileMenu(bar, window);
    addEditMenu(bar, window);
    addViewMenu(bar, window);
    addQueryMenu(bar, window);
    addResultsMenu(bar, window);
    addWindowMenu(bar, window);
    addHelpMenu(bar, window);
    return bar;
}

QString ApplicationMenu::actionOf(const QAction *item)
{
    // Delegates to CommandMenu, which made every item here.
    return CommandMenu::actionOf(item);
}

void ApplicationMenu::addFileMenu(QMenuBar *bar, QMainWindow *window)
{
    QMenu *file = addMenu(bar, window, QT_TRANSLATE_NOOP("MainMenu", "&File"));
    addItems(file, window,
             {{QT_TRANSLATE_NOOP("MainMenu", "New &Tab"), "newTab:", {key(Qt::CTRL | Qt::Key_T)}},
              {QT_TRANSLATE_NOOP("MainMenu", "New &Window"), "newWindow:", {key(Qt::CTRL | Qt::Key_N)}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Duplicate Tab"),
               "duplicatieTab:",
               {key(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Open…"), "openDocument:", {key(Qt::CTRL | Qt::Key_O)}}});
    // Added between the two addItems calls, which puts Open Recent right after Open and before the
    // Connect group; its entries come from RecentDocumentsMenu, not from a table.
    RecentDocumentsMenu::attach(file->addMenu(text(QT_TRANSLATE_NOOP("MainMenu", "Open &Recent"))));
    // Save As takes the desktop's Ctrl+Shift+S; the grid's Sort is Ctrl+Alt+S, as its toolbar hint shows.
    addItems(file, window,
             {{},
              // A tab that is not connected connects here too, as from its status bar and its tab.
              {QT_TRANSLATE_NOOP("MainMenu", "&Connect…"), "connect:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "S&how Connection Details…"), "showConnectionDetails:", {}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Save"), "saveDocument:", {key(Qt::CTRL | Qt::Key_S)}},
              {QT_TRANSLATE_NOOP("MainMenu", "Save &As…"),
               "saveDocumentAs:",
               {key(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
              {QT_TRANSLATE_NOOP("MainMenu", "Re&vert to Saved"), "revertDocumentToSaved:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Import…"), "importData:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Export…"), "exportData:", {}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "C&lose Tab"), "performCloseTab:", {key(Qt::CTRL | Qt::Key_W)}},
              {QT_TRANSLATE_NOOP("MainMenu", "Close Wi&ndow"),
               "performClose:",
               {key(Qt::CTRL | Qt::SHIFT | Qt::Key_W)}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "Page Set&up…"), "runPageLayout:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Print…"), "printDocument:", {key(Qt::CTRL | Qt::Key_P)}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "I&mport Connections Backup…"), "importConnectionsBackup:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "Create Connections &Backup…"), "createConnectionsBackup:", {}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Quit Vorn"), "terminate:", {key(Qt::CTRL | Qt::Key_Q)}}});
}

// Preferences sit at the end of Edit, where Linux programs keep them.
void ApplicationMenu::addEditMenu(QMenuBar *bar, QMainWindow *window)
{
    // Ctrl+Y shows and hides the SQL editor (View), so Redo keeps only Ctrl+Shift+Z.
    addItems(
        addMenu(bar, window, QT_TRANSLATE_NOOP("MainMenu", "&Edit")), window,
        {{QT_TRANSLATE_NOOP("MainMenu", "&Undo"), "undo:", {key(Qt::CTRL | Qt::Key_Z)}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Redo"), "redo:", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
         {},
         {QT_TRANSLATE_NOOP("MainMenu", "Cu&t"), "cut:", {key(Qt::CTRL | Qt::Key_X)}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Copy"), "copy:", {key(Qt::CTRL | Qt::Key_C)}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Paste"), "paste:", {key(Qt::CTRL | Qt::Key_V)}},
         {QT_TRANSLATE_NOOP("MainMenu", "Select &All"), "selectAll:", {key(Qt::CTRL | Qt::Key_A)}},
         {},
         {QT_TRANSLATE_NOOP("MainMenu", "&Find…"), "performFindPanelAction:", {key(Qt::CTRL | Qt::Key_F)}},
         {QT_TRANSLATE_NOOP("MainMenu", "F&ind and Replace…"),
          "performReplacePanelAction:",
          {key(Qt::CTRL | Qt::Key_H)}},
         {QT_TRANSLATE_NOOP("MainMenu", "Find &Next"), "findNext:", {key(Qt::Key_F3)}},
         {QT_TRANSLATE_NOOP("MainMenu", "Find Pre&vious"), "findPrevious:", {key(Qt::SHIFT | Qt::Key_F3)}},
         {},
         {QT_TRANSLATE_NOOP("MainMenu", "&Go to Line…"), "gotoLine:", {key(Qt::CTRL | Qt::Key_L)}},
         {QT_TRANSLATE_NOOP("MainMenu", "S&hift Right"),
          "increaseIdentation:",
          {key(Qt::CTRL | Qt::Key_BracketRight)}},
         {QT_TRANSLATE_NOOP("MainMenu", "Shift &Left"),
          "decreaseIdentation:",
          {key(Qt::CTRL | Qt::Key_BracketLeft)}},
         {},
         {QT_TRANSLATE_NOOP("MainMenu", "Pr&eferences…"),
          "runPreferences:",
          {key(Qt::CTRL | Qt::Key_Comma)}}});
}

// The pane toggles are retitled Show or Hide by the window controller as their panes are. The window
// itself shows and hides the browser on F9 (Super belongs to the desktop) and gives the editor the
// keyboard on Ctrl+Alt+E, the browser searches on Ctrl+Alt+B, and F6 and Shift+F6 go from pane to pane:
// their items name those keys.
void ApplicationMenu::addViewMenu(QMenuBar *bar, QMainWindow *window)
{
    // Example: Next Pane has an empty key list and the hint F6, so its title reads "&Next Pane", a
    // tab and F6, and F6 still reaches the window; Hide Inspector Panel, with Ctrl+Alt+0 in its
    // list, is bound by the menu itself.
    addItems(
        addMenu(bar, window, QT_TRANSLATE_NOOP("MainMenu", "&View")), window,
        {{QT_TRANSLATE_NOOP("MainMenu", "Hide &Browser Panel"), "toggleMainLeftView:", {}, key(Qt::Key_F9)},
         {QT_TRANSLATE_NOOP("MainMenu", "&Search Browser"),
          "selectSearchField:",
          {},
          key(Qt::CTRL | Qt::ALT | Qt::Key_B)},
         {QT_TRANSLATE_NOOP("MainMenu", "&Go to SQL Editor"),
          "selectSqlEditor:",
          {},
          key(Qt::CTRL | Qt::ALT | Qt::Key_E)},
         {QT_TRANSLATE_NOOP("MainMenu", "&Next Pane"), "selectNextPane:", {}, key(Qt::Key_F6)},
         {QT_TRANSLATE_NOOP("MainMenu", "&Previous Pane"),
          "selectPreviousPane:",
          {},
          key(Qt::SHIFT | Qt::Key_F6)},
         {QT_TRANSLATE_NOOP("MainMenu", "Hide &Inspector Panel"),
          "toggleMainRightView:",
          {key(Qt::CTRL | Qt::ALT | Qt::Key_0)}},
         {QT_TRANSLATE_NOOP("MainMenu", "Open Info in Own &Window"), "openInfoInOwnWindow:", {}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Management Mode"), "toggleManagementMode:", {}},
         {QT_TRANSLATE_NOOP("MainMenu", "Hide SQL &Editor"),
          "toggleContentUpperView:",
          {key(Qt::CTRL | Qt::Key_Y)}},
         {QT_TRANSLATE_NOOP("MainMenu", "Hide Execution &Log"),
          "toggleContentLowerView:",
          {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Y)}},
         {},
         {QT_TRANSLATE_NOOP("MainMenu", "Hide &Toolbar"), "toggleToolbarShown:", {}},
         {},
         // The browser's commands, for its selected object; F5 also works inside the browser.
         {QT_TRANSLATE_NOOP("MainMenu", "&Reload Connection Info"),
          "reloadConnectionInfo:",
          {key(Qt::Key_F5)}},
         {QT_TRANSLATE_NOOP("MainMenu", "Fa&vourite"), "menuFavourite:", {}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Open Info on Object"), "menuInfo:", {}},
         {QT_TRANSLATE_NOOP("MainMenu", "Tr&uncate…"), "menuTruncate:", {}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Drop…"), "menuDrop:", {}}});
}

void ApplicationMenu::addQueryMenu(QMenuBar *bar, QMainWindow *window)
{
    // Kept in a variable because the Copy As submenu and its handler attach to it after the table.
    QMenu *query = addMenu(bar, window, QT_TRANSLATE_NOOP("MainMenu", "&Query"));
    // Ctrl+Return and Ctrl+Enter both execute, since Qt reports the main Return key and the
    // keypad's Enter as different keys.
    addItems(
        query, window,
        {{QT_TRANSLATE_NOOP("MainMenu", "&Execute"),
          "executeSql:",
          {key(Qt::CTRL | Qt::Key_Return), key(Qt::CTRL | Qt::Key_Enter)}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Stop"), "cancelExecution:", {key(Qt::CTRL | Qt::Key_Period)}},
         {},
         {QT_TRANSLATE_NOOP("MainMenu", "&Commit"), "commit:", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}},
         {QT_TRANSLATE_NOOP("MainMenu", "R&ollback"), "rollback:", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}},
         {},
         {QT_TRANSLATE_NOOP("MainMenu", "&Analyse"), "analyseSql:", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_A)}},
         {QT_TRANSLATE_NOOP("MainMenu", "&Format SQL Statement"), "formatSql:", {}}});
    // Filled from the shown editor's code formats; hidden while there are none.
    QMenu *copyAs = query->addMenu(text(QT_TRANSLATE_NOOP("MainMenu", "Cop&y SQL Statement as")));
    copyAs->setObjectName(QStringLiteral("SQLCOPYITEM"));
    // Hidden from the start, since the submenu has no items until the Query menu opens.
    copyAs->menuAction()->setVisible(false);
    // Connected with copyAs as context, so the handler goes when the submenu does; window is only
    // compared against controllers' windows in sqlEditorPaneOf.
    QObject::connect(query, &QMenu::aboutToShow, copyAs, [copyAs, window] {
        SQLEditorViewController *editor = sqlEditorPaneOf(window);
        // With no editor pane, or a count of 0 from fillExportMenu, the submenu stays hidden.
        copyAs->menuAction()->setVisible(editor && editor->fillExportMenu(copyAs) > 0);
        // Enablement is judged on its own by the editor's exportSql: command, so the submenu can
        // be shown yet disabled.
        copyAs->setEnabled(editor && editor->validateAction(QStringLiteral("exportSql:")));
    });
}

// The grid's commands; those it does not perform yet stay disabled.
void ApplicationMenu::addResultsMenu(QMenuBar *bar, QMainWindow *window)
{
    // Example of how keys sit beside other menus: Refresh is Ctrl+R while Rollback in Query is
    // Ctrl+Shift+R, and Filter is Ctrl+Shift+F beside Quick Filter's Ctrl+Alt+F; no key bound in
    // this table is bound in another menu.
    addItems(addMenu(bar, window, QT_TRANSLATE_NOOP("MainMenu", "&Results")), window,
             {{QT_TRANSLATE_NOOP("MainMenu", "&Refresh"), "refresh:", {key(Qt::CTRL | Qt::Key_R)}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Add Row"), "addRow:", {key(Qt::CTRL | Qt::Key_Equal)}},
              {QT_TRANSLATE_NOOP("MainMenu", "D&uplicate Row"), "duplicate:", {key(Qt::CTRL | Qt::Key_D)}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Delete Row"), "deleteRow:", {key(Qt::CTRL | Qt::Key_Minus)}},
              // No key: Escape in the grid cancels, and a menu's Escape would take it from every pane.
              {QT_TRANSLATE_NOOP("MainMenu", "Cancel &Edit"), "cancel:", {}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Filter…"), "filter:", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Sort…"), "sort:", {key(Qt::CTRL | Qt::ALT | Qt::Key_S)}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "Select the Result &Grid"),
               "selectResultset:",
               {key(Qt::CTRL | Qt::ALT | Qt::Key_L)}},
              {QT_TRANSLATE_NOOP("MainMenu", "Select the &Quick Filter"),
               "selectQuickFilter:",
               {key(Qt::CTRL | Qt::ALT | Qt::Key_F)}}});
}

void ApplicationMenu::addWindowMenu(QMenuBar *bar, QMainWindow *window)
{
    // Kept in a variable because the separator and the update handler are added after the table.
    QMenu *windows = addMenu(bar, window, QT_TRANSLATE_NOOP("MainMenu", "&Window"));
    addItems(windows, window,
             {{QT_TRANSLATE_NOOP("MainMenu", "Select &Next Tab"),
               "selectNextTab:",
               {key(Qt::CTRL | Qt::Key_PageDown)}},
              {QT_TRANSLATE_NOOP("MainMenu", "Select &Previous Tab"),
               "selectPreviousTab:",
               {key(Qt::CTRL | Qt::Key_PageUp)}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Collect All Tabs"), "collectAllTabs:", {}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Welcome to Vorn"), "openWelcomeScreen:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "Query &History"),
               "openQueryRecall:",
               {key(Qt::CTRL | Qt::SHIFT | Qt::Key_H)}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Activity Viewer"), "runActivityViewer:", {}}});
    // From the third separator on, the document controller lists the windows and their tabs.
    windows->addSeparator();
    // Rebuilt on every opening; with no shared document controller the menu keeps only its fixed
    // items.
    QObject::connect(windows, &QMenu::aboutToShow, windows, [windows] {
        if (TabbedDocumentController *documents = TabbedDocumentController::sharedDocumentController())
            documents->menuNeedsUpdate(windows);
    });
}

void ApplicationMenu::addHelpMenu(QMenuBar *bar, QMainWindow *window)
{
    // Command names only: what each item opens is decided where its command is carried out.
    addItems(addMenu(bar, window, QT_TRANSLATE_NOOP("MainMenu", "&Help")), window,
             {{QT_TRANSLATE_NOOP("MainMenu", "&About Vorn"), "runAboutPanel:", {}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "&Release Notes"), "openReleaseNotes:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "A&cknowledgements"), "openAcknowledgements:", {}},
              {},
              {QT_TRANSLATE_NOOP("MainMenu", "Vorn &Website"), "openVornWebsite:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "&Dalmerik Website"), "openWebsite:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "Vorn &Support"), "openSupport:", {}},
              {QT_TRANSLATE_NOOP("MainMenu", "Send &Feedback…"), "sendFeedback:", {}}});
}
