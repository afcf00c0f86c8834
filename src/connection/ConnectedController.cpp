/*
 * Holds a document's backend root, thread controller and status manager, and routes root
 * reservations, root waits, focus and selection requests through the delegate, refusing or running
 * at once when there is none. Connection settings load lazily from one property-list file per
 * connection identifier into a process-wide cache of maps, and every change is written to the file
 * at once. lifetime_ is a shared pointer whose weak copies let leases, root waits and background
 * work tell whether the controller still exists.
 */
#include "connection/ConnectedController.h"
#include "platform/AppFolders.h"

#include "connection/ConnectedControllerDelegate.h"
#include "connection/RootWait.h"
#include "platform/PropertyList.h"
#include "platform/UnreadableFile.h"
#include "status/StatusManager.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <execinfo.h>

#include <climits>
#include <cstdlib>

namespace
{

Q_LOGGING_CATEGORY(controllerLog, "vorn.connectedcontroller")

const QString settingsSuffix = QStringLiteral(".connectionsettings");

// Every connection's settings dictionary, by identifier, for the life of the process.
QHash<QString, std::shared_ptr<QVariantMap>> &settingsCache()
{
    // Created on first use and never cleared, so entries last for the whole process.
    static QHash<QString, std::shared_ptr<QVariantMap>> cache;
    return cache;
}

void logMissingDelegate()
{
    qCWarning(controllerLog) << "Connected controller must have a delegate at this point";
    // At most 64 frames; backtrace_symbols returns one malloc'ed block, freed with std::free, and
    // a null result skips the loop.
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    QStringList trace;
    for (int i = 0; symbols && i < count; ++i)
        trace.append(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    qCWarning(controllerLog).noquote() << QStringLiteral("Trace %1").arg(trace.join('\n'));
}

// A file name for the identifier: a local-file identifier holds "/", so "%" and "/" are encoded;
// a name the file system would refuse is cut short and made unique with a hash of the whole.
QString settingsFileName(const QString &identifier)
{
    QString name = identifier;
    // '%' is encoded first so the '%' of "%2F" is not encoded again: "a/b%c" becomes "a%2Fb%25c".
    name.replace('%', QLatin1String("%25")).replace('/', QLatin1String("%2F"));
    // NAME_MAX is compared with the UTF-8 byte count, not the character count.
    if ((name + settingsSuffix).toUtf8().size() <= NAME_MAX)
        return name + settingsSuffix;
    // The first 32 hex digits of the SHA-256 of the unencoded identifier.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(identifier.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    const QString tail = '~' + hash + settingsSuffix;
    // Cut one UTF-16 unit at a time until the name plus tail fits; the name may end up empty,
    // leaving only the tail.
    while (!name.isEmpty() && (name + tail).toUtf8().size() > NAME_MAX)
        name.chop(1);
    // A trailing high surrogate lost its low half to the cut, so it is dropped too.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name + tail;
}

} // namespace

ConnectedController::ConnectedController(VornRootClientPtr vornRoot) : vornRoot_(std::move(vornRoot))
{
    Q_ASSERT_X(vornRoot_, "ConnectedController", "Cannot initialize with an nil vornRoot");
}

ConnectedController::~ConnectedController() = default;

void ConnectedController::setThreadController(std::shared_ptr<ThreadController> threadController)
{
    threadController_ = std::move(threadController);
}

void ConnectedController::setStatusManager(std::shared_ptr<StatusManager> statusManager)
{
    statusManager_ = std::move(statusManager);
}

void ConnectedController::setVornRoot(VornRootClientPtr vornRoot)
{
    vornRoot_ = std::move(vornRoot);
}

QVariantMap ConnectedController::settings() const
{
    return settings_ ? *settings_ : QVariantMap();
}

RootLease ConnectedController::leaseRoot(const QString &description)
{
    if (!delegate_ || !delegate_->connectedControllerWantsRootReservationFor(this, description))
        return {};
    // The release runs after the controller may be gone: then the root copy is freed directly,
    // otherwise the delegate ends the reservation.
    return RootLease([this, lifetime = std::weak_ptr<const char>(lifetime_), root = vornRoot_] {
        if (lifetime.expired())
            root->releaseReservedRoot();
        else if (delegate_)
            delegate_->connectedControllerWantsEndRootReservation(this);
    });
}

void ConnectedController::whenRootFree(const QString &description, std::function<void()> command,
                                       std::function<void()> cancelled)
{
    // Without a delegate or a RootWait the command runs at once and cancelled never runs.
    RootWait *wait = delegate_ ? delegate_->connectedControllerWantsRootWait(this) : nullptr;
    if (!wait) {
        command();
        return;
    }
    wait->run(std::weak_ptr<const void>(lifetime_), description, std::move(command), std::move(cancelled));
}

bool ConnectedController::waitsForRoot() const
{
    const RootWait *wait = delegate_ ? delegate_->connectedControllerWantsRootWait(this) : nullptr;
    return wait && wait->waits(lifetime_);
}

void ConnectedController::cancelRootWait()
{
    if (RootWait *wait = delegate_ ? delegate_->connectedControllerWantsRootWait(this) : nullptr)
        wait->cancel();
}

BackgroundOwner ConnectedController::backgroundOwner() const
{
    Q_ASSERT_X(threadController_, "ConnectedController",
               "Background work needs the document's thread controller");
    // The failure reporter captures the status manager by value and does nothing when it is null.
    return {threadController_, BackgroundOwner::aliveWhile(lifetime_),
            [status = statusManager_](const BackgroundTask &task, const QString &message) {
                if (status)
                    status->setConnectionStatus(task.failedStatus, message, task.failedStatusSource);
            }};
}

bool ConnectedController::requestFocusChangeEndEditing(bool endEditing)
{
    return delegate_ && delegate_->connectedControllerWantsToChangeFocus(this, endEditing);
}

bool ConnectedController::requestFocusChange()
{
    return requestFocusChangeEndEditing(true);
}

bool ConnectedController::clearRootSelection()
{
    return delegate_ && delegate_->connectedControllerWantsClearRootSelection(this);
}

QString ConnectedController::settingsFilePath(const QString &identifier)
{
    return AppFolders::connectionSettings() + '/' + settingsFileName(identifier);
}

void ConnectedController::loadSettingsIfNecessary()
{
    if (!delegate_) {
        logMissingDelegate();
        return;
    }
    const QString identifier = delegate_->connectedControllerWantsUniqueConnectionIdentifier(this);
    Q_ASSERT_X(!identifier.isNull(), "ConnectedController", "Delegate must always provide connection string");

    QHash<QString, std::shared_ptr<QVariantMap>> &cache = settingsCache();
    const auto cached = cache.constFind(identifier);
    // The cache is used only when this controller last loaded the same identifier; a first load or
    // a changed identifier reads the file again and replaces the cache entry with a new map.
    if (cached != cache.constEnd() && settingsString_ == identifier) {
        settings_ = *cached;
        return;
    }
    settingsString_ = identifier;
    // Every change is written at once, so the file holds what other controllers stored.
    const QString path = settingsFilePath(identifier);
    QVariant stored = PropertyList::readFile(path);
    // The next change would replace a file that no longer reads with only that change.
    if (!stored.isValid() && QFileInfo::exists(path))
        keepUnreadableFileAside(path);
    // A missing, unreadable or non-dictionary file gives an empty map.
    settings_ = std::make_shared<QVariantMap>(stored.toMap());
    cache.insert(identifier, settings_);
}

QVariant ConnectedController::connectionSettingsWithName(const QString &key)
{
    loadSettingsIfNecessary();
    return settings_ ? settings_->value(key) : QVariant();
}

void ConnectedController::setConnectionSettingWithName(const QString &key, const QVariant &value)
{
    loadSettingsIfNecessary();
    // settings_ stays null when there is no delegate, so nothing is stored.
    if (!settings_)
        return;
    if (value.isValid())
        settings_->insert(key, value);
    else
        settings_->remove(key);
    storeSettings();
}

void ConnectedController::storeSettings()
{
    if (!settings_)
        return;
    const QString path = settingsFilePath(settingsString_);
    QString error;
    // A failed write is only logged; the in-memory map keeps the change.
    if (!PropertyList::writeFile(*settings_, path, &error))
        qCWarning(controllerLog).noquote() << "The connection settings were not saved:" << error;
}
