#pragma once

#include <QString>

#include <optional>

// Passwords of saved connections, one keyring item per connection, found by a service and an
// account string built from the connection's type, server, port, database and user name.
// Nothing deletes items. A local database file has no password and never touches the keyring.
// A password the keyring refused to store is kept in memory for the rest of the run and answered
// in place of the item (which may hold an older one), so connecting again does not ask for it.
// Main thread only.
class ConnectionHelper
{
public:
    static QString urlForDatabaseType(const QString &type, const QString &server, const QString &port,
                                      const QString &database, const QString &userName);
    static QString accountForUserName(const QString &userName, const QString &server,
                                      const QString &database);
    // The type connects to a local database file: it has no password to keep.
    static bool isLocalFileType(const QString &type);

    // The password to connect with: "" for a local file, else the one kept from a refused store or
    // the keyring's; nullopt when there is none or the keyring failed.
    static std::optional<QString> passwordFromKeychainType(const QString &type, const QString &server,
                                                           const QString &port, const QString &database,
                                                           const QString &username);
    // The keyring holds an item for the connection (a local file never has one).
    static bool hasKeychainItemType(const QString &type, const QString &server, const QString &port,
                                    const QString &database, const QString &username);
    // Adds the item or replaces its password; a local file stores nothing. False when the keyring
    // did not store it: the password is then kept for the run, and the caller tells the user.
    static bool storePasswordInKeychainType(const QString &type, const QString &server, const QString &port,
                                            const QString &database, const QString &username,
                                            const QString &password);
};
