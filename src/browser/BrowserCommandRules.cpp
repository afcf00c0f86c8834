/*
 * Decides whether a command, named by its selector string, is enabled. A missing browser
 * short-circuits to a fixed set of three. Otherwise a static table maps commands to the
 * controller's own can-checks. Element commands come after the table and depend on the store's
 * selection, the management mode and, for truncate and drop, the definition actions.
 */
#include "browser/BrowserCommandRules.h"

#include "browser/BrowserController.h"
#include "browser/BrowserDefinitionActions.h"
#include "browser/BrowserElementStore.h"

#include <QHash>

#include <functional>

bool BrowserCommandRules::enabled(const QString &action, const BrowserController *browser,
                                  const BrowserDefinitionActions *definitions)
{
    // Without a browser the definitions are never consulted.
    if (!browser)
        return action == QLatin1String("menuNothing:") || action == QLatin1String("selectSearchField:") ||
               action == QLatin1String("performFindPanelAction:");
    const BrowserElementStore *store = browser->browserElementStore();
    // A missing store counts as no selection, so every element command is then disabled.
    const BrowserElementPtr selected = store ? store->selectedElement() : nullptr;
    const bool elementCommand = selected && !browser->managementMode();
    // Built once on the first call and shared by all later ones. Member function pointers fit the
    // std::function because each rule is called with the controller as its argument.
    static const QHash<QString, std::function<bool(const BrowserController &)>> rules = {
        {"reloadConnectionInfo:",
         [](const BrowserController &b) { return b.connectionInfoReload().canReload(); }},
        {"navigateBack:", &BrowserController::canNavigateBack},
        {"navigateForward:", &BrowserController::canNavigateForward},
        {"commit:", &BrowserController::canCommit},
        {"rollback:", &BrowserController::canCommitOrRollback},
        {"connect:", [](const BrowserController &b) { return b.panelActions().canConnect(); }},
        {"disconnect:", [](const BrowserController &b) { return b.panelActions().canDisconnect(); }},
        {"importDatafile:", [](const BrowserController &b) { return b.panelActions().canImport(); }},
        {"exportData:", [](const BrowserController &b) { return b.panelActions().canExport(); }},
        {"openRecycleBin:", [](const BrowserController &b) { return b.panelActions().canOpenRecycleBin(); }},
        {"toggleManagementMode:", &BrowserController::canToggleManagementMode},
    };
    // The table is searched first, so a command in it never reaches the element checks below.
    if (const auto rule = rules.constFind(action); rule != rules.cend())
        return (*rule)(*browser);
    if (action == QLatin1String("menuInfo:") || action == QLatin1String("menuFavourite:"))
        return elementCommand;
    if (action == QLatin1String("menuTruncate:"))
        return elementCommand && definitions && definitions->canTruncate(selected);
    if (action == QLatin1String("menuDrop:"))
        return elementCommand && definitions && definitions->canDrop(selected);
    // Any other action name, including an empty one, is enabled.
    return true;
}
