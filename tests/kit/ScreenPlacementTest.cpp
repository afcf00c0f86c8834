// Windows kept wholly on the screen's available area, on a real desktop with openbox (its title bars
// and borders, a panel-sized screen) and in the arithmetic itself.
#include "DesktopChild.h"
#include "WaitFor.h"

#include "kit/AdvancedWindow.h"
#include "kit/DocumentAlertSheet.h"
#include "kit/ScreenPlacement.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

// A window opened beside another (the query history beside its document window) goes to its right,
// else to its left, level with its top. Without room on either side it covers the other's lower left
// corner as little as it can, never its toolbar and never its right side where the info column stands.
TEST(ScreenPlacement, BesideAnotherWindow)
{
    const QRect area(0, 30, 1920, 1050);
    const QSize size(620, 520);
    const struct {
        QRect anchor;
        int contentTop;
        QPoint placed;
    } cases[] = {
        {{100, 100, 1000, 700}, 180, {1100, 100}}, // room on the right
        {{700, 100, 1200, 700}, 180, {80, 100}},   // room on the left only
        {{240, 123, 1440, 864}, 210, {0, 467}},    // a first window, centred: sticks out to the left
        {{0, 30, 1920, 1050}, 110, {0, 560}},      // a full-screen window: over its lower left corner
        {{0, 30, 1920, 500}, 110, {0, 110}},       // a low window: under its toolbar all the same
        {{100, 800, 1000, 700}, 880, {1100, 560}}, // low on the screen: kept on it
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScreenPlacement::beside(c.anchor, size, area, c.contentTop), c.placed)
            << c.anchor.x() << "," << c.anchor.y();
}

TEST(ScreenPlacement, AFrameIsMovedAndIfNeedBeShrunkOntoTheArea)
{
    const QRect area(0, 30, 1000, 700); // a desktop panel above
    const struct {
        QRect frame;
        QSize minimum;
        QRect placed;
    } cases[] = {
        {{100, 100, 300, 200}, {}, {100, 100, 300, 200}},         // inside: left alone
        {{900, 650, 300, 200}, {}, {700, 530, 300, 200}},         // past the bottom-right corner
        {{-50, 0, 300, 200}, {}, {0, 30, 300, 200}},              // above and left of the area
        {{200, 100, 1200, 900}, {}, {0, 30, 1000, 700}},          // larger than the area
        {{200, 100, 1200, 900}, {1100, 100}, {0, 30, 1100, 700}}, // cannot shrink: the left edge shows
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1,%2 %3x%4")
                         .arg(c.frame.x())
                         .arg(c.frame.y())
                         .arg(c.frame.width())
                         .arg(c.frame.height())
                         .toStdString());
        EXPECT_EQ(ScreenPlacement::fitted(c.frame, area, c.minimum), c.placed);
    }
}

namespace
{

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window with the frame the window manager put around it, as the window system tells it now.
// QWidget::frameGeometry() is a copy Qt refreshes only when the widget moves or resizes: a dialog the
// window manager frames where it stands (its client area stays put) can keep the copy taken before
// it had a frame, so that one can neither tell that the window is framed nor where its title bar is.
QRect frameOf(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameGeometry() : window.frameGeometry();
}

// Once the window manager has framed the window.
void waitUntilFramed(const QWidget &window)
{
    ASSERT_WAIT_FOR(window.isVisible() && frameOf(window) != window.geometry());
}

} // namespace

// A panel asked for at the screen's edges or beyond (a cascade of panels walks up and left), and a
// question sheet on the panel at the corner: all wholly on the screen, title bars included.
TEST(ScreenPlacementUnderX, PanelsAndTheirSheetsOpenWhollyOnTheScreen)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop;
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    AdvancedWindow main; // a framed window of the program, as the document window is
    main.resize(600, 400);
    main.show();
    ASSERT_NO_FATAL_FAILURE(waitUntilFramed(main));
    const QRect screen = available();
    for (const QPoint origin : {QPoint(-120, -60), QPoint(screen.right() - 30, screen.bottom() - 30),
                                QPoint(screen.right() + 200, 40)}) {
        SCOPED_TRACE(QString("%1,%2").arg(origin.x()).arg(origin.y()).toStdString());
        QWidget panel(nullptr, Qt::Tool);
        panel.setWindowTitle(QStringLiteral("EMP"));
        panel.resize(250, 400);
        ScreenPlacement::placeOnScreen(&panel, origin);
        panel.show();
        ASSERT_NO_FATAL_FAILURE(waitUntilFramed(panel));
        ASSERT_WAIT_FOR(screen.contains(frameOf(panel)));

        int answered = -1;
        QMessageBox *sheet =
            DocumentAlertSheet::begin(&panel, "Kill the session?", "Its query stops.", {"Kill", "Cancel"}, 1,
                                      [&](int index) { answered = index; });
        ASSERT_NO_FATAL_FAILURE(waitUntilFramed(*sheet));
        // The frame's margins can come a moment before the window manager's position does.
        ASSERT_WAIT_FOR(screen.contains(frameOf(*sheet)));
        sheet->reject();
        ASSERT_WAIT_FOR(answered == 1);
    }
}

// A document window larger than a small screen's area fits it, with its title bar in reach.
TEST(ScreenPlacementUnderX, AWindowLargerThanTheScreenIsMadeToFit)
{
    if (!DesktopChild::isChild()) {
        XvfbDesktop desktop(XvfbDesktop::Options{.screen = {800, 600}});
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        EXPECT_TRUE(DesktopChild::runCurrentTestOn(desktop));
        return;
    }
    AdvancedWindow window;
    window.setCentralWidget(new QPlainTextEdit);
    window.resize(1100, 700);
    const QRect screen = available();
    ScreenPlacement::placeOnScreen(&window, screen.center() - QPoint(550, 350));
    window.show();
    ASSERT_NO_FATAL_FAILURE(waitUntilFramed(window));
    ASSERT_WAIT_FOR(screen.contains(frameOf(window)));
    EXPECT_GE(frameOf(window).top(), screen.top());
}
