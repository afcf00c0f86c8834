// The real program on a private X desktop, connected to PostgreSQL or MariaDB in manual-commit mode, driven
// with real keys only. A second client (psql, mariadb) kills the program's session while an UPDATE waits
// uncommitted. Where
// the user commits first (Ctrl+Shift+K), the commit finds the connection gone: one alert says so, and a
// single Ctrl+W then closes the tab, asking nothing. Where the user closes the tab at once, the one Ctrl+W
// asks about the changes once, says once that they are lost, and closes the tab. What the program did is
// read from its window list and the database.
#include "PanelConnection.h"
#include "ProgramHome.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;
const QString stockTable = QStringLiteral("lost_tab_stock");

class LostConnectionTabUnderXTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        server = postgres() ? TestServers::postgres() : TestServers::mariadb();
        VORN_REQUIRE_SERVER(server, GetParam().toStdString());
        if (QStandardPaths::findExecutable(client()).isEmpty())
            GTEST_SKIP() << client().toStdString() << " is needed to kill the program's session";
        ASSERT_FALSE(sql("DROP TABLE IF EXISTS " + stockTable + "; CREATE TABLE " + stockTable +
                         " (code VARCHAR(10) PRIMARY KEY, qty INTEGER); INSERT INTO " + stockTable +
                         " VALUES ('a', 1)")
                         .isNull());
    }

    void TearDown() override
    {
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/LostConnectionTabUnderX-" +
                                  GetParam() + ".png");
        if (server)
            sql("DROP TABLE IF EXISTS " + stockTable);
    }

    bool postgres() const { return GetParam() == "PostgreSQL"; }
    QString client() const { return postgres() ? "psql" : "mariadb"; }

    // What the database's own client printed for the statements, run as the test user, trimmed; null
    // when it failed.
    QString sql(const QString &statements) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(postgres() ? "PGPASSWORD" : "MYSQL_PWD", server->password);
        process.setProcessEnvironment(environment);
        process.start(client(), postgres()
                                    ? QStringList{"-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-h",
                                                  server->host, "-p", server->port, "-U", server->user, "-d",
                                                  server->database, "-c", statements}
                                    : QStringList{"-N", "-B", "-h", server->host, "-P", server->port, "-u",
                                                  server->user, "-D", server->database, "-e", statements});
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            ADD_FAILURE() << client().toStdString() << ": " << process.readAllStandardError().toStdString();
            return QString();
        }
        const QString printed = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return printed.isNull() ? QStringLiteral("") : printed;
    }

    // The window's title says the tab is not connected (after the mark of unsaved edits).
    bool notConnected(quint64 window) const
    {
        const QString title = desktop.windowName(window);
        return title.startsWith("Not connected") || title.startsWith("*Not connected");
    }

    // The program on the desktop, connected through its document, with an UPDATE of the table waiting
    // uncommitted and the document's text saved, so that closing asks about the connection alone.
    void holdAnUncommittedUpdate()
    {
        // A saved connection in manual-commit mode.
        const QString path = PanelConnection::makeDocument(
            home, "stockroom", "Stockroom", postgres() ? "PostgreSQL" : "MySQL", *server, 0, "\n");
        ASSERT_FALSE(path.isEmpty());
        vorn = desktop.startVorn(home.path(), {path});
        window = desktop.waitForWindow("stockroom\\.sql", startMs);
        ASSERT_NE(window, 0u) << "no document window";
        ASSERT_NO_FATAL_FAILURE(PanelConnection::connect(desktop, *vorn, window, server->password));
        ASSERT_TRUE(desktop.focus(window));

        // The key is pressed once: where the browser still holds the connection, the run waits for it. On
        // MariaDB the update also takes a named lock, by which the other client finds the program's
        // session.
        const QString update = "update " + stockTable + " set qty = 5 where code = 'a'" +
                               (postgres() ? "" : " and get_lock('" + stockTable + "', 0) = 1");
        ASSERT_TRUE(desktop.key("ctrl+a BackSpace"));
        ASSERT_TRUE(desktop.type(update));
        ASSERT_TRUE(desktop.key("ctrl+Return"));
        VORN_WAIT_UNTIL(home.logsHold(update), 30000);
        ASSERT_TRUE(home.logsHold(update)) << home.logs().toStdString();
        ASSERT_WAIT_FOR_MS(sql(postgres() ? "SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = "
                                            "l.relation WHERE c.relname = '" +
                                                stockTable + "' AND l.mode = 'RowExclusiveLock'"
                                          : "SELECT IS_USED_LOCK('" + stockTable + "') IS NOT NULL") == "1",
                           30000);
        ASSERT_TRUE(desktop.key("ctrl+s"));
        ASSERT_WAIT_FOR_MS(!desktop.windowName(window).startsWith("*"), 10000);
    }

    // Another client ends the program's session: the one that holds the row's lock.
    void killTheSession()
    {
        if (postgres()) {
            EXPECT_EQ(sql("SELECT count(pg_terminate_backend(l.pid)) FROM pg_locks l JOIN pg_class c ON "
                          "c.oid = l.relation WHERE c.relname = '" +
                          stockTable + "' AND l.mode = 'RowExclusiveLock'"),
                      "1");
            return;
        }
        const QString session = sql("SELECT IS_USED_LOCK('" + stockTable + "')");
        ASSERT_FALSE(session.isEmpty());
        EXPECT_FALSE(sql("KILL " + session).isNull());
    }

    // The document's window is gone, or the whole program.
    bool closed() const
    {
        return vorn->state() == QProcess::NotRunning ||
               !desktop.visibleWindowsOf(vorn->processId()).contains(window);
    }

    std::string shownTitles() const
    {
        QStringList titles;
        for (quint64 shown : desktop.visibleWindowsOf(vorn->processId()))
            titles << desktop.windowName(shown);
        return titles.join(" | ").toStdString();
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    quint64 window = 0;
    std::optional<TestServer> server;
    QProcess *vorn = nullptr;
};

TEST_P(LostConnectionTabUnderXTest, ATabWhoseSessionWasKilledClosesWithOneCtrlW)
{
    ASSERT_NO_FATAL_FAILURE(holdAnUncommittedUpdate());
    ASSERT_NO_FATAL_FAILURE(killTheSession());

    // Commit finds the connection gone: one alert, which Return dismisses, and the tab is disconnected.
    const QList<quint64> before = desktop.visibleWindowsOf(vorn->processId());
    ASSERT_TRUE(desktop.key("ctrl+shift+k"));
    ASSERT_WAIT_FOR_MS(desktop.visibleWindowsOf(vorn->processId()).size() > before.size(), 30000);
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") +
                              "/tests/LostConnectionTabUnderX-alert-" + GetParam() + ".png");
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(desktop.visibleWindowsOf(vorn->processId()) == before);
    VORN_WAIT_UNTIL(notConnected(window), 10000);
    ASSERT_TRUE(notConnected(window)) << desktop.windowName(window).toStdString();

    // One Ctrl+W closes the tab, and with it its window: no question, no second alert.
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key("ctrl+w"));
    VORN_WAIT_UNTIL(closed(), 15000);
    ASSERT_TRUE(closed()) << "the tab stays: " << shownTitles();
    EXPECT_EQ(sql("SELECT qty FROM " + stockTable), "1") << "nothing was committed";
}

// Nothing has found the connection gone when the user closes the tab: the close asks Commit or Rollback
// once, and the commit (Return takes it) finds the connection gone, says once that the changes are lost,
// and the same close goes on.
TEST_P(LostConnectionTabUnderXTest, ATabClosedRightAfterItsSessionWasKilledClosesWithOneCtrlW)
{
    ASSERT_NO_FATAL_FAILURE(holdAnUncommittedUpdate());
    ASSERT_NO_FATAL_FAILURE(killTheSession());

    const QList<quint64> before = desktop.visibleWindowsOf(vorn->processId());
    const auto asking = [&] {
        for (quint64 shown : desktop.visibleWindowsOf(vorn->processId()))
            if (!before.contains(shown))
                return shown;
        return quint64(0);
    };
    ASSERT_TRUE(desktop.key("ctrl+w"));
    ASSERT_WAIT_FOR_MS(asking() != 0, 30000);
    const quint64 question = asking();
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") +
                              "/tests/LostConnectionTabUnderX-question-" + GetParam() + ".png");
    ASSERT_TRUE(desktop.key("Return")) << "Commit";

    // The one alert that says the changes are lost; Return dismisses it and the tab closes.
    const auto told = [&] {
        const quint64 shown = asking();
        return shown != 0 && shown != question;
    };
    VORN_WAIT_UNTIL(told() || closed(), 30000);
    ASSERT_TRUE(told()) << "nothing said the changes were lost; shown: " << shownTitles();
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") +
                              "/tests/LostConnectionTabUnderX-lost-" + GetParam() + ".png");
    ASSERT_TRUE(desktop.key("Return"));
    VORN_WAIT_UNTIL(closed(), 15000);
    ASSERT_TRUE(closed()) << "the tab stays: " << shownTitles();
    EXPECT_EQ(sql("SELECT qty FROM " + stockTable), "1") << "nothing was committed";
}

INSTANTIATE_TEST_SUITE_P(Servers, LostConnectionTabUnderXTest, ::testing::Values("PostgreSQL", "MariaDB"),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
