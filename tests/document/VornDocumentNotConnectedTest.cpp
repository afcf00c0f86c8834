// A tab that is not connected offers Connect where a user looks for it: the status bar's connection
// button and the tab's context menu open the connection panel, on the tab's own window.
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "document/StatusManagerViewController.h"
#include "document/StatusManagerViewPart.h"
#include "document/VornDocument.h"
#include "window/PaneViewController.h"
#include "window/VornTabbedWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class VornDocumentNotConnectedTest : public ::testing::Test, protected DocumentWindowFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openDocumentWindow()); }
    void TearDown() override { closeDocumentWindow(); }

    // The connection panel shown on the document's window, if any.
    QDialog *panel() const
    {
        for (QDialog *dialog : window->window()->findChildren<QDialog *>())
            if (dialog->isVisible() && dialog->windowTitle() == "Connect")
                return dialog;
        return nullptr;
    }
};

} // namespace

TEST_F(VornDocumentNotConnectedTest, StatusBarButtonOpensTheConnectionPanel)
{
    auto *bar =
        window->pane(VornTabbedWindowController::Pane::Status)->findChild<StatusManagerViewController *>();
    ASSERT_NE(bar, nullptr);
    QAbstractButton *button = bar->connectView()->findChild<QAbstractButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), "Not connected, click to (re)connect");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_WAIT_FOR(panel() != nullptr);
    panel()->reject();
}

TEST_F(VornDocumentNotConnectedTest, TabContextMenuOffersConnect)
{
    std::unique_ptr<QMenu> menu(window->tabWantsContextMenu(0));
    ASSERT_NE(menu, nullptr);
    QAction *connect = nullptr;
    for (QAction *item : menu->actions())
        if (item->text() == "Connect…")
            connect = item;
    ASSERT_NE(connect, nullptr);
    EXPECT_TRUE(connect->isEnabled());
    connect->trigger();
    ASSERT_WAIT_FOR(panel() != nullptr);
    panel()->reject();
}
