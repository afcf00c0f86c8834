/*
 * Merges a backup's connections into the saved list and picks the passwords that may go to the
 * keyring. Two connections match when ConnectionHelper builds the same URL and account for them.
 * merge copies the saved entries first, dropping non-local ones on replace-all. It then walks the
 * incoming connections in order, keeping, replacing in place or appending each, renames them
 * against the list as it stands, and counts each outcome in Result. matchedNames applies the same
 * matching beforehand, so the saved connections concerned can be named.
 */
#include "connection/ConnectionsBackupMerge.h"

#include "connection/ConnectionHelper.h"

#include <QCoreApplication>

namespace
{

// Local database files stay on the machine that has them: a backup never brings such a connection.
bool isLocalFile(const ConnectionParameters &connection)
{
    return ConnectionHelper::isLocalFileType(connection.databaseType());
}

// except leaves out one index, so a connection replacing the entry there may take its name back;
// -1 leaves none out.
QStringList namesOf(const QList<ConnectionParameters> &connections, qsizetype except = -1)
{
    QStringList names;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        if (i != except)
            names.append(connections.at(i).connectionName());
    }
    return names;
}

// The first saved connection (of the first count in the list) that the connection matches; -1 for none.
qsizetype matchIn(const QList<ConnectionParameters> &list, qsizetype count,
                  const ConnectionParameters &connection)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (ConnectionsBackupMerge::shareKeychainItem(list.at(i), connection))
            return i;
    }
    return -1;
}

} // namespace

// Only the URL and account strings are compared, so connections differing in any other field still
// match.
bool ConnectionsBackupMerge::shareKeychainItem(const ConnectionParameters &one,
                                               const ConnectionParameters &other)
{
    const auto item = [](const ConnectionParameters &c) {
        return QStringList{ConnectionHelper::urlForDatabaseType(c.databaseType(), c.server(), c.port(),
                                                                c.database(), c.userName()),
                           ConnectionHelper::accountForUserName(c.userName(), c.server(), c.database())};
    };
    return item(one) == item(other);
}

QString ConnectionsBackupMerge::distinctName(const QString &name, const QStringList &taken)
{
    if (!taken.contains(name))
        return name;
    const QString copy = QStringLiteral("%1 %2").arg(name, QCoreApplication::translate("connection", "Copy"));
    QString candidate = copy;
    // Counting starts at 2. With "db" and "db Copy" both taken, the result is "db Copy 2", then
    // "db Copy 3" if that is taken too.
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(copy).arg(n);
    return candidate;
}

QStringList ConnectionsBackupMerge::matchedNames(const QVariantList &saved,
                                                 const QList<ConnectionParameters> &incoming)
{
    QStringList names;
    for (const QVariant &entry : saved) {
        // Each saved entry is listed at most once, however many incoming connections match it.
        const ConnectionParameters connection(entry.toMap());
        for (const ConnectionParameters &candidate : incoming) {
            if (shareKeychainItem(connection, candidate)) {
                names.append(connection.connectionName());
                break;
            }
        }
    }
    return names;
}

ConnectionsBackupMerge::Result ConnectionsBackupMerge::merge(const QVariantList &saved,
                                                             const QList<ConnectionParameters> &incoming,
                                                             bool replaceAll, SavedMatch choice)
{
    Result result;
    // The saved entries stay as they were stored, whatever else a hand edit put in them.
    QList<ConnectionParameters> list;
    for (const QVariant &entry : saved) {
        const ConnectionParameters connection(entry.toMap());
        // Replace-all drops the saved server connections but keeps the local-file ones as their
        // raw entries.
        if (!replaceAll || isLocalFile(connection)) {
            list.append(connection);
            result.connections.append(entry);
        }
    }
    // localKept counts only under replace-all; otherwise every saved entry stays and none is
    // counted.
    result.localKept = replaceAll ? list.size() : 0;
    // Only what was saved before the import is matched; the backup's own twins are added.
    const qsizetype savedCount = list.size();
    // Each saved place is replaced at most once. A second incoming match for the same place falls
    // through, is appended beside it and counts as addedBeside.
    QList<qsizetype> replacedPlaces;
    // A password goes to the keyring only where no other connection's item would be written over.
    const auto keepPassword = [&result](const ConnectionParameters &connection) {
        if (!connection.password())
            return;
        // The first queued connection for a keyring item wins; a later one with the same item is
        // dropped, so each item gets one password.
        for (const ConnectionParameters &queued : result.passwords) {
            if (shareKeychainItem(queued, connection))
                return;
        }
        result.passwords.append(connection);
    };

    // Taken by value because the name may change before it is stored.
    for (ConnectionParameters connection : incoming) {
        const qsizetype match = matchIn(list, savedCount, connection);
        // Under Keep the incoming connection is left out and not counted as imported.
        if (match >= 0 && choice == SavedMatch::Keep) {
            ++result.keptSaved;
            continue;
        }
        ++result.imported;
        if (match >= 0 && choice == SavedMatch::Replace && !replacedPlaces.contains(match)) {
            // The name is checked against every entry but the replaced one, so the replacement may
            // keep the name it replaces.
            connection.setConnectionName(distinctName(connection.connectionName(), namesOf(list, match)));
            list[match] = connection;
            result.connections[match] = connection.dictionary();
            replacedPlaces.append(match);
            ++result.replaced;
            keepPassword(connection);
            continue;
        }
        // Appended connections are renamed against the whole current list, earlier appended ones
        // included. Saved "db" and two unmatched incoming "db" give "db Copy" and "db Copy 2", and
        // renamed ends at 2.
        const QString name = distinctName(connection.connectionName(), namesOf(list));
        if (name != connection.connectionName())
            ++result.renamed;
        connection.setConnectionName(name);
        list.append(connection);
        result.connections.append(connection.dictionary());
        // An added twin of a saved connection never queues its password, so the saved one's
        // keyring item keeps its password.
        if (match >= 0)
            ++result.addedBeside;
        else
            keepPassword(connection);
    }
    return result;
}
