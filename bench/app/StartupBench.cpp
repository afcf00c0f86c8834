// Start-up as a user sees it: the real program started with a fresh home holding a saved SQLite
// document, until that document is shown and connected, against its floor, a minimal Qt program
// showing a plain window. Both run offscreen and are timed alike: from the moment the process is
// started to the wall-clock stamp the program writes when it is there (the document log's
// "Connected with" entry; the plain window's first paint). Rounds interleave (floor, program, ...)
// after one unmeasured start of each; prints medians, ranges, the ratio and its goal.
//
// Run from the build tree: build/bin/bench_app_startup [rounds per program, default 7]
#include "ProgramHome.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{
constexpr int startTimeoutMs = 120000;
const QString stampFormat = QStringLiteral("HH:mm:ss.zzz");

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(1);
}

QString binary(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Milliseconds from the start to a stamp of the same clock; a stamp past midnight is the next day's.
double millisecondsUntil(const QDateTime &start, const QString &stamp)
{
    const QTime time = QTime::fromString(stamp.trimmed(), stampFormat);
    if (!time.isValid())
        fail("Not a time stamp: " + stamp);
    QDateTime at(start.date(), time);
    if (at < start.addSecs(-60))
        at = at.addDays(1);
    return double(start.msecsTo(at));
}

void end(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

double plainWindowStart()
{
    ProgramHome home;
    QProcess window;
    window.setProcessEnvironment(ProgramHome::offscreenEnvironment(home.path()));
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QDateTime start = QDateTime::currentDateTime();
    window.start(binary("bench_app_plain_window"), {});
    VORN_WAIT_UNTIL(window.canReadLine() || window.state() == QProcess::NotRunning, startTimeoutMs);
    if (!window.canReadLine())
        fail("The plain window never painted.");
    const QString stamp = QString::fromLatin1(window.readLine());
    end(window);
    return millisecondsUntil(start, stamp);
}

// The stamp of the document log's entry that says the document is connected.
std::optional<QString> connectedStamp(const ProgramHome &home)
{
    for (const QString &line : home.logs().split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Connected with startup.db")))
            return line.left(stampFormat.size());
    }
    return std::nullopt;
}

double programStart()
{
    ProgramHome home;
    const QString problem =
        home.make("startup", "Startup", "create table item (id integer primary key, name text);");
    if (!problem.isEmpty())
        fail("The home cannot be prepared: " + problem);
    QProcess vorn;
    vorn.setProcessEnvironment(ProgramHome::offscreenEnvironment(home.path()));
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QDateTime start = QDateTime::currentDateTime();
    vorn.start(binary("vorn"), {home.documentPath()});
    VORN_WAIT_UNTIL(connectedStamp(home) || vorn.state() == QProcess::NotRunning, startTimeoutMs);
    const std::optional<QString> stamp = connectedStamp(home);
    end(vorn);
    if (!stamp)
        fail("The document never said it was connected:\n" + home.logs());
    return millisecondsUntil(start, *stamp);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString summary(const std::vector<double> &values)
{
    return QStringLiteral("median %1 ms (range %2-%3)")
        .arg(median(values), 0, 'f', 0)
        .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 0)
        .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 0);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString loadBefore = loadAverage();
    // Unmeasured: brings both programs' files into the page cache.
    plainWindowStart();
    programStart();
    std::vector<double> floors, programs, ratios;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(plainWindowStart());
        programs.push_back(programStart());
        ratios.push_back(programs.back() / floors.back());
        std::printf("round %d: plain window %.0f ms, program %.0f ms\n", round + 1, floors.back(),
                    programs.back());
        std::fflush(stdout);
    }
    const double ratio = median(programs) / median(floors);
    std::printf("start-up, a saved SQLite document connected and shown: %s\n", qPrintable(summary(programs)));
    std::printf("floor, a plain Qt window shown: %s\n", qPrintable(summary(floors)));
    std::printf("ratio %.1fx (rounds %.1f-%.1f), goal <= 3x: %s; load %s before, %s after\n", ratio,
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), ratio <= 3.0 ? "met" : "missed",
                qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
