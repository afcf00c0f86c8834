// Management Mode and the pane keys in the real program on a private X desktop with openbox, driven with
// real keys only: leaving the mode shows the grid as it was, on SQLite and after PostgreSQL's process
// list, and F6, Shift+F6 and Tab give the keyboard from pane to pane. What the program did is read from
// the outside: window titles, the screen and the saved document. Screens are saved in the build folder
// as "tests/ManagementMode-*.png".
#include "PanelConnection.h"
#include "ProgramHome.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;
const QString peopleTable = QStringLiteral("mgmt_x_people");

class ManagementModeUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString(); }

    void TearDown() override
    {
        save("last");
        if (server)
            psql("DROP TABLE IF EXISTS " + peopleTable);
    }

    void save(const QString &name) const
    {
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/ManagementMode-" + name +
                                  ".png");
    }

    // The program on a SQLite document whose database holds the table; its window, connected.
    quint64 startOnSqlite()
    {
        const QString made = home.make("demo", "Demo",
                                       "create table " + peopleTable +
                                           " (id integer primary key, name text);"
                                           "insert into " +
                                           peopleTable + " values (1, 'Ann'), (2, 'Bob');");
        EXPECT_TRUE(made.isEmpty()) << made.toStdString();
        vorn = desktop.startVorn(home.path(), {home.documentPath()});
        window = desktop.waitForWindow("demo\\.sql", startMs);
        VORN_WAIT_UNTIL(home.logsHold("Connected with demo.db"), startMs);
        EXPECT_TRUE(home.logsHold("Connected with demo.db")) << "not connected";
        return window;
    }

    // The program on a document of a saved PostgreSQL connection whose database holds the table; its
    // window, connected with the password typed into the connection panel.
    quint64 startOnPostgres()
    {
        server = TestServers::postgres();
        if (!server || QStandardPaths::findExecutable("psql").isEmpty())
            return 0;
        if (psql("DROP TABLE IF EXISTS " + peopleTable + "; CREATE TABLE " + peopleTable +
                 " (id integer PRIMARY KEY, name text); INSERT INTO " + peopleTable +
                 " VALUES (1, 'Ann'), (2, 'Bob')")
                .isNull())
            return 0;
        const QString path =
            PanelConnection::makeDocument(home, "club", "Club", "PostgreSQL", *server, 1, "\n");
        if (path.isEmpty())
            return 0;
        vorn = desktop.startVorn(home.path(), {path});
        window = desktop.waitForWindow("club\\.sql", startMs);
        if (window == 0)
            return 0;
        PanelConnection::connect(desktop, *vorn, window, server->password);
        if (HasFatalFailure())
            return 0;
        // The browser takes the keyboard once it lists the schema's objects.
        VORN_WAIT_UNTIL(browserListsObjects(), startMs);
        return browserListsObjects() ? window : 0;
    }

    // What psql printed for the statements, trimmed; null when it failed.
    QString psql(const QString &statements) const
    {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PGPASSWORD", server->password);
        client.setProcessEnvironment(environment);
        client.start("psql", {"-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-h", server->host, "-p",
                              server->port, "-U", server->user, "-d", server->database, "-c", statements});
        if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit ||
            client.exitCode() != 0)
            return QString();
        const QString printed = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
        return printed.isNull() ? QStringLiteral("") : printed;
    }

    // The browser's search narrows the list as each key is typed; the first Down goes into the list,
    // to the first object of the first section the search narrows (none where that section found
    // nothing), and each further Down one row on. Each key is pressed once and handled before the
    // next; the last one loads the object the title then names.
    void showFromBrowser(const QString &search, int downs, const QString &title)
    {
        ASSERT_TRUE(desktop.key("ctrl+alt+b ctrl+a BackSpace"));
        if (!search.isEmpty()) {
            ASSERT_TRUE(desktop.type(search));
        }
        ASSERT_TRUE(desktop.handledEvents(window)) << "the search was not handled";
        for (int down = 0; down < downs; ++down) {
            ASSERT_TRUE(desktop.key("Down"));
            ASSERT_TRUE(desktop.handledEvents(window)) << "Down " << down + 1 << " was not handled";
        }
        VORN_WAIT_UNTIL(titleNames(title), 10000);
        ASSERT_TRUE(titleNames(title)) << desktop.windowName(window).toStdString();
    }

    // View ▸ Management Mode with the keys, chosen once: while a view still reads, the switch waits for
    // it.
    void toggleManagementMode(const std::function<bool()> &changed)
    {
        ASSERT_TRUE(desktop.key("alt+v"));
        ASSERT_TRUE(desktop.key("m"));
        VORN_WAIT_UNTIL(changed(), 20000);
        ASSERT_TRUE(changed()) << desktop.windowName(window).toStdString();
    }

    // The browser's outline shows sections below its first entries (darker pixels than its background).
    bool browserListsObjects() const
    {
        const QRect frame = desktop.windowGeometry(window);
        const QImage outline =
            desktop.screenshot().copy(QRect(frame.left() + 5, frame.top() + 190, 200, 120));
        int dark = 0;
        for (int y = 0; y < outline.height(); ++y)
            for (int x = 0; x < outline.width(); ++x)
                dark += qGray(outline.pixel(x, y)) < 128;
        return dark > 50;
    }

    // The grid, below the editor and between the browser and the info column, without the status bar.
    QImage grid() const
    {
        const QRect frame = desktop.windowGeometry(window);
        return desktop.screenshot().copy(
            QRect(frame.left() + 230, frame.top() + 310, frame.width() - 460, frame.height() - 380));
    }

    // The grid once it has stopped changing.
    QImage settledGrid() const
    {
        QImage shown = grid();
        VORN_WAIT_UNTIL(grid() == shown || (shown = grid(), false), 10000);
        return shown;
    }

    // The document's text as Ctrl+S saves it.
    QString savedText() const
    {
        if (!desktop.key("ctrl+s"))
            return {};
        VORN_WAIT_UNTIL(!desktop.windowName(window).startsWith("*"), 10000);
        return ProgramHome::savedSql(home.documentPath()).trimmed();
    }

    // The table shown, then Management Mode on, the view the search and the Downs reach (by its title)
    // shown and the mode off again: the grid shows the table as before.
    void leaveManagementModeAfterView(const QString &viewSearch, int viewDowns, const QString &viewTitle)
    {
        ASSERT_TRUE(desktop.focus(window));
        ASSERT_NO_FATAL_FAILURE(showFromBrowser("mgmt_x", 1, peopleTable));
        const QImage before = settledGrid();
        save(viewTitle + "-before");
        ASSERT_NO_FATAL_FAILURE(toggleManagementMode([&] { return !titleNames(peopleTable); }));
        ASSERT_NO_FATAL_FAILURE(showFromBrowser(viewSearch, viewDowns, viewTitle));
        save(viewTitle + "-view");
        ASSERT_NO_FATAL_FAILURE(toggleManagementMode([&] { return !titleNames(viewTitle); }));
        VORN_WAIT_UNTIL(grid() == before, 10000);
        save(viewTitle + "-after");
        EXPECT_TRUE(titleNames(peopleTable)) << desktop.windowName(window).toStdString();
        EXPECT_TRUE(grid() == before) << "the grid shows the table as before";
    }

    // The window's title names the object (after the mark of unsaved edits).
    bool titleNames(const QString &name) const
    {
        QString title = desktop.windowName(window);
        return title.remove(QRegularExpression("^\\*")).startsWith(name + " ");
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop{{true, QSize(1920, 1080)}};
    std::optional<TestServer> server;
    QProcess *vorn = nullptr;
    quint64 window = 0;
};

// Management Mode, switched on and off again from the View menu with the keys, leaves the grid as it
// was before a management view took it: the table it showed, named by the window, not the view and its
// filter strip.
TEST_F(ManagementModeUnderXTest, LeavingManagementModeShowsTheGridAsItWasOnSqlite)
{
    ASSERT_NE(startOnSqlite(), 0u);
    // Version is the first view of the first section.
    ASSERT_NO_FATAL_FAILURE(leaveManagementModeAfterView("", 1, "Version"));
}

TEST_F(ManagementModeUnderXTest, LeavingManagementModeShowsTheGridAsItWasAfterTheProcessList)
{
    VORN_REQUIRE_SERVER(TestServers::postgres(), "PostgreSQL");
    ASSERT_NE(startOnPostgres(), 0u) << "not connected to PostgreSQL";
    // The search leaves the first section (Database) empty: the first Down stops there, the second
    // reaches the process list.
    ASSERT_NO_FATAL_FAILURE(leaveManagementModeAfterView("process", 2, "Process overview"));
}

// The panes with real keys: Tab goes on from the browser's search into the editor (never through the
// toolbar), Shift+F6 back to the browser, and F6 round from the editor through the grid, the info column
// and the browser back to the editor, typing nowhere on the way.
TEST_F(ManagementModeUnderXTest, F6AndTabGoFromPaneToPane)
{
    ASSERT_NE(startOnSqlite(), 0u);
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key("ctrl+alt+e ctrl+a BackSpace"));
    ASSERT_TRUE(desktop.type("select 42"));
    ASSERT_NO_FATAL_FAILURE(showFromBrowser("mgmt_x", 1, peopleTable));
    ASSERT_TRUE(desktop.key("ctrl+alt+b Tab"));
    ASSERT_TRUE(desktop.type(" -- tab"));
    save("panes-tab");
    EXPECT_EQ(savedText().toStdString(), "select 42 -- tab");

    // Shift+F6 goes back to the browser's search, where the user was: the typing filters the list.
    ASSERT_TRUE(desktop.key("shift+F6"));
    ASSERT_TRUE(desktop.type("zz"));
    save("panes-browser");
    ASSERT_TRUE(desktop.key("Escape ctrl+alt+e"));
    EXPECT_EQ(savedText().toStdString(), "select 42 -- tab") << "the editor had no keys meanwhile";

    for (int pane = 0; pane < 4; ++pane) {
        ASSERT_TRUE(desktop.key("F6"));
        save(QString("panes-f6-%1").arg(pane + 1));
    }
    ASSERT_TRUE(desktop.type(" -- round"));
    EXPECT_EQ(savedText().toStdString(), "select 42 -- tab -- round");
    EXPECT_TRUE(titleNames(peopleTable)) << "the grid kept its table";
}

} // namespace
