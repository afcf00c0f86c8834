/*
 * Helpers for backend tests that configure the shared Java bridge once, pick a database target (a
 * fresh SQLite file or a running test server), and build connected root clients.
 * DatabaseTest::SetUp chooses target_, and connectedClient then builds a TestRootClient, which
 * starts the backend, and connects it. ConnectedDatabaseTest adds prepare() after connecting.
 * ObservedDatabaseTest uses an observer session to drop and create tables before the test and drop
 * them again in TearDown. JavaThread runs work on a thread registered with the bridge, and the
 * free functions read and edit results the way the program does.
 */
#include "BackendTestSupport.h"

#include "TestServers.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/ThreadController.h"
#include "client/JavaCall.h"
#include "client/SqlConnectionClient.h"
#include "client/VornExportCursorClient.h"
#include "client/VornResultset.h"
#include "platform/Bundle.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The temporary QDebug writes into text and is destroyed at the end of the statement, so text is
// complete before it is streamed out.
void PrintTo(const QVariant &value, std::ostream *out)
{
    QString text;
    QDebug(&text) << value;
    *out << text.toStdString();
}

void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

QoJavaBridge *startedBackend()
{
    // The function-local static runs its initialiser once, and C++11 makes this thread-safe, so
    // the configuration always precedes the first javaBridge() call.
    static bool configured = [] {
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QoJavaBridge::setSharedConfiguration(build.infoDictionary(), build.bundlePath());
        return true;
    }();
    Q_UNUSED(configured);
    return QoJavaBridge::javaBridge();
}

std::optional<DatabaseTarget> serverTarget(const QString &type)
{
    // Every type other than "PostgreSQL", including "MySQL", goes to the MariaDB server.
    const std::optional<TestServer> server =
        type == "PostgreSQL" ? TestServers::postgres() : TestServers::mariadb();
    if (!server)
        return std::nullopt;
    return DatabaseTarget{type, server->host, server->port, server->database, server->user, server->password};
}

DatabaseTarget sqliteTarget(const QTemporaryDir &folder, const QString &fileName)
{
    const QString path = folder.filePath(fileName);
    QFile file(path);
    // The file is created only if it is absent, so a second call with the same name keeps the
    // existing database.
    if (!file.exists()) {
        file.open(QIODevice::WriteOnly);
        file.close();
    }
    // SQLite needs only the file path, so server, port, user and password stay empty.
    return DatabaseTarget{"SQLite", "", "", path, "", ""};
}

// startedBackend() runs before the Java object is made, so the bridge is configured first.
TestRootClient::TestRootClient(int rowLimit, const QString &timestampPattern, bool roundMidnight)
    : VornRootClient(startedBackend()->instanceOfObject(className))
{
    RootSettings settings{QDir::tempPath(), timestampPattern};
    settings.quickFilterUseLikeMatchOnNumeric = false;
    settings.timestampRoundMidnight = roundMidnight;
    settings.resultsetRowLimit = rowLimit;
    initRoot(settings);
}

TestRootClient::~TestRootClient()
{
    // The connection is ended before the root is deinitialised.
    endConnection();
    deInitialize();
}

bool TestRootClient::connect(const DatabaseTarget &target, int timeoutSeconds, int flags,
                             const QString &clientName)
{
    return startNewConnection({target.server, target.port, target.database, target.user, target.password,
                               target.type, clientName, timeoutSeconds, flags})
        .successful;
}

bool TestRootClient::execute(const QString &sql, const QVariantList &parameters) const
{
    const std::shared_ptr<SqlConnectionClient> connection = sqlConnection();
    // With no SQL connection this returns false and runs nothing.
    return connection && connection->executeQuery(sql, parameters);
}

::testing::AssertionResult TestRootClient::run(const QString &sql, const QVariantList &parameters) const
{
    // execute()'s result only says whether rows came back, so success is read from
    // lastActionSuccessful(); a statement without rows still passes.
    execute(sql, parameters);
    if (lastActionSuccessful())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sql.toStdString() << ": " << lastErrorMessage().toStdString();
}

void DatabaseTest::SetUp()
{
    // SQLite needs no server and is never skipped here.
    if (GetParam() == "SQLite") {
        target_ = sqliteTarget(folder_);
        return;
    }
    auto server = serverTarget(GetParam());
    VORN_REQUIRE_SERVER(server, GetParam().toStdString());
    target_ = *server;
}

std::unique_ptr<TestRootClient> DatabaseTest::connectedClient(int flags, int rowLimit, bool roundMidnight,
                                                              const QString &clientName)
{
    auto root = std::make_unique<TestRootClient>(rowLimit, "dd-MM-yyyy HH:mm:ss.S", roundMidnight);
    // EXPECT rather than ASSERT, so the client is still returned and the failure carries its error
    // message.
    EXPECT_TRUE(root->connect(target_, 10, flags, clientName)) << root->lastErrorMessage().toStdString();
    return root;
}

void ConnectedDatabaseTest::SetUp()
{
    DatabaseTest::SetUp();
    // A skipped base SetUp leaves no target, so no client is connected and prepare() is not
    // called.
    if (IsSkipped())
        return;
    root_ = connectedClient(1);
    prepare();
}

void ObservedDatabaseTest::observe(const QStringList &tables, const QStringList &setup)
{
    tables_ = tables;
    observer = connectedClient(1, 2000, true, "Vorn test observer");
    ASSERT_TRUE(observer);
    // Dropping first keeps tables left over from an earlier run from breaking the setup's CREATE
    // statements.
    for (const QString &table : tables)
        ASSERT_TRUE(observer->run("DROP TABLE IF EXISTS " + table));
    for (const QString &sql : setup)
        ASSERT_TRUE(observer->run(sql));
}

QString DatabaseTest::valueOf(TestRootClient &on, const QString &sql, const QVariantList &parameters)
{
    on.execute(sql, parameters);
    if (!on.lastActionSuccessful())
        return "failed: " + on.lastErrorMessage();
    const VornResultsetPtr rows = on.resultset();
    return rows && rows->rowCount() > 0 ? rows->rowValues(1).values().value(0).toString() : QString();
}

void ObservedDatabaseTest::TearDown()
{
    // Teardown failures are ignored, because a failing drop must not hide the test's own outcome.
    if (root)
        root->endConnection();
    if (observer) {
        for (const QString &table : tables_)
            observer->run("DROP TABLE IF EXISTS " + table);
    }
}

JavaThread::JavaThread(std::function<void()> work)
    : thread_([work = std::move(work)] {
          // The controller is made inside the new thread, so the registration applies to that
          // thread.
          ThreadController threads(startedBackend());
          threads.registerThread("backend test worker");
          work();
          threads.unRegisterThread();
      })
{
}

JavaThread::~JavaThread()
{
    // Joining here means the thread never outlives the object; destroying a joinable std::thread
    // would terminate the program.
    join();
}

void JavaThread::join()
{
    if (thread_.joinable())
        thread_.join();
}

QStringList rowsOf(VornRootClient &root, const QString &sql)
{
    QStringList rows;
    auto cursor = VornExportCursorClient::forQuery(root, sql);
    if (!cursor || !cursor->begin())
        return {"<failed: " + (cursor ? cursor->failure() : JavaCall::takeFailure()) + ">"};
    while (auto batch = cursor->nextRows()) {
        for (int row = 0; row < batch->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < batch->columnCount(); ++column) {
                const QString text = batch->cell(row, column).string();
                // A null cell and an empty one stay distinct: cells "1", "" and NULL give
                // "1||<null>".
                cells << (text.isNull() ? "<null>" : text);
            }
            rows << cells.join('|');
        }
    }
    cursor->close();
    return rows;
}

int rowShowing(VornResultset &rows, const QString &column, const QString &text)
{
    // Rows are 1-based, so 0 can safely mean that none matched.
    for (int row = 1; row <= rows.rowCount(); ++row) {
        if (rows.rowValues(row).value(column).toString() == text)
            return row;
    }
    return 0;
}

::testing::AssertionResult writeCell(VornResultset &rows, VornRootClient &root, int row,
                                     const QString &column, const QString &value)
{
    if (!rows.canStartEditing(column, row))
        return ::testing::AssertionFailure() << "row " << row << " cannot be edited";
    rows.setValueForColumnOnRow(column, row, value);
    // canEndEditing's result is not checked; whether the write succeeded is read from the root's
    // last action.
    rows.canEndEditing(row);
    if (root.lastActionSuccessful())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << root.lastErrorMessage().toStdString();
}
