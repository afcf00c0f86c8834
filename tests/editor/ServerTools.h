#pragma once

// The databases' own command-line tools, run on the test servers to write what users bring (dumps) and
// to read back what a run left, independently of the program.
#include "../backend/BackendTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A tool's standard output; a failure names the tool and what it said.
inline ::testing::AssertionResult
toolOutput(const QString &program, const QStringList &arguments, QString *output, const QString &input = {},
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return ::testing::AssertionFailure() << program.toStdString() << " did not start";
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return ::testing::AssertionFailure() << program.toStdString() << " did not finish";
    *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure()
               << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// psql, pg_dump, mariadb and mariadb-dump reach the test server with its credentials.
struct ServerTools {
    DatabaseTarget target;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PGPASSWORD", target.password);
        environment.insert("MYSQL_PWD", target.password);
        return environment;
    }
    QStringList postgreSQL() const
    {
        return {"-h", target.server, "-p", target.port, "-U", target.user, "-d", target.database};
    }
    QStringList mariaDB() const { return {"-h", target.server, "-P", target.port, "-u", target.user}; }

    // The script as psql runs it; output: the rows it printed, unaligned, without headers.
    ::testing::AssertionResult psql(const QString &script, QString *output = nullptr) const
    {
        QString ignored;
        return toolOutput(
            "psql", postgreSQL() + QStringList{"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-f", "-"},
            output ? output : &ignored, script, environment());
    }
    ::testing::AssertionResult mariadb(const QString &script, QString *output = nullptr) const
    {
        QString ignored;
        return toolOutput("mariadb",
                          mariaDB() + QStringList{"--batch", "--skip-column-names", target.database},
                          output ? output : &ignored, script, environment());
    }
    ::testing::AssertionResult pgDump(const QStringList &options, QString *dump) const
    {
        return toolOutput("pg_dump", postgreSQL() + options, dump, QString(), environment());
    }
    ::testing::AssertionResult mariadbDump(const QStringList &tables, QString *dump) const
    {
        return toolOutput("mariadb-dump",
                          mariaDB() + QStringList{"--routines", "--triggers", "--events", target.database} +
                              tables,
                          dump, QString(), environment());
    }
};
