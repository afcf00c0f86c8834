/*
 * Wraps one Unix domain stream descriptor, nonblocking and close-on-exec, which the object owns
 * and which can be moved but not copied. listen binds the socket in a fresh private folder, then
 * renames it into place. connectTo, accept and the read and write calls never block on their own;
 * writeAll and readLine wait with poll only up to the caller's deadline.
 */
#include "app/LocalSocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

std::optional<sockaddr_un> addressOf(const QByteArray &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so the zeroed address still ends it with a zero; an
    // empty path is refused as well.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

// Waits for the events by the deadline; false when they did not come.
bool waitFor(int descriptor, short events, const QDeadlineTimer &deadline)
{
    pollfd watched{descriptor, events, 0};
    for (;;) {
        // Each round asks poll for only the time still left; a deadline that never expires gives
        // -1, which makes poll wait without limit.
        const int waited = ::poll(&watched, 1, int(deadline.remainingTime()));
        if (waited > 0)
            return true;
        // A timeout or a real error ends the wait; only an interrupted poll is tried again.
        if (waited == 0 || errno != EINTR)
            return false;
    }
}

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

LocalSocket::~LocalSocket()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

LocalSocket::LocalSocket(LocalSocket &&other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

LocalSocket &LocalSocket::operator=(LocalSocket &&other) noexcept
{
    if (this != &other) {
        // Self-assignment is skipped, so the descriptor is not closed and then kept.
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

int LocalSocket::unconnected()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

LocalSocket LocalSocket::listen(const QString &path, QString *error)
{
    // Bound in a folder only the user can enter, made the user's alone and only then moved into place:
    // at no moment can anyone else connect to it.
    const QByteArray finalPath = QFile::encodeName(path);
    QByteArray folder = finalPath + ".XXXXXX";
    // mkdtemp replaces the six X's with a unique name and creates the folder with access for its
    // owner only.
    if (!::mkdtemp(folder.data())) {
        *error = systemError("cannot make a private folder for the socket");
        return {};
    }
    const QByteArray boundPath = folder + "/socket";
    const auto cleanUp = [&] {
        ::unlink(boundPath.constData());
        ::rmdir(folder.constData());
    };
    const std::optional<sockaddr_un> address = addressOf(boundPath);
    if (!address || !addressOf(finalPath)) {
        cleanUp();
        *error = QStringLiteral("the socket's path is too long: ") + path;
        return {};
    }
    LocalSocket listening(unconnected());
    if (!listening.isValid() ||
        ::bind(listening.descriptor_, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) != 0 ||
        ::chmod(boundPath.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listening.descriptor_, 16) != 0 ||
        ::rename(boundPath.constData(), finalPath.constData()) != 0) {
        *error = systemError("cannot listen");
        cleanUp();
        return {};
    }
    // After a successful rename the bound name no longer exists, so this only removes the now
    // empty folder.
    cleanUp();
    return listening;
}

LocalSocket LocalSocket::connectTo(const QString &path)
{
    const std::optional<sockaddr_un> address = addressOf(QFile::encodeName(path));
    if (!address)
        return {};
    LocalSocket socket(unconnected());
    // A local connect completes at once, or fails at once (no listener, or its queue is full).
    if (socket.isValid() &&
        ::connect(socket.descriptor_, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) == 0)
        return socket;
    return {};
}

LocalSocket LocalSocket::accept() const
{
    // With no connection pending, the nonblocking accept fails and gives an invalid socket.
    return LocalSocket(::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}

bool LocalSocket::writeAll(const QByteArray &bytes, const QDeadlineTimer &deadline) const
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // A peer that ended is an error here, not a signal that ends the process.
        const ssize_t sent =
            ::send(descriptor_, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (sent > 0)
            written += sent;
        else if (sent < 0 && errno == EINTR)
            continue;
        else if (sent < 0 && errno == EAGAIN && waitFor(descriptor_, POLLOUT, deadline))
            continue;
        else
            return false;
    }
    return true;
}

std::optional<QByteArray> LocalSocket::readLine(const QDeadlineTimer &deadline) const
{
    QByteArray arrived;
    for (;;) {
        // Collects into a buffer local to this call and returns everything up to and including the
        // first newline.
        const bool open = readArrived(arrived);
        if (const qsizetype end = arrived.indexOf('\n'); end >= 0)
            return arrived.left(end + 1);
        if (!open || !waitFor(descriptor_, POLLIN, deadline))
            return std::nullopt;
    }
}

bool LocalSocket::readArrived(QByteArray &into) const
{
    char buffer[4096];
    for (;;) {
        const ssize_t received = ::recv(descriptor_, buffer, sizeof buffer, 0);
        if (received > 0) {
            into.append(buffer, received);
            return true;
        }
        if (received < 0 && errno == EINTR)
            continue;
        // A return of 0 means the peer closed (false); EAGAIN means only that nothing has come
        // yet, so the socket still counts as open.
        return received < 0 && errno == EAGAIN;
    }
}
