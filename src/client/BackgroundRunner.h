#pragma once

#include "client/RootLease.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

class ThreadController;

// One job's cancel, shared by its lane and its worker: the flag the work reads, and what a cancel does
// to a call the work is blocked in.
class JobCancel
{
public:
    // Sets the flag, then runs the interrupt in place (on the canceling thread, outside the lock).
    void cancel();
    bool isCanceled() const { return canceled_.load(); }

private:
    friend class WorkerControl;
    mutable std::mutex mutex_;
    std::atomic<bool> canceled_{false};
    std::function<void()> interrupt_;
};

// What a running job may ask: whether it has been asked to stop; and how a cancel reaches a call it
// is blocked in.
class WorkerControl
{
public:
    explicit WorkerControl(std::shared_ptr<JobCancel> cancel) : cancel_(std::move(cancel)) {}
    bool isCanceled() const { return cancel_ && cancel_->isCanceled(); }

    // Runs blocking, during which a cancel runs interrupt (on the canceling thread) to make it give
    // up; false, without running it, when the job was canceled before. An interrupt that comes as
    // blocking ends may still run just after it: it must do no harm then. A job without a lane
    // runs blocking as it is.
    bool runInterruptibly(const std::function<void()> &interrupt,
                          const std::function<void()> &blocking) const;

private:
    std::shared_ptr<JobCancel> cancel_;
};

// One owner's line of background jobs, for the jobs that want it: cancel reaches the job that runs,
// and a job marked latestWins delivers its result only when no newer job of the line was started
// (an older job still gives its reservation back).
class BackgroundLane
{
public:
    // Asks the running job to stop, and interrupts the call it waits in (see
    // WorkerControl::runInterruptibly); it still finishes and delivers as usual.
    void cancel();
    // From the start of a job until its result was handled on the main thread.
    bool isRunning() const { return running_.load() > 0; }

private:
    friend class BackgroundRunner;
    std::shared_ptr<JobCancel> beginJob(quint64 *generation);

    std::mutex mutex_;
    std::shared_ptr<JobCancel> cancel_;
    std::atomic<quint64> generation_{0};
    std::atomic<int> running_{0};
};

// A job for the one runner. work runs on a new worker thread; a bridge failure it lets through is
// logged and handed to failed, on the same thread. The rest runs on the main thread afterwards: the
// lease is given back, whether the owner is alive or not, so that the root is never left reserved;
// then done when the owner is alive, or orphanedRelease when it has gone. Each runs at most once.
struct BackgroundJob {
    // The name the worker registers under with the thread controller.
    QString threadName;
    // None for work that makes no backend call (files, the clipboard's text): its worker joins no
    // registry and is not attached to the VM.
    std::shared_ptr<ThreadController> threads;
    // Daemon work is left out of the busy check.
    bool daemon = false;
    // Asked on the main thread; no function means the owner lives as long as the job.
    std::function<bool()> ownerAlive;
    std::function<void(const WorkerControl &)> work;
    std::function<void(const QString &message)> failed;
    // The root the work holds; empty for work that reserves nothing.
    RootLease lease;
    std::function<void()> orphanedRelease;
    std::function<void()> done;
    std::shared_ptr<BackgroundLane> lane;
    bool latestWins = false;
};

// What a job is, for the short call: its worker's name, and the status its failure is reported under.
struct BackgroundTask {
    // A bridge failure goes to the owner's report under failedStatus, with the failure's message, for
    // the status manager's failedStatusSource; an empty failedStatus when the job's own failed step
    // says what went wrong.
    BackgroundTask(QString threadName, QString failedStatus = QString(), qint64 failedStatusSource = 0)
        : threadName(std::move(threadName)), failedStatus(std::move(failedStatus)),
          failedStatusSource(failedStatusSource)
    {
    }
    // The same task as daemon work, left out of the busy check.
    BackgroundTask asDaemon() const
    {
        BackgroundTask task = *this;
        task.daemon = true;
        return task;
    }
    // The same task on an owner's lane (see BackgroundLane).
    BackgroundTask onLane(std::shared_ptr<BackgroundLane> lane, bool latestWins = false) const
    {
        BackgroundTask task = *this;
        task.lane = std::move(lane);
        task.latestWins = latestWins;
        return task;
    }

    QString threadName;
    QString failedStatus;
    qint64 failedStatusSource = 0;
    bool daemon = false;
    std::shared_ptr<BackgroundLane> lane;
    bool latestWins = false;
};

// Whom a job works for: the registry its worker joins, whether it still lives, and where a failure is
// reported (the status manager of a connected controller).
struct BackgroundOwner {
    // None for work that makes no backend call (see BackgroundJob::threads).
    std::shared_ptr<ThreadController> threads;
    // Asked on the main thread; no function means the owner lives as long as the job.
    std::function<bool()> alive;
    // Called on the worker for a failed task that names a failedStatus.
    std::function<void(const BackgroundTask &task, const QString &message)> reportFailure;

    // An owner's life as told by a guard that dies with it.
    static std::function<bool()> aliveWhile(std::weak_ptr<const void> guard)
    {
        return [guard = std::move(guard)] { return !guard.expired(); };
    }
};

// The one way to run backend work off the main thread. It registers the worker with the owner's
// ThreadController (which attaches it to the Java VM), never blocks the main thread and never makes
// the worker wait for it, hands the job's last references to the main thread (where the status
// manager and the document's other parts live) and unregisters the worker as its last step.
class BackgroundRunner
{
public:
    static void run(BackgroundJob job);

    // The short call: work (given the WorkerControl, or nothing) answers a value on the worker, and
    // done takes it on the main thread while the owner lives; the lease is given back first, always.
    // A bridge failure in work is reported to the owner under the task's failedStatus and then goes
    // to failed, on the worker, whose answer done takes instead; without failed, done does not run.
    template <typename Work, typename Done, typename Failed = std::nullptr_t>
    static void run(const BackgroundOwner &owner, RootLease lease, BackgroundTask task, Work work, Done done,
                    Failed failed = nullptr);

private:
    static void deliver(BackgroundJob &job, quint64 generation);
};

template <typename Work, typename Done, typename Failed>
void BackgroundRunner::run(const BackgroundOwner &owner, RootLease lease, BackgroundTask task, Work work,
                           Done done, Failed failed)
{
    constexpr bool takesControl = std::is_invocable_v<Work &, const WorkerControl &>;
    constexpr bool hasFailed = !std::is_same_v<Failed, std::nullptr_t>;
    using Value = typename std::conditional_t<takesControl, std::invoke_result<Work &, const WorkerControl &>,
                                              std::invoke_result<Work &>>::type;
    // What the worker hands to done; the main thread reads it only after the worker has posted.
    using Slot = std::conditional_t<std::is_void_v<Value>, bool, std::optional<Value>>;
    auto slot = std::make_shared<Slot>();
    const auto fill = [slot](auto &&produce) {
        if constexpr (std::is_void_v<Value>) {
            produce();
            *slot = true;
        } else {
            slot->emplace(produce());
        }
    };

    BackgroundJob job;
    job.threadName = task.threadName;
    job.threads = owner.threads;
    job.daemon = task.daemon;
    job.ownerAlive = owner.alive;
    job.lease = std::move(lease);
    job.lane = task.lane;
    job.latestWins = task.latestWins;
    job.work = [work = std::move(work), fill](const WorkerControl &control) mutable {
        if constexpr (takesControl)
            fill([&] { return work(control); });
        else
            fill([&] { return work(); });
    };
    job.failed = [report = owner.reportFailure, task = std::move(task), failed = std::move(failed),
                  fill](const QString &message) mutable {
        if (report && !task.failedStatus.isEmpty())
            report(task, message);
        if constexpr (hasFailed)
            fill([&] { return failed(message); });
    };
    job.done = [done = std::move(done), slot]() mutable {
        if (!*slot)
            return;
        if constexpr (std::is_void_v<Value>)
            done();
        else
            done(std::move(**slot));
    };
    run(std::move(job));
}
