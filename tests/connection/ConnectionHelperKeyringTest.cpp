// Runs against a real Secret Service (GNOME Keyring on a private session bus).
#include "connection/ConnectionHelper.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <gtest/gtest.h>

namespace
{

using Attributes = QMap<QString, QString>;

// Items the Secret Service holds for a service and account, asked of the service itself.
int itemCount(const QString &service, const QString &account)
{
    // Registers the string map so a QVariant of it is sent over D-Bus as a dictionary of strings.
    qDBusRegisterMetaType<Attributes>();
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "SearchItems");
    // Searches by the attributes server and user, holding the service and account strings the
    // helper builds.
    call << QVariant::fromValue(Attributes{{"server", service}, {"user", account}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // -1 on any failed call, so an error never matches an expected 0 or 1.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    // SearchItems answers the unlocked and locked item paths separately; both count.
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    return int(unlocked.size() + locked.size());
}

} // namespace

TEST(ConnectionHelperKeyring, StoresReplacesAndLooksUpPasswords)
{
    // A private session bus with a Secret Service must already be running.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run through with-secret-service.sh";
    const QString type = "PostgreSQL", server = "dbhöst", port = "5432", database = "sales", user = "jürgen";

    // has_value() separates "no item" from an item holding an empty password.
    EXPECT_FALSE(ConnectionHelper::passwordFromKeychainType(type, server, port, database, user).has_value());

    ConnectionHelper::storePasswordInKeychainType(type, server, port, database, user, "first");
    // The second store must replace the first, and non-ASCII text must survive the round trip.
    ConnectionHelper::storePasswordInKeychainType(type, server, port, database, user, "sécret ✓ 密码");
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType(type, server, port, database, user),
              std::optional<QString>("sécret ✓ 密码"));
    // Exactly one item after two stores.
    EXPECT_EQ(itemCount(ConnectionHelper::urlForDatabaseType(type, server, port, database, user),
                        ConnectionHelper::accountForUserName(user, server, database)),
              1);

    // A local file has no password: nothing goes to the keyring, and its lookup answers the empty one.
    const QString file = "file:///home/me/data/shop.db";
    // Reports success although nothing is stored.
    EXPECT_TRUE(ConnectionHelper::storePasswordInKeychainType("SQLite", "", "", file, "", ""));
    EXPECT_EQ(itemCount(ConnectionHelper::urlForDatabaseType("SQLite", "", "", file, ""),
                        ConnectionHelper::accountForUserName("", "", file)),
              0);
    // The empty string, not nullopt, so a local file counts as having a password.
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("SQLite", "", "", file, ""),
              std::optional<QString>(""));
}
