#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>

class StatusManager;

// The commands the user gives while the connection is busy with other work (the grid reading rows,
// the browser's load, a refresh): each waits for that work to end and then runs, in the order given,
// instead of being dropped. The wait follows the news of a reservation's end, it never polls. While a
// command waits the status line says so, and Stop cancels the wait: then none of the waiting commands
// runs, each owner hears it through its cancelled step, and the status line says what did not run.
// Main thread.
class RootWait
{
public:
    // busy answers whether other work holds the connection now.
    RootWait(std::function<bool()> busy, std::shared_ptr<StatusManager> status);
    RootWait(const RootWait &) = delete;
    RootWait &operator=(const RootWait &) = delete;

    // Runs the command at once while the connection is free and nothing waits before it; otherwise it
    // waits. The owner's commands are dropped once the owner has gone.
    void run(std::weak_ptr<const void> owner, const QString &description, std::function<void()> command,
             std::function<void()> cancelled);
    bool waiting() const { return !waiting_.empty(); }
    // Whether a command of this owner waits.
    bool waits(const std::shared_ptr<const void> &owner) const;
    // Stop: nothing that waits runs.
    void cancel();
    // The work that held the connection ended: what waits runs, in order, while the connection stays
    // free (a command that takes it leaves the rest waiting for its end).
    void reservationEnded();

private:
    struct Command {
        std::weak_ptr<const void> owner;
        QString description;
        std::function<void()> command;
        std::function<void()> cancelled;
    };

    void showWaiting();

    std::function<bool()> busy_;
    std::shared_ptr<StatusManager> status_;
    std::deque<Command> waiting_;
    bool running_ = false;
};
