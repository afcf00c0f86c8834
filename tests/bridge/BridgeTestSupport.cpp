/*
 * Configures the shared Java bridge for tests and records what it reports. The first of
 * configureBridgeForTests or startedBridgeWithHeap to run builds the configuration from the build
 * tree's bundle, adds the test jar and rewrites the Java options before QoJavaBridge::javaBridge()
 * hands out the bridge. LogCapture gathers Qt messages into one mutex-guarded process-wide list,
 * BridgeLogEnabled turns the vorn.bridge category on for a scope, and RecordingDelegate counts
 * bridge errors and notes whether they arrived on the main thread.
 */
#include "BridgeTestSupport.h"

#include "bridge/QoJavaBridge.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"

#include <QDebug>
#include <QLoggingCategory>

#include <functional>

namespace
{
// The handler is a plain function, so every LogCapture shares this list; each constructor clears
// it.
std::mutex logMutex;
QStringList logLines;
} // namespace

namespace
{
// The build tree's configuration with the test jar and the options given; the shared bridge starts with
// it at its first use.
void configureSharedBridge(const std::function<QString(const QString &)> &javaOptions)
{
#ifdef VORN_BRIDGE_TEST_JAR
    const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
    QVariantMap info = build.infoDictionary();
    QVariantMap bridge = info.value("QoJavaBridge").toMap();
    // Existing libraries stay; the test jar is appended after them.
    QVariantList libraries = bridge.value("Libraries").toList();
    libraries << QStringLiteral(VORN_BRIDGE_TEST_JAR);
    bridge.insert("Libraries", libraries);
    bridge.insert("JavaOptions", javaOptions(bridge.value("JavaOptions").toString()));
    info.insert("QoJavaBridge", bridge);
    QoJavaBridge::setSharedConfiguration(info, build.bundlePath());
#else
    Q_UNUSED(javaOptions);
#endif
}
} // namespace

void configureBridgeForTests()
{
    // A function-local static runs its initializer once, so repeated calls leave the configuration
    // alone.
    static bool configured = [] {
        // The VM checks every JNI call: a bad reference ends the test run at once.
        configureSharedBridge([](const QString &options) { return options + " -Xcheck:jni"; });
        return true;
    }();
    Q_UNUSED(configured);
}

QoJavaBridge *startedBridge()
{
    configureBridgeForTests();
    return QoJavaBridge::javaBridge();
}

QoJavaBridge *startedBridgeWithHeap(const QString &maxHeap)
{
    // Only the first call's maxHeap counts; later calls return the bridge without reconfiguring.
    static bool configured = [&] {
        configureSharedBridge([&](const QString &options) {
            QStringList cut = options.split(' ');
            for (QString &option : cut) {
                // Both -Xmx and -Xms get the new size, e.g. "-Xmx512m -Xms64m" with "2g" becomes
                // "-Xmx2g -Xms2g".
                if (option.startsWith("-Xmx") || option.startsWith("-Xms"))
                    option = option.left(4) + maxHeap;
            }
            return cut.join(' ');
        });
        return true;
    }();
    Q_UNUSED(configured);
    return QoJavaBridge::javaBridge();
}

void PrintTo(const QVariant &value, std::ostream *out)
{
    QString text;
    // QDebug writes the variant's type and value, as log output shows it, into the string gtest
    // prints.
    QDebug(&text) << value;
    *out << text.toStdString();
}

LogCapture::LogCapture()
{
    std::lock_guard lock(logMutex);
    logLines.clear();
    // The destructor puts this handler back, so nested captures unwind in reverse order.
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard lock(logMutex);
    logLines << message;
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(logMutex);
    return logLines;
}

int LogCapture::count(const QString &line) const
{
    return int(lines().count(line));
}

BridgeLogEnabled::BridgeLogEnabled()
{
    // setFilterRules replaces every rule, and the destructor's empty string clears them all.
    QLoggingCategory::setFilterRules(QStringLiteral("vorn.bridge=true"));
}

BridgeLogEnabled::~BridgeLogEnabled()
{
    QLoggingCategory::setFilterRules(QString());
}

void RecordingDelegate::javaBridgeEncounteredUnexpectedError(QoJavaBridge *)
{
    std::lock_guard lock(mutex_);
    ++unexpectedErrors_;
    // Once one report comes off the main thread, this stays false.
    unexpectedOnMain_ = unexpectedOnMain_ && MainThread::isMainThread();
}

void RecordingDelegate::javaBridgeEncounteredConfigError(QoJavaBridge *, const QString &error,
                                                         const QString &description)
{
    std::lock_guard lock(mutex_);
    configErrors_.append({error, description, MainThread::isMainThread()});
}

int RecordingDelegate::unexpectedErrors() const
{
    std::lock_guard lock(mutex_);
    return unexpectedErrors_;
}

bool RecordingDelegate::unexpectedErrorsOnMainThread() const
{
    std::lock_guard lock(mutex_);
    return unexpectedOnMain_;
}

QList<RecordingDelegate::Report> RecordingDelegate::configErrors() const
{
    std::lock_guard lock(mutex_);
    return configErrors_;
}
