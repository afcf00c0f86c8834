#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>

// This benchmark's own program as valgrind can read it: the linker compresses the debug information,
// which valgrind's reader gives up on, so a copy without it in the folder keeps the symbols callgrind
// needs.
inline QString callgrindReadableProgram(const QDir &folder)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString stripped = folder.filePath("bench");
    return QProcess::execute("objcopy", {"--strip-debug", program, stripped}) == 0 ? stripped : program;
}

// The instructions callgrind counted in each dump of a folder whose name matches the pattern, by the
// client request that triggered the dump (its name, as the benchmark gave it).
inline QMap<QString, double> callgrindTotalsByTrigger(const QDir &folder, const QString &namePattern)
{
    QMap<QString, double> totals;
    for (const QString &name : folder.entryList({namePattern}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString trigger;
        double total = -1;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.startsWith("desc: Trigger: Client Request: "))
                trigger = QString::fromUtf8(line.mid(31));
            else if (line.startsWith("summary: ") || line.startsWith("totals: "))
                total = line.mid(line.indexOf(' ') + 1).split(' ').value(0).toDouble();
        }
        if (!trigger.isEmpty() && total >= 0)
            totals.insert(trigger, total);
    }
    return totals;
}

// Every event callgrind counted (instructions, and with the cache simulation its misses: "Ir", "I1mr",
// "D1mr", "D1mw", "ILmr", "DLmr", "DLmw", ...) in each dump of a folder whose name matches the pattern,
// by the client request that triggered the dump.
inline QMap<QString, QMap<QString, double>> callgrindEventsByTrigger(const QDir &folder,
                                                                     const QString &namePattern)
{
    QMap<QString, QMap<QString, double>> events;
    for (const QString &name : folder.entryList({namePattern}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString trigger;
        QList<QByteArray> names;
        QList<QByteArray> totals;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.startsWith("desc: Trigger: Client Request: "))
                trigger = QString::fromUtf8(line.mid(31));
            else if (line.startsWith("events: "))
                names = line.mid(8).split(' ');
            else if (line.startsWith("summary: ") || line.startsWith("totals: "))
                totals = line.mid(line.indexOf(' ') + 1).split(' ');
        }
        if (trigger.isEmpty() || totals.isEmpty())
            continue;
        QMap<QString, double> counts;
        for (qsizetype k = 0; k < names.size(); ++k)
            counts.insert(QString::fromLatin1(names.at(k)), k < totals.size() ? totals.at(k).toDouble() : 0);
        events.insert(trigger, counts);
    }
    return events;
}
