#include "connection/ConnectionTest.h"
#include "platform/AppFolders.h"

#include "bridge/QoJavaBridgeException.h"
#include "bridge/ThreadController.h"
#include "client/BackgroundRunner.h"
#include "client/VornRootClient.h"
#include "platform/FileBookmarks.h"
#include "settings/ConnectionParameters.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <atomic>

namespace
{

Q_LOGGING_CATEGORY(connectionTestLog, "vorn.connections")

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

std::atomic<int> runningTestCount{0};

// Counts a test while the runner holds its job: the job's last copy goes on the main thread, after
// its outcome was handed over or dropped.
struct RunningTest {
    RunningTest() { ++runningTestCount; }
    ~RunningTest() { --runningTestCount; }
    RunningTest(const RunningTest &) = delete;
    RunningTest &operator=(const RunningTest &) = delete;
};

// The registry of the tests' workers, which attaches them to the VM: no document owns them.
const std::shared_ptr<ThreadController> &testThreads()
{
    static const auto threads = std::make_shared<ThreadController>();
    return threads;
}

} // namespace

ConnectionTest::ConnectionTest(QObject *parent)
    : QObject(parent), lane_(std::make_shared<BackgroundLane>()), alive_(std::make_shared<const char>('\0'))
{
}

ConnectionTest::~ConnectionTest()
{
    cancel();
}

void ConnectionTest::start(const Target &target)
{
    Q_ASSERT_X(!started_, "ConnectionTest::start", "A connection test runs once");
    started_ = true;
    BackgroundRunner::run(
        {testThreads(), BackgroundOwner::aliveWhile(alive_), {}}, {},
        BackgroundTask(QStringLiteral("Connection test")).onLane(lane_),
        [target, running = std::make_shared<const RunningTest>()](const WorkerControl &control) -> Outcome {
            // Any failure escaping the worker would end the application: it is the test's failed
            // outcome. The bridge's own failures go to the failed step below.
            try {
                return connect(control, target);
            } catch (const QoJavaBridgeException &) {
                throw;
            } catch (const std::exception &exception) {
                qCWarning(connectionTestLog).noquote() << "Connection test failed:" << exception.what();
                return {false, resultText(false, QString::fromLocal8Bit(exception.what()))};
            }
        },
        [this](const Outcome &outcome) { emit finished(outcome.successful, outcome.text); },
        [](const QString &message) {
            return Outcome{false, resultText(false, message)};
        });
}

void ConnectionTest::cancel()
{
    lane_->cancel();
}

bool ConnectionTest::isRunning() const
{
    return lane_->isRunning();
}

int ConnectionTest::runningThreads()
{
    return runningTestCount.load();
}

QString ConnectionTest::resultText(bool successful, const QString &errorMessage)
{
    if (successful)
        return connectionText("Vorn successfully made a connection");
    const QString message = errorMessage == QLatin1String("TIME_OUT")
                                ? connectionText("A time-out occurred before a connection could be made.")
                                : errorMessage;
    return connectionText("Vorn couldn't connect to the database:\n\n%1").arg(message);
}

QString ConnectionTest::noLocalBookmarkText()
{
    return connectionText("Vorn couldn't connect to the database:\n\n%1")
        .arg(connectionText("Vorn cannot open the local database file, as it hasn't been opened from this "
                            "application before. Please edit this connection and use 'Browse' to "
                            "re-select the local database file."));
}

ConnectionTest::Outcome ConnectionTest::connect(const WorkerControl &control, const Target &target)
{
    QString database = target.database;
    if (target.localFile) {
        database = localDatabasePath(target.database);
        if (database.isEmpty())
            return {false, noLocalBookmarkText()};
    }
    VornRootClientPtr root = VornRootClient::create(target.backendClassName);
    if (!root)
        return {false, resultText(false, connectionText("The Java backend is not available."))};
    root->initRoot({AppFolders::support()});
    Outcome outcome{false, resultText(false, QStringLiteral("CANCEL_CONNECT"))};
    const bool local = target.localFile;
    // The backend answers a cancel at once, without waiting for the connect it gives up; one that
    // comes late finds no connect to give up.
    control.runInterruptibly(
        [root] { root->cancelConnecting(); },
        [&] {
            const BackendOutcome connected = root->startNewConnection(
                {local ? QString("") : target.server, local ? QString("") : target.port, database,
                 local ? QString("") : target.userName, local ? QString("") : target.password, target.type,
                 QStringLiteral("Vorn"), target.timeoutSeconds, 0});
            outcome = {connected.successful, resultText(connected.successful, connected.errorMessage)};
        });
    root->endConnection();
    root->deInitialize();
    return outcome;
}

QString ConnectionTest::localDatabasePath(const QString &file)
{
    const QByteArray bookmark = ConnectionParameters::bookmarkForFile(file);
    if (!bookmark.isNull()) {
        const QString path = FileBookmarks::resolveBookmark(bookmark);
        if (!path.isEmpty())
            return path;
    }
    // A typed path is as good as a chosen file here. One that is gone or was never there still
    // goes to the backend, which says that it does not exist and creates nothing.
    return QString::fromUtf8(FileBookmarks::bookmarkDataForFile(file));
}
