#pragma once

#include "settings/ConnectionParameters.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// How a backup's connections join the saved list without taking over what the user has. A backup's
// connection with the same type, server, port, database and user name as a saved one would share that
// connection's keyring item, so the user chooses once for all of them: keep the saved one (the
// backup's is left out), replace it (in its place, with the backup's password), or add the backup's
// beside it (without writing its password over the saved one's). An added connection whose name is
// taken is told apart as a duplicate in the list is: "<name> Copy", then "<name> Copy 2" and on.
// Replacing all keeps the saved local-file connections, which a backup never brings.
class ConnectionsBackupMerge
{
public:
    enum class SavedMatch { Keep, Replace, Add };

    struct Result {
        // The new saved list, as dictionary forms.
        QVariantList connections;
        // The connections whose passwords go to the keyring, once the list is saved.
        QList<ConnectionParameters> passwords;
        qsizetype imported = 0;
        qsizetype keptSaved = 0;
        qsizetype replaced = 0;
        qsizetype addedBeside = 0;
        qsizetype renamed = 0;
        qsizetype localKept = 0;
    };

    // The saved connections, as stored, that one of the incoming connections matches.
    static QStringList matchedNames(const QVariantList &saved, const QList<ConnectionParameters> &incoming);
    static Result merge(const QVariantList &saved, const QList<ConnectionParameters> &incoming,
                        bool replaceAll, SavedMatch choice);

    // The two connections' passwords live in one keyring item.
    static bool shareKeychainItem(const ConnectionParameters &one, const ConnectionParameters &other);
    // name, or the first of "<name> Copy", "<name> Copy 2", … that is not taken.
    static QString distinctName(const QString &name, const QStringList &taken);
};
