/*
 * Builds a saved-connection description for SQLite tests: it first creates the file at the given
 * path, then wraps a map naming that file as the database in shared connection parameters, with
 * server, port and username left empty. If the file cannot be opened for writing, null comes back
 * and no parameters are made.
 */
#pragma once

#include "settings/ConnectionParameters.h"

#include <QFile>

#include <memory>

// A saved connection to a new, empty SQLite file (the backend opens an empty file as a database).
inline ConnectionParametersPtr sqliteConnection(const QString &databasePath, const QString &name)
{
    QFile file(databasePath);
    // WriteOnly also truncates a file already at that path, so a reused path starts empty as well.
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.close();
    return std::make_shared<ConnectionParameters>(QVariantMap{{"name", name},
                                                              {"databaseType", "SQLite"},
                                                              {"server", ""},
                                                              {"port", ""},
                                                              {"database", databasePath},
                                                              {"username", ""},
                                                              {"autocommit", qint64(1)},
                                                              {"label", qint64(0)}});
}
