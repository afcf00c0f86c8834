#pragma once

#include <QHash>
#include <QIconEngine>
#include <QPixmap>

// The program's icon, read from the shipped PNG of the nearest size at or above the one asked for,
// and only once asked for. It lists only the sizes a window manager shows (title bars, task
// switchers): X hands every listed size to the window manager with each window, and decoding and
// sending the largest ones cost a start more than everything else before its first window.
class ApplicationIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    const QPixmap &shipped(int side);

    QHash<int, QPixmap> read_;
};
