// Shared main of every test binary: a QApplication (offscreen under CTest) and a private,
// throwaway home so that user defaults, keyrings and data folders never touch the real ones.
#include "platform/ProcessEnd.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

int runTests(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + "/vorn-test-home-XXXXXX");
    if (!home.isValid())
        return 2;
    const QByteArray homePath = home.path().toUtf8();
    setenv("HOME", homePath.constData(), 1);
    setenv("XDG_CONFIG_HOME", (homePath + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (homePath + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (homePath + "/.cache").constData(), 1);
    QDir(home.path()).mkpath("Documents");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setOrganizationName("Vorn");
    QApplication::setApplicationName("Vorn");
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Written now, the preferences leave nothing for their own last write at the process's end, which
    // would make the home again after it is gone.
    UserDefaults::standard().synchronize();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // The application and the throwaway home are gone before the process ends.
    ProcessEnd::exitWith(runTests(argc, argv));
}
