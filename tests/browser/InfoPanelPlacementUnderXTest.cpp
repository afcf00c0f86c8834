// Floating info panels (an object's info, a management session's) on a real desktop with openbox:
// wherever the document asks for one, and however far a cascade of them walks, each opens wholly on
// the screen's available area, title bar included.
#include "DesktopChild.h"
#include "FakeVornInfoClient.h"
#include "FakeVornRootClient.h"
#include "WaitFor.h"

#include "browser/IndependentInfoColumnViewController.h"
#include "browser/InfoController.h"
#include "kit/AdvancedWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(InfoPanelPlacementUnderX, APanelOpensWhollyOnTheScreen)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    AdvancedWindow document; // the program's document window, framed by the window manager
    document.resize(600, 400);
    document.show();
    ASSERT_WAIT_FOR(document.isVisible() && document.frameGeometry() != document.geometry());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto root = std::make_shared<FakeVornRootClient>();
    auto info = std::make_shared<FakeVornInfoClient>();
    info->generic = {{"name", "EMP"}, {"type", "TABLE"}, {"subtype", "table"}};
    root->browserClient->describe = [info](const QString &, const QString &, const QString &) {
        return info;
    };
    // Beside a maximised window's right edge, past the bottom, and where a cascade up and left ends.
    for (const QPoint origin :
         {QPoint(screen.right() - 20, 200), QPoint(300, screen.bottom() - 50), QPoint(-80, -160)}) {
        SCOPED_TRACE(QString("%1,%2").arg(origin.x()).arg(origin.y()).toStdString());
        auto controller = std::make_shared<InfoController>(root);
        controller->resetInfoUsingBrowserElementColumns(
            std::make_shared<BrowserElement>("EMP", "HR", "TABLE", BrowserElement::Table), std::nullopt);
        auto panel = IndependentInfoColumnViewController::create(controller, nullptr);
        panel->showWithSuggestedOrigin(origin);
        QWidget *window = panel->panel();
        ASSERT_WAIT_FOR(window->isVisible() && window->frameGeometry() != window->geometry());
        // The window manager may place it once more before it settles; it must end on the screen.
        VORN_WAIT_UNTIL(screen.contains(window->frameGeometry()), 3000);
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        panel->performCloseTab(nullptr);
        ASSERT_WAIT_FOR(!panel->panel());
    }
}
