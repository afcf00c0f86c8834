#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

struct xcb_connection_t;

// When top-level windows appear on an X display: a client of its own that hears every map of a
// root window's child as the server makes it, with the wall-clock time it heard it and the window's
// title then. It listens on a thread of its own, so that the time is not late by whatever the
// caller's thread does meanwhile. Under a window manager the child mapped is the frame it put
// around the program's window (the moment the user can see it); the map is told as the program's
// window, whose title it has.
class WindowMaps
{
public:
    struct Map {
        quint32 window = 0;
        QString title;
        QDateTime at;
    };

    explicit WindowMaps(const QString &display);
    ~WindowMaps();
    WindowMaps(const WindowMaps &) = delete;
    WindowMaps &operator=(const WindowMaps &) = delete;

    bool isValid() const { return connection_ != nullptr; }
    // The maps heard since the last clear, oldest first.
    QList<Map> maps() const;
    void clear();

private:
    void listen();
    void readEvents();
    QString title(quint32 window) const;

    xcb_connection_t *connection_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread listener_;
    mutable std::mutex mutex_;
    QList<Map> maps_;
    QHash<quint32, quint32> clientOfFrame_; // the listener's own
};
