// Start-up as a user sees it: the real program started on an X display with a fresh home holding a
// saved SQLite document, until that document's window is mapped and the document says it is
// connected, against two floors measured alike in the same run:
//  - the physical floor (bench_app_physical_floor): a mapped Qt window, then the Java VM created
//    with the program's options and one JDBC connection and query on the same file;
//  - the mapped window alone (the floor program's window map).
// Maps are heard from the X server (WindowMaps) on an Xvfb display without a window manager, so
// that a map is the program's own; every time is wall-clock from the process's start. Rounds
// interleave (floor, program, ...) after one unmeasured start of each. Prints each round, medians,
// ranges and both ratios, and which other windows the program mapped (and whether one mapped again
// after the document).
//
// Run from the build tree: build/bin/bench_app_startup [rounds, default 7]
#include "ProgramHome.h"
#include "WaitFor.h"
#include "WindowMaps.h"
#include "XvfbDesktop.h"

#include <QApplication>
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
const QString documentStem = QStringLiteral("startup");
const QString query = QStringLiteral("select * from item");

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

QString makeHome(ProgramHome &home)
{
    const QString problem = home.make(documentStem, "Startup",
                                      "create table item (id integer primary key, name text);"
                                      "insert into item (name) values ('one'), ('two'), ('three');");
    if (!problem.isEmpty())
        fail("The home cannot be prepared: " + problem);
    return home.path();
}

struct FloorStart {
    double window = 0;   // its window mapped
    double physical = 0; // the rows read through Java after that
};

FloorStart floorStart(const XvfbDesktop &desktop, WindowMaps &maps)
{
    ProgramHome home;
    makeHome(home);
    maps.clear();
    QProcess floor;
    floor.setProcessEnvironment(desktop.environment(home.path()));
    floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QDateTime start = QDateTime::currentDateTime();
    floor.start(binary("bench_app_physical_floor"), {home.database(), query});
    VORN_WAIT_UNTIL(floor.canReadLine() || floor.state() == QProcess::NotRunning, startTimeoutMs);
    const QString line = QString::fromLatin1(floor.readLine()).trimmed();
    VORN_WAIT_UNTIL(!maps.maps().isEmpty(), startTimeoutMs);
    end(floor);
    if (line.isEmpty() || line.startsWith("failed") || maps.maps().isEmpty())
        fail("The physical floor did not run: " + line);
    return {double(start.msecsTo(maps.maps().first().at)), millisecondsUntil(start, line)};
}

// The stamp of the document log's entry that says the document is connected.
std::optional<QString> connectedStamp(const ProgramHome &home)
{
    for (const QString &line : home.logs().split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Connected with ") + documentStem + ".db"))
            return line.left(stampFormat.size());
    }
    return std::nullopt;
}

struct ProgramStart {
    double shown = 0;         // the document's window mapped
    double connected = 0;     // its log says it is connected
    QStringList otherWindows; // titles of the other windows it mapped, in order
    bool otherAfterDocument = false;
    double ready() const { return std::max(shown, connected); }
};

ProgramStart programStart(const XvfbDesktop &desktop, WindowMaps &maps)
{
    ProgramHome home;
    makeHome(home);
    maps.clear();
    QProcess vorn;
    vorn.setProcessEnvironment(desktop.environment(home.path()));
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QDateTime start = QDateTime::currentDateTime();
    vorn.start(binary("vorn"), {home.documentPath()});
    std::optional<WindowMaps::Map> document;
    const auto documentShown = [&] {
        for (const WindowMaps::Map &map : maps.maps()) {
            if (maps.title(map.window).contains(documentStem))
                document = map;
        }
        return document.has_value();
    };
    VORN_WAIT_UNTIL((documentShown() && connectedStamp(home)) || vorn.state() == QProcess::NotRunning,
                    startTimeoutMs);
    const std::optional<QString> stamp = connectedStamp(home);
    if (!stamp || !document) {
        end(vorn);
        fail("The document was not shown and connected:\n" + home.logs());
    }
    // A window the program maps soon after (one shown again after the document, say) counts too.
    QTest::qWait(500);
    ProgramStart result{double(start.msecsTo(document->at)), millisecondsUntil(start, *stamp), {}, false};
    for (const WindowMaps::Map &map : maps.maps()) {
        if (map.window == document->window)
            continue;
        result.otherWindows.append(maps.title(map.window));
        result.otherAfterDocument = result.otherAfterDocument || map.at > document->at;
    }
    end(vorn);
    return result;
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

QString ratioLine(const char *what, const std::vector<double> &ratios, double goal)
{
    const double ratio = median(ratios);
    QString line = QStringLiteral("%1: ratio %2 (rounds %3-%4)")
                       .arg(QLatin1String(what))
                       .arg(ratio, 0, 'f', 2)
                       .arg(*std::min_element(ratios.begin(), ratios.end()), 0, 'f', 2)
                       .arg(*std::max_element(ratios.begin(), ratios.end()), 0, 'f', 2);
    if (goal > 0)
        line += QStringLiteral(", goal <= %1: %2").arg(goal, 0, 'f', 1).arg(ratio <= goal ? "met" : "missed");
    return line;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    XvfbDesktop desktop(XvfbDesktop::Options{false, QSize(1400, 900)});
    if (!desktop.error().isEmpty())
        fail("No X display: " + desktop.error());
    WindowMaps maps(desktop.display());
    if (!maps.isValid())
        fail("Cannot watch the display " + desktop.display());
    const QString loadBefore = loadAverage();
    // Unmeasured: brings both programs' files into the page cache.
    floorStart(desktop, maps);
    programStart(desktop, maps);
    std::vector<double> windows, physicals, programs, shown, connected, overPhysical, overWindow;
    QStringList otherWindows;
    int remapped = 0;
    for (int round = 0; round < rounds; ++round) {
        const FloorStart floor = floorStart(desktop, maps);
        const ProgramStart program = programStart(desktop, maps);
        windows.push_back(floor.window);
        physicals.push_back(floor.physical);
        programs.push_back(program.ready());
        shown.push_back(program.shown);
        connected.push_back(program.connected);
        overPhysical.push_back(program.ready() / floor.physical);
        overWindow.push_back(program.ready() / floor.window);
        otherWindows = program.otherWindows;
        remapped += program.otherAfterDocument ? 1 : 0;
        std::printf("round %d: window %.0f ms, physical floor %.0f ms; program: document mapped %.0f ms, "
                    "connected %.0f ms\n",
                    round + 1, floor.window, floor.physical, program.shown, program.connected);
        std::fflush(stdout);
    }
    std::printf("start-up, a saved SQLite document shown and connected: %s\n", qPrintable(summary(programs)));
    std::printf("  its window mapped: %s; connected: %s\n", qPrintable(summary(shown)),
                qPrintable(summary(connected)));
    std::printf("physical floor (mapped window, VM, JDBC connection and query): %s\n",
                qPrintable(summary(physicals)));
    std::printf("a plain mapped Qt window: %s\n", qPrintable(summary(windows)));
    std::printf("%s\n", qPrintable(ratioLine("program / physical floor", overPhysical, 1.2)));
    std::printf("%s\n", qPrintable(ratioLine("program / mapped window", overWindow, 0)));
    std::printf("other windows the program mapped: %s; mapped after the document in %d of %d rounds\n",
                otherWindows.isEmpty() ? "none" : qPrintable(otherWindows.join(", ")), remapped, rounds);
    std::printf("load %s before, %s after\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
