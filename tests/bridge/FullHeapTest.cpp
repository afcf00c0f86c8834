// The VM with its heap exhausted, as a result too large for it leaves it: the VM then refuses every
// thread that asks to join it. Neither the de-referencer's thread nor a worker may go on without an
// environment (which crashed the process): the de-referencer waits until the VM has memory again and then
// deletes what was released meanwhile; a worker's calls fail in words. A call that runs out of memory
// cannot even have its exception described: it still says what happened.
#include "BridgeTestSupport.h"

#include "WaitFor.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaBridgeException.h"
#include "bridge/QoJavaClass.h"
#include "bridge/ThreadController.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
bool refused(const LogCapture &log, const QString &threadName)
{
    return !log.lines()
                .filter(QStringLiteral("The Java VM refused the thread \"%1\"").arg(threadName))
                .isEmpty();
}
} // namespace

TEST(FullHeapTest, ThreadsTheVmRefusesNeitherCrashNorFailSilently)
{
    QoJavaBridge *bridge = startedBridgeWithHeap("24m");
    ASSERT_TRUE(bridge->hasVirtualMachine());
    LogCapture log;
    QoJavaClass *filler = bridge->classForName("nl/dalmerik/vorn/bridgetest/HeapFiller");
    ASSERT_NE(filler, nullptr);
    // Proxies let go before the de-referencer's first pass, ten seconds after the VM started.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(bridge->createInteger(i));
    ASSERT_GE(bridge->dereferenceStatistics().outstanding, 10u);

    filler->callStatic("fill");
    ASSERT_TRUE(filler->callStatic("filled").toBool());
    const quint64 exceptionsBefore = QoJavaBridge::javaExceptionCount();
    filler->callStatic("grow");
    EXPECT_EQ(QoJavaBridge::javaExceptionCount(), exceptionsBefore + 1);
    EXPECT_TRUE(QoJavaBridge::lastJavaExceptionMessage().startsWith("The Java VM ran out of memory"))
        << QoJavaBridge::lastJavaExceptionMessage().toStdString();

    QString failure;
    std::thread worker([&] {
        ThreadController threads(bridge);
        threads.registerThread("Full heap worker");
        try {
            filler->callStatic("filled");
            failure = "answered";
        } catch (const QoJavaBridgeException &exception) {
            failure = exception.name() + ": " + exception.reason();
        }
        threads.unRegisterThread();
    });
    worker.join();
    EXPECT_TRUE(refused(log, "Full heap worker"));
    EXPECT_TRUE(failure.startsWith("QoJavaBridgeThreadRefused: The Java VM refused this thread"))
        << failure.toStdString();

    VORN_WAIT_UNTIL(refused(log, "JavaBridgeDeReferencer"), 30000);
    ASSERT_TRUE(refused(log, "JavaBridgeDeReferencer"));
    EXPECT_GE(bridge->dereferenceStatistics().outstanding, 10u);

    filler->callStatic("release");
    ASSERT_WAIT_FOR(bridge->dereferenceStatistics().outstanding == 0);
    EXPECT_GE(bridge->dereferenceStatistics().deletedReferences, 10u);
}
