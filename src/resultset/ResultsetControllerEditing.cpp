// The edit side of the result-set model: row edits, new and copied rows, and removals by primary key.
#include "resultset/ResultsetController.h"

#include "platform/MainThread.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QTimer>

#include <limits>
#include <utility>

namespace
{
// Looks up a key in the "resultset" translation context, which supplies every message and status
// text this file shows.
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

// Looks up a key in the "activity" translation context; these texts name the work passed to
// leaseRoot.
QString activity(const char *key)
{
    return QCoreApplication::translate("activity", key);
}

// Row numbers cross to the backend as 32-bit integers.
bool fitsRow(qint64 row)
{
    // Rows count from 1, so 0, negative rows and anything above 2147483647 are refused; the qint32
    // casts that follow each call to this check therefore never truncate.
    return row >= 1 && row <= std::numeric_limits<qint32>::max();
}

// A removal shrinks a thinner result than this: more rows are fetched so the grid fills up again.
const qint32 refillBelowRows = 50;
// The wait before touchPreloadAfterRemoval checks the row count, timed from when the removal job's
// done step runs.
const int refillDelayMilliseconds = 500;
} // namespace

// Resets lastRow_. Every path here that changes rows, ends an edit or touches a large object calls
// this, so a row read before the change is not kept.
void ResultsetController::forgetReadRow() const
{
    lastRow_.reset();
}

// Clears all edit state and, only when an edit had been refused, tells the delegate that the
// refusal is over. std::exchange empties refusedEdit_ before the delegate is called, so a callback
// that checks it already sees no refusal.
void ResultsetController::endedEdit()
{
    const std::optional<RefusedEdit> refused = std::exchange(refusedEdit_, std::nullopt);
    // -1 means no row is being edited. It matches the -1 that addRecordAtRow and duplicateRowAt
    // return when they fail.
    editingRowNumber_ = -1;
    editedValues_.clear();
    forgetReadRow();
    ResultsetControllerDelegate *delegate = resultsetDelegate();
    if (refused && delegate)
        delegate->resultsetRefusedEditEnded(refused->row);
}

// Builds the message the user sees, stores it with the row and the refused column in refusedEdit_,
// and reports it twice: as a titled alert and connection status when a status manager exists, and
// to the delegate. refusedEdit_ stays set until endedEdit clears it.
void ResultsetController::refuseEdit(qint64 row, const VornResultset &resultset, const QString &errorMessage)
{
    QString message = errorMessage;
    // For example, INVALID_INPUT with the refusal reason "not a number" gives "You've entered an
    // invalid value." then "not a number" on a second line. Any other error message is shown as it
    // came.
    if (errorMessage == QLatin1String("INVALID_INPUT")) {
        // The backend refused the typed value before the database saw it, and says why.
        message = text("You've entered an invalid value.");
        const QString reason = resultset.refusalReason();
        if (!reason.isEmpty())
            message = QStringLiteral("%1\n%2").arg(message, reason);
    }
    refusedEdit_ = RefusedEdit{row, resultset.refusedColumnName(), message};
    if (StatusManager *status = statusManager().get()) {
        status->runErrorWithTitle(
            text("Database error"),
            QStringLiteral("%1\n%2").arg(text("Couldn't update the resultset."), message));
        status->setConnectionStatus(text("Error updating resultset"), message);
    }
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultsetRefusedEdit(row, refusedEdit_->columnName, message);
}

// Refuses without asking the resultset when there is none, when the root is reserved by other
// work, or when the row is out of range.
bool ResultsetController::shouldEditColumn(const QString &columnName, qint64 row) const
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || vornRoot()->reserved() || !fitsRow(row))
        return false;
    return resultset->canStartEditing(columnName, qint32(row));
}

// The same gate as shouldEditColumn, applied to the whole row.
bool ResultsetController::shouldEditRow(qint64 row) const
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || vornRoot()->reserved() || !fitsRow(row))
        return false;
    return resultset->canStartEditingRow(qint32(row));
}

// Accepts values only for the row the resultset is editing; a value for any other row is dropped
// without a report. editedValues_ is keyed by column, so typing into a column again replaces its
// earlier value.
void ResultsetController::setValueOfColumn(const QString &columnName, qint64 row, const QString &value)
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || !fitsRow(row) || !resultset->editing() || resultset->editingOnRow() != row)
        return;
    editingRowNumber_ = row;
    editedValues_.insert(columnName, value);
    resultset->setValueForColumnOnRow(columnName, qint32(row), value);
}

// Returns true when nothing is left to write or the write succeeded. Returns false when the root
// can't be leased or the backend refuses the row. A clean edit is cancelled locally and never
// reaches the backend.
bool ResultsetController::shouldEndEdit()
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || !resultset->editing())
        return true;
    if (!resultset->hasADirtyEdit()) {
        resultset->cancel();
        endedEdit();
        return true;
    }
    // The lease lasts until the method returns, so it covers the write and the reading of its
    // outcome.
    const RootLease lease = leaseRoot(activity("Updating table"));
    if (!lease)
        return false;
    StatusManager *status = statusManager().get();
    if (status)
        status->setActiveConnectionStatus(text("Updating resultset"));
    const qint64 row = resultset->editingOnRow();
    // The result is judged by the root's lastOutcome just below, not by the return value of this
    // call.
    resultset->canEndEditing(qint32(row));
    const BackendOutcome outcome = vornRoot()->lastOutcome();
    if (outcome) {
        endedEdit();
        if (status)
            status->setConnectionStatus(text("Resultset updated successfully"));
    } else {
        // The edit stays open, its typed values shown, until it is written or cancelled.
        editingRowNumber_ = row;
        refuseEdit(row, *resultset, outcome.errorMessage);
    }
    return outcome.successful;
}

// The edit state is cleared only when the resultset agrees to cancel; otherwise the open edit
// stays as it was.
bool ResultsetController::cancel()
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset)
        return false;
    const bool cancelled = resultset->cancel();
    if (cancelled)
        endedEdit();
    return cancelled;
}

// Returns the row the resultset opened for the new record, which is taken from editingOnRow and so
// need not equal the requested row. Returns -1 on refusal. Because the conditions short-circuit,
// requestFocusChange is asked only after the cheaper checks pass.
qint64 ResultsetController::addRecordAtRow(qint64 row)
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || vornRoot()->reserved() || !fitsRow(row) || !requestFocusChange())
        return -1;
    resultset->addRow(qint32(row));
    if (!vornRoot()->lastActionSuccessful())
        return -1;
    editingRowNumber_ = resultset->editingOnRow();
    editedValues_.clear();
    forgetReadRow();
    return editingRowNumber_;
}

qint64 ResultsetController::duplicateRowAt(qint64 row)
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || !fitsRow(row))
        return -1;
    // The source values are read before a new row is inserted at the same position.
    const QVariantMap source = resultset->rowValues(qint32(row));
    if (addRecordAtRow(row) < 0)
        return -1;
    // Large objects and the key are left empty: a copied key (generated or typed) is refused as a
    // duplicate, and a large object is not copied by its cell's text.
    const QStringList key = resultset->primaryKeyColumnNames();
    for (const QString &name : resultset->columnNames()) {
        // Each copied value goes through setValueOfColumn, which accepts it because addRecordAtRow
        // has just set editingRowNumber_ to the resultset's editing row.
        if (source.contains(name) && !columnIsBlob(name) && !key.contains(name))
            setValueOfColumn(name, editingRowNumber_, source.value(name).toString());
    }
    return editingRowNumber_;
}

// Has two paths. A row still being added is only discarded locally and reported at once. Stored
// rows are removed by a background job after the focus change is granted and a lease is obtained.
// If either is refused, nothing is removed and nothing is reported.
void ResultsetController::removeRecordAtRows(const QList<qint64> &rows)
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || rows.isEmpty())
        return;
    ResultsetControllerDelegate *delegate = resultsetDelegate();
    if (resultset->adding()) {
        // A new row is not in the database yet: dropping it is the whole removal.
        const qint64 added = resultset->editingOnRow();
        if (delegate)
            delegate->resultsetWillUpdate();
        resultset->cancel();
        endedEdit();
        if (delegate)
            delegate->resultSetRemovedRowAt(added);
        return;
    }
    if (!requestFocusChange())
        return;
    // The open edit is ended before the lease is requested, whether or not the lease is granted.
    endedEdit();
    if (RootLease lease = leaseRoot(activity("Removing record(s)")))
        removeRowsInBackground(std::move(lease), resultset, rows);
}

// Removes the rows one at a time on a worker thread while holding the root. The done step, which
// runs back on the caller's side, reports to the delegate each row that was actually removed.
void ResultsetController::removeRowsInBackground(RootLease lease, const VornResultsetPtr &resultset,
                                                 const QList<qint64> &rows)
{
    Q_ASSERT_X(statusManager(), "ResultsetController", "A removal needs the document's status manager");
    struct Removal {
        QList<qint64> removed;
        bool failed = false;
    };
    // Shared so that the work, failed and done handlers all fill and read the same record.
    auto removal = std::make_shared<Removal>();
    QList<qint64> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    // Sorting and dropping duplicates makes the shift below correct: {7, 3, 3, 5} becomes {3, 5,
    // 7}.
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    BackgroundJob job;
    job.threadName = QStringLiteral("ResultsetController._removeRecordAtRows");
    job.work = [removal, resultset, ordered, root = vornRoot(),
                status = statusManager()](const WorkerControl &) {
        status->setActiveConnectionStatus(text("Removing record(s)"));
        // Each removal moves the later rows up by one.
        for (qsizetype k = 0; k < ordered.size(); ++k) {
            // For {3, 5, 7} the removals hit rows 3, 4 and 5, which are where the original rows 5
            // and 7 sit after the earlier removals.
            const qint64 row = ordered[k] - k;
            if (!fitsRow(row)) {
                removal->failed = true;
                break;
            }
            resultset->removeRow(qint32(row));
            const BackendOutcome outcome = root->lastOutcome();
            if (!outcome) {
                removal->failed = true;
                status->runErrorWithTitle(
                    text("Database error"),
                    QStringLiteral("%1\n%2").arg(text("Couldn't remove record."), outcome.errorMessage));
                status->setConnectionStatus(text("Error removing record"), outcome.errorMessage);
                // Returning skips the success status. Rows removed before the failure stay in
                // removed, and done still reports them.
                return;
            }
            removal->removed.append(row);
        }
        if (!removal->failed)
            status->setConnectionStatus(text("Records removed successfully"));
    };
    job.failed = [removal, status = statusManager()](const QString &message) {
        removal->failed = true;
        status->setConnectionStatus(text("Error removing record"), message);
    };
    // Each removed row is announced with its own resultsetWillUpdate and resultSetRemovedRowAt
    // pair, in removal order. resultsetCancelledUpdate follows only when the job failed.
    job.done = [this, removal] {
        forgetReadRow();
        if (ResultsetControllerDelegate *delegate = resultsetDelegate()) {
            for (const qint64 row : removal->removed) {
                delegate->resultsetWillUpdate();
                delegate->resultSetRemovedRowAt(row);
            }
            if (removal->failed)
                delegate->resultsetCancelledUpdate();
        }
        // The refill check is scheduled whether or not every removal succeeded.
        touchPreloadAfterRemoval();
    };
    runReserved(std::move(lease), std::move(job));
}

void ResultsetController::touchPreloadAfterRemoval()
{
    // Tied to timerContext_, so Qt drops the call if that object is destroyed first. For example,
    // 40 rows left, or exactly 50, asks willDisplayRange to load more; 51 rows does not.
    QTimer::singleShot(refillDelayMilliseconds, timerContext_.get(), [this] {
        const VornResultsetPtr resultset = vornResultset();
        if (resultset && resultset->rowCount() <= refillBelowRows)
            willDisplayRange(10, std::numeric_limits<qint64>::max());
    });
}
