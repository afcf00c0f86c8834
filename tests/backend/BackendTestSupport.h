#pragma once

#include "bridge/QoJavaObject.h"
#include "client/VornRootClient.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

class VornResultset;

class QoJavaBridge;

// Readable QVariants in test failures.
void PrintTo(const QVariant &value, std::ostream *out);
QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *out);
QT_END_NAMESPACE

// The shared bridge, started once per test binary from the build tree's Info.plist: the product
// jar and the Debian JDBC drivers, as the application runs them.
QoJavaBridge *startedBackend();

// Where a root connects: the arguments of startNewConnection::::::::: but the time-out and flags.
struct DatabaseTarget {
    QString type;
    QString server;
    QString port;
    QString database;
    QString user;
    QString password;
};

// A test server's target, or nothing when the server is not running.
std::optional<DatabaseTarget> serverTarget(const QString &type);
// An empty SQLite database file in the folder.
DatabaseTarget sqliteTarget(const QTemporaryDir &folder, const QString &fileName = "test.db");

// Every row of the query as the backend itself shows it (an export cursor's display values), each
// row's cells joined by "|" (NULL as "<null>"); one "<failed: ...>" line when the query fails.
QStringList rowsOf(VornRootClient &root, const QString &sql);

// The row (1-based) of the result whose column shows the text; 0 when none does.
int rowShowing(VornResultset &rows, const QString &column, const QString &text);
// Starts editing the row of the result, sets the column to the value and writes the row: the root's
// outcome.
::testing::AssertionResult writeCell(VornResultset &rows, VornRootClient &root, int row,
                                     const QString &column, const QString &value);

// A VornRoot of its own, initialised like a document's root (with quick filters that compare numbers
// exactly), through its typed client.
class TestRootClient : public VornRootClient
{
public:
    explicit TestRootClient(int rowLimit = 2000, const QString &timestampPattern = "dd-MM-yyyy HH:mm:ss.S",
                            bool roundMidnight = true);
    // Ends the connection, as a document's closing does: left to the VM's collector, the connection and
    // the transaction open on it would outlive the root by as long as no collection finds it unreachable,
    // holding what the transaction took.
    ~TestRootClient() override;

    // startNewConnection; true when connected.
    bool connect(const DatabaseTarget &target, int timeoutSeconds = 10, int flags = 0,
                 const QString &clientName = "Vorn test");
    // The statement on the root's SQL connection; true when it produced rows (check the outcome apart).
    bool execute(const QString &sql, const QVariantList &parameters = {}) const;
    // execute() that must succeed; the failure message otherwise.
    ::testing::AssertionResult run(const QString &sql, const QVariantList &parameters = {}) const;
};

// A test run once per database: the SQLite file and each test server (skipped when a server is not
// running, failed in CI). Tables carry a prefix of their test binary, so binaries running side by side
// on one server never share one.
class DatabaseTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override;
    // A connected root; flags as startNewConnection takes them (1 is auto-commit).
    std::unique_ptr<TestRootClient> connectedClient(int flags, int rowLimit = 2000, bool roundMidnight = true,
                                                    const QString &clientName = "Vorn test");
    // The first column of the statement's first row, as text; the failure message when it failed.
    static QString valueOf(TestRootClient &on, const QString &sql, const QVariantList &parameters = {});

    QTemporaryDir folder_;
    DatabaseTarget target_;
};

// A database test whose root (root_) is connected in auto-commit mode before each test, once the database
// is there; prepare() then makes what the test reads (a failed assertion in it skips the test).
class ConnectedDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override;
    virtual void prepare() {}

    std::unique_ptr<TestRootClient> root_;
};

// A database test with a second session, in auto-commit mode, that makes the fixture's tables before each
// test, watches what the program's session (root) holds, and drops the tables afterwards.
class ObservedDatabaseTest : public DatabaseTest
{
protected:
    // Starts the backend and the observer, which runs the setup statements; the tables go after the test.
    void observe(const QStringList &tables, const QStringList &setup);
    void TearDown() override;

    std::unique_ptr<TestRootClient> observer;
    std::unique_ptr<TestRootClient> root;

private:
    QStringList tables_;
};

// Instantiates a DatabaseTest suite for SQLite, PostgreSQL and MySQL.
#define VORN_FOR_EVERY_DATABASE(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Databases, Suite, ::testing::Values("SQLite", "PostgreSQL", "MySQL"),           \
                             [](const auto &info) { return info.param.toStdString(); })

// A thread that may call Java: registered with a ThreadController (attached) while it runs.
class JavaThread
{
public:
    explicit JavaThread(std::function<void()> work);
    ~JavaThread();
    void join();

private:
    std::thread thread_;
};
