#pragma once

// Tells when a program on an X display has handled every event it was sent so far. The window
// manager's ping (_NET_WM_PING) goes to one of the program's windows behind those events, and the
// program answers it only once it has handled what came before: pointer moves that start a drag or
// hover a drop target, for one. Qt programs answer it by themselves.
#include <QString>
#include <QtGlobal>

#include <memory>

struct xcb_connection_t;

class WindowPing
{
public:
    explicit WindowPing(const QString &display);
    ~WindowPing();
    WindowPing(const WindowPing &) = delete;
    WindowPing &operator=(const WindowPing &) = delete;

    // Whether the program that owns the window answered a ping within the time.
    bool answered(quint64 window, int timeoutMs);

private:
    bool answerArrived(quint32 token);

    xcb_connection_t *connection_ = nullptr;
    quint32 root_ = 0;
    quint32 protocols_ = 0;
    quint32 ping_ = 0;
    quint32 lastToken_ = 0;
};
