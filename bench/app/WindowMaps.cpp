/*
 * Watches an X display for top-level window maps on a client connection of its own. The
 * constructor connects, asks the root window for substructure notices and starts a listener
 * thread. That thread drains queued events, then waits on the socket for at most 50 ms, so it sees
 * a stop request soon. Reparent notices pair each frame with its client, map notices are recorded
 * with the time heard and the client's title, and destroy notices drop pairings. The caller's
 * thread reads or resets the recorded maps under the same mutex the listener appends under.
 */
#include "WindowMaps.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Caps each wait on the socket, so the destructor's join lasts at most about this long after the
// stop flag is set.
constexpr int stopCheckMs = 50;

// Costs one round trip to the server; gives XCB_ATOM_NONE when no reply comes, and the reply xcb
// allocates is released with free.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t answer = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return answer;
}

// Reads at most 1024 four-byte units (4096 bytes); only an 8-bit property is taken as text, and
// anything else or a missing reply gives an empty string.
QString property(xcb_connection_t *connection, quint32 window, xcb_atom_t name, xcb_atom_t type)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr);
    QString text;
    if (reply && reply->format == 8)
        text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}
} // namespace

WindowMaps::WindowMaps(const QString &display)
{
    // xcb_connect returns a connection object even on failure, which still has to be disconnected;
    // connection_ then stays null, isValid() is false and no listener starts.
    xcb_connection_t *connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    // Only the first screen's root is watched.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Substructure notification on the root delivers the map, reparent and destroy notices of its
    // direct children, which are the top-level windows and frames.
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &events);
    // Sends the request before the listener starts, so no early map is missed.
    xcb_flush(connection_);
    listener_ = std::thread([this] { listen(); });
}

WindowMaps::~WindowMaps()
{
    // The stop flag is set and the thread joined before disconnecting, so the listener never uses
    // a closed connection.
    stopping_ = true;
    if (listener_.joinable())
        listener_.join();
    if (connection_)
        xcb_disconnect(connection_);
}

QList<WindowMaps::Map> WindowMaps::maps() const
{
    std::lock_guard lock(mutex_);
    return maps_;
}

void WindowMaps::clear()
{
    std::lock_guard lock(mutex_);
    maps_.clear();
}

void WindowMaps::listen()
{
    pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stopping_ && !xcb_connection_has_error(connection_)) {
        // Drains events xcb has already buffered before waiting, since poll only wakes for bytes
        // still on the socket.
        readEvents();
        ::poll(&socket, 1, stopCheckMs);
    }
}

void WindowMaps::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        // Stamped before the title round trip, so the time is not delayed by it.
        const QDateTime heard = QDateTime::currentDateTime();
        // The high bit only marks events sent by another client, so masking it treats those alike.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY) {
            // A window manager takes the program's window into a frame of its own before it maps it.
            const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            clientOfFrame_.insert(reparent->parent, reparent->window);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            // Menus and tool tips map themselves past any window manager; they are no window.
            if (!map->override_redirect) {
                // A frame's map is recorded as its client's; a window with no known client stands
                // for itself.
                const quint32 window = clientOfFrame_.value(map->window, map->window);
                const QString name = title(window);
                // Locked only around the append, so reading the title never blocks maps() or
                // clear().
                std::lock_guard lock(mutex_);
                maps_.append({window, name, heard});
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            clientOfFrame_.remove(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        }
        std::free(event);
    }
}

QString WindowMaps::title(quint32 window) const
{
    const QString name =
        property(connection_, window, atom(connection_, "_NET_WM_NAME"), atom(connection_, "UTF8_STRING"));
    // Falls back to the older WM_NAME when _NET_WM_NAME is missing or not 8-bit text.
    return name.isEmpty() ? property(connection_, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
}
