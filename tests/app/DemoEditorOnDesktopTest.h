#pragma once

// The real program on a private X desktop with openbox, showing the demo document connected to its
// SQLite file, with the keyboard in its window. What the editor holds is read from the saved document.
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <gtest/gtest.h>

class DemoEditorOnDesktopTest : public ::testing::Test
{
protected:
    static constexpr int startMs = 90000;

    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        const QString made = home.make("demo", "Demo");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        desktop.startVorn(home.path(), {home.documentPath()});
        window = desktop.waitForWindow("demo\\.sql", startMs);
        ASSERT_NE(window, 0u);
        VORN_WAIT_UNTIL(home.logsHold("Connected with demo.db"), startMs);
        ASSERT_TRUE(home.logsHold("Connected with demo.db"));
        ASSERT_TRUE(desktop.focus(window));
    }

    // Replaces the editor's text by typing.
    void typeText(const QString &text)
    {
        ASSERT_TRUE(desktop.key("ctrl+alt+e ctrl+a"));
        ASSERT_TRUE(desktop.type(text));
    }

    // Saves and waits for the saved text.
    void expectSaved(const QString &text)
    {
        ASSERT_TRUE(desktop.key("ctrl+s"));
        VORN_WAIT_UNTIL(ProgramHome::savedSql(home.documentPath()) == text, 10000);
        EXPECT_EQ(ProgramHome::savedSql(home.documentPath()), text);
    }

    QString title() const { return desktop.windowName(window); }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    quint64 window = 0;
};
