#include "app/SingleInstance.h"

#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

namespace
{

// A later start runs on a thread of its own: the first one answers from this thread's event loop.
SingleInstance::Start startElsewhere(const QString &folder, const QStringList &files)
{
    std::future<SingleInstance::Start> later = std::async(std::launch::async, [folder, files] {
        SingleInstance instance(folder);
        return instance.claimOrHandOver(files);
    });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                        SingleInstance::handOverMs + 5000));
    return later.get();
}

} // namespace

TEST(SingleInstance, ALaterStartHandsItsFilesToTheFirstAndNothingElse)
{
    QTemporaryDir home;
    const QString folder = home.filePath("data/Vorn");
    SingleInstance first(folder);
    ASSERT_EQ(first.claimOrHandOver({}), SingleInstance::Start::First);
    QSignalSpy handed(&first, &SingleInstance::filesHandedOver);

    const QList<QStringList> starts{{"/home/me/a b.sql", "/home/me/backup.vornconnections"}, {}};
    for (const QStringList &files : starts) {
        handed.clear();
        EXPECT_EQ(startElsewhere(folder, files), SingleInstance::Start::HandedOver);
        ASSERT_WAIT_FOR_EQ(handed.count(), 1);
        EXPECT_EQ(handed.at(0).at(0).toStringList(), files);
    }

    // Another home's program is another program: it starts for itself.
    QTemporaryDir otherHome;
    EXPECT_EQ(startElsewhere(otherHome.filePath("data/Vorn"), {"/x.sql"}), SingleInstance::Start::First);
}

// A program that ended without letting go (killed) leaves its lock and socket behind: the next start
// takes them over instead of waiting for it.
TEST(SingleInstance, ALockLeftByAnEndedProgramIsTakenOver)
{
    QTemporaryDir home;
    const QString folder = home.filePath("Vorn");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile lock(folder + "/Vorn.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Process, application and host of the holder, as the lock file keeps them: a process long gone.
    lock.write("999999999\nvorn\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance instance(folder);
    EXPECT_EQ(instance.claimOrHandOver({}), SingleInstance::Start::First);
    QSignalSpy handed(&instance, &SingleInstance::filesHandedOver);
    EXPECT_EQ(startElsewhere(folder, {"/f.sql"}), SingleInstance::Start::HandedOver);
    ASSERT_WAIT_FOR_EQ(handed.count(), 1);
}

// The first start takes the folder before its application object exists and listens once it does;
// a start meanwhile cannot take it early, and hands its files over once the first listens.
TEST(SingleInstance, AFolderTakenEarlyIsTheFirstStartsAndHearsLaterStarts)
{
    QTemporaryDir home;
    const QString folder = home.filePath("Vorn");
    SingleInstance first(folder);
    ASSERT_TRUE(first.claimAtOnce());
    SingleInstance early(folder);
    EXPECT_FALSE(early.claimAtOnce());

    ASSERT_EQ(first.claimOrHandOver({}), SingleInstance::Start::First);
    QSignalSpy handed(&first, &SingleInstance::filesHandedOver);
    EXPECT_EQ(startElsewhere(folder, {"/home/me/a.sql"}), SingleInstance::Start::HandedOver);
    ASSERT_WAIT_FOR_EQ(handed.count(), 1);
    EXPECT_EQ(handed.at(0).at(0).toStringList(), QStringList{"/home/me/a.sql"});
}
