#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

#include <functional>

namespace
{

Q_LOGGING_CATEGORY(instanceLog, "vorn.app")

const QByteArray takenAnswer = QByteArrayLiteral("taken\n");
// More than any list of files a desktop hands over; a longer message is no later start's.
constexpr qint64 messageLimit = 4 * 1024 * 1024;

QString folderKey(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash((canonical.isEmpty() ? dataFolder : canonical).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

// A later start's connection, read until its line is whole; it ends itself with the connection.
class Caller : public QObject
{
public:
    Caller(LocalSocket socket, std::function<void(const QStringList &)> taken, QObject *parent)
        : QObject(parent), taken_(std::move(taken)), socket_(std::move(socket)),
          notifier_(socket_.descriptor(), QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { read(); });
    }

private:
    void read()
    {
        const bool open = socket_.readArrived(arrived_);
        const qsizetype end = arrived_.indexOf('\n');
        if (end < 0) {
            if (!open || arrived_.size() > messageLimit)
                finish();
            return;
        }
        const QJsonDocument message = QJsonDocument::fromJson(arrived_.left(end));
        if (!message.isArray()) {
            finish();
            return;
        }
        QStringList files;
        for (const QJsonValue &file : message.array())
            files.append(file.toString());
        // Six bytes on a fresh connection go at once.
        socket_.writeAll(takenAnswer, QDeadlineTimer(0));
        finish();
        taken_(files);
    }

    void finish()
    {
        notifier_.setEnabled(false);
        deleteLater();
    }

    const std::function<void(const QStringList &)> taken_;
    QByteArray arrived_;
    LocalSocket socket_;
    // Destroyed before the socket it watches is closed.
    QSocketNotifier notifier_;
};

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), socketPath_(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                                   QStringLiteral("/vorn-%1.socket").arg(folderKey(dataFolder))),
      lock_(dataFolder + QStringLiteral("/Vorn.lock"))
{
    // A lock left by a process that is gone is taken over; a running program's never is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The lock is let go with the object: the next start listens anew.
    if (listening_.isValid())
        QFile::remove(socketPath_);
}

bool SingleInstance::claimAtOnce()
{
    return lock_.tryLock(0);
}

SingleInstance::Start SingleInstance::claimOrHandOver(const QStringList &files)
{
    if (lock_.isLocked()) {
        listen();
        return Start::First;
    }
    const QDeadlineTimer deadline(handOverMs);
    for (;;) {
        if (lock_.tryLock(0)) {
            listen();
            return Start::First;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            // A folder that cannot hold a lock cannot be shared either: run without one.
            qCWarning(instanceLog) << "Cannot lock" << lock_.fileName() << "; running without it";
            return Start::First;
        }
        // The holder may be between taking the lock and listening, or ending: try both again.
        if (handOver(files, int(deadline.remainingTime())))
            return Start::HandedOver;
        if (deadline.hasExpired())
            return Start::Unanswered;
        QThread::msleep(50);
    }
}

void SingleInstance::listen()
{
    // The lock is ours, so a socket at the path is a crashed holder's, and is replaced.
    QString error;
    listening_ = LocalSocket::listen(socketPath_, &error);
    if (!listening_.isValid()) {
        qCWarning(instanceLog).noquote() << "Later starts cannot reach this one:" << error;
        return;
    }
    listeningNotifier_ = std::make_unique<QSocketNotifier>(listening_.descriptor(), QSocketNotifier::Read);
    connect(listeningNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::receive);
}

bool SingleInstance::handOver(const QStringList &files, int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    const LocalSocket socket = LocalSocket::connectTo(socketPath_);
    if (!socket.isValid() ||
        !socket.writeAll(
            QJsonDocument(QJsonArray::fromStringList(files)).toJson(QJsonDocument::Compact) + '\n', deadline))
        return false;
    return socket.readLine(deadline) == takenAnswer;
}

void SingleInstance::receive()
{
    for (LocalSocket caller = listening_.accept(); caller.isValid(); caller = listening_.accept())
        new Caller(
            std::move(caller), [this](const QStringList &files) { emit filesHandedOver(files); }, this);
}
