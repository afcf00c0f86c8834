/*
 * Queues the user's commands while busy_ reports the connection held. reservationEnded drains them
 * in order, and run calls it directly when the queue was empty and the connection free. Each entry
 * holds a weak owner, so a gone owner's commands are skipped, not run. cancel empties the queue
 * before calling any cancelled step, and the status manager, when present, shows what waits or
 * what was dropped.
 */
#include "connection/RootWait.h"

#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QStringList>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("connection", key);
}
} // namespace

RootWait::RootWait(std::function<bool()> busy, std::shared_ptr<StatusManager> status)
    : busy_(std::move(busy)), status_(std::move(status))
{
}

void RootWait::run(std::weak_ptr<const void> owner, const QString &description, std::function<void()> command,
                   std::function<void()> cancelled)
{
    waiting_.push_back({std::move(owner), description, std::move(command), std::move(cancelled)});
    // Only a lone entry on a free connection runs at once. With an earlier entry waiting, order is
    // kept by leaving the new one to reservationEnded.
    if (waiting_.size() == 1 && !busy_()) {
        reservationEnded();
        return;
    }
    showWaiting();
}

bool RootWait::waits(const std::shared_ptr<const void> &owner) const
{
    for (const Command &waiting : waiting_)
        if (!waiting.owner.owner_before(owner) && !owner.owner_before(waiting.owner))
            return true;
    return false;
}

void RootWait::cancel()
{
    if (waiting_.empty())
        return;
    std::deque<Command> dropped;
    // The queue is emptied before any cancelled step runs, so a step that calls run again starts a
    // fresh queue instead of losing its command.
    dropped.swap(waiting_);
    QStringList descriptions;
    for (const Command &command : dropped)
        descriptions << QStringLiteral("\u201C%1\u201D").arg(command.description);
    if (status_)
        status_->setStoppedConnectionStatus(
            text("Stopped waiting for the running work: %1 did not run.").arg(descriptions.join(", ")));
    for (const Command &command : dropped)
        if (!command.owner.expired() && command.cancelled)
            command.cancelled();
}

void RootWait::reservationEnded()
{
    // A command that runs in place (without taking the connection) may give another command: that one
    // joins the queue and is run by this loop.
    if (running_)
        return;
    running_ = true;
    // busy_ is asked before each command. One that takes the connection stops the loop and leaves
    // the rest for the next reservationEnded.
    while (!waiting_.empty() && !busy_()) {
        const Command next = std::move(waiting_.front());
        waiting_.pop_front();
        if (!next.owner.expired())
            next.command();
    }
    running_ = false;
    if (!waiting_.empty())
        showWaiting();
}

void RootWait::showWaiting()
{
    if (!status_)
        return;
    status_->setActiveConnectionStatus(text("Waiting for the running work to finish\u2026"));
    status_->setActiveConnectionStatusAdditionalDetails(
        text("\u201C%1\u201D runs when it has finished; Stop cancels it.").arg(waiting_.back().description));
}
