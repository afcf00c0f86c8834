/*
 * Each method makes blocking calls on the session bus. items() searches by the "server" and "user"
 * attributes. item() takes the single match, opens a plain session, reads the secret through it
 * and asks the item's properties for its time of change. daemonProcess() asks the bus daemon
 * itself who owns the service's name.
 */
#pragma once

// Reads the desktop's Secret Service straight over D-Bus, without the program's keyring code: what a
// test compares the program's keyring writes against.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <optional>

class SecretServiceReader
{
public:
    using Attributes = QMap<QString, QString>;

    struct Item {
        QString secret;
        quint64 modified = 0;
    };

    // The items kept for the program's service and account strings.
    static QList<QDBusObjectPath> items(const QString &service, const QString &account)
    {
        // Registers the string map so that it is sent as a D-Bus dictionary of strings. The call
        // below needs this.
        qDBusRegisterMetaType<Attributes>();
        QDBusMessage call = serviceCall("SearchItems");
        call << QVariant::fromValue(Attributes{{"server", service}, {"user", account}});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        // SearchItems replies with two lists, unlocked items and then locked ones; any other reply
        // is taken as no items.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return {};
        // The lists are joined, so an item is found whether its collection is locked or not.
        return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)) +
               qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    }

    // The only item kept for the strings, with its secret and time of change; nothing when there is
    // none or more than one.
    static std::optional<Item> item(const QString &service, const QString &account)
    {
        const QList<QDBusObjectPath> found = items(service, account);
        // Two matches count as none, so a duplicate write fails a comparison instead of passing on
        // either copy.
        if (found.size() != 1)
            return std::nullopt;
        QDBusMessage open = serviceCall("OpenSession");
        // The "plain" algorithm with an empty input means secrets come back unencrypted, so the
        // value read below is the secret's bytes as they are.
        open << QString("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage session = QDBusConnection::sessionBus().call(open);
        if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
            return std::nullopt;
        // The second reply argument is the session's object path; the first is the algorithm's
        // output, empty for "plain".
        const QDBusObjectPath sessionPath = session.arguments().at(1).value<QDBusObjectPath>();
        QDBusMessage get =
            QDBusMessage::createMethodCall(name, found[0].path(), "org.freedesktop.Secret.Item", "GetSecret");
        get << QVariant::fromValue(sessionPath);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        // (oayays): session, parameters, value, content type.
        const QDBusArgument secret = reply.arguments().at(0).value<QDBusArgument>();
        QDBusObjectPath secretSession;
        QByteArray parameters, value;
        QString contentType;
        secret.beginStructure();
        // The fields must be read in the order of the (oayays) signature.
        secret >> secretSession >> parameters >> value >> contentType;
        secret.endStructure();

        QDBusMessage property =
            QDBusMessage::createMethodCall(name, found[0].path(), "org.freedesktop.DBus.Properties", "Get");
        property << QString("org.freedesktop.Secret.Item") << QString("Modified");
        const QDBusMessage modified = QDBusConnection::sessionBus().call(property);
        // The time stays 0 when the property cannot be read, so 0 means unknown.
        Item item{QString::fromUtf8(value), 0};
        if (modified.type() == QDBusMessage::ReplyMessage && !modified.arguments().isEmpty())
            item.modified = modified.arguments().at(0).value<QDBusVariant>().variant().toULongLong();
        return item;
    }

    // The process that provides the Secret Service on the session bus; 0 when none does.
    static qint64 daemonProcess()
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "GetConnectionUnixProcessID");
        // When no process owns the name, the bus answers with an error, which gives 0 above.
        call << QString(name);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return 0;
        return reply.arguments().at(0).toLongLong();
    }

private:
    static constexpr const char *name = "org.freedesktop.secrets";

    static QDBusMessage serviceCall(const char *method)
    {
        return QDBusMessage::createMethodCall(name, "/org/freedesktop/secrets",
                                              "org.freedesktop.Secret.Service", method);
    }
};
