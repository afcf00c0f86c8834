#pragma once

#include "connection/SavedConnections.h"
#include "platform/UserDefaults.h"
#include "settings/ConnectionParameters.h"

#include <QVariantList>

// The one saved connection of a user who keeps a PostgreSQL server "Staging" (scott on pghost, SALES).
inline void saveOnlyTheStagingConnection()
{
    ConnectionParameters connection;
    connection.setConnectionName("Staging");
    connection.setDatabaseType("PostgreSQL");
    connection.setServer("pghost");
    connection.setPort("5432");
    connection.setDatabase("SALES");
    connection.setUserName("scott");
    UserDefaults::standard().setObject(QVariantList{connection.dictionary()},
                                       SavedConnections::allConnectionsKey);
}
