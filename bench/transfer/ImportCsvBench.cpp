// The import of a 1,000,000-row, 5-column CSV file into a table of each database, through the import
// controller as the assistant runs it (file reader, value conversion, backend importer), beside the
// database's own loader of the same file in the same run: sqlite3's .import, psql's \copy and MariaDB's
// LOAD DATA LOCAL. The tables are keyed as users key them, SQLite's by its rowid. Measured twice, each
// round running both, one after the other: the first import of a process, each in a young process of its
// own, and later imports of one process, after one that warms up. Prints rows per second of each (median
// and range), and the median and range of the rounds' ratios; the goal is an import at least 0.8 times
// as fast as the native loader, the first of a process too.
//
// On PostgreSQL each round of first imports also runs psql's \copy of the rows in the batches the import
// commits, each in a transaction of its own, in a fresh session as the import's is. That shape costs the
// server more than one \copy in a session of its own: each COPY takes fresh buffers, and a new server
// process pays for every buffer it touches first. Its ratio shows what of a first import is the client's.
//
// Run from the build tree with the test servers' settings:
//   source $VORN_TEST_STATE/servers.env && build/bin/bench_transfer_import [PostgreSQL|MariaDB|SQLite]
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

constexpr int MeasuredRuns = 3;
// The rows an import commits at a time where each batch commits.
constexpr int CommittedBatchRows = 50000;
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

double nativeRate(const Database &database, const QString &source)
{
    double seconds = 0;
    if (database.type == "SQLite") {
        seconds = timedProcess("sqlite3", {database.database},
                               (".import --csv --skip 1 '" + source + "' " + importTable + "\n").toUtf8());
    } else if (database.type == "PostgreSQL") {
        const PostgresBench::Server server;
        const std::vector<double> timings = PostgresBench::psqlTimings(
            server, QString("\\copy %1 FROM '%2' WITH (FORMAT csv, HEADER)\n").arg(importTable, source));
        if (timings.empty())
            fail("psql printed no timing for \\copy");
        seconds = timings.back() / 1000.0;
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
    return tableRows / seconds;
}

// The source's rows in files of a batch each, without the header, for psql's batched \copy.
QStringList writeBatches(const QString &source, const QString &folder)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        fail("Cannot read " + source);
    file.readLine();
    QStringList batches;
    while (!file.atEnd()) {
        const QString path = QString("%1/batch-%2.csv").arg(folder).arg(batches.size());
        QFile batch(path);
        if (!batch.open(QIODevice::WriteOnly))
            fail("Cannot write " + path);
        for (int row = 0; row < CommittedBatchRows && !file.atEnd(); ++row)
            batch.write(file.readLine());
        batches.append(path);
    }
    return batches;
}

// psql's \copy of the batches, each committed on its own, in one fresh session: rows per second.
double batchedCopyRate(const QStringList &batches)
{
    QString script;
    for (const QString &batch : batches)
        script += QString("BEGIN;\n\\copy %1 FROM '%2' WITH (FORMAT csv)\nCOMMIT;\n").arg(importTable, batch);
    const std::vector<double> timings = PostgresBench::psqlTimings(PostgresBench::Server(), script);
    if (timings.size() != 3 * static_cast<size_t>(batches.size()))
        fail("psql printed no timing for each batch");
    double milliseconds = 0;
    for (double timing : timings)
        milliseconds += timing;
    return tableRows / (milliseconds / 1000.0);
}

double vornRate(const VornRootClientPtr &root, const QString &source)
{
    ImportOwner owner(root, QStringLiteral("IMPORT_BENCH"));
    ImportController controller(root);
    controller.setDelegate(&owner);
    controller.setImportDelegate(&owner);
    controller.setThreadController(std::make_shared<ThreadController>(QoJavaBridge::javaBridge()));
    controller.setSelectedFilePath(source);
    controller.setSelectedTable(QString(), importTable);
    waitUntil([&] { return controller.hadInitialPreview(); });
    QElapsedTimer timer;
    timer.start();
    controller.beginImport();
    waitUntil([&] { return controller.state() >= ImportController::Completed && !root->reserved(); });
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (controller.state() != ImportController::Completed || controller.rowsImported() != tableRows)
        fail(QString("import ended in state %1 after %2 rows: %3 %4")
                 .arg(controller.state())
                 .arg(controller.rowsImported())
                 .arg(controller.errorMessage(), controller.importResultErrorLog().left(400)));
    return tableRows / seconds;
}

// The import of a young process of its own, the first of that process: rows per second, printed for the
// parent.
int importOnce(const Database &database, const QString &source)
{
    const VornRootClientPtr root = connectedRoot(database, 0);
    std::printf("%f\n", vornRate(root, source));
    return 0;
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
    // A young process of its own is given the source and the database file: "<database> <source> <file>".
    if (database.type == "SQLite") {
        database.database = arguments.size() > 3 ? arguments[3] : folder.filePath("import.sqlite");
        database.jdbcUrl = "jdbc:sqlite:" + database.database;
    }
    if (arguments.size() > 3)
        return importOnce(database, arguments[2]);
    const QString source = folder.filePath("source.csv");
    writeSource(source);
    // The peer first: it creates the SQLite file the root then opens.
    JdbcPeer peer(database);
    // Each round: the native loader, then the first import of a young process of its own.
    std::vector<double> firstImports, firstNatives, firstRatios;
    const QStringList batches =
        database.type == "PostgreSQL" ? writeBatches(source, folder.path()) : QStringList();
    std::vector<double> batchedCopies, batchedRatios;
    for (int i = 0; i < MeasuredRuns; ++i) {
        recreateTable(peer, database);
        const double native = nativeRate(database, source);
        if (countRows(peer) != tableRows)
            fail("the native loader did not load every row");
        recreateTable(peer, database);
        const double imported = childLines({database.name, source, database.database}).constLast().toDouble();
        if (countRows(peer) != tableRows)
            fail("the first import of a process did not write every row");
        std::printf("%s young process %d: import %.0f rows/s, native %.0f rows/s", qPrintable(database.name),
                    i, imported, native);
        if (!batches.isEmpty()) {
            recreateTable(peer, database);
            const double batched = batchedCopyRate(batches);
            if (countRows(peer) != tableRows)
                fail("psql's batches did not load every row");
            std::printf(", psql's batches %.0f rows/s", batched);
            batchedCopies.push_back(batched);
            batchedRatios.push_back(imported / batched);
        }
        std::printf("\n");
        std::fflush(stdout);
        firstImports.push_back(imported);
        firstNatives.push_back(native);
        firstRatios.push_back(imported / native);
    }
    const VornRootClientPtr root = connectedRoot(database, 0);
    std::vector<double> imports;
    std::vector<double> natives;
    std::vector<double> ratios;
    // The first of each warms up (the JIT, the server's cache) and is not counted.
    for (int i = 0; i <= MeasuredRuns; ++i) {
        recreateTable(peer, database);
        const double native = nativeRate(database, source);
        if (countRows(peer) != tableRows)
            fail("the native loader did not load every row");
        recreateTable(peer, database);
        const double imported = vornRate(root, source);
        if (countRows(peer) != tableRows)
            fail("the import did not write every row");
        std::printf("%s run %d: import %.0f rows/s, native %.0f rows/s\n", qPrintable(database.name), i,
                    imported, native);
        std::fflush(stdout);
        if (i > 0) {
            imports.push_back(imported);
            natives.push_back(native);
            ratios.push_back(imported / native);
        }
    }
    peer.run("DROP TABLE IF EXISTS " + importTable);
    printFigures(database, "the first", firstImports, firstNatives, firstRatios);
    if (!batchedCopies.empty())
        std::printf("%s: psql's \\copy in committed batches of %d rows, in a fresh session, %s rows/s; the "
                    "first import's ratio to it %s\n",
                    qPrintable(database.name), CommittedBatchRows,
                    qPrintable(medianAndRange(batchedCopies, "%.0f")),
                    qPrintable(medianAndRange(batchedRatios, "%.2f")));
    printFigures(database, "a later", imports, natives, ratios);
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
