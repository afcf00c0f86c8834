/*
 * Runs each job on its own detached thread and brings its end back to the main thread. run opens a
 * new generation on the job's lane and counts the thread as expected. The worker then runs the
 * work under runGuarded, posts deliver and unregisters. deliver decides on the main thread whether
 * the result is still wanted. A cancel goes from the lane to the job's JobCancel, then to the
 * interrupt the worker set in runInterruptibly.
 */
#include "client/BackgroundRunner.h"

#include "bridge/QoJavaBridgeException.h"
#include "bridge/ThreadController.h"
#include "client/ClientLog.h"
#include "platform/MainThread.h"

#include <QScopeGuard>

#include <thread>

void JobCancel::cancel()
{
    std::function<void()> interrupt;
    {
        std::lock_guard lock(mutex_);
        canceled_.store(true);
        // Copied under the lock, so a worker clearing interrupt_ at the same moment cannot race
        // with the read.
        interrupt = interrupt_;
    }
    // Outside the lock: the worker never waits for the canceling thread's call.
    if (interrupt)
        interrupt();
}

bool WorkerControl::runInterruptibly(const std::function<void()> &interrupt,
                                     const std::function<void()> &blocking) const
{
    if (!cancel_) {
        blocking();
        return true;
    }
    {
        std::lock_guard lock(cancel_->mutex_);
        // The flag is read under the mutex that cancel takes, so a cancel either finds the
        // interrupt stored here or has already set the flag; none is lost.
        if (cancel_->canceled_.load())
            return false;
        cancel_->interrupt_ = interrupt;
    }
    // The guard clears interrupt_ even when blocking throws, so a later cancel does not reach a
    // call that has ended.
    const auto clear = qScopeGuard([this] {
        std::lock_guard lock(cancel_->mutex_);
        cancel_->interrupt_ = nullptr;
    });
    blocking();
    return true;
}

void BackgroundLane::cancel()
{
    std::shared_ptr<JobCancel> cancel;
    {
        std::lock_guard lock(mutex_);
        cancel = cancel_;
    }
    if (cancel)
        cancel->cancel();
}

std::shared_ptr<JobCancel> BackgroundLane::beginJob(quint64 *generation)
{
    std::lock_guard lock(mutex_);
    // A fresh JobCancel per job: a lane cancel reaches only the newest job, while older ones keep
    // their own.
    cancel_ = std::make_shared<JobCancel>();
    *generation = ++generation_;
    // Counted down in deliver, so isRunning stays true until the result was handled on the main
    // thread.
    ++running_;
    return cancel_;
}

namespace
{

void runGuarded(BackgroundJob &job, const WorkerControl &control)
{
    QString failure;
    try {
        job.work(control);
        return;
    } catch (const QoJavaBridgeException &exception) {
        failure = exception.reason();
        qCWarning(lcClient).noquote() << job.threadName << "failed in the bridge:" << exception.what();
    }
    if (job.failed)
        job.failed(failure);
}

} // namespace

// Main thread.
void BackgroundRunner::deliver(BackgroundJob &job, quint64 generation)
{
    // Example: jobs 1 and 2 started on a latestWins lane leave generation_ at 2, so job 1's done
    // is skipped and job 2's runs.
    const bool current = !job.lane || !job.latestWins || generation == job.lane->generation_.load();
    const bool alive = !job.ownerAlive || job.ownerAlive();
    if (job.lane)
        --job.lane->running_;
    // Before the alive check, so a dead owner's lease is still given back.
    job.lease.release();
    if (!alive) {
        if (job.orphanedRelease)
            job.orphanedRelease();
        return;
    }
    if (current && job.done)
        job.done();
}

void BackgroundRunner::run(BackgroundJob job)
{
    Q_ASSERT_X(job.work, "BackgroundRunner", "A job needs its work");
    quint64 generation = 0;
    std::shared_ptr<JobCancel> cancel;
    if (job.lane)
        cancel = job.lane->beginJob(&generation);
    auto shared = std::make_shared<BackgroundJob>(std::move(job));
    // Counted from now: a busy check made before the worker runs sees the job.
    if (shared->threads)
        shared->threads->expectThread(shared->daemon);
    std::thread([shared = std::move(shared), cancel = std::move(cancel), generation]() mutable {
        const std::shared_ptr<ThreadController> threads = shared->threads;
        if (threads)
            threads->registerExpectedThread(shared->threadName, shared->daemon);
        runGuarded(*shared, WorkerControl(std::move(cancel)));
        // The job goes to the main thread whole: its captures die there, not on this thread.
        MainThread::post([shared = std::move(shared), generation] { deliver(*shared, generation); });
        if (threads)
            threads->unRegisterThread();
    }).detach();
}
