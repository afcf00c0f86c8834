// Threads that need classes at once: a class whose loading or reflection takes long holds up no
// thread that needs another class, and a class asked for by several threads has one mirror.
#include "BridgeTestSupport.h"
#include "WaitFor.h"

#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

TEST(ClassMirrorThreadsTest, AClassHeldInItsLoadingHoldsUpNoOtherClass)
{
    QoJavaBridge *bridge = startedBridge();
    ASSERT_TRUE(bridge->hasVirtualMachine());
    QoJavaClass *gate = bridge->classForName("nl/dalmerik/vorn/bridgetest/ClassGate");
    QoJavaClass *integer = bridge->classForName("java/lang/Integer");

    // Held inside the mirroring of its class until the gate opens.
    std::atomic<QoJavaClass *> held{nullptr};
    std::thread loading([&] {
        held = bridge->classForName("nl.dalmerik.vorn.bridgetest.HeldWhileLoading");
        bridge->removeNativeThread();
    });
    const bool isHeld = gate->callStatic("awaitHeld:", {30}).toBool();

    std::atomic<bool> answered{false};
    QoJavaClass *known = nullptr;
    QoJavaClass *fresh = nullptr;
    std::thread other([&] {
        known = bridge->classForName("java.lang.Integer");
        fresh = bridge->classForName("java/util/concurrent/Exchanger");
        answered = true;
        bridge->removeNativeThread();
    });
    if (isHeld)
        WAIT_FOR(answered.load());
    gate->callStatic("open");
    other.join();
    loading.join();

    ASSERT_TRUE(isHeld);
    EXPECT_EQ(known, integer) << "a class mirrored before is the same mirror";
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name(), "java/util/concurrent/Exchanger");
    ASSERT_NE(held.load(), nullptr);
    EXPECT_EQ(held.load()->callStatic("answer").toInt(), 42);
}

TEST(ClassMirrorThreadsTest, AClassFirstAskedForByThreadsAtOnceHasOneMirror)
{
    QoJavaBridge *bridge = startedBridge();
    ASSERT_TRUE(bridge->hasVirtualMachine());
    // Both name forms, asked for by the two threads at the same moment.
    for (const char *slashName : {"java/util/concurrent/Phaser", "java/util/concurrent/ConcurrentSkipListMap",
                                  "java/util/concurrent/LinkedTransferQueue"}) {
        SCOPED_TRACE(slashName);
        const QString name = QString::fromLatin1(slashName);
        const QString dottedName = QString(name).replace('/', '.');
        std::latch start(2);
        QoJavaClass *first = nullptr;
        QoJavaClass *second = nullptr;
        const auto ask = [&](const QString &asked, QoJavaClass *&mirror) {
            return std::thread([&, asked] {
                start.arrive_and_wait();
                mirror = bridge->classForName(asked);
                bridge->removeNativeThread();
            });
        };
        std::thread one = ask(name, first);
        std::thread two = ask(dottedName, second);
        one.join();
        two.join();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(bridge->classForName(name), first);
        EXPECT_EQ(bridge->classForName(dottedName), first);
        EXPECT_FALSE(first->methodsForSelector("toString").isEmpty()) << "the mirror given out is complete";
    }
}
