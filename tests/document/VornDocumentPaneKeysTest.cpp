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

class VornDocumentPaneKeysTest : public SqliteDocumentTest
{
protected:
    void afterOpening() override
    {
        ASSERT_NO_FATAL_FAILURE(connectTo(sqliteTarget(folder))); // the browser works once connected
        window->window()->activateWindow();
        ASSERT_WAIT_FOR(QApplication::activeWindow() == window->window());
        if (!window->contentSplitView()->viewAEnabled())
            window->contentSplitView()->setViewAEnabled(true);
        ASSERT_WAIT_FOR(!window->contentSplitView()->isAnimating());
    }

    QWidget *focused() const { return QApplication::focusWidget(); }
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

// F6 and Shift+F6 go from pane to pane in the window's order (browser, editor, grid, info column), also
// out of the SQL editor, whose Tab indents; Tab leaves the browser for the editor and the grid for the
// info column, never through the toolbar.
TEST_F(VornDocumentPaneKeysTest, F6AndTabGoFromPaneToPaneInOrder)
{
    using Pane = VornTabbedWindowController::Pane;
    if (!window->mainSplitView()->viewAEnabled())
        window->mainSplitView()->setViewAEnabled(true, false);
    if (!window->mainSplitView()->viewBEnabled())
        window->mainSplitView()->setViewBEnabled(true, false);
    window->setResultsetView();
    ASSERT_WAIT_FOR(!window->mainSplitView()->isAnimating());
    const QList<QWidget *> panes{window->pane(Pane::Browser)->view(), window->pane(Pane::SqlEditor)->view(),
                                 window->contentSplitView()->contentView(),
                                 window->pane(Pane::InfoColumn)->view()};
    auto paneOfKeyboard = [&] {
        for (int i = 0; i < panes.size(); ++i)
            if (focused() && (focused() == panes[i] || panes[i]->isAncestorOf(focused())))
                return i;
        return -1;
    };
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, int times) {
        QList<int> visited;
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(focused(), key, modifiers);
            visited << paneOfKeyboard();
        }
        return visited;
    };
    editor->sqlTextView()->setFocus();
    ASSERT_WAIT_FOR(focused() == editor->sqlTextView());
    EXPECT_EQ(press(Qt::Key_F6, Qt::NoModifier, 4), (QList<int>{2, 3, 0, 1}));
    EXPECT_EQ(focused(), editor->sqlTextView()) << "the editor has the keyboard where it was";
    EXPECT_EQ(press(Qt::Key_F6, Qt::ShiftModifier, 4), (QList<int>{0, 3, 2, 1}));
    EXPECT_EQ(editor->sqlTextView()->textStorage()->string(), "") << "the keys typed nothing";

    // Tab from the browser's search field: through the browser, then into the editor.
    auto *browser = qobject_cast<BrowserViewController *>(window->pane(Pane::Browser));
    browser->searchField()->setFocus();
    ASSERT_WAIT_FOR(focused() == browser->searchField());
    QList<int> tabbed;
    for (int i = 0; i < 10 && (tabbed.isEmpty() || tabbed.last() == 0); ++i)
        tabbed = press(Qt::Key_Tab, Qt::NoModifier, 1);
    EXPECT_EQ(tabbed, QList<int>{1});
    // Tab from the grid goes on to the info column.
    ASSERT_EQ(tabbed = press(Qt::Key_F6, Qt::NoModifier, 1), QList<int>{2});
    for (int i = 0; i < 10 && (tabbed.isEmpty() || tabbed.last() == 2); ++i)
        tabbed = press(Qt::Key_Tab, Qt::NoModifier, 1);
    EXPECT_EQ(tabbed, QList<int>{3});
}
