#pragma once

#include "BackendTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Reads what a database holds with its own command-line client (psql, mariadb, sqlite3), apart from
// the program's backend: the query's first row, its values joined by "|"; null when the client failed.
inline QString readWithDatabaseClient(const DatabaseTarget &target, const QString &query)
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (target.type == QLatin1String("PostgreSQL")) {
        environment.insert(QStringLiteral("PGPASSWORD"), target.password);
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral("psql"), {"-X", "-A", "-t", "-h", target.server, "-p", target.port, "-U",
                                              target.user, "-d", target.database, "-c", query});
    } else if (target.type == QLatin1String("MySQL")) {
        environment.insert(QStringLiteral("MYSQL_PWD"), target.password);
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral("mariadb"),
                     {"--no-defaults", "-N", "-B", "-h", target.server, "-P", target.port, "-u", target.user,
                      target.database, "-e", query});
    } else {
        client.start(QStringLiteral("sqlite3"), {target.database, query});
    }
    if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
        return QString();
    QString out = QString::fromUtf8(client.readAllStandardOutput());
    out = out.section(u'\n', 0, 0);
    return out.replace(u'\t', u'|');
}
