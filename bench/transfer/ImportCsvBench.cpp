// The import of a 1,000,000-row, 5-column CSV file into a table of each database, through the import
// controller with the assistant's defaults (file reader, value conversion, backend importer), timed from
// choosing the file to the last row committed, beside the database's own loader of the same file in the
// same round: sqlite3's .import --csv, psql's \copy FROM and MariaDB's client running LOAD DATA LOCAL
// INFILE. The tables are keyed as users key them, SQLite's by its rowid. Each round runs the loader, then
// a young process of its own that imports twice: the first import of the process, then, into the table
// made anew, a later import of the same process. Prints each round, then rows per second of each (median
// and range) and the median and range of the rounds' ratios: each import against the loader (goal: at
// least 0.8, the first of a process too), and the first import against the later one of its own process
// (what a young process still pays; goal: 1), with the milliseconds each took to its preview and to its
// first batch committed (what runs before the rows flow), and on PostgreSQL beside it psql's own first
// \copy of its session against its later one into the table made anew (what the server's young process
// costs any client). On PostgreSQL and SQLite, where a first import still pays, a plain JDBC client doing
// the least a client can (CsvImportPeer) imports twice in a young process of its own too: its first
// import against its later one is what a young VM's warming up costs any Java client.
//
// Run from the build tree with the test servers' settings, optionally with the number of rounds (5):
//   source $VORN_TEST_STATE/servers.env && build/bin/bench_transfer_import [PostgreSQL|MariaDB|SQLite
//   [rounds]]
#include "../support/ImportBench.h"
#include "../support/PostgresBench.h"
#include "../support/RowBench.h"
#include "../support/SqlScriptBench.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/ThreadController.h"
#include "client/VornRootClient.h"
#include "platform/ProcessEnd.h"
#include "transfer/ImportController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace
{
using namespace ImportBench;
using namespace RowBench;

constexpr int defaultRounds = 5;
const QString importTable = QStringLiteral("vorn_bench_import");

// id, name (some with a comma or a quote), amount, a timestamp with milliseconds and a flag.
void writeSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail("Cannot write " + path);
    QByteArray text = "id,name,amount,created,flag\n";
    for (int i = 1; i <= tableRows; ++i) {
        const QByteArray name =
            i % 10 == 0 ? "\"name, \"\"" + QByteArray::number(i) + "\"\"\"" : "name " + QByteArray::number(i);
        const int seconds = i % 86400;
        text += QByteArray::number(i) + ',' + name + ',' + QByteArray::number(i / 100.0, 'f', 2) +
                QStringLiteral(",2024-01-01 %1:%2:%3.%4,")
                    .arg(seconds / 3600, 2, 10, QChar('0'))
                    .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                    .arg(seconds % 60, 2, 10, QChar('0'))
                    .arg(i % 1000, 3, 10, QChar('0'))
                    .toLatin1() +
                QByteArray::number(i % 2) + '\n';
        if (text.size() > (1 << 22)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
}

QString createStatement(const QString &type)
{
    const QString stamp = type == "MySQL" ? "DATETIME(3)" : "TIMESTAMP";
    // SQLite keys a table by its rowid only when the key is declared INTEGER PRIMARY KEY; any other
    // declaration adds an index of its own that every row must also go into.
    const QString key = type == "SQLite" ? "INTEGER" : "BIGINT";
    return "CREATE TABLE " + importTable + " (id " + key +
           " PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12, 2), " + "created " + stamp + ", flag INTEGER)";
}

void recreateTable(JdbcPeer &peer, const Database &database)
{
    peer.run("DROP TABLE IF EXISTS " + importTable);
    peer.run(createStatement(database.type));
}

qint64 countRows(JdbcPeer &peer)
{
    return peer.firstValue("SELECT count(*) FROM " + importTable).toLongLong();
}

// Seconds the program took, or a failure with its output.
double timedProcess(const QString &program, const QStringList &arguments, const QByteArray &input,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        fail(program + " failed: " + QString::fromUtf8(process.readAllStandardError()));
    return timer.nsecsElapsed() / 1e9;
}

// The rows per second of the database's own loader, and on PostgreSQL those of psql's later \copy in the
// same session, into the table made anew as a young process's later import is: what a server process
// pays for its first COPY, which no client can leave out.
struct NativeRates {
    double first = 0;
    double later = 0;
};

NativeRates nativeRates(const Database &database, const QString &source)
{
    double seconds = 0;
    double laterSeconds = 0;
    if (database.type == "SQLite") {
        seconds = timedProcess("sqlite3", {database.database},
                               (".import --csv --skip 1 '" + source + "' " + importTable + "\n").toUtf8());
    } else if (database.type == "PostgreSQL") {
        const PostgresBench::Server server;
        const QString copy =
            QString("\\copy %1 FROM '%2' WITH (FORMAT csv, HEADER)\n").arg(importTable, source);
        const std::vector<double> timings =
            PostgresBench::psqlTimings(server, copy + "DROP TABLE " + importTable + ";\n" +
                                                   createStatement(database.type) + ";\n" + copy);
        if (timings.size() != 4)
            fail("psql printed no timing for each \\copy");
        seconds = timings.front() / 1000.0;
        laterSeconds = timings.back() / 1000.0;
    } else {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MYSQL_PWD", database.password);
        const QString load = QString("LOAD DATA LOCAL INFILE '%1' INTO TABLE %2 FIELDS TERMINATED BY ',' "
                                     "OPTIONALLY ENCLOSED BY '\"' LINES TERMINATED BY '\\n' IGNORE 1 LINES")
                                 .arg(source, importTable);
        seconds = timedProcess("mariadb",
                               {"--no-defaults", "--local-infile=1", "-h", database.server, "-P",
                                database.port, "-u", database.user, database.database},
                               load.toUtf8(), environment);
    }
    return {tableRows / seconds, laterSeconds > 0 ? tableRows / laterSeconds : 0};
}

// One import as the assistant runs it, timed from choosing the file to the last row committed, and the
// milliseconds until the preview was shown and until the first batch was committed: what a young process
// pays before its rows flow.
struct ImportTiming {
    double rate = 0;
    double previewMilliseconds = 0;
    double firstBatchMilliseconds = 0;
};

ImportTiming vornImport(const VornRootClientPtr &root, const QString &source)
{
    ImportOwner owner(root, QStringLiteral("IMPORT_BENCH"));
    ImportController controller(root);
    controller.setDelegate(&owner);
    controller.setImportDelegate(&owner);
    controller.setThreadController(std::make_shared<ThreadController>(QoJavaBridge::javaBridge()));
    controller.setSelectedTable(QString(), importTable);
    QElapsedTimer timer;
    timer.start();
    controller.setSelectedFilePath(source);
    ImportTiming timing;
    waitUntil([&] { return controller.hadInitialPreview(); });
    timing.previewMilliseconds = timer.nsecsElapsed() / 1e6;
    controller.beginImport();
    waitUntil([&] {
        if (timing.firstBatchMilliseconds == 0 && controller.rowsImported() > 0)
            timing.firstBatchMilliseconds = timer.nsecsElapsed() / 1e6;
        return controller.state() >= ImportController::Completed && !root->reserved();
    });
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (controller.state() != ImportController::Completed || controller.rowsImported() != tableRows)
        fail(QString("import ended in state %1 after %2 rows: %3 %4")
                 .arg(controller.state())
                 .arg(controller.rowsImported())
                 .arg(controller.errorMessage(), controller.importResultErrorLog().left(400)));
    timing.rate = tableRows / seconds;
    return timing;
}

// The imports of a young process of its own: its first, then a later one into the table made anew. Prints
// the rows per second of each and its milliseconds to the preview and to the first batch for the parent:
// "<first> <later> <first's preview> <first's batch> <later's preview> <later's batch>".
int importTwice(const Database &database, const QString &source)
{
    const VornRootClientPtr root = connectedRoot(database, 0);
    const ImportTiming first = vornImport(root, source);
    {
        JdbcPeer peer(database);
        recreateTable(peer, database);
    }
    const ImportTiming later = vornImport(root, source);
    std::printf("%f %f %f %f %f %f\n", first.rate, later.rate, first.previewMilliseconds,
                first.firstBatchMilliseconds, later.previewMilliseconds, later.firstBatchMilliseconds);
    return 0;
}

// The imports of a plain JDBC client (CsvImportPeer) in a young process of its own: its first, then a
// later one into the table made anew. Prints the rows per second of each: "<first> <later>".
int plainImportTwice(const Database &database, const QString &source)
{
    JdbcPeer peer(database);
    const auto [first, firstRows] = peer.importCsvRate(source, importTable);
    recreateTable(peer, database);
    const auto [later, laterRows] = peer.importCsvRate(source, importTable);
    if (firstRows != tableRows || laterRows != tableRows)
        fail("the plain JDBC client did not import every row");
    std::printf("%f %f\n", first, later);
    return 0;
}

// Where a first import still pays against a later one: a plain client's young VM beside it shows what
// warming up costs any Java client there.
bool plainClientMeasured(const Database &database)
{
    return database.type != "MySQL";
}

// The median of the values, with their least and largest.
QString medianAndRange(const std::vector<double> &values, const char *format)
{
    return QString::asprintf(format, PostgresBench::median(values)) + " (" +
           QString::asprintf(format, *std::min_element(values.begin(), values.end())) + "-" +
           QString::asprintf(format, *std::max_element(values.begin(), values.end())) + ")";
}

void printFigures(const Database &database, const char *which, const std::vector<double> &imports,
                  const std::vector<double> &natives, const std::vector<double> &ratios)
{
    std::printf(
        "%s: %s CSV import of %d rows %s rows/s; native loader %s rows/s; ratio %s, goal >= 0.8 (%s)\n",
        qPrintable(database.name), which, tableRows, qPrintable(medianAndRange(imports, "%.0f")),
        qPrintable(medianAndRange(natives, "%.0f")), qPrintable(medianAndRange(ratios, "%.2f")),
        qPrintable(SqlScriptBench::machineLoad()));
    std::fflush(stdout);
}

int run(const Database &given)
{
    const QStringList arguments = QCoreApplication::arguments();
    QTemporaryDir folder;
    // A SQLite file of this run's own, not the row benchmarks' shared one.
    Database database = given;
    // A young process of its own is given the source and the database file: "<database> <source> <file>",
    // and "plain" after them for the plain JDBC client's.
    if (database.type == "SQLite") {
        database.database = arguments.size() > 3 ? arguments[3] : folder.filePath("import.sqlite");
        database.jdbcUrl = "jdbc:sqlite:" + database.database;
    }
    if (arguments.size() > 4 && arguments[4] == "plain")
        return plainImportTwice(database, arguments[2]);
    if (arguments.size() > 3)
        return importTwice(database, arguments[2]);
    const int rounds = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : defaultRounds;
    const QString source = folder.filePath("source.csv");
    writeSource(source);
    // The peer first: it creates the SQLite file the root then opens.
    JdbcPeer peer(database);
    std::vector<double> natives, firsts, laters, firstRatios, laterRatios, firstToLater, nativeFirstToLater,
        plainFirstToLater;
    std::vector<double> firstPreviews, firstBatches, laterPreviews, laterBatches;
    for (int round = 0; round < rounds; ++round) {
        recreateTable(peer, database);
        const NativeRates native = nativeRates(database, source);
        if (countRows(peer) != tableRows)
            fail("the native loader did not load every row");
        recreateTable(peer, database);
        const QStringList imported =
            childLines({database.name, source, database.database}).constLast().split(' ');
        if (countRows(peer) != tableRows)
            fail("the later import of a process did not write every row");
        const double first = imported.value(0).toDouble();
        const double later = imported.value(1).toDouble();
        firstPreviews.push_back(imported.value(2).toDouble());
        firstBatches.push_back(imported.value(3).toDouble());
        laterPreviews.push_back(imported.value(4).toDouble());
        laterBatches.push_back(imported.value(5).toDouble());
        std::printf("%s round %d: native %.0f rows/s; young process: first import %.0f rows/s, later import "
                    "%.0f rows/s",
                    qPrintable(database.name), round, native.first, first, later);
        if (plainClientMeasured(database)) {
            recreateTable(peer, database);
            const QStringList plain =
                childLines({database.name, source, database.database, "plain"}).constLast().split(' ');
            plainFirstToLater.push_back(plain.value(0).toDouble() / plain.value(1).toDouble());
            std::printf("; plain JDBC client's young process: first %.0f rows/s, later %.0f rows/s",
                        plain.value(0).toDouble(), plain.value(1).toDouble());
        }
        std::printf("\n");
        std::fflush(stdout);
        natives.push_back(native.first);
        firsts.push_back(first);
        laters.push_back(later);
        firstRatios.push_back(first / native.first);
        laterRatios.push_back(later / native.first);
        firstToLater.push_back(first / later);
        if (native.later > 0)
            nativeFirstToLater.push_back(native.first / native.later);
    }
    peer.run("DROP TABLE IF EXISTS " + importTable);
    printFigures(database, "the first", firsts, natives, firstRatios);
    printFigures(database, "a later", laters, natives, laterRatios);
    std::printf("%s: the first import of a process against the later one of the same process: ratio %s, "
                "goal 1\n",
                qPrintable(database.name), qPrintable(medianAndRange(firstToLater, "%.2f")));
    std::printf("%s: milliseconds from choosing the file to its preview, first import %s, later %s; to the "
                "first batch committed, first %s, later %s\n",
                qPrintable(database.name), qPrintable(medianAndRange(firstPreviews, "%.0f")),
                qPrintable(medianAndRange(laterPreviews, "%.0f")),
                qPrintable(medianAndRange(firstBatches, "%.0f")),
                qPrintable(medianAndRange(laterBatches, "%.0f")));
    if (!plainFirstToLater.empty())
        std::printf(
            "%s: a plain JDBC client's first import of its young process against its later one: ratio %s "
            "(what a young VM's warming up costs any Java client)\n",
            qPrintable(database.name), qPrintable(medianAndRange(plainFirstToLater, "%.2f")));
    if (!nativeFirstToLater.empty())
        std::printf("%s: psql's first \\copy of its session against its later one into the table made anew: "
                    "ratio %s (what the server's young process costs any client)\n",
                    qPrintable(database.name), qPrintable(medianAndRange(nativeFirstToLater, "%.2f")));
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
