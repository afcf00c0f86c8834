#pragma once

// Another session's locks, taken by the database's own client (psql, mariadb, sqlite3), held until
// released: a lock on the whole table, which holds up every statement on it, or the locks of statements
// run in an open transaction (rows read FOR UPDATE, a row inserted; on a SQLite file the file's write
// lock), which hold up the writes that meet them and go with the transaction's rollback. A lock goes with its
// session, so ending the client's process lets go of it too.
#include "BackendTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

class TableLock
{
public:
    TableLock(const DatabaseTarget &target, const QString &table)
        : TableLock(target,
                    target.type == QLatin1String("PostgreSQL")
                        ? QString("BEGIN;\nLOCK TABLE %1 IN ACCESS EXCLUSIVE MODE;\n").arg(table)
                        : QString("LOCK TABLES %1 WRITE;\n").arg(table),
                    target.type == QLatin1String("PostgreSQL") ? "COMMIT;\n" : "UNLOCK TABLES;\n")
    {
    }

    TableLock(const DatabaseTarget &target, const QStringList &statements)
        : TableLock(target,
                    (target.type == QLatin1String("SQLite") ? "BEGIN IMMEDIATE;\n" : "BEGIN;\n") +
                        statements.join(";\n") + ";\n",
                    "ROLLBACK;\n")
    {
    }

    bool locked()
    {
        said_ += client_.readAllStandardOutput();
        return said_.contains("locked");
    }

    void release()
    {
        client_.write(releasing_);
        client_.closeWriteChannel();
    }

    bool ended() const { return client_.state() == QProcess::NotRunning; }
    QString failure() { return client_.exitCode() == 0 ? QString() : client_.readAllStandardError(); }

    // The client's process, which any thread may end (see endFrom) while the main thread is held up.
    pid_t process() const { return pid_t(client_.processId()); }
    // Ends the client from any thread: its session goes, and the lock with it.
    static void endFrom(pid_t process)
    {
        if (process > 0)
            ::kill(process, SIGKILL);
    }

private:
    TableLock(const DatabaseTarget &target, const QString &locking, const QByteArray &releasing)
        : releasing_(releasing)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (target.type == QLatin1String("PostgreSQL")) {
            environment.insert("PGPASSWORD", target.password);
            client_.setProcessEnvironment(environment);
            client_.start("psql", {"-X", "-A", "-t", "-h", target.server, "-p", target.port, "-U",
                                   target.user, "-d", target.database});
        } else if (target.type == QLatin1String("SQLite")) {
            client_.start("sqlite3", {target.database});
        } else {
            environment.insert("MYSQL_PWD", target.password);
            client_.setProcessEnvironment(environment);
            client_.start("mariadb", {"--no-defaults", "--unbuffered", "-N", "-B", "-h", target.server, "-P",
                                      target.port, "-u", target.user, target.database});
        }
        client_.write((locking + "SELECT 'locked';\n").toUtf8());
    }

    QByteArray releasing_;
    QProcess client_;
    QByteArray said_;
};
