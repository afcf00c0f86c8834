#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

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

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), socketPath_(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                                   QStringLiteral("/vorn-%1.socket").arg(folderKey(dataFolder))),
      lock_(dataFolder + QStringLiteral("/Vorn.lock"))
{
    // A lock left by a process that is gone is taken over; a running program's never is.
    lock_.setStaleLockTime(0);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::receive);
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
    // The lock is ours, so a socket at the path is a crashed holder's.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_))
        qCWarning(instanceLog).noquote() << "Later starts cannot reach this one:" << server_.errorString();
}

bool SingleInstance::handOver(const QStringList &files, int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(QJsonDocument(QJsonArray::fromStringList(files)).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == takenAnswer;
}

void SingleInstance::receive()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > messageLimit)
                    socket->abort();
                return;
            }
            const QJsonDocument message = QJsonDocument::fromJson(socket->readLine());
            if (!message.isArray()) {
                socket->abort();
                return;
            }
            QStringList files;
            for (const QJsonValue &file : message.array())
                files.append(file.toString());
            socket->write(takenAnswer);
            socket->disconnectFromServer();
            emit filesHandedOver(files);
        });
    }
}
