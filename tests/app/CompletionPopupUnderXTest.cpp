// The completion popup in the real program on a private X desktop, driven with real keys: typing opens
// it below the word, Return takes the suggestion, Escape leaves what was typed, and a key that matches
// nothing closes it and stays in the text. The editor's text is read from the saved document. The screen
// with the popup open is saved as "CompletionPopupUnderX.png" in the build's test folder for a look.
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;
// Bounds the connection's first read of table and column names on a loaded machine.
constexpr int namesReadMs = 30000;

class CompletionPopupUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        const QString made = home.make("demo", "Demo", {}, R"("syntaxAutoComplete": true)");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }

    QList<quint64> visibleWindows() const { return desktop.visibleWindowsOf(vorn->processId()); }
    bool popupShown() const { return visibleWindows().contains(popup); }

    // Types over the whole text once and waits for the popup: names the program reads in the background
    // bring it when they arrive. The program first settles to its document window alone (the welcome
    // window goes in its own time); the popup is then its other window.
    void typeAndWaitForPopup(const QString &text)
    {
        ASSERT_WAIT_FOR(visibleWindows() == QList<quint64>{documentWindow});
        ASSERT_TRUE(desktop.key("ctrl+a"));
        ASSERT_TRUE(desktop.type(text));
        auto otherWindow = [&] {
            for (quint64 window : visibleWindows()) {
                if (window != documentWindow)
                    return window;
            }
            return quint64(0);
        };
        ASSERT_WAIT_FOR_MS(otherWindow() != 0, namesReadMs);
        popup = otherWindow();
    }

    // Saves and waits for the saved text.
    void expectSaved(const QString &text)
    {
        ASSERT_TRUE(desktop.key("ctrl+s"));
        VORN_WAIT_UNTIL(ProgramHome::savedSql(home.documentPath()) == text, 10000);
        EXPECT_EQ(ProgramHome::savedSql(home.documentPath()), text);
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QProcess *vorn = nullptr;
    quint64 documentWindow = 0;
    quint64 popup = 0;
};

TEST_F(CompletionPopupUnderXTest, KeysSteerThePopupInTheRunningProgram)
{
    vorn = desktop.startVorn(home.path(), {home.documentPath()});
    const quint64 window = desktop.waitForWindow("demo\\.sql", startMs);
    ASSERT_NE(window, 0u);
    documentWindow = window;
    ASSERT_TRUE(desktop.focus(window));

    typeAndWaitForPopup("sel");
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/CompletionPopupUnderX.png");
    EXPECT_EQ(desktop.focusedWindow(), window) << "the popup leaves the keyboard to the editor";
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(!popupShown());
    expectSaved("select");

    typeAndWaitForPopup("upd");
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_WAIT_FOR(!popupShown());
    expectSaved("upd");

    typeAndWaitForPopup("ins");
    ASSERT_TRUE(desktop.type("q"));
    ASSERT_WAIT_FOR(!popupShown());
    expectSaved("insq");
}

// Escape opens nothing: a Return after it starts a line and takes no keyword into a script of two
// statements. A DELIMITER block typed by hand keeps every key typed: no popup opens on a delimiter or on
// punctuation, so the Return after it ends the line. Ctrl+Space asks for completion.
TEST_F(CompletionPopupUnderXTest, EscapeAndPunctuationOpenNothingAndCtrlSpaceOpensCompletion)
{
    vorn = desktop.startVorn(home.path(), {home.documentPath()});
    documentWindow = desktop.waitForWindow("demo\\.sql", startMs);
    ASSERT_NE(documentWindow, 0u);
    ASSERT_TRUE(desktop.focus(documentWindow));
    ASSERT_WAIT_FOR(visibleWindows() == QList<quint64>{documentWindow});
    const auto documentWindowAlone = [this] { return visibleWindows() == QList<quint64>{documentWindow}; };

    // Words may open their popup as they are typed: each line ends in a key that closes it.
    ASSERT_TRUE(desktop.key("ctrl+a"));
    ASSERT_TRUE(desktop.type("SELECT 1 FROM zone;"));
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_TRUE(desktop.type("SELECT 2;"));
    ASSERT_WAIT_FOR(documentWindowAlone());
    ASSERT_TRUE(desktop.key("ctrl+Home End Escape"));
    VORN_WAIT_UNTIL(!documentWindowAlone(), 1500); // a popup would come within this
    EXPECT_TRUE(documentWindowAlone()) << "Escape opened a popup";
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("SELECT 1 FROM zone;\n\nSELECT 2;"));

    ASSERT_TRUE(desktop.key("ctrl+a"));
    for (const QString line : {"DELIMITER //", "SELECT 2 //", "//", "DELIMITER ;"}) {
        ASSERT_TRUE(desktop.type(line));
        VORN_WAIT_UNTIL(!documentWindowAlone(), 1500);
        EXPECT_TRUE(documentWindowAlone()) << "a popup opened after " << line.toStdString();
        ASSERT_TRUE(desktop.key("Return"));
    }
    ASSERT_NO_FATAL_FAILURE(expectSaved("DELIMITER //\nSELECT 2 //\n//\nDELIMITER ;\n"));

    ASSERT_TRUE(desktop.type("sel"));
    // The popup may have opened by itself on the letters: it goes, and Ctrl+Space brings it back.
    ASSERT_TRUE(desktop.key("Escape"));
    ASSERT_WAIT_FOR(documentWindowAlone());
    ASSERT_TRUE(desktop.key("ctrl+space"));
    ASSERT_WAIT_FOR(visibleWindows().size() > 1);
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(documentWindowAlone());
    ASSERT_NO_FATAL_FAILURE(expectSaved("DELIMITER //\nSELECT 2 //\n//\nDELIMITER ;\nselect"));
}

// Tab on a selection of several lines indents them and Shift+Tab takes the indentation off: neither
// replaces the selected script, nor does the completion popup take the key.
TEST_F(CompletionPopupUnderXTest, TabAndShiftTabIndentTheSelectedLines)
{
    vorn = desktop.startVorn(home.path(), {home.documentPath()});
    documentWindow = desktop.waitForWindow("demo\\.sql", startMs);
    ASSERT_NE(documentWindow, 0u);
    ASSERT_TRUE(desktop.focus(documentWindow));
    ASSERT_WAIT_FOR(visibleWindows() == QList<quint64>{documentWindow});

    ASSERT_TRUE(desktop.key("ctrl+a"));
    for (const QString line : {"x1;", "x2;", "x3;"}) {
        ASSERT_TRUE(desktop.type(line));
        ASSERT_TRUE(desktop.key("Return"));
    }
    ASSERT_NO_FATAL_FAILURE(expectSaved("x1;\nx2;\nx3;\n"));
    ASSERT_TRUE(desktop.key("ctrl+a Tab"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("\tx1;\n\tx2;\n\tx3;\n"));
    ASSERT_TRUE(desktop.key("ctrl+Home shift+Down shift+End shift+Tab"));
    ASSERT_NO_FATAL_FAILURE(expectSaved("x1;\nx2;\n\tx3;\n"));
}

// The tables of the connected database, then the columns of the table named, are offered and taken.
TEST_F(CompletionPopupUnderXTest, TableAndColumnNamesOfTheDatabaseAreOffered)
{
    ASSERT_FALSE(home.sqlite("create table customers (id integer, surname text);").isNull())
        << "sqlite3 could not make the database";
    vorn = desktop.startVorn(home.path(), {home.documentPath()});
    documentWindow = desktop.waitForWindow("demo\\.sql", startMs);
    ASSERT_NE(documentWindow, 0u);
    ASSERT_TRUE(desktop.focus(documentWindow));

    typeAndWaitForPopup("select * from cust");
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(!popupShown());
    expectSaved("select * from customers");

    popup = 0;
    typeAndWaitForPopup("select * from customers where surn");
    ASSERT_TRUE(desktop.key("Return"));
    ASSERT_WAIT_FOR(!popupShown());
    expectSaved("select * from customers where surname");
}

} // namespace
