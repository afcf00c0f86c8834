#include "window/DocumentWindowPlacement.h"

#include "kit/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{

constexpr int WideScreen = 1280;
constexpr int WideWindowWidth = 1100;
constexpr int CascadeRight = 20;
constexpr int CascadeUp = 36;

} // namespace

int DocumentWindowPlacement::adjustedWindowWidth(int screenWidth, int windowWidth)
{
    return screenWidth >= WideScreen && windowWidth == DefaultSize.width() ? WideWindowWidth : windowWidth;
}

QSize DocumentWindowPlacement::firstWindowSize(const QSize &available)
{
    // Three quarters of a large screen's width and four fifths of its height, so that the grid and the
    // editor have room; never smaller than the default, nor larger than the screen.
    const QSize suited(
        std::max(adjustedWindowWidth(available.width(), DefaultSize.width()), available.width() * 3 / 4),
        std::max(DefaultSize.height(), available.height() * 4 / 5));
    return suited.boundedTo(available);
}

std::optional<QPoint> DocumentWindowPlacement::cascadeTopLeft(const QList<QRect> &others, const QSize &size,
                                                              const QRect &available)
{
    if (others.isEmpty())
        return std::nullopt;
    // The rightmost left edge and the lowest bottom edge of the other windows.
    int x = others.first().x();
    int bottom = others.first().bottom();
    for (const QRect &r : others) {
        x = std::max(x, r.x());
        bottom = std::max(bottom, r.bottom());
    }
    if (x == 0)
        return std::nullopt;
    // Cascading up from the lowest window would put a tall window's title bar above the screen, out of
    // the user's reach: the window stays on the available area, its top-left corner first.
    const int left =
        std::max(available.left(), std::min(x + CascadeRight, available.right() - size.width() + 1));
    const int top = std::max(available.top(), std::min(bottom - CascadeUp - size.height() + 1,
                                                       available.bottom() - size.height() + 1));
    return QPoint(left, top);
}

void DocumentWindowPlacement::place(QWidget *window, const QList<QRect> &others)
{
    window->resize(DefaultSize);
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    window->resize(firstWindowSize(available.size()));
    const std::optional<QPoint> cascaded = cascadeTopLeft(others, window->frameGeometry().size(), available);
    // A window larger than a small screen's area is made to fit it, title bar in reach.
    ScreenPlacement::placeOnScreen(window, cascaded ? *cascaded
                                                    : available.center() -
                                                          QPoint(window->width() / 2, window->height() / 2));
}
