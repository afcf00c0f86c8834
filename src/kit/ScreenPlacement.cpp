#include "kit/ScreenPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{

QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

bool isFramed(const QWidget *window)
{
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

// The frame a window will get: its own once it has one, else that of another framed window of the
// program (the window manager frames them alike).
QMargins expectedFrameMargins(const QWidget *window)
{
    if (isFramed(window))
        return frameMargins(window);
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && isFramed(other) && !(other->windowFlags() & Qt::FramelessWindowHint))
            return frameMargins(other);
    }
    return {};
}

QRect availableAt(const QPoint &point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The point is where the frame's top-left corner goes, as for QWidget::move.
void placeFrame(QWidget *window, const QPoint &suggestedTopLeft)
{
    const QRect available = availableAt(suggestedTopLeft);
    if (available.isEmpty())
        return;
    const QMargins margins = expectedFrameMargins(window);
    const QRect frame(suggestedTopLeft, window->size().grownBy(margins));
    const QRect placed = ScreenPlacement::fitted(frame, available, window->minimumSize().grownBy(margins));
    if (placed.size() != frame.size())
        window->resize(placed.size().shrunkBy(margins));
    window->move(placed.topLeft());
}

// Once the window manager has framed the window, its real frame is known: put it right once more,
// unless its owner has given it another size meanwhile (a restored layout, say).
class FramedPlacement : public QObject
{
public:
    explicit FramedPlacement(QWidget *window) : QObject(window), window_(window), placedSize_(window->size())
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool changed =
            event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show;
        if (watched == window_ && changed && isFramed(window_)) {
            window_->removeEventFilter(this);
            const QRect available = availableAt(window_->frameGeometry().center());
            if (window_->size() == placedSize_ && !available.contains(window_->frameGeometry()))
                placeFrame(window_, window_->pos());
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QSize placedSize_;
};

} // namespace

QPoint ScreenPlacement::beside(const QRect &anchor, const QSize &size, const QRect &available,
                               int coveredFrom)
{
    const auto onArea = [&](int top) {
        return std::clamp(top, available.top(),
                          std::max(available.top(), available.bottom() - size.height() + 1));
    };
    if (anchor.right() + size.width() <= available.right())
        return {anchor.right() + 1, onArea(anchor.top())};
    if (anchor.left() - size.width() >= available.left())
        return {anchor.left() - size.width(), onArea(anchor.top())};
    return {available.left(), onArea(std::max(coveredFrom, anchor.bottom() - size.height() + 1))};
}

QRect ScreenPlacement::fitted(const QRect &frame, const QRect &available, const QSize &minimumFrameSize)
{
    QRect placed = frame;
    placed.setWidth(std::max(std::min(frame.width(), available.width()), minimumFrameSize.width()));
    placed.setHeight(std::max(std::min(frame.height(), available.height()), minimumFrameSize.height()));
    // Right and bottom first, so that a window larger than the area keeps its title bar in reach.
    placed.moveLeft(std::min(placed.left(), available.right() - placed.width() + 1));
    placed.moveTop(std::min(placed.top(), available.bottom() - placed.height() + 1));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    return placed;
}

void ScreenPlacement::placeOnScreen(QWidget *window, const QPoint &suggestedTopLeft)
{
    placeFrame(window, suggestedTopLeft);
    if (!isFramed(window))
        new FramedPlacement(window);
}
