#pragma once

#include <QString>

#include <functional>

class ConnectedController;

// Reading the connection's metadata anew (F5 in the browser): the backend's caches are reloaded on the
// runner, holding the root, and the selected schema's objects read in full. starting runs once the
// reload is sure to run (the outline may empty then); ended runs on the main thread afterwards,
// successful or not, so that the stores are rebuilt from what the backend now holds. Main thread.
class ConnectionInfoReload
{
public:
    static inline const QString threadName = QStringLiteral("BrowserController.doReloadConnectionInfo");

    ConnectionInfoReload(ConnectedController &connection, std::function<void()> starting,
                         std::function<void()> ended);

    bool canReload() const;
    void reload();

private:
    ConnectedController &connection_;
    std::function<void()> starting_;
    std::function<void()> ended_;
};
