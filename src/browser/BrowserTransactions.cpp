/*
 * Commits or rolls back the connection's transaction through ConnectedController. commit() and
 * rollback() wait through whenRootFree until no other work holds the root, lease it, and hand the
 * lease to run(). run() executes the database call on a reserved thread named after the operation.
 * It registers the work with the status manager's running-work list so it can be stopped, and ends
 * that entry on both the completion and the failure path. report() writes the outcome from the
 * worker thread. offerRollbackWhenAborted uses rollbackOffered_ to show its alert once per aborted
 * transaction, and alive_ lets the alert's answer reach this object only while it exists.
 */
#include "browser/BrowserTransactions.h"

#include "client/VornResultset.h"
#include "connection/ConnectedController.h"
#include "status/StatusManager.h"
#include "status/TransactionStatusTexts.h"
#include "status/WorkStop.h"

#include <QCoreApplication>

namespace
{
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// The final status of the transaction's end and, when it failed, the alert. Worker thread.
void report(StatusManager &status, bool commit, const BackendOutcome &outcome)
{
    // A success only sets the connection status. A failure raises a titled alert, with a one-line
    // summary above the database's message, and also sets the status with that message as its
    // detail.
    if (outcome) {
        status.setConnectionStatus(
            commit ? text("connection", "Successfully committed changes to the database")
                   : text("connection", "Successfully rolled back changes from the database"));
        return;
    }
    status.runErrorWithTitle(text("connection", "Database error"),
                             QStringLiteral("%1\n%2").arg(
                                 commit
                                     ? text("connection", "Couldn't commit the changes to the database")
                                     : text("connection", "Couldn't roll back the changes in the database"),
                                 outcome.errorMessage));
    status.setConnectionStatus(commit ? text("connection", "Error committing changes")
                                      : text("connection", "Error rolling back changes"),
                               outcome.errorMessage);
}
} // namespace

BrowserTransactions::BrowserTransactions(ConnectedController &connection,
                                         std::function<void(bool commit)> ended)
    : connection_(connection), ended_(std::move(ended))
{
}

bool BrowserTransactions::canCommitOrRollback() const
{
    const VornRootClientPtr &root = connection_.vornRoot();
    // Either uncommitted changes or an open transaction is enough; a root without a connection
    // never qualifies.
    return root->hasConnection() && (root->dirty() || root->transactionOpen());
}

bool BrowserTransactions::canCommit() const
{
    const VornRootClientPtr &root = connection_.vornRoot();
    const bool pendingRow = root->hasConnection() && holdsPendingRowEdit();
    // A transaction the database has aborted blocks a commit even when a row is pending, while
    // canCommitOrRollback, which does not look at the abort, stays true.
    return (pendingRow || canCommitOrRollback()) && !root->transactionAborted();
}

bool BrowserTransactions::holdsPendingRowEdit() const
{
    const std::shared_ptr<VornResultset> resultset = connection_.vornRoot()->resultset();
    // A root without a result set counts as having no pending edit.
    return resultset && resultset->hasADirtyEdit();
}

void BrowserTransactions::offerRollbackWhenAborted()
{
    const VornRootClientPtr &root = connection_.vornRoot();
    const bool aborted = root->hasConnection() && root->transactionAborted();
    // While there is no abort, the flag is reset to false, so a later abort offers again. While
    // the transaction stays aborted after one offer, nothing more is shown. For example, an abort
    // shows the alert and sets the flag, a second call while still aborted is silent, and a call
    // after the rollback clears the flag.
    if (!aborted || rollbackOffered_) {
        rollbackOffered_ = aborted;
        return;
    }
    rollbackOffered_ = true;
    const std::shared_ptr<StatusManager> status = connection_.statusManager();
    // Without a status manager the offer counts as made, but nothing is shown.
    if (!status)
        return;
    // The alert keeps only a weak reference; once this object and its alive_ are destroyed, lock()
    // fails and the answer starts nothing.
    const std::weak_ptr<BrowserTransactions *> alive = alive_;
    status->runErrorWithTitle(
        TransactionStatusTexts::endedTransaction(),
        text("connection", "A statement failed inside the open transaction, and the database ended the "
                           "transaction with it: it takes no further statement, and a commit would keep none "
                           "of its changes. Roll back to go on."),
        text("connection", "Rollback"), text("connection", "Later"), QString(), [alive](int answer) {
            // Only answer 1 starts a rollback; any other answer leaves the transaction as it is.
            if (const std::shared_ptr<BrowserTransactions *> self = alive.lock(); self && answer == 1)
                (*self)->rollback();
        });
}

// Asked for while other work holds the connection (the grid reading rows), the commit or rollback goes
// once that work has ended.
void BrowserTransactions::commit()
{
    const QString description = text("activity", "Committing changes");
    connection_.whenRootFree(description, [this, description] {
        // The row in edit is written first; a refused write is said there, and nothing is committed.
        const bool pendingRow = holdsPendingRowEdit();
        // pendingRow is read before this call, since this call writes the row; when it refuses,
        // the commit stops here.
        if (!connection_.requestFocusChange())
            return;
        // Where the connection commits each statement, the written row was all there was to commit.
        if (pendingRow && !canCommitOrRollback())
            return;
        // An empty lease runs nothing.
        if (RootLease lease = connection_.leaseRoot(description))
            run(std::move(lease), true);
    });
}

void BrowserTransactions::rollback()
{
    const QString description = text("activity", "Rollback changes");
    connection_.whenRootFree(description, [this, description] {
        if (RootLease lease = connection_.leaseRoot(description))
            run(std::move(lease), false);
    });
}

// On a silent network, a Stop and a further one a while later offer to drop the connection; the commit then
// fails with it, said as any failed commit.
void BrowserTransactions::run(RootLease lease, bool commit)
{
    const VornRootClientPtr root = connection_.vornRoot();
    const std::shared_ptr<StatusManager> status = connection_.statusManager();
    // The running-work entry lets the user stop the work on this connection. For a commit it
    // carries the note that the outcome is unknown until a reconnect; a rollback carries no note.
    // Its id is ended on both the completion path and the failure path below.
    const quint64 work = status->runningWork().begin(WorkStop::onConnection(
        root, commit ? text("connection", "Whether the database committed the changes is known only once you "
                                          "reconnect and look.")
                     : QString()));
    connection_.runReserved(
        std::move(lease), {commit ? commitThreadName : rollbackThreadName},
        [commit, root, status] {
            status->setActiveConnectionStatus(commit
                                                  ? text("connection", "Committing changes to the database")
                                                  : text("connection", "Rollback changes from the database"));
            // The outcome of commit() or rollback() goes straight to report() on the worker
            // thread.
            report(*status, commit, commit ? root->commit() : root->rollback());
        },
        [commit, ended = ended_, status, work] {
            status->runningWork().end(work);
            ended(commit);
        },
        [commit, status, work](const QString &message) {
            status->runningWork().end(work);
            report(*status, commit, BackendOutcome::failure(message));
        });
}
