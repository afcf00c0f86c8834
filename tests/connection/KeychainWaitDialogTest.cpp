// Where the keyboard goes when a keyring wait ends.
#include "connection/KeychainWaitDialog.h"

#include "WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// A restored tab: the wait starts over its window, the Connect panel opens over that window meanwhile,
// and the desktop's keyring prompt takes the keyboard and closes. The keyboard then belongs in the panel
// in front, not in the window it blocks.
TEST(KeychainWaitDialogTest, TheKeyboardGoesToThePanelInFrontOfTheUsersWindow)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    KeychainWaitDialog wait;
    wait.show(10, [] {});
    ASSERT_TRUE(wait.dialog());
    QDialog panel(&window, Qt::Sheet | Qt::Dialog);
    panel.setWindowModality(Qt::WindowModal);
    panel.open();

    QWidget prompt;
    prompt.show();
    prompt.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt));
    prompt.close();

    wait.hide();
    VORN_WAIT_UNTIL(QApplication::activeWindow() == &panel, 5000);
    EXPECT_EQ(QApplication::activeWindow(), &panel);
}

} // namespace
