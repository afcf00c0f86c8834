#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A second database on the MariaDB test server that the test user may work in. The test user may create
// nothing but tables, so the database is made and granted by the server's root through its socket (in
// the test servers' state folder, where scripts/test-servers keeps it).
inline ::testing::AssertionResult grantedMariaDbDatabase(const QString &database)
{
    const QString state = qEnvironmentVariable("VORN_TEST_STATE", QStringLiteral("/tmp/vorn-test-servers"));
    const QString user = qEnvironmentVariable("VORN_MY_USER", QStringLiteral("vorn"));
    const QString sql = QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4; "
                                       "GRANT ALL ON `%1`.* TO '%2'@'127.0.0.1', '%2'@'localhost';")
                            .arg(database, user);
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--socket=%1/my/mysqld.sock").arg(state),
                  QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("-e"), sql});
    if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
        return ::testing::AssertionFailure()
               << "could not make the database " << database.toStdString()
               << " as the server's root: " << client.readAllStandardError().toStdString()
               << client.errorString().toStdString();
    return ::testing::AssertionSuccess();
}
