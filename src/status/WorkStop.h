#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>

class StatusManager;
class VornRootClient;

// The work the user waits for on the connection besides a statement run (a commit or rollback, the grid
// reading rows), as Stop sees it. The database is not asked to stop it: a commit cannot be called back, and
// a cancelled fetch would end the open transaction with the changes it holds. Where the work still waits
// unansweredStopSeconds after the first Stop (a silent network), a further Stop offers to drop the
// connection, which ends the work at once. Begun and ended on any thread; Stop on the main thread. Held by
// a shared pointer: an offer answered late finds it gone or its work over, and drops nothing.
class WorkStop : public std::enable_shared_from_this<WorkStop>
{
public:
    static constexpr double unansweredStopSeconds = 5;

    // How the work ends at once: drop ends the connection under it. What the drop may lose beyond the work
    // itself is said in the offer (dropLoses; empty: nothing).
    struct Stops {
        std::function<void()> drop;
        QString dropLoses;
    };
    // The stops of work on the root's connection.
    static Stops onConnection(std::shared_ptr<VornRootClient> root, QString dropLoses = QString());
    // The work begun; its number ends it. A later work replaces an earlier one.
    quint64 begin(Stops stops);
    void end(quint64 work);
    bool running() const;
    // Stop, at the status manager's time; the offer to drop the connection is its alert.
    void stop(StatusManager &status);
    // Ends the running work with its connection at once, where the drop loses nothing said in dropLoses;
    // whether it did. For a tab that closes: nothing of the connection is kept.
    bool dropWhereNothingIsLost();

private:
    mutable std::mutex mutex_;
    quint64 work_ = 0;
    bool running_ = false;
    Stops stops_;
    // When the first Stop of the running work came; negative before.
    double firstStopAt_ = -1;
};
