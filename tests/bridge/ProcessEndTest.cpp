// A process that ends while the VM is collecting garbage ends with its own status. exit() alone
// destroys the VM's globals under its collector and compilers, which then die with "pure virtual
// method called" or a corrupted heap, about one end in seven. Each end needs a process of its own:
// the test runs itself again as children that call System.gc() on two threads, as the bridge's
// de-referencer does, and end the process a few milliseconds later.
#include "platform/ProcessEnd.h"
#include "BridgeTestSupport.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"
#include "bridge/ThreadController.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace
{
const char *childVariable = "VORN_PROCESS_END_CHILD_DELAY";
const int childStatus = 7;

struct ChildEnd {
    bool ended = false;
    int status = -1;
    QString output;
};

ChildEnd endedChild(int delayMilliseconds)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childVariable, QString::number(delayMilliseconds));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProcessEndChild.*"});
    ChildEnd end;
    end.ended = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
    if (!end.ended)
        child.kill();
    end.status = child.exitCode();
    end.output = QString::fromLocal8Bit(child.readAll());
    return end;
}
} // namespace

// The child: the VM collects garbage on two threads without pause until the process ends.
TEST(ProcessEndChild, EndsWhileTheVmCollects)
{
    const QString delay = qEnvironmentVariable(childVariable);
    if (delay.isEmpty())
        GTEST_SKIP() << "runs as a child of ProcessEndTest only";
    QoJavaBridge *bridge = startedBridge();
    ASSERT_TRUE(bridge->hasVirtualMachine());
    QoJavaClass *system = bridge->classForName("java/lang/System");
    for (int collector = 0; collector < 2; ++collector) {
        std::thread([system] {
            ThreadController threads;
            threads.registerThread(QStringLiteral("Collecting"));
            for (;;)
                system->callStatic("gc");
        }).detach();
    }
    QThread::msleep(delay.toULong());
    ProcessEnd::exitWith(childStatus);
}

TEST(ProcessEndTest, AProcessEndingWhileTheVmCollectsEndsWithItsStatus)
{
    for (int delay = 40; delay < 240; delay += 10) {
        const ChildEnd end = endedChild(delay);
        ASSERT_TRUE(end.ended) << "ending " << delay << " ms after the start:\n" << end.output.toStdString();
        ASSERT_EQ(end.status, childStatus) << "ending " << delay << " ms after the start:\n"
                                           << end.output.toStdString();
    }
}
