// What a new user meets first, in the real program on a private X desktop with openbox, driven with
// real keys only and without any keyring: a start-up notice stands on top of the window it concerns, the
// release notes come back in front once a start-up question on the document window is answered,
// the welcome screen and the connection panel answer Return and keypad Enter, the Query History opens
// beside its window and gives the keyboard back to the editor right after what it inserted, creating a
// connection without a keyring shows one notice on top of its form, and an assistant's window carries
// its title, keeps its size and leaves the keyboard at the script it inserted. What the program did
// is read from the outside: window titles, frames and stacking, its document logs, its preferences and the
// saved document. Screens are saved in the build folder as "tests/Newcomer-*.png".
#include "ProgramHome.h"
#include "SqliteConnection.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;
const QSize screenSize(1920, 1080);

class NewcomerUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        const QString made = home.make("demo", "Demo");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        // No keyring: the session bus the program asks for it does not exist.
        previousBus_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorn-test-bus");
    }

    void TearDown() override
    {
        save("last");
        if (previousBus_.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus_);
    }

    // Preferences holding two saved SQLite connections, "Demo" (the home's database) and "Other".
    void saveDemoAndOtherConnections()
    {
        const ConnectionParametersPtr other = sqliteConnection(home.filePath("other.db"), "Other");
        ASSERT_NE(other, nullptr);
        const ConnectionParametersPtr demo = sqliteConnection(home.database(), "Demo");
        ASSERT_NO_FATAL_FAILURE(writePreferences(
            {{"allConnections", QJsonArray{QJsonObject::fromVariantMap(demo->dictionary()),
                                           QJsonObject::fromVariantMap(other->dictionary())}}}));
    }

    // Replaces the preferences by these members (the first-run windows stay away unless asked for).
    void writePreferences(QJsonObject members, bool releaseNotes = false)
    {
        if (!releaseNotes)
            members.insert("last_auto_releasenotes", 999999);
        QFile preferences(home.filePath(".config/Vorn/Vorn.json"));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly | QIODevice::Truncate));
        preferences.write(QJsonDocument(members).toJson());
    }

    QJsonObject preferences() const
    {
        QFile file(home.filePath(".config/Vorn/Vorn.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    // Starts the program on the home's document and waits for its window and its connection.
    quint64 startConnected()
    {
        vorn = desktop.startVorn(home.path(), {home.documentPath()});
        const quint64 window = desktop.waitForWindow("demo\\.sql", startMs);
        VORN_WAIT_UNTIL(home.logsHold("Connected with demo.db"), startMs);
        EXPECT_TRUE(home.logsHold("Connected with demo.db")) << "not connected";
        return window;
    }

    // The program's visible windows with exactly this title.
    QList<quint64> windowsTitled(const QString &title) const
    {
        QList<quint64> found;
        for (quint64 window : desktop.visibleWindowsOf(vorn->processId()))
            if (desktop.windowName(window) == title)
                found << window;
        return found;
    }

    quint64 waitForOwnWindow(const QString &title, int timeoutMs = 30000) const
    {
        return desktop.waitForWindowOf(vorn->processId(), title, timeoutMs);
    }

    QString xprop(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(desktop.environment());
        process.start("xprop", arguments);
        process.waitForFinished(10000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // The window the window is transient for (a dialog's parent), or 0.
    quint64 transientFor(quint64 window) const
    {
        const QRegularExpressionMatch match =
            QRegularExpression("window id # (0x[0-9a-f]+)")
                .match(xprop({"-id", QString::number(window), "WM_TRANSIENT_FOR"}));
        return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
    }

    // The managed windows from bottom to top, as the window manager stacks them.
    QList<quint64> stackingBottomToTop() const
    {
        QList<quint64> windows;
        const QString text = xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
        QRegularExpressionMatchIterator ids = QRegularExpression("0x[0-9a-f]+").globalMatch(text);
        while (ids.hasNext())
            windows << ids.next().captured(0).toULongLong(nullptr, 16);
        return windows;
    }

    // Whether the window manager shows the window above every other window of the program.
    bool onTopOfTheProgram(quint64 window) const
    {
        const QList<quint64> stacking = stackingBottomToTop();
        const QList<quint64> own = desktop.visibleWindowsOf(vorn->processId());
        for (qsizetype i = stacking.size() - 1; i >= 0; --i) {
            if (own.contains(stacking.at(i)))
                return stacking.at(i) == window;
        }
        return false;
    }

    // Opens the Table Assistant from the browser's menu on the table "people", with the keys, and waits
    // until it has the keyboard; 0 when it did not come.
    quint64 openTableAssistant(quint64 window)
    {
        if (!desktop.focus(window) || !desktop.key("ctrl+alt+b") || !desktop.type("peo") ||
            !desktop.key("Down"))
            return 0;
        VORN_WAIT_UNTIL(desktop.windowName(window).startsWith("people "), 30000);
        // The browser's menu: Create New is its seventh item, Table the first of its own. Each menu is
        // waited for before the keys meant for it.
        const qsizetype before = desktop.visibleWindowsOf(vorn->processId()).size();
        const auto menusOpen = [&](qsizetype menus) {
            VORN_WAIT_UNTIL(desktop.visibleWindowsOf(vorn->processId()).size() >= before + menus, 30000);
            return desktop.visibleWindowsOf(vorn->processId()).size() >= before + menus;
        };
        if (!desktop.key("shift+F10") || !menusOpen(1))
            return 0;
        if (!desktop.key("Down Down Down Down Down Down Down Right") || !menusOpen(2))
            return 0;
        if (!desktop.key("Return"))
            return 0;
        const quint64 assistant = waitForOwnWindow("Table Assistant");
        return assistant != 0 && desktop.waitForFocus(assistant, 10000) ? assistant : 0;
    }

    // Presses the keys in the window and waits until what it shows has changed.
    bool pressForNextPage(quint64 window, const QString &keys)
    {
        const QImage page = desktop.screenshot().copy(desktop.windowGeometry(window));
        if (!desktop.key(keys))
            return false;
        VORN_WAIT_UNTIL(desktop.screenshot().copy(desktop.windowGeometry(window)) != page, 5000);
        return desktop.screenshot().copy(desktop.windowGeometry(window)) != page;
    }

    // A connection test shows a busy bar across its page, just above the page's button, until its
    // result shows. Answers whether a row of the window's strip above its bottom button differs from
    // the page's background along more than a third of the window's width (a button row does not).
    bool connectionTestRuns(quint64 window) const
    {
        const QRect frame = desktop.windowGeometry(window);
        const QImage strip =
            desktop.screenshot().copy(QRect(frame.left(), frame.bottom() - 100, frame.width(), 70));
        if (strip.isNull())
            return true;
        QHash<QRgb, int> colours;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                ++colours[strip.pixel(x, y)];
        QRgb background = 0;
        int most = 0;
        for (auto colour = colours.cbegin(); colour != colours.cend(); ++colour)
            if (colour.value() > most) {
                most = colour.value();
                background = colour.key();
            }
        for (int y = 0; y < strip.height(); ++y) {
            int other = 0;
            for (int x = 0; x < strip.width(); ++x)
                other += strip.pixel(x, y) != background;
            if (other * 3 > strip.width())
                return true;
        }
        return false;
    }

    void save(const QString &name) const
    {
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/Newcomer-" + name +
                                  ".png");
    }

    // Saves the document and answers what it saved.
    QString savedText()
    {
        const QByteArray before = readAll(home.documentPath());
        EXPECT_TRUE(desktop.key("ctrl+s"));
        VORN_WAIT_UNTIL(readAll(home.documentPath()) != before, 10000);
        return ProgramHome::savedSql(home.documentPath());
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop{{true, screenSize}};
    QProcess *vorn = nullptr;

private:
    QByteArray previousBus_;
};

} // namespace

// A history file that does not read is moved aside at start-up, and says so in a notice. The notice is
// the document window's own and stands on top of it, also when the release notes open at the same start.
TEST_F(NewcomerUnderXTest, AStartUpNoticeStandsOnTopOfTheWindowItConcerns)
{
    QDir(home.dataFolder()).mkpath(".");
    QFile history(home.dataFolder() + "/QueryRecall.data");
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write("{ not a history");
    history.close();
    ASSERT_NO_FATAL_FAILURE(writePreferences({}, true));

    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    const quint64 notice = waitForOwnWindow("Vorn", startMs);
    ASSERT_NE(notice, 0u) << "no notice";
    EXPECT_EQ(transientFor(notice), window) << "the notice belongs to the document window";
    // The release notes open at the same start; the notice stays on top of them, also a moment later.
    ASSERT_NE(waitForOwnWindow("Release Notes", startMs), 0u);
    VORN_WAIT_UNTIL(!onTopOfTheProgram(notice), 3000);
    save("notice");
    EXPECT_TRUE(onTopOfTheProgram(notice));
    EXPECT_EQ(windowsTitled("Vorn").size(), 1) << "one notice";
}

// The release notes of a new build open for the user to read. A question on the document window (its
// connect failed) comes above them with its window, as the window manager raises a sheet's window
// with it; once the question is answered, the notes are in front again, with the keyboard.
TEST_F(NewcomerUnderXTest, TheReleaseNotesComeBackInFrontOnceAStartUpQuestionIsAnswered)
{
    ASSERT_TRUE(QFile::remove(home.database()));
    ASSERT_TRUE(QDir().mkpath(home.database() + "/not-a-database"));
    ASSERT_NO_FATAL_FAILURE(writePreferences({}, true));
    vorn = desktop.startVorn(home.path(), {home.documentPath()});
    const quint64 window = desktop.waitForWindow("demo\\.sql", startMs);
    ASSERT_NE(window, 0u) << "no document window";
    const quint64 notes = waitForOwnWindow("Release Notes", startMs);
    ASSERT_NE(notes, 0u) << "no release notes";
    const quint64 question = waitForOwnWindow("Vorn", startMs);
    ASSERT_NE(question, 0u) << "no question about the failed connect";
    EXPECT_EQ(transientFor(question), window) << "the question is the document window's";
    ASSERT_TRUE(desktop.focus(question));
    save("notes-question");
    EXPECT_TRUE(onTopOfTheProgram(question));

    ASSERT_TRUE(desktop.key("Escape"));
    VORN_WAIT_UNTIL(!desktop.visibleWindowsOf(vorn->processId()).contains(question), 30000);
    ASSERT_FALSE(desktop.visibleWindowsOf(vorn->processId()).contains(question)) << "the question stays";
    EXPECT_TRUE(desktop.waitForFocus(notes, 10000)) << "the notes have the keyboard again";
    ASSERT_TRUE(desktop.handledEvents(window));
    save("notes-answered");
    EXPECT_TRUE(onTopOfTheProgram(notes));
}

// The Query History opens beside the document window it was asked from, level with it, and a statement
// chosen from it with the keys goes into the editor with its line breaks, the keyboard right after it.
TEST_F(NewcomerUnderXTest, QueryHistoryOpensBesideItsWindowAndReturnsTheKeyboardAtTheInsertedText)
{
    ASSERT_NO_FATAL_FAILURE(writePreferences({}));
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.focus(window));
    // A window of a common size at the screen's left leaves room beside it.
    ASSERT_TRUE(desktop.xdotool({"windowsize", QString::number(window), "1000", "700"}));
    ASSERT_TRUE(desktop.xdotool({"windowmove", QString::number(window), "0", "0"}));
    ASSERT_WAIT_FOR(desktop.windowGeometry(window).width() == 1000 &&
                    desktop.windowGeometry(window).x() < 50);
    const QRect frame = desktop.windowGeometry(window);

    const QStringList lines{"select 1 as one,", "2 as two,", "3 as three"};
    ASSERT_TRUE(desktop.key("ctrl+alt+e ctrl+a BackSpace"));
    for (const QString &line : lines) {
        ASSERT_TRUE(desktop.type(line));
        if (line != lines.last()) {
            ASSERT_TRUE(desktop.key("Return"));
        }
    }
    ASSERT_TRUE(desktop.key("ctrl+Return"));
    VORN_WAIT_UNTIL(home.logsHold("3 as three"), 20000);
    ASSERT_TRUE(home.logsHold("3 as three")) << home.logs().toStdString();

    ASSERT_TRUE(desktop.key("ctrl+a BackSpace ctrl+shift+h"));
    const quint64 history = waitForOwnWindow("Query History");
    ASSERT_NE(history, 0u) << "no Query History";
    ASSERT_TRUE(desktop.waitForFocus(history));
    const QRect beside = desktop.windowGeometry(history);
    save("history");
    EXPECT_GE(beside.left(), frame.right()) << "right of the document window";
    EXPECT_LT(beside.left(), frame.right() + 40) << "right beside it";
    EXPECT_NEAR(beside.top(), frame.top(), 40) << "level with it";

    // From the search field past the connection choice into the rows; Return inserts the statement.
    ASSERT_TRUE(desktop.key("Tab Tab Down Return"));
    ASSERT_TRUE(desktop.waitForFocus(window));
    ASSERT_TRUE(desktop.key("ctrl+End"));
    ASSERT_TRUE(desktop.type(" -- typed"));
    EXPECT_EQ(savedText().toStdString(), (lines.join('\n') + " -- typed").toStdString());
}

// A server connection created in a document window's connection panel, with keys only and no keyring:
// one notice says that passwords cannot be saved, on top of the panel where the password was typed,
// not hidden behind it; and no second alert about the same password comes with it.
TEST_F(NewcomerUnderXTest, CreatingAConnectionWithoutAKeyringShowsOneNoticeOnTopOfTheForm)
{
    const std::optional<TestServer> server = TestServers::postgres();
    VORN_REQUIRE_SERVER(server, "PostgreSQL");
    ASSERT_NO_FATAL_FAILURE(writePreferences({}));
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key("ctrl+t"));
    const quint64 panel = waitForOwnWindow("Connect");
    ASSERT_NE(panel, 0u) << "no connection panel";
    ASSERT_TRUE(desktop.waitForFocus(panel));
    // The type is chosen by its first letter; the keyboard then moves on to the server.
    ASSERT_TRUE(desktop.key("ctrl+plus"));
    ASSERT_TRUE(desktop.type("Warehouse"));
    ASSERT_TRUE(desktop.key("Tab"));
    ASSERT_TRUE(desktop.type("P"));
    ASSERT_TRUE(desktop.type(server->host));
    ASSERT_TRUE(desktop.key("Tab ctrl+a"));
    for (const QString &field : {server->port, server->database, server->user, server->password}) {
        ASSERT_TRUE(desktop.type(field));
        if (field != server->password) {
            ASSERT_TRUE(desktop.key("Tab"));
        }
    }
    ASSERT_TRUE(desktop.key("Return"));

    const quint64 notice = waitForOwnWindow("Vorn");
    ASSERT_NE(notice, 0u) << "no notice";
    VORN_WAIT_UNTIL(windowsTitled("Vorn").size() > 1, 3000);
    save("keyring-notice");
    EXPECT_EQ(windowsTitled("Vorn").size(), 1) << "one notice";
    EXPECT_EQ(transientFor(notice), panel) << "the notice stands on the panel";
    EXPECT_TRUE(onTopOfTheProgram(notice));
    // The notice has the keyboard: Return closes it, and the panel with the saved connection is back.
    ASSERT_TRUE(desktop.waitForFocus(notice));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(windowsTitled("Vorn").isEmpty());
    EXPECT_EQ(windowsTitled("Connect").size(), 1);
}

// The connection panel of a new tab, with keys only: a search that leaves one connection connects on
// Return. A new connection's test result goes away on Return and on keypad Enter, which press Continue,
// and the keyboard is back in the form's field: Return there saves the connection. Left unconnected,
// the tab connects from its status bar's text.
TEST_F(NewcomerUnderXTest, TheConnectionPanelAnswersReturnAndKeypadEnter)
{
    ASSERT_NO_FATAL_FAILURE(saveDemoAndOtherConnections());
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.focus(window));

    ASSERT_TRUE(desktop.key("ctrl+t"));
    quint64 panel = waitForOwnWindow("Connect");
    ASSERT_NE(panel, 0u) << "no connection panel";
    ASSERT_TRUE(desktop.waitForFocus(panel));
    ASSERT_TRUE(desktop.type("othe"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(home.logsHold("Connected with other.db"), startMs);

    ASSERT_TRUE(desktop.key("ctrl+t"));
    panel = waitForOwnWindow("Connect");
    ASSERT_NE(panel, 0u) << "no connection panel";
    ASSERT_TRUE(desktop.waitForFocus(panel));
    ASSERT_TRUE(desktop.key("ctrl+plus"));
    ASSERT_TRUE(desktop.type("Tested"));
    ASSERT_TRUE(desktop.key("Tab End"));
    ASSERT_TRUE(desktop.type(home.filePath("other.db")));
    // The form's buttons and the test's Continue share the panel's bottom: what shows there tells the
    // form from the test, and no caret blinks in it.
    const QRect frame = desktop.windowGeometry(panel);
    const QRect buttons(frame.left(), frame.bottom() - 70, frame.width(), 70);
    QImage form;
    ASSERT_WAIT_FOR(!(form = desktop.screenshot().copy(buttons)).isNull());
    const auto showsTheForm = [&] { return desktop.screenshot().copy(buttons) == form; };
    for (const char *continueKey : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(continueKey);
        ASSERT_TRUE(desktop.key("ctrl+t"));
        ASSERT_WAIT_FOR(!showsTheForm());
        // The key does nothing while the test runs: it is pressed once the result shows.
        ASSERT_WAIT_FOR_MS(!connectionTestRuns(panel), 20000);
        save(QStringLiteral("connection-result-%1").arg(continueKey));
        ASSERT_TRUE(desktop.key(continueKey));
        ASSERT_WAIT_FOR(showsTheForm());
        save("connection-form");
        ASSERT_TRUE(showsTheForm()) << "Continue brings the form back";
    }
    const auto saved = [&] {
        for (const QJsonValue &connection : preferences().value("allConnections").toArray())
            if (connection.toObject().value("name").toString() == "Tested")
                return true;
        return false;
    };
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(saved());

    // A tab left unconnected: a click on the status bar's "Not connected" text opens the panel, as a
    // click on its icon does.
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_WAIT_FOR(windowsTitled("Connect").isEmpty());
    ASSERT_TRUE(desktop.waitForFocus(window));
    const QRect windowFrame = desktop.windowGeometry(window);
    const QPoint text(windowFrame.left() + 60, windowFrame.bottom() - 13);
    ASSERT_TRUE(
        desktop.xdotool({"mousemove", QString::number(text.x()), QString::number(text.y()), "click", "1"}));
    EXPECT_NE(waitForOwnWindow("Connect", 10000), 0u) << "the text connects";
}

// The Table Assistant, opened from the browser's menu with the keys: its window carries the
// assistant's title, not the program's, and keeps one size from page to page.
TEST_F(NewcomerUnderXTest, AnAssistantWindowCarriesItsTitleAndKeepsItsSize)
{
    ASSERT_FALSE(home.sqlite("create table people (id integer primary key, name text);").isNull());
    ASSERT_NO_FATAL_FAILURE(writePreferences({}));
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    const quint64 assistant = openTableAssistant(window);
    ASSERT_NE(assistant, 0u) << "no window titled Table Assistant with the keyboard";
    const QSize size = desktop.windowGeometry(assistant).size();
    // Next to the table's name, then to its columns.
    for (const char *typed : {"", "pets"}) {
        ASSERT_TRUE(!*typed || desktop.type(typed));
        const QImage page = desktop.screenshot().copy(desktop.windowGeometry(assistant));
        ASSERT_TRUE(desktop.key("Return"));
        ASSERT_WAIT_FOR(desktop.screenshot().copy(desktop.windowGeometry(assistant)) != page);
        save("assistant");
        EXPECT_EQ(desktop.windowGeometry(assistant).size(), size);
        EXPECT_EQ(desktop.windowName(assistant), "Table Assistant");
    }
}

// The Table Assistant filled with the keys only, its script put into the editor with "Insert into
// editor": the keyboard is back in the document window's editor with the inserted script selected, so
// Execute runs just it, and the keys go on from there.
TEST_F(NewcomerUnderXTest, AfterInsertIntoEditorTheKeyboardIsAtTheScript)
{
    ASSERT_FALSE(home.sqlite("create table people (id integer primary key, name text);").isNull());
    ASSERT_NO_FATAL_FAILURE(writePreferences({}));
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    const quint64 assistant = openTableAssistant(window);
    ASSERT_NE(assistant, 0u) << "no Table Assistant with the keyboard";
    // Past the introduction; the table's name; a column "name", added with the Add button; it forms
    // the primary key; past the constraints and the advanced options to the script.
    ASSERT_TRUE(pressForNextPage(assistant, "Return"));
    ASSERT_TRUE(desktop.type("pets"));
    ASSERT_TRUE(pressForNextPage(assistant, "Return"));
    ASSERT_TRUE(desktop.type("name"));
    ASSERT_TRUE(pressForNextPage(assistant, "Tab Tab Tab Tab space"));
    for (const char *keys : {"Return", "space Return", "Return", "Return"})
        ASSERT_TRUE(pressForNextPage(assistant, keys)) << keys;
    save("assistant-script");
    // From the script to Copy, then to Insert into editor.
    ASSERT_TRUE(desktop.key("Tab Tab space"));
    ASSERT_WAIT_FOR(windowsTitled("Table Assistant").isEmpty());
    ASSERT_TRUE(desktop.waitForFocus(window));
    ASSERT_TRUE(desktop.key("ctrl+End"));
    ASSERT_TRUE(desktop.type(" -- typed"));
    const QString saved = savedText();
    save("assistant-inserted");
    EXPECT_TRUE(saved.startsWith("select 1;\n\n\nCREATE TABLE pets(")) << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("); -- typed")) << saved.toStdString();
}

// The Table Assistant with real keys: Return in a column's field adds the column and the page stays, the
// keyboard is then in the name field for the next one, also after Add was pressed; Return with nothing
// typed goes on; on the script Return presses Create.
TEST_F(NewcomerUnderXTest, TheTableAssistantAddsColumnsAndCreatesOnReturn)
{
    ASSERT_FALSE(home.sqlite("create table people (id integer primary key, name text);").isNull());
    ASSERT_NO_FATAL_FAILURE(writePreferences({}));
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    const quint64 assistant = openTableAssistant(window);
    ASSERT_NE(assistant, 0u) << "no Table Assistant with the keyboard";
    ASSERT_TRUE(pressForNextPage(assistant, "Return"));
    ASSERT_TRUE(desktop.type("pets"));
    ASSERT_TRUE(pressForNextPage(assistant, "Return"));
    // "name" added with Return, "age" with the Add button, "born" with Return again: each typed at once.
    ASSERT_TRUE(desktop.type("name"));
    ASSERT_TRUE(pressForNextPage(assistant, "Return"));
    ASSERT_TRUE(desktop.type("age"));
    ASSERT_TRUE(pressForNextPage(assistant, "Tab Tab Tab Tab space"));
    ASSERT_TRUE(desktop.type("born"));
    ASSERT_TRUE(pressForNextPage(assistant, "Return"));
    save("assistant-columns");
    EXPECT_EQ(desktop.windowName(assistant), "Table Assistant");
    // The page with nothing typed: Return is Next. The key; past the constraints and options.
    for (const char *keys : {"Return", "space Return", "Return", "Return"})
        ASSERT_TRUE(pressForNextPage(assistant, keys)) << keys;
    save("assistant-create-script");
    ASSERT_TRUE(desktop.key("Return"));
    VORN_WAIT_UNTIL(home.sqlite("select group_concat(name, ',') from pragma_table_info('pets');") ==
                        "name,age,born",
                    30000);
    save("assistant-created");
    EXPECT_EQ(home.sqlite("select group_concat(name, ',') from pragma_table_info('pets');"), "name,age,born");
}

// A start with saved connections and no document: the welcome screen's search has the keyboard, and a
// search that leaves one connection connects on Return.
TEST_F(NewcomerUnderXTest, TheWelcomeScreenSearchConnectsOnReturn)
{
    ASSERT_NO_FATAL_FAILURE(saveDemoAndOtherConnections());
    vorn = desktop.startVorn(home.path());
    const quint64 welcome = waitForOwnWindow("Welcome to Vorn", startMs);
    ASSERT_NE(welcome, 0u);
    // Start-up has ended once it has written down the (empty) set of windows to restore.
    ASSERT_WAIT_FOR_MS(QFile::exists(home.dataFolder() + "/WindowRestoration.json"), startMs);
    ASSERT_TRUE(desktop.focus(welcome));
    ASSERT_TRUE(desktop.type("othe"));
    ASSERT_TRUE(desktop.key("Return"));
    VORN_WAIT_UNTIL(home.logsHold("Connected with other.db"), startMs);
    save("welcome");
    EXPECT_TRUE(home.logsHold("Connected with other.db"));
}

// A first start, nothing saved: the welcome screen's form has the keyboard. Test is clicked; then Return
// presses Continue on the result and, with the keyboard back in the form, Return again saves.
TEST_F(NewcomerUnderXTest, AFirstConnectionIsTestedAndSavedFromTheWelcomeScreen)
{
    ASSERT_NO_FATAL_FAILURE(writePreferences({}));
    vorn = desktop.startVorn(home.path());
    const quint64 welcome = waitForOwnWindow("Welcome to Vorn", startMs);
    ASSERT_NE(welcome, 0u);
    ASSERT_WAIT_FOR_MS(QFile::exists(home.dataFolder() + "/WindowRestoration.json"), startMs);
    ASSERT_TRUE(desktop.focus(welcome));
    ASSERT_TRUE(desktop.type("Demo"));
    ASSERT_TRUE(desktop.key("Tab End"));
    ASSERT_TRUE(desktop.type(home.database()));
    const QRect frame = desktop.windowGeometry(welcome);
    const QPoint test(frame.right() - 145, frame.bottom() - 58); // the form's Test button
    ASSERT_TRUE(desktop.xdotool({"mousemove", QString::number(test.x()), QString::number(test.y())}));
    ASSERT_TRUE(desktop.handledEvents(welcome));
    const auto shown = [&] { return desktop.screenshot().copy(desktop.windowGeometry(welcome)); };
    const QImage form = shown();
    ASSERT_TRUE(desktop.xdotool({"click", "1"}));
    const auto saved = [&] { return !preferences().value("allConnections").toArray().isEmpty(); };
    // Return does nothing while the test runs: once the result shows it presses Continue, and with
    // the keyboard back in the form it saves.
    ASSERT_WAIT_FOR_MS(desktop.handledEvents(welcome) && shown() != form && !connectionTestRuns(welcome),
                       20000);
    save("welcome-result");
    const QImage result = shown();
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(desktop.handledEvents(welcome) && shown() != result);
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR_MS(saved(), 10000);
    save("welcome-saved");
}
