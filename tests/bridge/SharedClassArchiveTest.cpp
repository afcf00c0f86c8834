// When the class-data-sharing archive is offered to the VM: the VM refuses a stale one and then
// shares no class at all, its own default archive's included.
#include "bridge/SharedClassArchive.h"
#include "bridge/JavaVirtualMachineLauncher.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
bool writeAt(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    // Flushed first: a buffered byte written at close would set the time anew.
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.flush() &&
           file.setFileTime(modified, QFileDevice::FileModificationTime);
}
} // namespace

TEST(SharedClassArchive, OfferedOnlyWhenPresentAndYoungerThanWhatItWasDumpedFrom)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString archive = folder.filePath("vorn-backend.jsa");
    const QString jar = folder.filePath("vorn-backend.jar");
    const QString driver = folder.filePath("driver.jar");
    const QDateTime now = QDateTime::currentDateTime();
    // Every file was just written, so its status-change time is now: the archive must be later still.
    ASSERT_TRUE(writeAt(jar, now.addSecs(-60)));
    ASSERT_TRUE(writeAt(driver, now.addSecs(-60)));
    const QString option = "-XX:SharedArchiveFile=" + archive;

    EXPECT_EQ(SharedClassArchive::option(archive, {jar, driver}), "") << "missing";
    ASSERT_TRUE(writeAt(archive, now.addSecs(60)));
    EXPECT_EQ(SharedClassArchive::option(archive, {jar, driver}), option) << "fresh";
    EXPECT_EQ(SharedClassArchive::option(archive, {jar, folder.filePath("gone.jar")}), "")
        << "a jar of the class path is gone";
    ASSERT_TRUE(writeAt(driver, now.addSecs(120)));
    EXPECT_EQ(SharedClassArchive::option(archive, {jar, driver}), "") << "a jar rebuilt after the dump";
    ASSERT_TRUE(writeAt(archive, now.addSecs(-120)));
    ASSERT_TRUE(writeAt(driver, now.addSecs(-180)));
    EXPECT_EQ(SharedClassArchive::option(archive, {jar, driver}), "")
        << "a jar installed after the dump keeps its package's older modification time";
}

TEST(SharedClassArchive, LiesBesideTheJarsUnlessBootstrapLibrariesChangeTheClassPath)
{
    const QVariantMap bridge{
        {"JRE", "/usr/lib/jvm/java-17"},
        {"LibraryPath", "share/vorn/java"},
        {"Libraries", QVariantList{"vorn-backend.jar", "/usr/share/java/postgresql.jar"}}};
    const auto configuration =
        JavaVirtualMachineLauncher::configurationFromInfoDictionary({{"QoJavaBridge", bridge}}, "/opt/vorn");
    EXPECT_EQ(configuration.sharedArchive, "/opt/vorn/share/vorn/java/vorn-backend.jsa");
    EXPECT_EQ(configuration.classPath,
              QStringList({"/opt/vorn/share/vorn/java/vorn-backend.jar", "/usr/share/java/postgresql.jar"}));

    QVariantMap withBootstrap = bridge;
    withBootstrap.insert("BootstrapLibraries", QVariantList{"a.jar"});
    EXPECT_EQ(JavaVirtualMachineLauncher::configurationFromInfoDictionary({{"QoJavaBridge", withBootstrap}},
                                                                          "/opt/vorn")
                  .sharedArchive,
              "");
}
