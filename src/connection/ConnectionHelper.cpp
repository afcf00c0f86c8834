/*
 * Builds the keyring service and account strings for a connection, and reads and writes its
 * password through the shared Keychain. urlForDatabaseType gives the service and
 * accountForUserName gives the account, and together they name one item. Reading and storing must
 * pass the same five fields, or the item is not found. An in-memory map of refused passwords is
 * checked before the keychain on reads.
 */
#include "connection/ConnectionHelper.h"

#include "platform/Keychain.h"

#include <QHash>
#include <QPair>

namespace
{

QString schemeForDatabaseType(const QString &type)
{
    if (type == QLatin1String("MySQL"))
        return QStringLiteral("mysql");
    if (type == QLatin1String("PostgreSQL"))
        return QStringLiteral("postgresql");
    if (type == QLatin1String("SQL Server"))
        return QStringLiteral("sqlserver");
    // Any type not named above, Oracle included, gets the "oracle" scheme.
    return QStringLiteral("oracle");
}

// The last component of a path or URL string, trailing slashes ignored.
QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf('/') + 1);
}

using Item = QPair<QString, QString>;

// Passwords whose last store in the shared keychain failed in this run, by service and account.
QHash<Item, QString> &keptPasswords()
{
    static const Keychain *keychain = nullptr;
    static QHash<Item, QString> passwords;
    // Compared by address: when Keychain::shared() is a different object than at the last call,
    // the kept passwords belonged to the old one and are dropped.
    if (keychain != &Keychain::shared()) {
        keychain = &Keychain::shared();
        passwords.clear();
    }
    return passwords;
}

Item itemFor(const QString &type, const QString &server, const QString &port, const QString &database,
             const QString &username)
{
    // For example, MySQL with server "db", port "3306", database "shop" and user "app" gives
    // service "vorn:mysql//app@db:3306/shop" and account "Database login for app @ db".
    return {ConnectionHelper::urlForDatabaseType(type, server, port, database, username),
            ConnectionHelper::accountForUserName(username, server, database)};
}

} // namespace

QString ConnectionHelper::urlForDatabaseType(const QString &type, const QString &server, const QString &port,
                                             const QString &database, const QString &userName)
{
    if (isLocalFileType(type))
        return QStringLiteral("vorn:sqlite//%1").arg(database);
    return QStringLiteral("vorn:%1//%2@%3:%4/%5")
        .arg(schemeForDatabaseType(type), userName, server, port, database);
}

QString ConnectionHelper::accountForUserName(const QString &userName, const QString &server,
                                             const QString &database)
{
    if (userName.isEmpty())
        return QStringLiteral("Database login for %1").arg(lastPathComponent(database));
    return QStringLiteral("Database login for %1 @ %2").arg(userName, server);
}

bool ConnectionHelper::isLocalFileType(const QString &type)
{
    return type == QLatin1String("SQLite");
}

std::optional<QString> ConnectionHelper::passwordFromKeychainType(const QString &type, const QString &server,
                                                                  const QString &port,
                                                                  const QString &database,
                                                                  const QString &username)
{
    if (isLocalFileType(type))
        return QString("");
    const Item item = itemFor(type, server, port, database, username);
    // A kept password answers before the keyring, even when the keyring holds an older one.
    if (const auto kept = keptPasswords().constFind(item); kept != keptPasswords().cend())
        return *kept;
    return Keychain::shared().findPassword(item.first, item.second);
}

bool ConnectionHelper::hasKeychainItemType(const QString &type, const QString &server, const QString &port,
                                           const QString &database, const QString &username)
{
    if (isLocalFileType(type))
        return false;
    const Item item = itemFor(type, server, port, database, username);
    // Only the keyring is asked; a password kept from a refused store does not count.
    return Keychain::shared().findPassword(item.first, item.second).has_value();
}

bool ConnectionHelper::storePasswordInKeychainType(const QString &type, const QString &server,
                                                   const QString &port, const QString &database,
                                                   const QString &username, const QString &password)
{
    if (isLocalFileType(type))
        return true;
    const Item item = itemFor(type, server, port, database, username);
    const bool stored = Keychain::shared().storePassword(item.first, item.second, password);
    // A successful store drops any kept copy, so later reads go back to the keyring.
    if (stored)
        keptPasswords().remove(item);
    else
        keptPasswords().insert(item, password);
    return stored;
}
