/*
 * Serves the program icon from shipped square PNGs: pixmap and paint ask shipped for the smallest
 * shipped side at least as large as the request, load each file into read_ the first time, and
 * scale it to the exact size.
 */
#include "app/ApplicationIconEngine.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace
{
constexpr std::array shippedSides{16, 24, 32, 48, 64, 128, 256, 512};
constexpr int largestListedSide = 128;
} // namespace

QPixmap ApplicationIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (size.isEmpty())
        return {};
    const QPixmap &source = shipped(std::max(size.width(), size.height()));
    if (source.isNull() || source.size() == size)
        return source;
    return source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void ApplicationIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The rect is in device-independent pixels: at a ratio of 2, a 32×32 rect asks for a 64×64
    // pixmap, which the ratio draws back at 32×32.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QList<QSize> ApplicationIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (int side : shippedSides) {
        // Sides 256 and 512 are left out, so six sizes are listed though all eight can be drawn.
        if (side <= largestListedSide)
            sizes.append(QSize(side, side));
    }
    return sizes;
}

QIconEngine *ApplicationIconEngine::clone() const
{
    return new ApplicationIconEngine(*this);
}

QString ApplicationIconEngine::key() const
{
    return QStringLiteral("ApplicationIconEngine");
}

const QPixmap &ApplicationIconEngine::shipped(int side)
{
    const auto fits =
        std::find_if(shippedSides.begin(), shippedSides.end(), [side](int s) { return s >= side; });
    // Example: side 40 finds 48; side 600 finds none and takes 512, which pixmap then scales up.
    const int chosen = fits == shippedSides.end() ? shippedSides.back() : *fits;
    auto it = read_.find(chosen);
    // A missing resource caches a null pixmap, which pixmap returns as it is.
    if (it == read_.end())
        it = read_.insert(chosen, QPixmap(QStringLiteral(":/app/icons/vorn-%1.png").arg(chosen)));
    return *it;
}
