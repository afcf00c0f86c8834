#pragma once

#include "elements/BrowserElement.h"

#include <functional>

class BrowserControllerDelegate;
class ConnectedController;

// The browser panel's connection and transfer actions: whether each may run now (by the connection
// and the root, import not in management mode, the recycle bin where the database has one), and
// handing each to the document. Main thread.
class BrowserPanelActions
{
public:
    // delegate gives the document to hand the actions to (null: nobody); managementMode tells whether
    // the panel shows the management views.
    BrowserPanelActions(ConnectedController &connection,
                        std::function<BrowserControllerDelegate *()> delegate,
                        std::function<bool()> managementMode);

    bool canConnect() const;
    bool canDisconnect() const;
    bool canImport() const;
    bool canExport() const;
    bool canOpenRecycleBin() const;
    void connect();
    void disconnect();
    void importIntoElement(const BrowserElementPtr &element);
    void exportOfElement(const BrowserElementPtr &element);
    void openRecycleBin();

private:
    ConnectedController &connection_;
    std::function<BrowserControllerDelegate *()> delegate_;
    std::function<bool()> managementMode_;
};
