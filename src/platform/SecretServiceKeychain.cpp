/*
 * Implements the keychain on QtKeychain's read and write password jobs, running each job in a
 * local event loop so the caller gets its answer synchronously. A short quiet phase shuts out user
 * input; if the job is still running afterwards, an installed KeychainWait is shown until the
 * answer comes or the bound ends. A job that misses its bound is left to finish alone and makes
 * later calls fail at once until it does.
 */
#include "platform/SecretServiceKeychain.h"

#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <memory>

namespace
{

Q_LOGGING_CATEGORY(keychainLog, "vorn.keychain")

std::atomic_bool missingTold{false};
// Counts abandoned jobs that have not finished yet; it is touched only on the main thread, so a
// plain int is enough.
int unanswered = 0;

void noticeUnavailableOnce(const QString &detail)
{
    // exchange lets only the first caller log and post; later reports return quietly.
    if (missingTold.exchange(true))
        return;
    const QString message = QCoreApplication::translate(
        "Keychain", "No keyring service is running, so Vorn cannot save or look up connection passwords. "
                    "Start a keyring such as GNOME Keyring or KWallet to keep them.");
    qCWarning(keychainLog).noquote() << "No keyring service available:" << detail;
    NotificationCenter::defaultCenter().postNotification(SecretServiceKeychain::unavailableNotification,
                                                         nullptr, {{"message", message}});
}

// QtKeychain reports a missing keyring service as an ordinary error (often "OtherError"), so
// ask the session bus whether any keyring service runs or can be started.
bool keyringServiceReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList names{"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"};
    for (const QString &name : names) {
        if (bus.interface()->isServiceRegistered(name))
            return true;
    }
    // A service that is not running may still be started by the bus on demand, so an activatable
    // name also counts as reachable.
    const QDBusReply<QStringList> activatable = bus.interface()->call("ListActivatableNames");
    if (!activatable.isValid())
        return false;
    for (const QString &name : names) {
        if (activatable.value().contains(name))
            return true;
    }
    return false;
}

} // namespace

const QString SecretServiceKeychain::unavailableNotification = QStringLiteral("KeychainUnavailable");

SecretServiceKeychain::SecretServiceKeychain(int answerBoundMs) : answerBoundMs_(answerBoundMs) {}

int SecretServiceKeychain::unansweredJobs()
{
    return unanswered;
}

bool SecretServiceKeychain::runJob(QKeychain::Job *job)
{
    // Auto-delete is off so that the finished job stays readable by the caller, which then owns
    // it; only an abandoned job is switched back to auto-delete.
    job->setAutoDelete(false);
    // While an earlier job is still unanswered, a new one is refused at once instead of waiting
    // out another full bound.
    if (unanswered > 0) {
        qCWarning(keychainLog) << "The keyring has not answered an earlier call; not waiting for it again";
        delete job;
        return false;
    }
    const Waiting waiting;
    bool answered = false;
    bool stopped = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        stopped = true;
        loop.quit();
    });
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(answerBoundMs_);
    // The quiet phase never outlasts the bound: with a bound shorter than quietWaitMs, both timers
    // fire together.
    quiet.start(std::min(quietWaitMs, answerBoundMs_));
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!answered && !stopped) {
        // The wait takes the user's input from here on (it is application-modal), so nothing else can
        // be started meanwhile.
        KeychainWait *wait = Keychain::wait();
        if (wait)
            wait->show((answerBoundMs_ + 999) / 1000, [&] {
                stopped = true;
                loop.quit();
            });
        loop.exec(wait ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (wait)
            wait->hide();
    }
    if (answered)
        return true;
    qCWarning(keychainLog) << "The keyring did not answer; going on without it";
    // The job stays counted until its finished signal arrives; the connection has no context
    // object, so it lasts as long as the job.
    ++unanswered;
    QObject::connect(job, &QKeychain::Job::finished, [] { --unanswered; });
    job->setAutoDelete(true);
    return false;
}

void SecretServiceKeychain::reportFailure(const QKeychain::Job &job, const char *operation)
{
    // A generic error also counts as a missing keyring when no keyring service can be found on the
    // bus.
    if (job.error() == QKeychain::NoBackendAvailable || !keyringServiceReachable())
        noticeUnavailableOnce(job.errorString());
    else
        qCWarning(keychainLog).noquote() << operation << "failed:" << job.errorString();
}

bool SecretServiceKeychain::isMissing() const
{
    return missingTold;
}

std::optional<QString> SecretServiceKeychain::findPassword(const QString &service, const QString &account)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    if (!runJob(job))
        return std::nullopt;
    // From here the unique_ptr owns the job and deletes it on every return path.
    const std::unique_ptr<QKeychain::ReadPasswordJob> done(job);
    if (job->error() == QKeychain::NoError)
        return job->textData();
    // A missing entry is an ordinary nullopt rather than a failure, so nothing is logged for it.
    if (job->error() != QKeychain::EntryNotFound)
        reportFailure(*job, "Password lookup");
    return std::nullopt;
}

bool SecretServiceKeychain::storePassword(const QString &service, const QString &account,
                                          const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(password);
    if (!runJob(job))
        return false;
    const std::unique_ptr<QKeychain::WritePasswordJob> done(job);
    if (job->error() == QKeychain::NoError)
        return true;
    reportFailure(*job, "Storing a password");
    return false;
}
