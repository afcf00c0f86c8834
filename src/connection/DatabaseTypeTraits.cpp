#include "connection/DatabaseTypeTraits.h"

bool DatabaseTypeTraits::hasLocalDatabaseFileConnection(const QString &type) const
{
    return type == QLatin1String("SQLite");
}

bool DatabaseTypeTraits::hasDedicatedTransactionSupport(const QString &type) const
{
    // MySQL's transactions depend on each table's storage engine; an unknown type has none.
    return type == QLatin1String("Oracle") || type == QLatin1String("PostgreSQL") ||
           type == QLatin1String("SQL Server") || type == QLatin1String("SQLite");
}
