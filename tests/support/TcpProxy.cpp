/*
 * Forwards TCP connections from a loopback port that the system picks to a fixed IPv4 target, on
 * one background thread that polls the listener and both sockets of every link, waking at least
 * every 10 ms. Tests steer it with flags and asked/done counters: stall stops carrying bytes on
 * all links, holdOpenConnections stops carrying on the links open at that moment, resume lifts
 * both, and cut resets every link. holdOpenConnections and cut block until the thread has applied
 * the order at the top of a loop turn, or five seconds pass.
 */
#include "TcpProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{

// How long one poll waits before the loop looks at its orders again.
constexpr int pollMilliseconds = 10;
// Bytes held per direction before the proxy stops reading from the sender.
constexpr size_t bufferLimit = 1 << 20;

// One client connection and its connection to the server, with the bytes on their way.
struct Link {
    int client = -1;
    int server = -1;
    std::string toServer;
    std::string toClient;
    bool closed = false;
    // Polled with no events until a resume releases it.
    bool held = false;
};

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void reset(int fd)
{
    if (fd < 0)
        return;
    // Linger on with zero time makes close discard unsent data and send a reset, so both ends see
    // an abrupt failure rather than an end of stream.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
}

// A blocking connect on the proxy thread, so a slow target delays every link meanwhile; address is
// already in network byte order, only the port is converted.
int connectTo(quint32 address, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Reads what the socket has into the buffer; false once the peer has gone.
bool receive(int fd, std::string &buffer)
{
    char chunk[65536];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
        buffer.append(chunk, size_t(n));
        return true;
    }
    // Zero means the peer closed; a would-block or interrupted read loses nothing, any other error
    // ends the link.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// Writes what the socket takes from the buffer; false once the peer has gone.
bool send(int fd, std::string &buffer)
{
    // MSG_NOSIGNAL makes writing to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t n = ::send(fd, buffer.data(), buffer.size(), MSG_NOSIGNAL);
    if (n >= 0) {
        // A partial write keeps the unsent tail for the next POLLOUT.
        buffer.erase(0, size_t(n));
        return true;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

short interest(const std::string &incoming, const std::string &outgoing)
{
    short events = 0;
    // Backpressure: once toServer holds 1 MiB, the client is not read until the server has taken
    // some of it.
    if (incoming.size() < bufferLimit)
        events |= POLLIN;
    if (!outgoing.empty())
        events |= POLLOUT;
    return events;
}

// Carries bytes on one side of a link as far as poll said it can.
bool serve(int fd, short revents, std::string &incoming, std::string &outgoing)
{
    if ((revents & POLLIN) && !receive(fd, incoming))
        return false;
    if ((revents & POLLOUT) && !send(fd, outgoing))
        return false;
    // A hangup that still has data to read keeps the link so the data is read first; errors and
    // invalid descriptors end it.
    return !(revents & (POLLERR | POLLNVAL)) && !((revents & POLLHUP) && !(revents & POLLIN));
}

} // namespace

TcpProxy::TcpProxy(const QString &targetAddress, const QString &targetPort)
{
    ::inet_pton(AF_INET, targetAddress.toLatin1().constData(), &targetAddress_);
    targetPort_ = targetPort.toUShort();
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left zero so the system chooses one, which getsockname then reads back; on any
    // failure no thread starts.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    setNonBlocking(listener_);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy()
{
    // The loop notices within one poll interval; the listener closes only after the join because
    // the thread polls it.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void TcpProxy::stall()
{
    stalled_ = true;
}

void TcpProxy::holdOpenConnections()
{
    std::unique_lock lock(mutex_);
    // Orders are numbered and the thread marks all outstanding ones at once; after five seconds
    // this returns even if nothing was done.
    const int order = ++holdsAsked_;
    holdDone_.wait_for(lock, std::chrono::seconds(5), [&] { return holdsDone_ >= order; });
}

void TcpProxy::resume()
{
    stalled_ = false;
    releaseHeld_ = true;
}

void TcpProxy::cut()
{
    std::unique_lock lock(mutex_);
    const int order = ++cutsAsked_;
    cutDone_.wait_for(lock, std::chrono::seconds(5), [&] { return cutsDone_ >= order; });
}

void TcpProxy::run()
{
    std::vector<Link> links;
    std::vector<pollfd> polled;
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            if (cutsDone_ != cutsAsked_) {
                for (Link &link : links) {
                    reset(link.client);
                    reset(link.server);
                }
                links.clear();
                cutsDone_ = cutsAsked_;
                cutDone_.notify_all();
            }
            // Releases come before new holds, so a resume followed by a hold before the thread's
            // next turn leaves the links held.
            if (releaseHeld_.exchange(false))
                for (Link &link : links)
                    link.held = false;
            if (holdsDone_ != holdsAsked_) {
                for (Link &link : links)
                    link.held = true;
                holdsDone_ = holdsAsked_;
                holdDone_.notify_all();
            }
        }
        open_ = int(links.size());

        const bool carrying = !stalled_;
        // The listener is polled even while stalled, so new connections are accepted but carry
        // nothing.
        polled.assign(1, pollfd{listener_, POLLIN, 0});
        for (const Link &link : links) {
            const bool carried = carrying && !link.held;
            // Links polled with no events still get errors and hangups reported by poll, so they
            // can close.
            polled.push_back({link.client, short(carried ? interest(link.toServer, link.toClient) : 0), 0});
            polled.push_back({link.server, short(carried ? interest(link.toClient, link.toServer) : 0), 0});
        }
        if (::poll(polled.data(), polled.size(), pollMilliseconds) <= 0)
            continue;

        for (size_t i = 0; i < links.size(); ++i) {
            Link &link = links[i];
            // Entry 0 is the listener, then client and server per link: link 1 uses entries 3 and
            // 4.
            const short clientEvents = polled[1 + 2 * i].revents;
            const short serverEvents = polled[2 + 2 * i].revents;
            // The client side reads into toServer and writes from toClient, the server side the
            // reverse; once the client side fails, the server side is not served.
            link.closed = !serve(link.client, clientEvents, link.toServer, link.toClient) ||
                          !serve(link.server, serverEvents, link.toClient, link.toServer);
            if (link.closed) {
                // What was on its way to the peer still goes, as far as the peer takes it at once.
                send(link.client, link.toClient);
                send(link.server, link.toServer);
                ::close(link.client);
                ::close(link.server);
            }
        }
        // Erased only after the loop, so each link's index keeps matching its poll entries.
        std::erase_if(links, [](const Link &link) { return link.closed; });

        if (polled[0].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client >= 0) {
                ++accepted_;
                const int server = connectTo(targetAddress_, targetPort_);
                if (server < 0) {
                    ::close(client);
                } else {
                    setNonBlocking(client);
                    setNonBlocking(server);
                    links.push_back({client, server, {}, {}, false, false});
                }
            }
        }
        // Recounted after closes and accepts; a new link is first polled on the next turn.
        open_ = int(links.size());
    }
    // On stop, links close normally rather than with a reset.
    for (Link &link : links) {
        ::close(link.client);
        ::close(link.server);
    }
}
