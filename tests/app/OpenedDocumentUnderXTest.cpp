// The real program on a private X desktop, driven with real keys only: a saved document opened with
// File ▸ Open takes the keyboard into its editor once it has its connection, and a tab that is not
// connected offers Connect. What the program did is read from its document logs and the database.
#include "PanelConnection.h"
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class OpenedDocumentUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        const QString made = home.make("shop", "Shop", {}, {}, ProgramHome::AutoCommit::Ask);
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }

    // Starts the program and waits until start-up has finished behind the welcome window.
    quint64 startAtTheWelcomeWindow()
    {
        vorn = desktop.startVorn(home.path());
        const quint64 welcome = desktop.waitForWindow("^Welcome to Vorn$", startMs);
        VORN_WAIT_UNTIL(QFile::exists(home.filePath(".local/share/Vorn/WindowRestoration.json")), startMs);
        return welcome;
    }

    // A window of the program by its exact title, once it shows.
    quint64 waitForOwnWindow(const QString &title, int timeoutMs) const
    {
        return desktop.waitForWindowOf(vorn->processId(), title, timeoutMs);
    }

    // The connection asks about auto-commit first: answered with the default button's key.
    void answerAutoCommitQuestion()
    {
        const quint64 question = waitForOwnWindow("Vorn", 20000);
        ASSERT_NE(question, 0u) << "no auto-commit question";
        ASSERT_TRUE(desktop.focus(question));
        ASSERT_TRUE(desktop.key("Return"));
    }

    // Types the statement at the end of the editor's text and runs it with one press of the key; true
    // once the log shows it ran. Where other work still holds the connection, the run waits for it.
    bool typeAndRun(const QString &statement)
    {
        if (!desktop.key("ctrl+End") || !desktop.type(statement) || !desktop.key("ctrl+Return"))
            return false;
        VORN_WAIT_UNTIL(home.logsHold(statement), 30000);
        return home.logsHold(statement);
    }

    void TearDown() override
    {
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/OpenedDocumentUnderX.png");
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QProcess *vorn = nullptr;
};

TEST_F(OpenedDocumentUnderXTest, FileOpenPutsTheKeyboardInTheEditorOnceConnected)
{
    // A first document is open in its window; the second opens as a tab of it.
    QFile::copy(home.documentPath(), home.filePath("first.sql"));
    vorn = desktop.startVorn(home.path(), {home.filePath("first.sql")});
    const quint64 first = desktop.waitForWindow("first\\.sql", startMs);
    ASSERT_NE(first, 0u);
    answerAutoCommitQuestion();
    ASSERT_WAIT_FOR_MS(home.logsHold("Connected with shop.db"), startMs);
    ASSERT_TRUE(desktop.focus(first));
    ASSERT_TRUE(desktop.key("ctrl+o"));
    const quint64 dialog = desktop.waitForWindow("^Open$", 10000);
    ASSERT_NE(dialog, 0u) << "no open dialog";
    ASSERT_TRUE(desktop.waitForFocus(dialog));
    ASSERT_TRUE(desktop.type(home.documentPath()));
    ASSERT_TRUE(desktop.key("Return"));
    const quint64 window = desktop.waitForWindow("shop\\.sql", startMs);
    ASSERT_NE(window, 0u) << "no document window";
    answerAutoCommitQuestion();
    ASSERT_WAIT_FOR_MS(home.logCount("Connected with shop.db") == 2, startMs);

    // No click: the keys go to the editor.
    EXPECT_TRUE(typeAndRun("create table opened (x int)")) << home.logs().toStdString();
}

// A document whose connection's password is in no keyring asks for its connection: the saved one is
// chosen and its password typed, all with keys, and Save and Connect connects it to PostgreSQL, also
// when the user declines the keyring the desktop offers to make. Then the keyboard is in the editor.
TEST_F(OpenedDocumentUnderXTest, ADocumentConnectedThroughThePanelHasTheKeyboardInItsEditor)
{
    const std::optional<TestServer> postgres = TestServers::postgres();
    VORN_REQUIRE_SERVER(postgres, "PostgreSQL");
    const QString path = PanelConnection::makeDocument(home, "warehouse", "Warehouse", "PostgreSQL",
                                                       *postgres, 1, "select 1;\n");
    ASSERT_FALSE(path.isEmpty());

    const quint64 welcome = startAtTheWelcomeWindow();
    ASSERT_NE(welcome, 0u);
    ASSERT_TRUE(desktop.focus(welcome));
    ASSERT_TRUE(desktop.key("ctrl+o"));
    const quint64 dialog = desktop.waitForWindow("^Open$", 10000);
    ASSERT_NE(dialog, 0u) << "no open dialog";
    ASSERT_TRUE(desktop.waitForFocus(dialog));
    ASSERT_TRUE(desktop.type(path));
    ASSERT_TRUE(desktop.key("Return"));
    const quint64 window = desktop.waitForWindow("warehouse\\.sql", startMs);
    ASSERT_NE(window, 0u);
    ASSERT_NO_FATAL_FAILURE(PanelConnection::connect(desktop, *vorn, window, postgres->password));
    const auto foreignPrompt = [&] { return PanelConnection::foreignWindowFocused(desktop, *vorn); };
    // The title may name the connection while the panel or a keyring prompt still holds the keyboard:
    // the statement is typed only once the document's window has it.
    VORN_WAIT_UNTIL(desktop.focusedWindow() == window || foreignPrompt(), 10000);
    if (foreignPrompt()) {
        ASSERT_TRUE(desktop.key("Escape"));
    }
    ASSERT_TRUE(desktop.waitForFocus(window, 10000))
        << "the keyboard is in \"" << desktop.windowName(desktop.focusedWindow()).toStdString() << "\"";

    EXPECT_TRUE(typeAndRun("create temporary table panelled (x int)")) << home.logs().toStdString();
}

} // namespace
