/*
 * Sends a _NET_WM_PING client message to a window over its own XCB connection and polls that
 * connection for the matching answer on the root window while the event loop runs. The constructor
 * connects, looks up the two atoms and selects structure events on the root; answered() then needs
 * the connection and both atoms, and gives each ping a fresh token.
 */
#include "WindowPing.h"

#include "WaitFor.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace
{
quint32 internedAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // 0 when the server gave no reply; answered() then refuses to ping.
    const quint32 atom = reply ? reply->atom : 0;
    free(reply);
    return atom;
}
} // namespace

WindowPing::WindowPing(const QString &display)
{
    connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    protocols_ = internedAtom(connection_, "WM_PROTOCOLS");
    ping_ = internedAtom(connection_, "_NET_WM_PING");
    // The answer goes to the root window, for whoever watches the root itself (as Qt sends it) or its
    // children (as the protocol has it).
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

WindowPing::~WindowPing()
{
    xcb_disconnect(connection_);
}

bool WindowPing::answered(quint64 window, int timeoutMs)
{
    if (xcb_connection_has_error(connection_) || !protocols_ || !ping_)
        return false;
    // A fresh token per ping, so a late answer to an earlier, timed-out ping is not taken for this
    // one.
    const quint32 token = ++lastToken_;
    xcb_client_message_event_t ping = {};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = xcb_window_t(window);
    ping.type = protocols_;
    ping.data.data32[0] = ping_;
    ping.data.data32[1] = token;
    ping.data.data32[2] = xcb_window_t(window);
    // With no event mask the message goes to the client that created the window.
    xcb_send_event(connection_, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&ping));
    xcb_flush(connection_);
    bool arrived = false;
    VORN_WAIT_UNTIL(arrived = answerArrived(token), timeoutMs);
    return arrived;
}

bool WindowPing::answerArrived(quint32 token)
{
    bool arrived = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        // The top bit only marks an event sent by another client, as answers are.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            arrived = arrived || (message->type == protocols_ && message->data.data32[0] == ping_ &&
                                  message->data.data32[1] == token);
        }
        free(event);
    }
    return arrived;
}
