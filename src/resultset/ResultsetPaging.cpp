/*
 * Reads more rows of the model's current result on a worker thread, through three entry points:
 * willDisplayRange starts one preload when the visible rows near the end of what is loaded,
 * readToEnd repeats preloads until the result is complete, and refillAfterRemoval calls
 * willDisplayRange a moment after rows were removed. Each read leases the root, registers
 * stoppable work with the status manager, runs on preloadLane_, then on the main side ends that
 * work, notes whether the rest was let go and tells the delegate. restLetGo_ blocks every further
 * read of the same result; readToEndAfterPreload_ chains a read to the end after a preload already
 * running.
 */
#include "resultset/ResultsetPaging.h"

#include "connection/ConnectedController.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "resultset/ResultsetReadStatus.h"
#include "status/StatusManager.h"
#include "status/WorkStop.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <limits>
#include <utility>

namespace
{
// Rows kept in reserve: a preload starts when the visible rows come this close to the end.
const qint64 preloadMargin = 10;
// A removal shrinks a thinner result than this: more rows are fetched so the grid fills up again.
const qint32 refillBelowRows = 50;
const int refillDelayMilliseconds = 500;

QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// Clamps instead of overflowing: an overflow with b > 0 gives the largest qint64, otherwise the
// smallest.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// The failure handler of both reads: it ends the work entry, marks the load failed, and reports
// with a null table name, which selects the statement wording.
ResultsetReadStatus::ReadEnd readFailed(StatusManager &status, quint64 work, const QString &message)
{
    status.runningWork().end(work);
    status.setResultsetLoadFailed(true);
    ResultsetReadStatus::preloadEnded(status, BackendOutcome::failure(message), QString());
    return ResultsetReadStatus::ReadEnd::Failed;
}

} // namespace

ResultsetPaging::ResultsetPaging(ConnectedController &connection, ResultsetPagingHost &host)
    : connection_(connection), host_(host)
{
}

bool ResultsetPaging::isPreloading() const
{
    return preloadLane_->isRunning();
}

bool ResultsetPaging::wantsMoreRows(qint64 location, qint64 length, qint64 rowCount)
{
    // Example: location 85, length 20, rowCount 100 gives 105 > 90, so more rows are wanted;
    // location 60, length 20 gives 80 > 90, false. With {10, max} the left side saturates to max
    // and is always larger.
    return saturatingAdd(location, length) > saturatingAdd(rowCount, -preloadMargin);
}

void ResultsetPaging::willDisplayRange(qint64 location, qint64 length)
{
    // No second read while one runs on the lane, while a filter or sort reloads the rows, or once
    // the rest was let go.
    if (isPreloading() || host_.pagingHeldBack() || restLetGo_)
        return;
    const VornResultsetPtr resultset = host_.pagedResultset();
    if (!resultset || connection_.vornRoot()->reserved() || resultset->fullyLoaded())
        return;
    if (!wantsMoreRows(location, length, resultset->rowCount()))
        return;
    // Without a lease the range is dropped; a later call tries again.
    if (RootLease lease = connection_.leaseRoot(text("activity", "Loading more results")))
        preload(std::move(lease), resultset);
}

void ResultsetPaging::preload(RootLease lease, const VornResultsetPtr &resultset)
{
    Q_ASSERT_X(connection_.statusManager(), "ResultsetPaging",
               "A preload needs the document's status manager");
    // The work number is captured by both the completion and failure handlers, so each ends the
    // same entry.
    const quint64 work = beginStoppableRead();
    connection_.runReserved(
        std::move(lease), BackgroundTask(QStringLiteral("ResultController.preload")).onLane(preloadLane_),
        [resultset, root = connection_.vornRoot(), status = connection_.statusManager()] {
            status->setActiveConnectionStatus(text("resultset", "Preloading more records"));
            const QString tableName = resultset->tableName();
            resultset->preload();
            return ResultsetReadStatus::readEnded(*status, *resultset, root->lastOutcome(), tableName);
        },
        [this, work, resultset](ResultsetReadStatus::ReadEnd end) {
            connection_.statusManager()->runningWork().end(work);
            noteRestLetGo(end == ResultsetReadStatus::ReadEnd::RestLetGo, resultset);
            host_.watchReadAhead();
            if (ResultsetControllerDelegate *delegate = host_.pagingDelegate();
                delegate && end != ResultsetReadStatus::ReadEnd::Failed)
                delegate->resultsetHasBeenUpdated();
            // std::exchange clears the pending request before it runs, so it is taken once; after
            // a failed preload it is dropped.
            if (std::function<void()> readOn = std::exchange(readToEndAfterPreload_, nullptr);
                readOn && end != ResultsetReadStatus::ReadEnd::Failed)
                readToEnd(std::move(readOn));
        },
        [status = connection_.statusManager(), work](const QString &message) {
            return readFailed(*status, work, message);
        });
}

void ResultsetPaging::readToEnd(std::function<void()> done)
{
    const VornResultsetPtr resultset = host_.pagedResultset();
    if (resultset && (restLetGo_ || resultset->fullyLoaded())) {
        if (done)
            done();
        return;
    }
    // A portion being read is followed by the rest.
    if (resultset && isPreloading()) {
        // An empty lambda is stored when done is empty, so the request still tests true when the
        // preload's completion takes it.
        readToEndAfterPreload_ = done ? std::move(done) : [] {};
        return;
    }
    if (!resultset || host_.pagingHeldBack() || connection_.vornRoot()->reserved())
        return;
    RootLease lease = connection_.leaseRoot(text("activity", "Loading more results"));
    if (!lease)
        return;
    Q_ASSERT_X(connection_.statusManager(), "ResultsetPaging",
               "Reading rows needs the document's status manager");
    const quint64 work = beginStoppableRead();
    connection_.runReserved(
        std::move(lease), BackgroundTask(QStringLiteral("ResultController.readToEnd")).onLane(preloadLane_),
        [resultset, root = connection_.vornRoot(),
         status = connection_.statusManager()](const WorkerControl &control) {
            const QString tableName = resultset->tableName();
            BackendOutcome outcome;
            qint32 rows = resultset->rowCount();
            // Stops on cancel, when the result is complete, on failure, or after a preload that
            // added no rows, which ends the loop where the backend gives no more.
            while (!control.isCanceled() && !resultset->fullyLoaded()) {
                status->setActiveConnectionStatus(
                    text("resultset", "Reading rows to the end: %1 so far").arg(QLocale().toString(rows)));
                resultset->preload();
                outcome = root->lastOutcome();
                // Example: 200 rows, a preload brings 400, so the loop goes on; at 400 again,
                // before equals rows and it breaks.
                const qint32 before = std::exchange(rows, resultset->rowCount());
                if (!outcome || rows == before)
                    break;
            }
            return ResultsetReadStatus::readEnded(*status, *resultset, outcome, tableName);
        },
        [this, work, resultset, done = std::move(done)](ResultsetReadStatus::ReadEnd end) {
            connection_.statusManager()->runningWork().end(work);
            noteRestLetGo(end == ResultsetReadStatus::ReadEnd::RestLetGo, resultset);
            // Unlike the preload, the delegate hears even after a failure; done runs only when the
            // read did not fail.
            if (ResultsetControllerDelegate *delegate = host_.pagingDelegate())
                delegate->resultsetHasBeenUpdated();
            if (end != ResultsetReadStatus::ReadEnd::Failed && done)
                done();
        },
        [status = connection_.statusManager(), work](const QString &message) {
            return readFailed(*status, work, message);
        });
}

void ResultsetPaging::noteRestLetGo(bool letGo, const VornResultsetPtr &resultset)
{
    // A read of a result replaced meanwhile says nothing of the new one.
    if (letGo && host_.pagedResultset() == resultset)
        restLetGo_ = true;
}

// A read waits on the database (for its portion, or for the read ahead's); where it still waits a while
// after Stop, a further Stop offers to drop the connection, and with it the changes not committed.
quint64 ResultsetPaging::beginStoppableRead()
{
    const VornRootClientPtr &root = connection_.vornRoot();
    return connection_.statusManager()->runningWork().begin(WorkStop::onConnection(
        root,
        root->dirty() ? text("connection", "The changes that were not committed are lost.") : QString()));
}

void ResultsetPaging::stopReading()
{
    // Cleared first, so a preload ending after the cancel does not start a read to the end.
    readToEndAfterPreload_ = nullptr;
    preloadLane_->cancel();
    // The status manager is asked to stop only while the lane still runs after the cancel.
    if (isPreloading())
        connection_.statusManager()->runningWork().stop(*connection_.statusManager());
}

void ResultsetPaging::refillAfterRemoval()
{
    // timerContext_ as the context drops the pending timer when the paging is destroyed.
    QTimer::singleShot(refillDelayMilliseconds, timerContext_.get(), [this] {
        const VornResultsetPtr resultset = host_.pagedResultset();
        // Example: 40 rows left, at most 50, so {10, max} saturates and asks for more unless the
        // result is fully loaded.
        if (resultset && resultset->rowCount() <= refillBelowRows)
            willDisplayRange(10, std::numeric_limits<qint64>::max());
    });
}
