#pragma once

#include <QDateTime>
#include <QList>
#include <QSocketNotifier>
#include <QString>

#include <memory>

struct xcb_connection_t;

// When top-level windows appear on an X display: a client of its own that hears every map of a
// root window's child as the server makes it, with the wall-clock time it heard it. Without a
// window manager the program's own window is that child, so the time is when the user could see it.
class WindowMaps
{
public:
    struct Map {
        quint32 window = 0;
        QDateTime at;
    };

    explicit WindowMaps(const QString &display);
    ~WindowMaps();
    WindowMaps(const WindowMaps &) = delete;
    WindowMaps &operator=(const WindowMaps &) = delete;

    bool isValid() const { return connection_ != nullptr; }
    // The maps heard since the last clear, oldest first.
    const QList<Map> &maps() const { return maps_; }
    void clear() { maps_.clear(); }
    // The window's title as it is now; empty once it is gone.
    QString title(quint32 window) const;

private:
    void readEvents();

    xcb_connection_t *connection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    QList<Map> maps_;
};
