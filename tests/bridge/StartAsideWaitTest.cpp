// The VM started aside while the main thread goes on showing the windows: work that needs the VM is
// queued for once it is up instead of being waited for, and the main thread's first call into Java
// takes over from the thread that started the VM, as start-up's own attach would. One VM per process:
// this binary holds this test only.
#include "BridgeTestSupport.h"
#include "bridge/JavaVirtualMachineLauncher.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"
#include "bridge/QoJavaObject.h"
#include "bridge/ThreadController.h"
#include "platform/MainThread.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(StartAsideWaitTest, WorkWaitingForTheStartRunsOnTheMainThreadOnceTheVmIsUp)
{
    configureBridgeForTests();
    const LogCapture log;
    // A worker already running when the start is asked for, as a document's root maker may be, asks for
    // the bridge at once: it gets the one the start makes on its own thread once the VM is up, and calls
    // Java beside what the start still does there.
    std::atomic<bool> go{false};
    QVariant workerAnswer;
    std::thread worker([&go, &workerAnswer] {
        while (!go.load())
            std::this_thread::yield();
        QoJavaBridge *bridge = QoJavaBridge::javaBridge();
        ThreadController threads;
        threads.registerThread(QStringLiteral("RootMaker"));
        const QoJavaObjectPtr table = bridge->instanceOfObject(QStringLiteral("java/util/Hashtable"));
        if (table) {
            table->call("put::", {QStringLiteral("list"), QVariantList{1, QStringLiteral("two")}});
            table->call("put::", {QStringLiteral("name"), QStringLiteral("two")});
            const auto list = table->call("get:", {QStringLiteral("list")}).value<QoJavaObjectPtr>();
            workerAnswer = QVariantList{list ? list->call("size") : QVariant(),
                                        table->call("get:", {QStringLiteral("name")})};
        }
        threads.unRegisterThread();
    });
    QoJavaBridge::startSharedAside();
    go = true;
    QStringList ran;
    bool onMainThread = false;
    int answer = 0;
    QoJavaBridge::whenStartedAside([&] {
        ran << QStringLiteral("after the start");
        onMainThread = MainThread::isMainThread();
        // Java at once, without start-up's attach first.
        answer = QoJavaBridge::javaBridge()
                     ->classForName("java/lang/Integer")
                     ->callStatic("parseInt:", {"42"})
                     .toInt();
    });
    MainThread::post([&] { ran << QStringLiteral("meanwhile"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 120000)) << ran.join(", ").toStdString();
    worker.join();
    EXPECT_EQ(workerAnswer, QVariant(QVariantList{2, QStringLiteral("two")}));
    EXPECT_EQ(ran, (QStringList{"meanwhile", "after the start"})) << "the VM starts in far more than a turn";
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(answer, 42);

    // The main thread holds the starting thread's place: attached for the rest of the run. No thread
    // needed an emergency attach: the start's own thread made the VM, not the worker that asked first.
    JNIEnv *env = JavaVirtualMachineLauncher::currentEnvironment();
    ASSERT_NE(env, nullptr);
    QoJavaBridge::javaBridge()->removeNativeThread();
    EXPECT_EQ(JavaVirtualMachineLauncher::currentEnvironment(), env);
    EXPECT_TRUE(QoJavaBridge::javaBridge()->attachMainThread());
    EXPECT_TRUE(log.lines().filter(QStringLiteral("emergency")).isEmpty())
        << log.lines().join('\n').toStdString();

    // Once the start has ended, such work is queued all the same, never run inside the call.
    QoJavaBridge::whenStartedAside([&] { ran << QStringLiteral("later"); });
    EXPECT_EQ(ran.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000));
    QoJavaBridge::waitForStartAside();
}
