// The VM started aside, on a thread of its own, as the program starts it while its main thread builds
// the windows: the main thread waits for it and then calls Java as the thread that started it would
// (attached for the whole run, never detached, no emergency attach), the starting thread leaves the
// VM before it ends, and worker threads attach and leave as always. One VM per process, so this
// binary holds this test only.
#include "BridgeTestSupport.h"
#include "bridge/JavaVirtualMachineLauncher.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"
#include "bridge/ThreadController.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// The names of the VM's live Java threads; empty when Java threw.
QStringList javaThreadNames(JNIEnv *env)
{
    const auto threw = [env] {
        const bool thrown = env->ExceptionCheck();
        env->ExceptionClear();
        return thrown;
    };
    jclass threadClass = env->FindClass("java/lang/Thread");
    jobject traces = env->CallStaticObjectMethod(
        threadClass, env->GetStaticMethodID(threadClass, "getAllStackTraces", "()Ljava/util/Map;"));
    if (threw())
        return {};
    jclass mapClass = env->FindClass("java/util/Map");
    jobject threads =
        env->CallObjectMethod(traces, env->GetMethodID(mapClass, "keySet", "()Ljava/util/Set;"));
    if (threw())
        return {};
    jclass setClass = env->FindClass("java/util/Set");
    auto all = static_cast<jobjectArray>(
        env->CallObjectMethod(threads, env->GetMethodID(setClass, "toArray", "()[Ljava/lang/Object;")));
    if (threw())
        return {};
    const jmethodID getName = env->GetMethodID(threadClass, "getName", "()Ljava/lang/String;");
    QStringList names;
    for (jsize index = 0; index < env->GetArrayLength(all); ++index) {
        jobject thread = env->GetObjectArrayElement(all, index);
        auto name = static_cast<jstring>(env->CallObjectMethod(thread, getName));
        if (threw())
            return {};
        names << QoJavaBridge::loadString(name, env);
        env->DeleteLocalRef(thread);
    }
    return names;
}

} // namespace

TEST(StartAsideTest, TheMainThreadTakesOverFromTheThreadThatStartedTheVm)
{
    configureBridgeForTests();
    const LogCapture log;
    QoJavaBridge::startSharedAside();
    // The start aside has ended before this thread asks (in the program, asking meanwhile waits).
    QoJavaBridge::waitForStartAside();
    QoJavaBridge *bridge = QoJavaBridge::javaBridge();
    ASSERT_TRUE(bridge->hasVirtualMachine());
    EXPECT_EQ(JavaVirtualMachineLauncher::currentEnvironment(), nullptr)
        << "the start attached no other thread";
    ASSERT_TRUE(bridge->attachMainThread());
    JNIEnv *env = JavaVirtualMachineLauncher::currentEnvironment();
    ASSERT_NE(env, nullptr);

    // The thread that started the VM (Java's "main") has left it; this thread is "main" now.
    EXPECT_EQ(javaThreadNames(env).count("main"), 1) << javaThreadNames(env).join(", ").toStdString();
    // Like the thread that started the VM, the main thread stays attached for the whole run.
    bridge->removeNativeThread();
    EXPECT_EQ(JavaVirtualMachineLauncher::currentEnvironment(), env);
    EXPECT_EQ(bridge->classForName("java/lang/Integer")->callStatic("parseInt:", {"42"}).toInt(), 42);

    // A worker attaches, calls Java and leaves as always.
    int workerAnswer = 0;
    std::thread([bridge, &workerAnswer] {
        ThreadController threads;
        threads.registerThread(QStringLiteral("StartAsideWorker"));
        workerAnswer = bridge->classForName("java/lang/Integer")->callStatic("parseInt:", {"7"}).toInt();
        threads.unRegisterThread();
    }).join();
    EXPECT_EQ(workerAnswer, 7);
    EXPECT_FALSE(javaThreadNames(env).contains("StartAsideWorker"));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("emergency")).isEmpty())
        << log.lines().join('\n').toStdString();
}
