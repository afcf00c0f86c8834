#pragma once

#include "client/BackgroundRunner.h"
#include "client/VornRootClient.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class ConnectedControllerDelegate;
class StatusManager;
class ThreadController;

// Base of every per-document controller that works on the backend root of one connection. It
// holds the root, the document's worker registry and status manager, asks its delegate for the
// root reservation, focus changes and the connection's identity, and keeps the per-connection
// settings: one property-list file per connection, shared by all controllers of that connection
// through a process-wide cache. Settings are read and written on the main thread only.
//
// The reservation: on the main thread leaseRoot(description); an empty lease means do nothing.
// Work done in place holds the lease until it ends; work on a worker takes it along to runReserved,
// which gives it back once the work is done. A lease given back after its controller has gone frees
// the root alone, as nobody is left to hear of it.
class ConnectedController
{
public:
    explicit ConnectedController(VornRootClientPtr vornRoot);
    ConnectedController(const ConnectedController &) = delete;
    ConnectedController &operator=(const ConnectedController &) = delete;
    virtual ~ConnectedController();

    ConnectedControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(ConnectedControllerDelegate *delegate) { delegate_ = delegate; }
    std::shared_ptr<ThreadController> threadController() const { return threadController_; }
    void setThreadController(std::shared_ptr<ThreadController> threadController);
    std::shared_ptr<StatusManager> statusManager() const { return statusManager_; }
    void setStatusManager(std::shared_ptr<StatusManager> statusManager);
    const VornRootClientPtr &vornRoot() const { return vornRoot_; }
    void setVornRoot(VornRootClientPtr vornRoot);
    QString settingsString() const { return settingsString_; }
    // The loaded settings; empty before the first load.
    QVariantMap settings() const;

    // The root for the described action, or an empty lease when the delegate refuses it.
    RootLease leaseRoot(const QString &description);
    // A command the user gave: runs at once while the root is free, else once the work that holds it
    // has ended (the delegate's RootWait), unless the user stops the wait, which runs cancelled instead.
    // Neither runs after this controller has gone.
    void whenRootFree(const QString &description, std::function<void()> command,
                      std::function<void()> cancelled = {});
    // A command of this controller's waits for the root.
    bool waitsForRoot() const;
    // Stop while commands wait: none of them runs.
    void cancelRootWait();
    // Runs reserved work through the runner's short call for this controller, holding the lease until
    // the work is done: done runs only while the controller lives, and a failure is reported to its
    // status manager under the task's failedStatus. Main thread.
    template <typename Work, typename Done, typename Failed = std::nullptr_t>
    void runReserved(RootLease lease, BackgroundTask task, Work work, Done done, Failed failed = nullptr)
    {
        Q_ASSERT_X(lease, "ConnectedController", "Reserved work needs the root's lease");
        BackgroundRunner::run(backgroundOwner(), std::move(lease), std::move(task), std::move(work),
                              std::move(done), std::move(failed));
    }
    // This controller as the owner of background work: its thread controller, its lifetime, its status
    // manager.
    BackgroundOwner backgroundOwner() const;
    bool requestFocusChangeEndEditing(bool endEditing);
    bool requestFocusChange();
    bool clearRootSelection();

    // Where the settings of a connection identifier live. "/" and "%" in the identifier are
    // encoded, and names too long for the file system are shortened with a hash.
    static QString settingsFilePath(const QString &identifier);

    // Overrides must call the base version.
    virtual void loadSettingsIfNecessary();
    // Null when the key has no value.
    QVariant connectionSettingsWithName(const QString &key);
    // Stores a property-list value (an invalid QVariant removes the key) and writes the file.
    void setConnectionSettingWithName(const QString &key, const QVariant &value);
    void storeSettings();

private:
    ConnectedControllerDelegate *delegate_ = nullptr;
    std::shared_ptr<ThreadController> threadController_;
    std::shared_ptr<StatusManager> statusManager_;
    VornRootClientPtr vornRoot_;
    // Lets the runner tell, on the main thread, whether this controller still exists.
    std::shared_ptr<const char> lifetime_ = std::make_shared<const char>('\0');
    QString settingsString_;
    std::shared_ptr<QVariantMap> settings_;
};
