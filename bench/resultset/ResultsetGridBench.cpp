// The result grid's model over a 1,000,000-row, 5-column table (id, name, amount, timestamp, flag) on
// PostgreSQL, MariaDB and SQLite, with the row limit lifted:
//  - the first 100 rows: from the statement to 100 rows read through the grid's table model, and to the
//    first rows painted by the grid, beside plain JDBC's own first 100 rows (fetch size 100): as a user
//    meets them, in the five queries after the first of the process (goal: at most 1.5 times JDBC's),
//    and again once fully warm;
//  - every row read through the table model, every cell as the grid reads it (data() for display), paged
//    through willDisplayRange and the preload worker, beside the floor of plain JDBC with its rows handed
//    across JNI in batches of strings, measured in the same run and VM, round after round: the table as
//    a user opens it from the browser (its rows editable, so read with the identities they are edited
//    by), and the same rows from a statement (goal: at least the floor's rate); on PostgreSQL also the
//    browser's rate beside psql's own \copy of the rows to nowhere (goal: at least half of it);
//  - the first large read of a young process, a process of its own for each path and for the floor, round
//    after round: the rows per second of the process's first table opened from the browser beside the
//    floor's first read in its young VM (goal: at least the floor's rate), and the memory per cached row
//    of each path: the process's resident size before and after loading all rows, and what the second
//    half of the rows added to it, which leaves out what a process pays once (goal: at most 100 bytes),
//    and what the Java heap still holds per row after a collection (the browser path's row
//    identities are kept outside the heap: the resident size counts them, the heap's figure does not);
//    beside them where the browser's time goes against the statement's: the milliseconds to the first
//    rows, and the processor time of the backend's threads that read the rows from the cursor, of the thread
//    that makes the identities' memory ahead and of the whole process.
// Each figure: the cold run, the median of the warm runs and the ratio to its floor, with the range of
// the rounds' ratios.
//
// Run from the build tree with the test servers' settings (each database runs in a process of its own):
//   source $VORN_TEST_STATE/servers.env && build/bin/bench_resultset_grid [PostgreSQL|MariaDB|SQLite]
// With "first" after the database, only the first 100 rows of young processes are measured, in as many
// rounds as the number after it says (default 5), each a young process of the model and one of plain
// JDBC in a VM of its own, each with its first query and the five after it, in milliseconds and in the
// querying thread's processor time (which a loaded machine moves less), and of the model's first query the
// share until the backend answered the statement. With "firsttable", only the
// first large reads of young processes, in as many rounds as the number after it says (default 4). With
// "reads", only the full reads, in as many measured rounds as the number after it says (default 7), and
// of one path only when "browser" or "statement" follows.
#include "../../tests/support/RootLendingDocument.h"
#include "../support/PostgresBench.h"
#include "../support/RowBench.h"
#include "bridge/ThreadController.h"
#include "client/DriverPreparationClient.h"
#include "client/SqlConnectionClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"
#include "kit/UserNotifier.h"
#include "platform/DesktopNotifier.h"
#include "platform/ProcessEnd.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusManager.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include <unistd.h>

namespace
{
using namespace RowBench;

// Rounds of young processes, one a path and one of the floor, whose first large read gives the rate of a
// process's first table and the memory per row.
constexpr int firstReadRounds = 4;
// The queries after the first of the process that the first rows are measured in as a user meets them.
constexpr int nextQueries = 5;

// The document around the model: reservations through the root, row updates to whoever waits for them.
class BenchDocument : public RootLendingDocument, public ResultsetControllerDelegate
{
public:
    explicit BenchDocument(VornRootClientPtr root) : RootLendingDocument("BENCH", std::move(root)) {}
    void resultsetWillUpdate() override {}
    void resultsetCancelledUpdate() override {}
    void resultSetRemovedRowAt(qint64) override {}
    void resultsetHasBeenUpdated() override
    {
        if (updated)
            updated();
    }
    void resultsetQuickFilterOrSortHasBeenUpdated() override {}
    void resultSetRequestsNewDocumentForUpdatedFilter(const ExtendedFilterPtr &, const BrowserElementPtr &,
                                                      bool) override
    {
    }
    void resultsetHasBeenReset() override {}
    BrowserElementPtr resultsetNeedsSelectedElement() override { return nullptr; }
    void resultsetSelectedSession(const QVariantMap &, const QStringList &, const QVariantList &) override {}

    std::function<void()> updated;
};

// A root connected as a document connects, its driver readied first, as the program readies it beside the
// document it builds.
VornRootClientPtr documentRoot(const Database &database)
{
    DriverPreparationClient::prepare(database.type);
    return connectedRoot(database, 0);
}

// A connected root with the model of a document over it.
class Bench
{
public:
    explicit Bench(const Database &database)
        : root(documentRoot(database)), desktop(QDBusConnection("no-desktop")), notifier(desktop),
          status(std::make_shared<StatusManager>(root, notifier)), document(root), model(root)
    {
        model.setDelegate(&document);
        model.setResultsetDelegate(&document);
        model.setThreadController(std::make_shared<ThreadController>());
        model.setStatusManager(status);
    }
    ~Bench()
    {
        grid.setResultsetController(nullptr);
        tableModel.reset(nullptr);
        status->endStatusManager();
        root->endConnection();
    }

    void execute(const QString &sql)
    {
        if (!root->sqlConnection()->executeQuery(sql, {}))
            fail(sql + ": " + root->lastOutcome().errorMessage);
        model.resetResultsetFromRoot();
    }

    // The table as the browser opens it: with its key looked up, its rows editable.
    void openFromBrowser()
    {
        const std::shared_ptr<VornBrowserClient> browser = root->browser();
        const BackendOutcome opened = browser->selectElement(browser->selectedSchema(), "TABLE", table);
        if (!opened)
            fail("Opening " + table + " from the browser: " + opened.errorMessage);
        model.resetResultsetFromRoot();
        if (model.vornResultset()->readOnly())
            fail("The table opened from the browser is read-only: it has no primary key");
    }

    // Drops the result and waits until its cursor is closed, outside any timing.
    void clear()
    {
        grid.setResultsetController(nullptr);
        tableModel.reset(nullptr);
        root->clearResultset();
        execute("SELECT 1");
        root->clearResultset();
        model.resetResultsetFromRoot();
        // The cleared result closes on a thread of the backend's own once the connection is free: an action
        // that takes the connection runs that close first or waits for it, so the next timing does not.
        root->sqlConnection()->literalBackslashEscapes();
    }

    // Reads the cells of the table model's rows [from, to) as the grid reads them.
    qint64 readCells(int from, int to)
    {
        qint64 characters = 0;
        const int columns = tableModel.columnCount();
        for (int row = from; row < to; ++row) {
            for (int column = 1; column < columns; ++column)
                characters +=
                    tableModel.data(tableModel.index(row, column), Qt::DisplayRole).toString().size();
        }
        return characters;
    }

    // Asks the model for the rows after the last and waits until the preload has delivered them.
    void preloadMore()
    {
        QEventLoop loop;
        document.updated = [&] {
            tableModel.noteNumberOfRowsChanged();
            loop.quit();
        };
        const int rows = tableModel.rowCount();
        model.willDisplayRange(std::max(1, rows - 5), 10);
        if (!model.isPreloading())
            fail("No preload started");
        QTimer::singleShot(120000, &loop,
                           [&] { fail("A preload did not end: " + status->connectionStatusText()); });
        loop.exec();
        document.updated = nullptr;
    }

    VornRootClientPtr root;
    DesktopNotifier desktop;
    UserNotifier notifier;
    std::shared_ptr<StatusManager> status;
    BenchDocument document;
    ResultsetController model;
    ResultsetTableModel tableModel;
    ResultsetViewController grid;
};

// The processor time the calling thread has used, in milliseconds.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The milliseconds from the statement to its first 100 rows read through the table model; the calling
// thread's processor time in them into cpu, and the milliseconds until the backend answered the statement
// (its first portion read) into statement, when given.
double firstRowsThroughModelMilliseconds(Bench &bench, double *cpu = nullptr, double *statement = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMilliseconds();
    const QString sql = "SELECT * FROM " + table;
    if (!bench.root->sqlConnection()->executeQuery(sql, {}))
        fail(sql + ": " + bench.root->lastOutcome().errorMessage);
    if (statement)
        *statement = double(timer.nsecsElapsed()) / 1e6;
    bench.model.resetResultsetFromRoot();
    bench.tableModel.reset(&bench.model);
    if (bench.tableModel.rowCount() < 100)
        fail("The first portion holds fewer than 100 rows");
    bench.readCells(0, 100);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = threadCpuMilliseconds() - cpuBefore;
    bench.clear();
    return elapsed;
}

double firstRowsPaintedMilliseconds(Bench &bench)
{
    QElapsedTimer timer;
    timer.start();
    bench.execute("SELECT * FROM " + table);
    bench.grid.setResultsetController(&bench.model);
    bench.grid.tableView()->viewport()->repaint();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    bench.clear();
    return elapsed;
}

// One read of every row through the table model: rows per second, and the seconds spent reading cells
// and waiting for preloads. The rows stay in the model until the next clear.
struct FullRead {
    double rate;
    double readingSeconds;
    double preloadSeconds;
    double openingSeconds;
    // The rows read once half the table had been, and the process's resident size then (megabytes).
    int halfwayRows = 0;
    double halfwayResident = 0;
};

// How the rows are opened: as a statement's result, or as the browser opens the table.
enum class Path { Statement, Browser };

FullRead fullRead(Bench &bench, Path path)
{
    QElapsedTimer timer;
    timer.start();
    if (path == Path::Browser)
        bench.openFromBrowser();
    else
        bench.execute("SELECT * FROM " + table);
    const qint64 opening = timer.nsecsElapsed();
    bench.tableModel.reset(&bench.model);
    int read = 0;
    qint64 reading = 0;
    qint64 preloading = 0;
    int halfwayRows = 0;
    double halfwayResident = 0;
    for (;;) {
        const int rows = bench.tableModel.rowCount();
        const qint64 readStart = timer.nsecsElapsed();
        bench.readCells(read, rows);
        reading += timer.nsecsElapsed() - readStart;
        read = rows;
        if (halfwayRows == 0 && read >= tableRows / 2) {
            halfwayRows = read;
            halfwayResident = residentMegabytes();
        }
        if (bench.model.vornResultset()->fullyLoaded())
            break;
        const qint64 preloadStart = timer.nsecsElapsed();
        bench.preloadMore();
        preloading += timer.nsecsElapsed() - preloadStart;
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    if (read != tableRows)
        fail(QString("Read %1 rows instead of %2").arg(read).arg(tableRows));
    return {tableRows / elapsed,   double(reading) / 1e9, double(preloading) / 1e9,
            double(opening) / 1e9, halfwayRows,           halfwayResident};
}

// The processor time, in milliseconds, that the process's threads whose names start with one of the
// prefixes have used so far (the kernel keeps the first 15 bytes of a thread's name).
double threadsCpuMilliseconds(const QStringList &prefixes)
{
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    double milliseconds = 0;
    const QDir tasks("/proc/self/task");
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + "/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const qsizetype nameStart = line.indexOf('(') + 1;
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QString name = line.mid(nameStart, nameEnd - nameStart);
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&](const QString &prefix) { return name.startsWith(prefix); }))
            continue;
        // After the name: state, then 10 fields, then the user and system time in clock ticks.
        const QStringList fields = line.mid(nameEnd + 2).split(' ');
        milliseconds += (fields.value(11).toDouble() + fields.value(12).toDouble()) * tick;
    }
    return milliseconds;
}

// The processor time, in milliseconds, of the threads of a read: the backend's threads that read results
// from the cursor (what the path asks of the reader that the consumer waits for, which load moves less than
// the rate), the thread that makes identity memory ahead (fresh pages, which a young process pays for
// page by page), and the whole process, threads that ended included (the VM ends compiler threads it no
// longer needs, and a thread's own figure goes with it).
struct ReadCpu {
    double reader = 0;
    double identityMemory = 0;
    double process = 0;

    static ReadCpu now()
    {
        ReadCpu cpu;
        cpu.reader = threadsCpuMilliseconds({"Vorn result rea"});
        cpu.identityMemory = threadsCpuMilliseconds({"Vorn identity m"});
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        cpu.process = double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
        return cpu;
    }

    ReadCpu since(const ReadCpu &before) const
    {
        return {reader - before.reader, identityMemory - before.identityMemory, process - before.process};
    }
};

// The first large read of a process, by the path given ("statement" or "browser"): rows per second,
// resident bytes per row, Java heap bytes per row still held after a collection, the milliseconds from
// the statement to its first rows, the processor time of the read's threads (ReadCpu), and the resident
// bytes per row the second half of the rows added (what each cached row costs, without what a process pays
// once for its first large read: the VM's young generation touched, the first blocks of row memory).
// Printed for the parent.
int firstLargeRead(const Database &database, Path path)
{
    Bench bench(database);
    const double javaBefore = javaHeapInUseMegabytes();
    const double residentBefore = residentMegabytes();
    const ReadCpu cpuBefore = ReadCpu::now();
    const FullRead read = fullRead(bench, path);
    const ReadCpu cpu = ReadCpu::now().since(cpuBefore);
    const double residentAfter = residentMegabytes();
    const double javaAfter = javaHeapInUseMegabytes();
    const double megabyte = 1024.0 * 1024.0;
    const double secondHalf =
        (residentAfter - read.halfwayResident) * megabyte / (tableRows - read.halfwayRows);
    std::printf("%f %f %f %f %f %f %f %f\n", (residentAfter - residentBefore) * megabyte / tableRows,
                (javaAfter - javaBefore) * megabyte / tableRows, read.rate, read.openingSeconds * 1000,
                cpu.reader, cpu.identityMemory, cpu.process, secondHalf);
    return 0;
}

// The floor of a first large read: plain JDBC with its rows handed across JNI in batches of strings, the
// first read of a young VM of its own: its rows per second and the process's processor time in the read.
// Printed for the parent.
int firstFloorRead(const Database &database)
{
    JdbcPeer peer(database);
    const ReadCpu before = ReadCpu::now();
    const double rate = peer.batchedJniRate();
    std::printf("%f %f\n", rate, ReadCpu::now().since(before).process);
    return 0;
}

// The first large read of a young process by each path and by the floor, a process each, round after
// round: rows per second of each, resident and Java heap bytes per row of each path.
struct FirstReads {
    Runs floor, floorProcess, statement, browser, statementResident, statementJava, browserResident,
        browserJava, statementSecondHalf, browserSecondHalf, statementOpening, browserOpening,
        statementReader, browserReader, browserIdentityMemory, statementProcess, browserProcess;
};

void measureFirstReads(const Database &database, int rounds, FirstReads &runs)
{
    const auto read = [&](const QString &path, std::initializer_list<Runs *> figures) {
        const QStringList printed = childLines({database.name, "firstread", path}).constLast().split(' ');
        int index = 0;
        for (Runs *figure : figures) {
            if (figure)
                figure->warm.push_back(printed.value(index).toDouble());
            ++index;
        }
    };
    for (int round = 0; round < rounds; ++round) {
        const QStringList floor = childLines({database.name, "firstfloor"}).constLast().split(' ');
        runs.floor.warm.push_back(floor.value(0).toDouble());
        runs.floorProcess.warm.push_back(floor.value(1).toDouble());
        read("browser", {&runs.browserResident, &runs.browserJava, &runs.browser, &runs.browserOpening,
                         &runs.browserReader, &runs.browserIdentityMemory, &runs.browserProcess,
                         &runs.browserSecondHalf});
        // A statement's rows have no identities: its identity memory thread never runs.
        read("statement",
             {&runs.statementResident, &runs.statementJava, &runs.statement, &runs.statementOpening,
              &runs.statementReader, nullptr, &runs.statementProcess, &runs.statementSecondHalf});
    }
}

// A goal of at most the bytes given, with the range of the rounds' figures beside it: memory has no floor
// to be measured against, and a median alone hides the rounds a user may meet.
QString bytesGoal(const Runs &runs, const char *goal)
{
    if (runs.warm.empty())
        return goal;
    const auto [least, largest] = std::minmax_element(runs.warm.begin(), runs.warm.end());
    return QString("%1 (rounds %2-%3)").arg(goal).arg(*least, 0, 'f', 1).arg(*largest, 0, 'f', 1);
}

void printFirstReads(const FirstReads &runs)
{
    std::printf("  the first large read of a young process, a process each, %zu rounds (cold column empty)\n",
                runs.floor.warm.size());
    printRow("JDBC, then batches of String[] across JNI (floor)", runs.floor, "rows/s");
    printRow("browser: the process's first table, all rows", runs.browser, "rows/s", &runs.floor, ">= 1.0");
    printRow("statement: the process's first result, all rows", runs.statement, "rows/s", &runs.floor);
    // The whole read's figure holds what the process pays once for its first large read (the VM's young
    // generation touched for the first time, some 18 MB); the second half's is what each cached row costs.
    printRow("browser: resident size per row", runs.browserResident, "B/row", nullptr,
             bytesGoal(runs.browserResident, "<= 100"));
    printRow("browser: resident size per row, second half", runs.browserSecondHalf, "B/row", nullptr,
             bytesGoal(runs.browserSecondHalf, "<= 100"));
    printRow("browser: Java heap still held per row", runs.browserJava, "B/row");
    printRow("statement: resident size per row", runs.statementResident, "B/row", nullptr,
             bytesGoal(runs.statementResident, "<= 100"));
    printRow("statement: resident size per row, second half", runs.statementSecondHalf, "B/row", nullptr,
             bytesGoal(runs.statementSecondHalf, "<= 100"));
    printRow("statement: Java heap still held per row", runs.statementJava, "B/row");
    // Where the browser's time goes beside the statement's: opening (the key looked up, the first portion
    // read with its identities) and the rows' reading on the backend's reader threads.
    printRow("statement: opened to its first rows", runs.statementOpening, "ms");
    printRow("browser: opened to its first rows", runs.browserOpening, "ms", &runs.statementOpening);
    printRow("statement: reader threads' CPU, all rows", runs.statementReader, "ms");
    printRow("browser: reader threads' CPU, all rows", runs.browserReader, "ms", &runs.statementReader);
    // Beside the reader: the fresh pages of the rows' identities, made ahead on a thread of their own, and
    // all the process does while the rows are read.
    printRow("browser: identity memory thread's CPU, all rows", runs.browserIdentityMemory, "ms");
    printRow("statement: the process's CPU, all rows", runs.statementProcess, "ms");
    printRow("browser: the process's CPU, all rows", runs.browserProcess, "ms", &runs.statementProcess);
    // The floor reads on one thread; a path hands its rows from the backend's reader threads to the model's
    // thread. On a loaded machine each hand-over waits for a processor, so the rates' ratios fall with the
    // load while the processor time, which load moves little, shows what each read costs.
    printRow("floor: the process's CPU, all rows", runs.floorProcess, "ms");
    printRow("statement: the process's CPU vs the floor's", runs.statementProcess, "ms", &runs.floorProcess);
    printRow("browser: the process's CPU vs the floor's", runs.browserProcess, "ms", &runs.floorProcess);
}

// The first 100 rows of the process's first query and of the five after it ("first" or "next" and the
// milliseconds, a line each), printed for the parent: through the model, or by plain JDBC alone in a
// young VM of its own.
int firstRowsOfYoungProcess(const Database &database, bool floor)
{
    std::optional<JdbcPeer> peer;
    std::optional<Bench> bench;
    if (floor)
        peer.emplace(database);
    else
        bench.emplace(database);
    // The floor's processor time also counts closing its cursor, which its milliseconds leave out.
    // The model's line also gives the milliseconds until the backend answered the statement.
    const auto take = [&](const char *which) {
        double cpu = threadCpuMilliseconds();
        double milliseconds = 0;
        double statement = 0;
        if (floor) {
            milliseconds = peer->firstRowsMilliseconds();
            cpu = threadCpuMilliseconds() - cpu;
        } else {
            milliseconds = firstRowsThroughModelMilliseconds(*bench, &cpu, &statement);
        }
        std::printf("%s %f %f %f\n", which, milliseconds, cpu, statement);
    };
    take("first");
    for (int query = 0; query < nextQueries; ++query)
        take("next");
    return 0;
}

// The first rows of young processes only, each pair of processes (the model's, then plain JDBC's in a VM
// of its own) a round: the median of the five queries after the first, and the first query.
int firstRowsOnly(const Database &database, int processes)
{
    JdbcPeer(database).ensureTable();
    Runs modelCold, jdbcCold, modelColdStatement, modelColdCpu, jdbcColdCpu, modelNext, jdbcNext, modelCpu,
        jdbcCpu;
    const auto young = [&](const QString &who, Runs &first, Runs &firstCpu, Runs *firstStatement, Runs &next,
                           Runs &nextCpu) {
        Runs queries, cpu;
        for (const QString &line : childLines({database.name, "young", who})) {
            const QStringList figures = line.split(' ');
            if (figures.size() == 4 && figures[0] == "first") {
                first.warm.push_back(figures[1].toDouble());
                firstCpu.warm.push_back(figures[2].toDouble());
                if (firstStatement)
                    firstStatement->warm.push_back(figures[3].toDouble());
            } else if (figures.size() == 4 && figures[0] == "next") {
                queries.warm.push_back(figures[1].toDouble());
                cpu.warm.push_back(figures[2].toDouble());
            }
        }
        next.warm.push_back(queries.median());
        nextCpu.warm.push_back(cpu.median());
    };
    for (int process = 0; process < processes; ++process) {
        young("model", modelCold, modelColdCpu, &modelColdStatement, modelNext, modelCpu);
        young("jdbc", jdbcCold, jdbcColdCpu, nullptr, jdbcNext, jdbcCpu);
    }
    printHeader(QString("%1: first 100 rows of %2 young processes a path").arg(database.name).arg(processes),
                "  (a round is a young process of the model and one of plain JDBC in a VM of its own; the\n"
                "   next 5 queries' figure is each process's median of them; the cold column stays empty)");
    printRow("JDBC, fetch size 100: the process's first query", jdbcCold, "ms");
    printRow("model: the process's first query", modelCold, "ms", &jdbcCold);
    // Where the first query's time goes: the backend's answer (the statement run, its first portion read,
    // and the bridge meeting the classes of both), the rest being the model's.
    printRow("model: the process's first query, backend's answer", modelColdStatement, "ms", &jdbcCold);
    // The same first queries in the querying thread's processor time, which a loaded machine moves less
    // (the floor's also counts closing its cursor).
    printRow("JDBC: the querying thread's CPU, first query", jdbcColdCpu, "ms");
    printRow("model: the querying thread's CPU, first query", modelColdCpu, "ms", &jdbcColdCpu);
    printRow("JDBC, fetch size 100: first 100 rows, next 5 queries", jdbcNext, "ms");
    printRow("model: statement + first 100 rows, next 5 queries", modelNext, "ms", &jdbcNext, "<= 1.5");
    // What load moves less: the processor time of the querying thread, the database's own work in the
    // process included (SQLite's), a server's not, nor the VM's compiler threads.
    printRow("JDBC: the querying thread's CPU, next 5 queries", jdbcCpu, "ms");
    printRow("model: the querying thread's CPU, next 5 queries", modelCpu, "ms", &jdbcCpu);
    return 0;
}

// Rows per second of psql's \copy of the table to nowhere: PostgreSQL's own client at its fastest.
double psqlCopyRate()
{
    const std::vector<double> timings = PostgresBench::psqlTimings(
        PostgresBench::Server(), QString("\\copy (SELECT * FROM %1) TO '/dev/null'\n").arg(table));
    if (timings.empty())
        PostgresBench::fail("psql printed no timing for \\copy");
    return tableRows / (timings.back() / 1000.0);
}

// The rows per second of every row read through the model, the table opened from the browser and the
// same rows from a statement, beside the floor (and, on PostgreSQL, psql's \copy), round after round.
struct FullReads {
    Runs jniBatches, statementAll, statementReading, statementPreloading, browserAll, browserReading,
        browserPreloading, psqlCopies;
};

// Only: the one path to read (a profile of one), or both.
void measureFullReads(Bench &bench, JdbcPeer &peer, const Database &database, int rounds, FullReads &runs,
                      std::optional<Path> only = std::nullopt)
{
    const auto read = [&](Path path, Runs &reading, Runs &preloading) {
        const FullRead done = fullRead(bench, path);
        bench.clear();
        reading.add(done.readingSeconds * 1000);
        preloading.add(done.preloadSeconds * 1000);
        return done.rate;
    };
    // Round after round: the floor, then each path, so that each meets the same share of other work.
    std::vector<Measure> fullReads{{&runs.jniBatches, [&] { return peer.batchedJniRate(); }}};
    if (only != Path::Browser)
        fullReads.push_back(
            {&runs.statementAll,
             [&] { return read(Path::Statement, runs.statementReading, runs.statementPreloading); }});
    if (only != Path::Statement)
        fullReads.push_back({&runs.browserAll, [&] {
                                 return read(Path::Browser, runs.browserReading, runs.browserPreloading);
                             }});
    if (database.type == "PostgreSQL" && !only)
        fullReads.push_back({&runs.psqlCopies, psqlCopyRate});
    measureInterleaved(0, rounds, fullReads);
}

void printFullReads(const FullReads &runs)
{
    printRow("JDBC, then batches of String[] across JNI (floor)", runs.jniBatches, "rows/s");
    if (!runs.browserAll.warm.empty()) {
        printRow("browser: table opened, all rows via data()", runs.browserAll, "rows/s", &runs.jniBatches,
                 ">= 1.0");
        printRow("  of which reading cells through data()", runs.browserReading, "ms");
        printRow("  of which preloads (worker, Java, rows crossing)", runs.browserPreloading, "ms");
    }
    if (!runs.psqlCopies.warm.empty()) {
        printRow("psql \\copy (SELECT ...) TO /dev/null", runs.psqlCopies, "rows/s");
        printRow("browser: the same rows vs psql \\copy", runs.browserAll, "rows/s", &runs.psqlCopies,
                 ">= 0.5");
    }
    if (!runs.statementAll.warm.empty()) {
        printRow("statement: all rows, every cell via data()", runs.statementAll, "rows/s", &runs.jniBatches,
                 ">= 1.0");
        printRow("  of which reading cells through data()", runs.statementReading, "ms");
        printRow("  of which preloads (worker, Java, rows crossing)", runs.statementPreloading, "ms");
    }
}

// The full reads alone, round after round (the first unmeasured): for comparing a change quickly, or for
// profiling one path.
int fullReadsOnly(const Database &database, int rounds, std::optional<Path> only)
{
    JdbcPeer peer(database);
    peer.ensureTable();
    Bench bench(database);
    FullReads runs;
    measureFullReads(bench, peer, database, rounds + 1, runs, only);
    printHeader(
        QString("%1: %2 rows x 5 columns through the grid's model, row limit lifted, %3 rounds")
            .arg(database.name)
            .arg(tableRows)
            .arg(rounds),
        QString("  (all rows: median of %1 warm runs; each path and its floor run in turn, round after "
                "round,\n   and vs floor is the median of the rounds' ratios)")
            .arg(rounds));
    printFullReads(runs);
    return 0;
}

int run(const Database &database)
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 3 && arguments[2] == "firstread")
        return firstLargeRead(database, arguments[3] == "browser" ? Path::Browser : Path::Statement);
    if (arguments.size() > 2 && arguments[2] == "firstfloor")
        return firstFloorRead(database);
    if (arguments.size() > 3 && arguments[2] == "young")
        return firstRowsOfYoungProcess(database, arguments[3] == "jdbc");
    if (arguments.size() > 2 && arguments[2] == "first")
        return firstRowsOnly(database, arguments.size() > 3 ? arguments[3].toInt() : 5);
    if (arguments.size() > 2 && arguments[2] == "firsttable") {
        JdbcPeer(database).ensureTable();
        FirstReads runs;
        measureFirstReads(database, arguments.size() > 3 ? arguments[3].toInt() : firstReadRounds, runs);
        printHeader(QString("%1: %2 rows x 5 columns, the first large read of young processes")
                        .arg(database.name)
                        .arg(tableRows),
                    "  (vs floor is the median of the rounds' ratios)");
        printFirstReads(runs);
        return 0;
    }
    if (arguments.size() > 2 && arguments[2] == "reads") {
        const QString path = arguments.value(4);
        return fullReadsOnly(database, arguments.size() > 3 ? arguments[3].toInt() : fullReadRuns,
                             path == "browser"     ? std::optional(Path::Browser)
                             : path == "statement" ? std::optional(Path::Statement)
                                                   : std::nullopt);
    }

    JdbcPeer peer(database);
    peer.ensureTable();
    FirstReads firstReads;
    measureFirstReads(database, firstReadRounds, firstReads);

    Bench bench(database);
    bench.grid.view()->resize(1000, 700);
    bench.grid.view()->show();
    QCoreApplication::processEvents();

    Runs jdbcFirst, modelFirst, paintedFirst;
    jdbcFirst.add(peer.firstRowsMilliseconds());
    modelFirst.add(firstRowsThroughModelMilliseconds(bench));
    paintedFirst.add(firstRowsPaintedMilliseconds(bench));
    // The queries a user runs after the first of the process: nothing warmed them up but that one.
    Runs jdbcNext = jdbcFirst, modelNext = modelFirst;
    measureInterleaved(0, nextQueries,
                       {{&jdbcNext, [&] { return peer.firstRowsMilliseconds(); }},
                        {&modelNext, [&] { return firstRowsThroughModelMilliseconds(bench); }}});

    FullReads fullReads;
    measureFullReads(bench, peer, database, fullReadRuns + 1, fullReads);
    measureInterleaved(firstRowsWarmUp, firstRowsRuns,
                       {{&jdbcFirst, [&] { return peer.firstRowsMilliseconds(); }},
                        {&modelFirst, [&] { return firstRowsThroughModelMilliseconds(bench); }},
                        {&paintedFirst, [&] { return firstRowsPaintedMilliseconds(bench); }}});

    printHeader(QString("%1: %2 rows x 5 columns through the grid's model, row limit lifted")
                    .arg(database.name)
                    .arg(tableRows));
    printRow("JDBC, fetch size 100: first 100 rows, next 5 queries", jdbcNext, "ms");
    printRow("model: statement + first 100 rows, next 5 queries", modelNext, "ms", &jdbcNext, "<= 1.5");
    printRow("JDBC, fetch size 100: first 100 rows, warm", jdbcFirst, "ms");
    printRow("model: statement + first 100 rows via data()", modelFirst, "ms", &jdbcFirst);
    printRow("grid: statement + first rows painted", paintedFirst, "ms", &jdbcFirst);
    printFullReads(fullReads);
    printFirstReads(firstReads);
    return 0;
}
} // namespace

static int runBenchmark(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return forEachDatabase(argc, argv, run);
}

int main(int argc, char **argv)
{
    // The VM's threads stop before the process's globals go: a benchmark's figures never end in a crash.
    ProcessEnd::exitWith(runBenchmark(argc, argv));
}
