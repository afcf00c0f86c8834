// How reading a result grows with its rows: tables of 100,000, 1,000,000 and 5,000,000 rows x 5 columns
// (id, name, amount, timestamp, flag) read whole through the backend's result set client, every cell as
// text as the grid's model reads it, on PostgreSQL, MariaDB and SQLite, by both paths a user takes: the
// table opened from the browser (its rows editable, read with their identities) and a statement's result,
// with the row limit raised as far as it goes, in manual-commit mode.
// Each size and path is a process of its own, so that its peak resident size is its own. Prints per size
// the seconds, rows per second and the growth of the peak resident size over the process's size before
// the read, and the growth of the Java heap still in use after a full collection while the rows are held;
// then, per path, how the cost of a row from 1 M to 5 M compares with that from 100 k to 1 M, in time,
// in memory and in heap held (goal: linear, at most 1.25).
//
// Run from the build tree with the test servers' settings (each database runs in processes of its own):
//   source $VORN_TEST_STATE/servers.env && build/bin/bench_backend_scaling [PostgreSQL|MariaDB|SQLite]
#include "../support/RowBench.h"
#include "../support/SqlScriptBench.h"
#include "client/SqlConnectionClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"
#include "platform/ProcessEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace
{
using namespace RowBench;

const std::vector<int> sizes{100000, 1000000, 5000000};
// The row limit raised as far as the preferences allow, in manual-commit mode as a new server connection
// starts: the session is asked about its transaction after each statement.
constexpr int largestRowLimit = 100000000;

QString tableOf(int rows)
{
    return rows == tableRows ? table : QString("%1_%2").arg(table).arg(rows);
}

// Every cell of the rows into text, as the grid's model hands them out.
void readCells(const VornResultset &rows, qint32 from, qint32 to)
{
    for (qint32 row = from; row <= to; ++row) {
        const std::optional<VornRow> fetched = rows.getRow(row);
        if (!fetched)
            fail(QString("Row %1 is missing").arg(row));
        for (int column = 0; column < fetched->columnCount(); ++column)
            fetched->cell(column).string();
    }
}

// One read of the table by the path, in this process: prints the seconds and the peak's growth in MB.
int readOnce(const Database &database, int rows, bool browser)
{
    const VornRootClientPtr root = connectedRoot(database, largestRowLimit, false);
    const double residentBefore = residentMegabytes();
    const double heapBefore = javaHeapInUseMegabytes();
    QElapsedTimer timer;
    timer.start();
    const QString name = tableOf(rows);
    if (browser) {
        const std::shared_ptr<VornBrowserClient> elements = root->browser();
        const BackendOutcome opened = elements->selectElement(elements->selectedSchema(), "TABLE", name);
        if (!opened)
            fail("Opening " + name + " from the browser: " + opened.errorMessage);
    } else if (!root->sqlConnection()->executeQuery("SELECT * FROM " + name, {})) {
        fail("SELECT * FROM " + name + ": " + root->lastOutcome().errorMessage);
    }
    const VornResultsetPtr result = root->resultset();
    if (browser && result->readOnly())
        fail(name + " opened from the browser is read-only: it has no primary key");
    qint32 read = 0;
    for (;;) {
        const qint32 count = result->rowCount();
        readCells(*result, read + 1, count);
        read = count;
        if (result->fullyLoaded() && result->rowCount() == read)
            break;
        result->preload();
        const BackendOutcome outcome = root->lastOutcome();
        if (!outcome)
            fail(QString("After %1 rows: %2").arg(read).arg(outcome.errorMessage));
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (read != rows)
        fail(QString("Read %1 rows instead of %2").arg(read).arg(rows));
    std::printf("%f %f %f\n", seconds, peakResidentMegabytes() - residentBefore,
                javaHeapInUseMegabytes() - heapBefore);
    root->endConnection();
    return 0;
}

struct Figures {
    double seconds;
    double megabytes;
    double heapMegabytes;
};

Figures measured(const Database &database, int rows, const QString &path)
{
    const QStringList figures =
        childLines({database.name, QString::number(rows), path}).constLast().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble(), figures.value(2).toDouble()};
}

// The cost of a row from the middle size to the largest over that from the smallest to the middle.
double growth(const std::vector<double> &values)
{
    const double early = (values[1] - values[0]) / (sizes[1] - sizes[0]);
    const double late = (values[2] - values[1]) / (sizes[2] - sizes[1]);
    return late / early;
}

int run(const Database &database)
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 3)
        return readOnce(database, arguments[2].toInt(), arguments[3] == "browser");
    {
        JdbcPeer peer(database);
        for (int rows : sizes)
            peer.ensureTable(tableOf(rows), rows);
    }
    std::printf("\n%s: all rows x 5 columns read through the result set client, row limit 100,000,000, "
                "manual commit (%s)\n",
                qPrintable(database.name), qPrintable(SqlScriptBench::machineLoad()));
    std::printf("  %-10s %10s %10s %12s %14s %14s\n", "path", "rows", "seconds", "rows/s", "peak growth MB",
                "heap held MB");
    for (const QString path : {"browser", "statement"}) {
        std::vector<double> seconds, megabytes, heap;
        for (int rows : sizes) {
            const Figures figures = measured(database, rows, path);
            seconds.push_back(figures.seconds);
            megabytes.push_back(figures.megabytes);
            heap.push_back(figures.heapMegabytes);
            std::printf("  %-10s %10d %10.2f %12.0f %14.1f %14.1f\n", qPrintable(path), rows, figures.seconds,
                        rows / figures.seconds, figures.megabytes, figures.heapMegabytes);
            std::fflush(stdout);
        }
        std::printf("  %-10s a row from 1 M to 5 M vs one from 100 k to 1 M: time %.2f, memory %.2f, "
                    "heap held %.2f (goal: linear, <= 1.25)\n",
                    qPrintable(path), growth(seconds), growth(megabytes), growth(heap));
    }
    return 0;
}
} // namespace

static int runBenchmark(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return forEachDatabase(argc, argv, run);
}

int main(int argc, char **argv)
{
    // The VM's threads stop before the process's globals go: a benchmark's figures never end in a crash.
    ProcessEnd::exitWith(runBenchmark(argc, argv));
}
