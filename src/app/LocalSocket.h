#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

// A Unix domain stream socket of the user's own, closed with the object. The hand-over between starts
// needs nothing more, and this keeps the network library (and the libraries it pulls in) out of every
// start's loading.
class LocalSocket
{
public:
    LocalSocket() = default;
    ~LocalSocket();
    LocalSocket(LocalSocket &&other) noexcept;
    LocalSocket &operator=(LocalSocket &&other) noexcept;
    LocalSocket(const LocalSocket &) = delete;
    LocalSocket &operator=(const LocalSocket &) = delete;

    // A listening socket at the path that only the user can reach; a socket file left there is
    // replaced. Invalid, with the reason, when it cannot listen.
    static LocalSocket listen(const QString &path, QString *error);
    // A connection to the socket at the path; invalid when no one listens there (yet).
    static LocalSocket connectTo(const QString &path);

    bool isValid() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    // Of a listening socket: a connection waiting to be taken, invalid when there is none.
    LocalSocket accept() const;
    // Sends all the bytes by the deadline.
    bool writeAll(const QByteArray &bytes, const QDeadlineTimer &deadline) const;
    // Waits for a whole line (with its newline) by the deadline; none when the peer ended first.
    std::optional<QByteArray> readLine(const QDeadlineTimer &deadline) const;
    // Appends what has arrived, up to a few kilobytes, without waiting; false once the peer has ended or
    // the socket failed.
    bool readArrived(QByteArray &into) const;

private:
    explicit LocalSocket(int descriptor) : descriptor_(descriptor) {}
    static int unconnected();

    int descriptor_ = -1;
};
