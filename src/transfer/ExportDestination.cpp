/*
 * Moves a finished export from its temporary file to the user's destination so that the
 * destination holds either its old contents or the whole new file. replace writes into a hidden
 * file beside the destination, gives it the existing file's permission bits or those the umask
 * allows, copies in pieces while checking for a cancel, syncs, and renames it over the target;
 * reason turns errno values into messages that name the folder.
 */
#include "transfer/ExportDestination.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("export", text);
}

// A file descriptor that is closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now, as the last step of a write that must know whether it worked.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        // fd_ is cleared first, so the destructor never closes the descriptor again, even when
        // this close fails.
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // A short write continues from where it stopped and EINTR retries; a write of zero counts
        // as a failure, so the loop cannot spin.
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

QString ExportDestination::reason(int error, const QString &folder)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return tr("The disk is full.");
    case EFBIG:
        return tr("The file is larger than the disk can hold in one file.");
    case EACCES:
    case EPERM:
        return tr("You don't have permission to write in %1.").arg(folder);
    case EROFS:
        return tr("%1 is on a disk that can only be read.").arg(folder);
    case ENOENT:
    case ENOTDIR:
        // A folder of the system's own (/proc, /sys) exists and yet takes no new file.
        if (QFileInfo(folder).isDir())
            return tr("The folder %1 does not take new files.").arg(folder);
        return tr("The folder %1 does not exist.").arg(folder);
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString ExportDestination::replace(const QString &source, const QString &destination,
                                   const std::function<bool()> &cancelled)
{
    const QString folder = QFileInfo(destination).absolutePath();
    const auto failure = [&](int error) {
        return tr("The export could not be stored in %1: %2").arg(destination, reason(error, folder));
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return tr("The export could not be stored in %1: %2").arg(destination, in.errorString());

    // The new file is written beside the destination, under a name of its own, and renamed over it
    // only once complete: the destination is either the old file or the whole new one.
    QByteArray pending = QFile::encodeName(folder + QStringLiteral("/.vorn-export-XXXXXX"));
    // mkstemp replaces the six X's and creates the file in the destination's own folder, so the
    // final rename stays on one file system.
    Descriptor out(::mkstemp(pending.data()));
    if (out.get() < 0)
        return failure(errno);
    const auto abandon = [&](int error) {
        ::unlink(pending.constData());
        return failure(error);
    };
    struct stat existing {
    };
    const QByteArray target = QFile::encodeName(destination);
    // An existing destination lends its permission bits; otherwise the umask is read by setting
    // and restoring it, so a umask of 022 gives 0644.
    if (::stat(target.constData(), &existing) == 0) {
        ::fchmod(out.get(), existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(out.get(), 0666 & ~mask);
    }
    QByteArray piece;
    while (!in.atEnd()) {
        // A cancel unlinks the partial file and returns null, so the caller records no failure.
        if (cancelled && cancelled()) {
            ::unlink(pending.constData());
            return QString();
        }
        // Reads 1 MiB at a time; an empty read with an error stops the copy, while reaching the
        // end of the file does not.
        piece = in.read(qint64(1) << 20);
        if (piece.isEmpty() && in.error() != QFileDevice::NoError) {
            ::unlink(pending.constData());
            return tr("The export could not be stored in %1: %2").arg(destination, in.errorString());
        }
        if (!writeAll(out.get(), piece.constData(), piece.size()))
            return abandon(errno);
    }
    // fsync and close must both succeed before the rename, so the old file is replaced only by
    // complete data; errno from the failed call gives the reason.
    if (::fsync(out.get()) != 0 || !out.close())
        return abandon(errno);
    if (::rename(pending.constData(), target.constData()) != 0)
        return abandon(errno);
    return QString();
}
