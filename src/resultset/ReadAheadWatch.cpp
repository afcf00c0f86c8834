/*
 * ReadAheadWatch polls through a timer whatever result the callback gives at each tick, so it
 * follows the owner's current result. watch() forgets what was last said and starts or stops the
 * timer. check() chooses each tick whether to stop, wait, report the cursor, or ask for the
 * connection.
 */
#include "resultset/ReadAheadWatch.h"

#include "client/VornRootClient.h"
#include "connection/ConnectedController.h"
#include "resultset/ResultsetReadStatus.h"

#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QLocale>

ReadAheadWatch::ReadAheadWatch(ConnectedController &connection, std::function<VornResultsetPtr()> result)
    : connection_(connection), result_(std::move(result))
{
    timer_.setInterval(intervalMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void ReadAheadWatch::watch()
{
    // This reset lets a new result's cursor state be said even if it matches the last result's
    // state.
    saidRest_ = VornResultset::UnreadRest::None;
    const VornResultsetPtr result = result_();
    if (result && !result->fullyLoaded())
        timer_.start();
    else
        timer_.stop();
}

void ReadAheadWatch::check()
{
    const VornRootClientPtr &root = connection_.vornRoot();
    const VornResultsetPtr result = result_();
    // There is nothing left to watch: no result, no connection at all, or every row read.
    if (!result || !root->hasConnection() || result->fullyLoaded()) {
        timer_.stop();
        return;
    }
    // The connection is held by an action, which finds any loss itself; the check waits for the
    // next tick.
    if (root->reserved())
        return;
    if (root->isConnected()) {
        sayUnreadRest(*result);
        return;
    }
    // The timer stops before asking, so the refused lease is not asked for again on every tick.
    timer_.stop();
    // Refused: the connection is gone. (Granted in a race with the news, it is given back at once.)
    const RootLease asked =
        connection_.leaseRoot(QCoreApplication::translate("activity", "Loading more results"));
}

void ReadAheadWatch::sayUnreadRest(const VornResultset &result)
{
    using Rest = VornResultset::UnreadRest;
    const Rest rest = result.unreadRest();
    const std::shared_ptr<StatusManager> status = connection_.statusManager();
    // Each state is said once. Without a status manager nothing is recorded, so the state is said
    // on a later tick.
    if (rest == saidRest_ || !status)
        return;
    saidRest_ = rest;
    if (rest == Rest::Held) {
        status->setConnectionStatus(
            QCoreApplication::translate("resultset",
                                        "Result cursor open: %1 rows read; the rest is not read. Its "
                                        "transaction stays open until the cursor closes (left idle a while, "
                                        "or when a statement is executed); scroll to the end to read on.")
                .arg(QLocale().toString(result.rowsRead())));
    } else if (rest == Rest::Gone) {
        // The cursor is closed: nothing more changes for this result.
        timer_.stop();
        ResultsetReadStatus::restLetGo(*status, result.rowsRead());
    }
}
