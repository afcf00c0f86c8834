// A newcomer's first Ctrl+Return, in the real program on a private X desktop with openbox: the demo that
// scripts/run creates on a first run opens with the caret in its first statement, and one press of
// Ctrl+Return runs that statement. What ran is read from the document log.
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class FirstStatementUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        // The preferences of a home that keeps the first-run windows away; the demo is scripts/run's own.
        const QString made = home.make("unused", "Unused");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        demoFolder = home.dataFolder() + "/Demo";
        QProcess bash;
        bash.start("bash",
                   {"-c",
                    "source <(sed -n '/^demo_document_header()/,/^}/p;/^create_demo()/,/^}/p' \"$0\") && "
                    "DEMO=\"$1\" && create_demo",
                    qEnvironmentVariable("VORN_SOURCE_DIR") + "/scripts/run", demoFolder});
        ASSERT_TRUE(bash.waitForFinished(30000));
        ASSERT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/FirstStatementUnderX.png");
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QString demoFolder;
};

} // namespace

TEST_F(FirstStatementUnderXTest, TheDemosFirstCtrlReturnRunsItsFirstStatement)
{
    desktop.startVorn(home.path(), {demoFolder + "/Demo.sql"});
    const quint64 window = desktop.waitForWindow("Demo\\.sql", startMs);
    ASSERT_NE(window, 0u);
    VORN_WAIT_UNTIL(home.logsHold("Connected with demo.db"), startMs);
    ASSERT_TRUE(home.logsHold("Connected with demo.db")) << home.logs().toStdString();
    ASSERT_TRUE(desktop.focus(window));

    ASSERT_TRUE(desktop.key("ctrl+Return"));
    VORN_WAIT_UNTIL(home.logsHold("GROUP BY c.id"), 30000);
    EXPECT_TRUE(home.logsHold("GROUP BY c.id")) << home.logs().toStdString();
    EXPECT_FALSE(home.logsHold("total > 100")) << "only the first statement ran";
}
