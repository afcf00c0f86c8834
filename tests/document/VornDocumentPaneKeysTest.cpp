// Keys of the panes of a document window: Ctrl+Alt+E brings the keyboard back to the SQL editor from
// the browser's search field, and shows a hidden editor first; F9 hides and shows the browser.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserViewController.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "resultset/ResultsetViewController.h"
#include "window/ContentSplitView.h"
#include "window/MainSplitView.h"
#include "window/VornTabbedWindowController.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class VornDocumentPaneKeysTest : public ::testing::Test, protected DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        ASSERT_TRUE(folder.isValid());
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
        ASSERT_NO_FATAL_FAILURE(connectTo(sqliteTarget(folder))); // the browser works once connected
        window->window()->activateWindow();
        ASSERT_WAIT_FOR(QApplication::activeWindow() == window->window());
        if (!window->contentSplitView()->viewAEnabled())
            window->contentSplitView()->setViewAEnabled(true);
        ASSERT_WAIT_FOR(!window->contentSplitView()->isAnimating());
    }

    void TearDown() override { closeDocumentWindow(); }

    QWidget *focused() const { return QApplication::focusWidget(); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(VornDocumentPaneKeysTest, CtrlAltEBringsTheKeyboardBackToTheEditor)
{
    auto *browser =
        qobject_cast<BrowserViewController *>(window->pane(VornTabbedWindowController::Pane::Browser));
    ASSERT_NE(browser, nullptr);
    if (!window->mainSplitView()->viewAEnabled())
        window->mainSplitView()->setViewAEnabled(true, false);
    QLineEdit *search = browser->searchField();
    ASSERT_TRUE(search->isVisible());
    search->setFocus();
    ASSERT_WAIT_FOR(focused() == search);
    QTest::keyClick(search, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_WAIT_FOR(focused() == editor->sqlTextView());
    EXPECT_TRUE(search->text().isEmpty()) << "the key typed nothing into the search";

    // From a hidden editor: it shows, then has the keyboard.
    search->setFocus();
    ASSERT_WAIT_FOR(focused() == search);
    window->contentSplitView()->setViewAEnabled(false, false);
    QTest::keyClick(search, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(window->contentSplitView()->viewAEnabled());
    ASSERT_WAIT_FOR(focused() == editor->sqlTextView());
}

// F9 hides and shows the browser panel from anywhere in the window, without the Super key the desktop
// keeps for itself.
TEST_F(VornDocumentPaneKeysTest, F9HidesAndShowsTheBrowserPanel)
{
    if (!window->mainSplitView()->viewAEnabled())
        window->mainSplitView()->setViewAEnabled(true, false);
    editor->sqlTextView()->setFocus();
    ASSERT_WAIT_FOR(focused() == editor->sqlTextView());
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        ASSERT_WAIT_FOR(!window->mainSplitView()->isAnimating());
        QTest::keyClick(editor->sqlTextView(), Qt::Key_F9);
        ASSERT_WAIT_FOR(!window->mainSplitView()->isAnimating()); // a hidden pane goes once it slid out
        EXPECT_EQ(window->mainSplitView()->viewAEnabled(), shown);
    }
    EXPECT_EQ(editor->sqlTextView()->textStorage()->string(), "") << "the key typed nothing";
}
