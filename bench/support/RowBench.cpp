/*
 * Shared machinery for the row benchmarks. It picks a database (a server named by environment
 * variables, or a SQLite file in the temp folder), starts the Java bridge with the benchmark's
 * peer jar, connects a backend root, and drives a Java peer object over JDBC to fill the benchmark
 * table and to time the floor that the backend's own paths are compared against. `forEachDatabase`
 * reruns the program once per database, and only those child runs start the bridge, which
 * `JdbcPeer` calls into. `Runs` keeps one cold value and then warm ones. `measureInterleaved`
 * takes each measure in turn, round after round, and `printRow` reports each path's median and its
 * ratio to a floor.
 */
#include "RowBench.h"
#include "SqlScriptBench.h"

#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"
#include "bridge/QoJavaMethod.h"
#include "bridge/SharedClassArchive.h"
#include "platform/Bundle.h"
#include "platform/ProcessEnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace RowBench
{

// The table that the no-argument `ensureTable()` fills and that every JDBC read measure selects
// from.
const QString table = QStringLiteral("vorn_bench_rows");

namespace
{
// The peer's class, named with slashes as the bridge's `classForName` takes it.
const QString peerClass = QStringLiteral("nl/dalmerik/vorn/bench/JdbcPeer");
// How many rows the peer fetches per portion in the full-read and batch measures.
constexpr int portionRows = 10000;

// Reads `<prefix>HOST`, `<prefix>PORT` and the other settings, so the prefix "VORN_PG_" reads
// VORN_PG_HOST. Only an empty host is refused; other empty settings pass through unchecked.
Database serverDatabase(const QString &type, const QString &name, const QString &prefix)
{
    auto value = [&](const char *key) { return qEnvironmentVariable(qPrintable(prefix + key)); };
    Database database{
        type,        name, value("HOST"), value("PORT"), value("DATABASE"), value("USER"), value("PASSWORD"),
        value("URL")};
    if (database.server.isEmpty())
        fail(QString("Set %1HOST and the rest: source the servers.env that scripts/test-servers writes.")
                 .arg(prefix));
    return database;
}

// The statements that fill a table of the rows given: id, name, amount, timestamp and flag, in each dialect.
QStringList fillStatements(const QString &type, const QString &name, int rowCount)
{
    const QString rows = QString::number(rowCount);
    // `CREATE TABLE AS` leaves the table without a key, so a second statement adds one. `ANALYZE`
    // then gives the planner statistics for the new rows.
    if (type == "PostgreSQL")
        return {
            "CREATE TABLE " + name +
                " AS SELECT g::bigint AS id, 'name ' || g AS name, (g / 100.0)::numeric(12, 2) AS amount, "
                "TIMESTAMP '2024-01-01' + g * INTERVAL '1 second' AS created, g % 2 = 0 AS flag "
                "FROM generate_series(1, " +
                rows + ") g",
            // Keyed as the other databases' tables are: opened from the browser, its rows can be edited.
            "ALTER TABLE " + name + " ADD PRIMARY KEY (id)", "ANALYZE " + name};
    // The rows come from MariaDB's sequence engine: `seq_1_to_<rows>` yields 1 through rows.
    if (type == "MySQL")
        return {"CREATE TABLE " + name +
                    " (id BIGINT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12, 2), created DATETIME, "
                    "flag BOOLEAN)",
                "INSERT INTO " + name +
                    " SELECT seq, CONCAT('name ', seq), seq / 100, TIMESTAMP '2024-01-01 00:00:00' + "
                    "INTERVAL seq SECOND, seq % 2 = 0 FROM seq_1_to_" +
                    rows};
    // Any other type is filled as SQLite, with a recursive CTE counting `n` from 1 up to rows.
    return {"CREATE TABLE " + name +
                " (id INTEGER PRIMARY KEY, name TEXT, amount REAL, created TIMESTAMP, flag INTEGER)",
            "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " + rows +
                ") INSERT INTO " + name +
                " SELECT n, 'name ' || n, n / 100.0, datetime('2024-01-01', '+' || n || ' seconds'), "
                "n % 2 = 0 FROM g"};
}

double seconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e9;
}

// How many primary-key columns the table has, in each dialect's catalogue.
QString keyColumnCount(const QString &type, const QString &name)
{
    // SQLite marks each key column with `pk > 0`, so this count is the number of key columns. The
    // `information_schema` query counts PRIMARY KEY constraints instead, giving 0 or 1, which is
    // enough because `ensureTable` only tests for more than 0.
    if (type == "SQLite")
        return "SELECT count(*) FROM pragma_table_info('" + name + "') WHERE pk > 0";
    const QString schema = type == "PostgreSQL" ? "current_schema()" : "database()";
    return "SELECT count(*) FROM information_schema.table_constraints WHERE table_schema = " + schema +
           " AND table_name = '" + name + "' AND constraint_type = 'PRIMARY KEY'";
}
} // namespace

// With paired warm runs this gives the smallest and largest per-round ratio: warm {2, 3} against
// floor {1, 2} gives ratios 2 and 1.5, so the range is (1.5, 2). Unpaired runs give an empty range
// at the ratio of medians.
std::pair<double, double> Runs::ratioRange(const Runs &floor) const
{
    if (warm.empty() || warm.size() != floor.warm.size())
        return {median() / floor.median(), median() / floor.median()};
    std::vector<double> ratios;
    for (size_t run = 0; run < warm.size(); ++run)
        ratios.push_back(warm[run] / floor.warm[run]);
    const auto [least, largest] = std::minmax_element(ratios.begin(), ratios.end());
    return {*least, *largest};
}

// Runs this same program with the arguments given, forwarding its stderr. A crash or a nonzero
// exit fails the caller; otherwise stdout comes back as its non-empty lines.
QStringList childLines(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        fail("The run with " + arguments.join(' ') + " failed");
    return QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// VmHWM is the process's peak resident size in kB, so 204800 kB gives 200 MB.
double peakResidentMegabytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        fail("Cannot read /proc/self/status");
    static const QRegularExpression peak("VmHWM:\\s+(\\d+) kB");
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toDouble() / 1024.0;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    ProcessEnd::exitWith(1);
}

const QStringList &databaseNames()
{
    static const QStringList names{"PostgreSQL", "MariaDB", "SQLite"};
    return names;
}

// SQLite has no server, so the file path goes in the database field and into its JDBC URL.
Database database(const QString &name)
{
    if (name == "PostgreSQL")
        return serverDatabase("PostgreSQL", name, "VORN_PG_");
    if (name == "MariaDB")
        return serverDatabase("MySQL", name, "VORN_MY_");
    if (name == "SQLite") {
        const QString path = QDir::temp().filePath("vorn-bench-rows.sqlite");
        return Database{"SQLite", name,      QString(), QString(),
                        path,     QString(), QString(), "jdbc:sqlite:" + path};
    }
    // An unknown name is reported together with the list of known ones.
    fail("Unknown database " + name + ": one of " + databaseNames().join(", "));
}

// With a database name as argument, this process starts the bridge and runs that one database.
// Without one, the program reruns itself per database and returns the worst exit code, counting a
// crash as 1: exits 0, 2 and 0 give 2.
int forEachDatabase(int argc, char **argv, const std::function<int(const Database &)> &run)
{
    if (argc > 1) {
        // Only a child run starts a VM, so each database's measures get a fresh process.
        startBridge();
        return run(database(QString::fromLocal8Bit(argv[1])));
    }
    int worst = 0;
    for (const QString &name : databaseNames()) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {name});
        child.waitForFinished(-1);
        worst = std::max(worst, child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1);
    }
    return worst;
}

// Adds the peer jar to the bridge's `Libraries` from the bundle's info dictionary before the
// shared configuration is set, so `classForName` can find the peer class.
void startBridge()
{
    const Bundle bundle = Bundle::mainBundle();
    QVariantMap info = bundle.infoDictionary();
    QVariantMap bridge = info.value("QoJavaBridge").toMap();
    bridge.insert("Libraries", bridge.value("Libraries").toList() << QStringLiteral(VORN_BENCH_PEER_JAR));
    info.insert("QoJavaBridge", bridge);
    QoJavaBridge::setSharedConfiguration(info, bundle.bundlePath());
    if (!QoJavaBridge::javaBridge()->hasVirtualMachine())
        fail("The Java VM did not start: run the benchmark from the build tree (build/bin).");
    // A VM without the backend's class-data archive (older than a jar of the class path, the peer's too,
    // or than the VM) loads every class anew, which no user's young process does.
    QFile maps("/proc/self/maps");
    // A mapped archive appears as a file in /proc/self/maps, so its name missing from the map
    // means the VM loaded without it.
    if (!maps.open(QIODevice::ReadOnly) || !maps.readAll().contains(SharedClassArchive::fileName))
        fail(QString("The Java VM runs without the class-data archive %1/%2/%3: remove it and build again.")
                 .arg(bundle.bundlePath(), bridge.value("LibraryPath").toString(),
                      QLatin1String(SharedClassArchive::fileName)));
}

// `rowLimit` becomes the result-set row limit of the root's settings, and `autoCommit` is passed
// as 1 or 0.
VornRootClientPtr connectedRoot(const Database &database, int rowLimit, bool autoCommit)
{
    const VornRootClientPtr root = VornRootClient::create();
    if (!root)
        fail("No backend root");
    RootSettings settings;
    settings.supportFolder = QDir::tempPath();
    settings.resultsetRowLimit = rowLimit;
    root->initRoot(settings);
    const BackendOutcome connected = root->startNewConnection(
        {database.server, database.port, database.database, database.user, database.password, database.type,
         "Vorn benchmark", 10, autoCommit ? 1 : 0});
    if (!connected)
        fail("Cannot connect to " + database.name + ": " + connected.errorMessage);
    return root;
}

// The static `open:::` returns no object when the JDBC connection cannot be made, and that is
// reported with the URL.
JdbcPeer::JdbcPeer(const Database &database) : database_(database)
{
    QoJavaClass *javaClass = QoJavaBridge::javaBridge()->classForName(peerClass);
    peer_ = javaClass->callStatic("open:::", {database.jdbcUrl, database.user, database.password})
                .value<QoJavaObjectPtr>();
    if (!peer_)
        fail("The JDBC peer cannot connect to " + database.jdbcUrl);
}

JdbcPeer::~JdbcPeer()
{
    peer_->call("close");
}

void JdbcPeer::ensureTable()
{
    ensureTable(table, tableRows);
}

// A table left by an older run is kept only when it has the rows and the key this one fills it with: without
// its key, a table opened from the browser would be read as a read-only one.
void JdbcPeer::ensureTable(const QString &name, int rows)
{
    // The table is kept only when both checks pass: the row count must equal `rows` exactly, and
    // at least one primary key must exist.
    if (peer_->call("firstValue:", {"SELECT count(*) FROM " + name}).toString().toInt() == rows &&
        peer_->call("firstValue:", {keyColumnCount(database_.type, name)}).toString().toInt() > 0)
        return;
    // Anything else is dropped first, so the fill statements always create the table anew.
    peer_->call("run:", {"DROP TABLE IF EXISTS " + name});
    std::printf("Filling %s on %s with %d rows...\n", qPrintable(name), qPrintable(database_.name), rows);
    std::fflush(stdout);
    // The statements run in order; the first one that fails stops the run with the peer's last
    // error.
    for (const QString &statement : fillStatements(database_.type, name, rows)) {
        if (!peer_->call("run:", {statement}).toBool())
            fail(statement + ": " + peer_->call("lastError").toString());
    }
}

void JdbcPeer::run(const QString &sql)
{
    if (!peer_->call("run:", {sql}).toBool())
        fail(sql + ": " + peer_->call("lastError").toString());
}

QString JdbcPeer::firstValue(const QString &sql)
{
    return peer_->call("firstValue:", {sql}).toString();
}

// The peer returns elapsed nanoseconds, or a negative value on failure. Fewer or more than 100
// rows also fails. Dividing by 1e6 gives milliseconds.
double JdbcPeer::firstRowsMilliseconds()
{
    const qint64 elapsed = peer_->call("firstRows::", {"SELECT * FROM " + table, 100}).toLongLong();
    if (elapsed < 0 || peer_->call("lastRowCount").toInt() != 100)
        fail("JDBC first rows: " + peer_->call("lastError").toString());
    return double(elapsed) / 1e6;
}

// The result is rows per second plus the row count: 50000 rows in 2e9 ns gives 25000 rows/s.
std::pair<double, qint64> JdbcPeer::importCsvRate(const QString &path, const QString &table)
{
    const qint64 elapsed = peer_->call("importCsv::", {path, table}).toLongLong();
    if (elapsed < 0)
        fail("JDBC import: " + peer_->call("lastError").toString());
    const qint64 rows = peer_->call("lastRowCount").toLongLong();
    return {rows / seconds(elapsed), rows};
}

// The read must return exactly `tableRows` rows, or the rate would be measured over a different
// amount of work.
double JdbcPeer::readAllRate()
{
    const qint64 elapsed = peer_->call("readAll::", {"SELECT * FROM " + table, portionRows}).toLongLong();
    if (elapsed < 0 || peer_->call("lastRowCount").toInt() != tableRows)
        fail("JDBC full read: " + peer_->call("lastError").toString());
    return tableRows / seconds(elapsed);
}

// Pulls batches from the peer through raw JNI and copies each non-null cell's UTF-16 units into
// one reused buffer. The timed span covers `startBatches` through the last batch. The loop ends on
// a null batch or a pending Java exception.
double JdbcPeer::batchedJniRate()
{
    JNIEnv *env = QoJavaBridge::javaBridge()->environment();
    // The method id is looked up before the timer starts, so the lookup is not part of the rate.
    const jmethodID nextBatch = peer_->javaClass()->methodsForSelector("nextBatch:").constFirst()->methodId();
    std::vector<jchar> copied;
    QElapsedTimer timer;
    timer.start();
    if (!peer_->call("startBatches::", {"SELECT * FROM " + table, portionRows}).toBool())
        fail("JDBC batches: " + peer_->call("lastError").toString());
    for (;;) {
        auto batch =
            static_cast<jobjectArray>(env->CallObjectMethod(peer_->reference(), nextBatch, portionRows));
        if (env->ExceptionCheck() || !batch)
            break;
        const jsize cells = env->GetArrayLength(batch);
        for (jsize i = 0; i < cells; ++i) {
            auto cell = static_cast<jstring>(env->GetObjectArrayElement(batch, i));
            if (!cell)
                continue;
            const jsize length = env->GetStringLength(cell);
            // Resizing only grows the buffer when a longer cell arrives, so most cells copy
            // without a new allocation.
            copied.resize(size_t(length));
            env->GetStringRegion(cell, 0, length, copied.data());
            // Each local reference is deleted as soon as it is used. The whole loop runs in one
            // native frame, so kept references would pile up until it returns.
            env->DeleteLocalRef(cell);
        }
        env->DeleteLocalRef(batch);
    }
    const qint64 elapsed = timer.nsecsElapsed();
    // A Java exception also ends the loop above. It is described and cleared here, after the time
    // is taken, before failing.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        fail("JDBC batches failed in Java");
    }
    if (peer_->call("lastRowCount").toInt() != tableRows)
        fail("JDBC batches: " + peer_->call("lastError").toString());
    return tableRows / seconds(elapsed);
}

// The first value added is the cold one, and later values are warm. A cold value of exactly 0
// leaves the slot free, so the next value becomes cold instead.
void Runs::add(double value)
{
    if (cold == 0)
        cold = value;
    else
        warm.push_back(value);
}

// With no warm runs this is the cold value. An even count takes the upper middle: {1, 2, 3, 4}
// gives 3.
double Runs::median() const
{
    if (warm.empty())
        return cold;
    std::vector<double> sorted = warm;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

// With paired warm runs this is the median of the per-round ratios rather than a ratio of medians:
// {2, 3, 4} against {1, 1, 4} gives ratios {2, 3, 1}, so 2. The cold ratio is stored but not used
// by `median()`, since warm ratios exist.
double Runs::ratioTo(const Runs &floor) const
{
    if (warm.empty() || warm.size() != floor.warm.size())
        return median() / floor.median();
    Runs ratios;
    ratios.cold = cold / floor.cold;
    for (size_t run = 0; run < warm.size(); ++run)
        ratios.warm.push_back(warm[run] / floor.warm[run]);
    return ratios.median();
}

double residentMegabytes()
{
    // Freed heap memory is handed back to the system first, so VmRSS shows memory still in use
    // rather than the allocator's free pages.
    malloc_trim(0);
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        fail("Cannot read /proc/self/status");
    static const QRegularExpression rss("VmRSS:\\s+(\\d+) kB");
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toDouble() / 1024.0;
}

double javaHeapInUseMegabytes()
{
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    // The garbage collector is asked to run first, so total minus free memory approximates live
    // objects.
    bridge->classForName("java/lang/System")->callStatic("gc");
    const QoJavaObjectPtr runtime =
        bridge->classForName("java/lang/Runtime")->callStatic("getRuntime").value<QoJavaObjectPtr>();
    const qint64 used = runtime->call("totalMemory").toLongLong() - runtime->call("freeMemory").toLongLong();
    return double(used) / (1024.0 * 1024.0);
}

// Warm-up rounds take every measure and discard the results. Each counted round then takes every
// measure once, in list order, so a path and its floor see the same machine conditions.
void measureInterleaved(int warmUp, int runs, const std::vector<Measure> &measures)
{
    for (int round = 0; round < warmUp; ++round) {
        for (const Measure &measure : measures)
            measure.take();
    }
    for (int round = 0; round < runs; ++round) {
        for (const Measure &measure : measures)
            measure.into->add(measure.take());
    }
}

QString measuredAs()
{
    return QString("  (first 100 rows: cold first thing, warm median of %1 after the full reads and %2 "
                   "unmeasured runs;\n"
                   "   all rows: median of %3 warm runs; each path and its floor run in turn, round after "
                   "round,\n"
                   "   and vs floor is the median of the rounds' ratios)")
        .arg(firstRowsRuns)
        .arg(firstRowsWarmUp)
        .arg(fullReadRuns);
}

void printHeader(const QString &title, const QString &how)
{
    std::printf("\n%s (%s)\n%s\n", qPrintable(title), qPrintable(SqlScriptBench::machineLoad()),
                qPrintable(how));
    std::printf("  %-52s %12s %12s %-8s %s\n", "path", "cold", "warm median", "unit", "vs floor");
}

void printRow(const QString &what, const Runs &runs, const QString &unit, const Runs *floor,
              const QString &goal)
{
    QString ratio = goal.isEmpty() ? QString("floor") : QString("goal %1").arg(goal);
    if (floor) {
        const auto [least, largest] = runs.ratioRange(*floor);
        ratio = QString("%1 (%2-%3)%4")
                    .arg(runs.ratioTo(*floor), 0, 'f', 2)
                    .arg(least, 0, 'f', 2)
                    .arg(largest, 0, 'f', 2)
                    .arg(goal.isEmpty() ? QString() : ", goal " + goal);
    }
    std::printf("  %-52s %12.1f %12.1f %-8s %s\n", qPrintable(what), runs.cold, runs.median(),
                qPrintable(unit), qPrintable(ratio));
    std::fflush(stdout);
}

} // namespace RowBench
