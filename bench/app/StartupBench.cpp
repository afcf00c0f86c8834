// Start-up as a user sees it: the real program started on an X display with a fresh home holding a
// saved SQLite document, until that document's window is mapped and the document says it is
// connected, against two floors measured alike in the same run:
//  - the physical floor (bench_app_physical_floor): a mapped Qt window, then the Java VM created
//    with the program's options and one JDBC connection and query on the same file;
//  - the mapped window alone (the floor program's window map).
// Maps are heard from the X server (WindowMaps) on an Xvfb display with openbox as window manager and
// one session bus that both programs share, as on a user's desktop; every time is wall-clock from the
// process's start. Rounds interleave (floor, program, ...) after one unmeasured start of each. Prints
// each round with the timeline of the program's window maps, then medians, ranges and both ratios,
// and in how many rounds a window mapped again after the document's. Given several programs (builds
// to compare, each in a folder beside the build's share/), every round starts each of them after the
// floor, in turn, and each gets its own figures.
//
// Run from the build tree: build/bin/bench_app_startup [rounds, default 7] [program...]
#include "ProgramHome.h"
#include "WaitFor.h"
#include "WindowMaps.h"
#include "XvfbDesktop.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTime>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <sys/prctl.h>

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

// A user's desktop runs a session bus, which both programs meet as they start (the program's notifier,
// Qt's accessibility bridge). Without one, libdbus would start a bus through dbus-launch on each
// program's main thread, which no user's start pays.
class SessionBus
{
public:
    SessionBus()
    {
        // Ends with the benchmark, however that ends.
        daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        VORN_WAIT_UNTIL(daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning, startTimeoutMs);
        address_ = QString::fromLatin1(daemon_.readLine()).trimmed();
    }
    ~SessionBus() { end(daemon_); }

    // Empty when the bus did not start.
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// What both programs start in: the X display and the session bus, with a home of their own.
class StartEnvironment
{
public:
    StartEnvironment(const XvfbDesktop &desktop, const SessionBus &bus) : desktop_(desktop), bus_(bus) {}

    QProcessEnvironment forHome(const QString &home) const
    {
        QProcessEnvironment environment = desktop_.environment(home);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        return environment;
    }

private:
    const XvfbDesktop &desktop_;
    const SessionBus &bus_;
};

struct FloorStart {
    double window = 0;   // its window mapped
    double physical = 0; // the rows read through Java after that
};

FloorStart floorStart(const StartEnvironment &environment, WindowMaps &maps)
{
    ProgramHome home;
    makeHome(home);
    maps.clear();
    QProcess floor;
    floor.setProcessEnvironment(environment.forHome(home.path()));
    floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QDateTime start = QDateTime::currentDateTime();
    floor.start(binary("bench_app_physical_floor"), {home.database(), query});
    VORN_WAIT_UNTIL(floor.canReadLine() || floor.state() == QProcess::NotRunning, startTimeoutMs);
    const QString line = QString::fromLatin1(floor.readLine()).trimmed();
    VORN_WAIT_UNTIL(!maps.maps().isEmpty(), startTimeoutMs);
    end(floor);
    const QList<WindowMaps::Map> mapped = maps.maps();
    if (line.isEmpty() || line.startsWith("failed") || mapped.isEmpty())
        fail("The physical floor did not run: " + line);
    return {double(start.msecsTo(mapped.first().at)), millisecondsUntil(start, line)};
}

// The stamp of the first document log entry that holds the text.
std::optional<QString> logStamp(const ProgramHome &home, const QString &text)
{
    for (const QString &line : home.logs().split(QLatin1Char('\n'))) {
        if (line.contains(text))
            return line.left(stampFormat.size());
    }
    return std::nullopt;
}

// The document log's steps of the connect shown in the timeline, the last one saying it is connected.
const QStringList connectSteps{QStringLiteral("Connecting to ") + documentStem,
                               QStringLiteral("Retrieving connection info for ") + documentStem,
                               QStringLiteral("Connected with ") + documentStem};

std::optional<QString> connectedStamp(const ProgramHome &home)
{
    return logStamp(home, connectSteps.last());
}

struct ProgramStart {
    double shown = 0;      // the document's window mapped
    double connected = 0;  // its log says it is connected
    QString timeline;      // every window map, in order, and the connection
    bool remapped = false; // a window mapped again after the document's
    double ready() const { return std::max(shown, connected); }
};

ProgramStart programStart(const StartEnvironment &environment, WindowMaps &maps, const QString &program)
{
    ProgramHome home;
    makeHome(home);
    maps.clear();
    QProcess vorn;
    vorn.setProcessEnvironment(environment.forHome(home.path()));
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QDateTime start = QDateTime::currentDateTime();
    vorn.start(program, {home.documentPath()});
    const auto documentMap = [&maps]() -> std::optional<WindowMaps::Map> {
        for (const WindowMaps::Map &map : maps.maps()) {
            if (map.title.contains(documentStem))
                return map;
        }
        return std::nullopt;
    };
    VORN_WAIT_UNTIL((documentMap() && connectedStamp(home)) || vorn.state() == QProcess::NotRunning,
                    startTimeoutMs);
    const std::optional<QString> stamp = connectedStamp(home);
    const std::optional<WindowMaps::Map> document = documentMap();
    if (!stamp || !document) {
        end(vorn);
        fail("The document was not shown and connected:\n" + home.logs());
    }
    // A window the program maps soon after (one shown again after the document, say) counts too.
    QTest::qWait(1000);
    ProgramStart result{double(start.msecsTo(document->at)), millisecondsUntil(start, *stamp), {}, false};
    QList<std::pair<double, QString>> events;
    for (const WindowMaps::Map &map : maps.maps()) {
        events.append({double(start.msecsTo(map.at)), QStringLiteral("\"%1\" mapped").arg(map.title)});
        result.remapped = result.remapped || map.at > document->at;
    }
    for (const QString &step : connectSteps) {
        if (const std::optional<QString> at = logStamp(home, step))
            events.append({millisecondsUntil(start, *at), QStringLiteral("\"%1\"").arg(step)});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto &one, const auto &other) { return one.first < other.first; });
    QStringList told;
    for (const auto &[at, what] : events)
        told.append(QStringLiteral("%1 %2").arg(at, 0, 'f', 0).arg(what));
    result.timeline = told.join(QStringLiteral(", "));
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

// One program's figures over the rounds.
struct ProgramFigures {
    explicit ProgramFigures(QString path) : program(std::move(path)) {}

    QString program;
    std::vector<double> programs, shown, connected, overPhysical, overWindow;
    int remapped = 0;

    void add(const FloorStart &floor, const ProgramStart &start)
    {
        programs.push_back(start.ready());
        shown.push_back(start.shown);
        connected.push_back(start.connected);
        overPhysical.push_back(start.ready() / floor.physical);
        overWindow.push_back(start.ready() / floor.window);
        remapped += start.remapped ? 1 : 0;
    }

    void print(int rounds) const
    {
        std::printf("%s\n", qPrintable(program));
        std::printf("start-up, a saved SQLite document shown and connected: %s\n",
                    qPrintable(summary(programs)));
        std::printf("  its window mapped: %s; connected: %s\n", qPrintable(summary(shown)),
                    qPrintable(summary(connected)));
        std::printf("%s\n", qPrintable(ratioLine("program / physical floor", overPhysical, 1.2)));
        std::printf("%s\n", qPrintable(ratioLine("program / mapped window", overWindow, 0)));
        std::printf("a window mapped after the document's in %d of %d rounds\n", remapped, rounds);
    }
};

int main(int argc, char **argv)
{
    // The benchmark's own process needs no screen; the programs it starts get the X display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<ProgramFigures> figures;
    for (int i = 2; i < argc; ++i)
        figures.emplace_back(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
    if (figures.empty())
        figures.emplace_back(binary("vorn"));
    XvfbDesktop desktop;
    if (!desktop.error().isEmpty())
        fail("No X display: " + desktop.error());
    WindowMaps maps(desktop.display());
    if (!maps.isValid())
        fail("Cannot watch the display " + desktop.display());
    const SessionBus bus;
    if (bus.address().isEmpty())
        fail("No session bus: dbus-daemon did not start");
    const StartEnvironment environment(desktop, bus);
    const QString loadBefore = loadAverage();
    // Unmeasured: brings the programs' files into the page cache.
    floorStart(environment, maps);
    for (const ProgramFigures &program : figures)
        programStart(environment, maps, program.program);
    std::vector<double> windows, physicals;
    for (int round = 0; round < rounds; ++round) {
        const FloorStart floor = floorStart(environment, maps);
        windows.push_back(floor.window);
        physicals.push_back(floor.physical);
        std::printf("round %d: floor: window %.0f ms, physical %.0f ms\n", round + 1, floor.window,
                    floor.physical);
        // Every other round the other way round, so that no program always follows the same one.
        for (size_t i = 0; i < figures.size(); ++i) {
            ProgramFigures &program = figures[round % 2 ? figures.size() - 1 - i : i];
            const ProgramStart start = programStart(environment, maps, program.program);
            program.add(floor, start);
            std::printf("  %s: ready %.0f ms (%.2f of the floor)\n  program's timeline (ms): %s\n",
                        qPrintable(QFileInfo(program.program).fileName()), start.ready(),
                        start.ready() / floor.physical, qPrintable(start.timeline));
        }
        std::fflush(stdout);
    }
    std::printf("physical floor (mapped window, VM, JDBC connection and query): %s\n",
                qPrintable(summary(physicals)));
    std::printf("a plain mapped Qt window: %s\n", qPrintable(summary(windows)));
    for (const ProgramFigures &program : figures)
        program.print(rounds);
    std::printf("load %s before, %s after\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
