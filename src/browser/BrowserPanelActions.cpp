/*
 * Decides whether the connect, disconnect, import, export and recycle-bin commands may run, from
 * the root's state and the management-mode callback, and forwards each command to the delegate.
 * The delegate is fetched anew on every call, so a command given while there is none does nothing.
 */
#include "browser/BrowserPanelActions.h"

#include "browser/BrowserControllerDelegate.h"
#include "connection/ConnectedController.h"

BrowserPanelActions::BrowserPanelActions(ConnectedController &connection,
                                         std::function<BrowserControllerDelegate *()> delegate,
                                         std::function<bool()> managementMode)
    : connection_(connection), delegate_(std::move(delegate)), managementMode_(std::move(managementMode))
{
}

bool BrowserPanelActions::canConnect() const
{
    // Connecting is allowed whenever the root is not reserved, also while a connection already
    // exists.
    return !connection_.vornRoot()->reserved();
}

bool BrowserPanelActions::canDisconnect() const
{
    return !connection_.vornRoot()->reserved() && connection_.vornRoot()->hasConnection();
}

bool BrowserPanelActions::canImport() const
{
    // Import alone also needs the panel to be outside management mode; export below does not check
    // it.
    return connection_.vornRoot()->hasConnection() && !connection_.vornRoot()->reserved() &&
           !managementMode_();
}

bool BrowserPanelActions::canExport() const
{
    return connection_.vornRoot()->hasConnection() && !connection_.vornRoot()->reserved();
}

bool BrowserPanelActions::canOpenRecycleBin() const
{
    const VornRootClientPtr &root = connection_.vornRoot();
    // All three must hold: a connection, a root that is not reserved, and a database with a
    // recycle bin.
    return root->hasConnection() && !root->reserved() && root->supportsRecycleBin();
}

void BrowserPanelActions::connect()
{
    if (BrowserControllerDelegate *delegate = delegate_())
        delegate->browserWantsToConnect();
}

void BrowserPanelActions::disconnect()
{
    if (BrowserControllerDelegate *delegate = delegate_())
        delegate->browserWantsToDisconnect();
}

void BrowserPanelActions::importIntoElement(const BrowserElementPtr &element)
{
    if (BrowserControllerDelegate *delegate = delegate_())
        delegate->browserWantsImportOfDataIntoElement(element);
}

void BrowserPanelActions::exportOfElement(const BrowserElementPtr &element)
{
    if (BrowserControllerDelegate *delegate = delegate_())
        delegate->browserWantsExportOfElement(element);
}

void BrowserPanelActions::openRecycleBin()
{
    if (BrowserControllerDelegate *delegate = delegate_())
        delegate->browserWantsToOpenRecyclebin();
}
