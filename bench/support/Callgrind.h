#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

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

// Runs this benchmark's program once per editor under callgrind, all side by side (so that they share
// the machine as the timed run's editors do), editor e with the arguments "<mode> child <e> <dialect>"
// and its counts in "editor<e>.out" of the folder; false, after saying which, when one could not start
// or did not end well.
inline bool runEditorsUnderCallgrind(const QDir &folder, const QStringList &callgrindOptions, int editors,
                                     const QString &mode, const QString &connectionType)
{
    const QString program = callgrindReadableProgram(folder);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int e = 0; e < editors; ++e) {
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->setStandardOutputFile(QProcess::nullDevice());
        run->start("valgrind",
                   QStringList{"--tool=callgrind"} + callgrindOptions +
                       QStringList{"--instr-atstart=no", "--collect-atstart=no",
                                   "--callgrind-out-file=" + folder.filePath(QString("editor%1.out").arg(e)),
                                   program, mode, "child", QString::number(e), connectionType});
        if (!run->waitForStarted()) {
            std::fprintf(stderr, "Cannot start valgrind: %s\n", qPrintable(run->errorString()));
            return false;
        }
        runs.push_back(std::move(run));
    }
    for (int e = 0; e < editors; ++e) {
        QProcess &run = *runs[size_t(e)];
        run.waitForFinished(-1);
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            std::fprintf(stderr, "The callgrind run of editor %d failed\n", e);
            return false;
        }
    }
    return true;
}
