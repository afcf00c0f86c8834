#pragma once

#include "client/RootLease.h"

#include <QString>

#include <functional>
#include <memory>

class ConnectedController;

// Ending the connection's open transaction from the browser: a commit or a rollback on the runner,
// holding the root, with its final status and, when the database refused, an alert. A commit first
// ends the cell edit (writing the pending row); a rollback does not, so that a pending write the
// database refuses never holds it up (the edit goes with the transaction). ended runs on the main
// thread once the transaction ended, successfully or not. Asked for while other work holds the root, a
// commit or rollback waits for that work to end. Main thread.
class BrowserTransactions
{
public:
    static inline const QString commitThreadName = QStringLiteral("Committing");
    static inline const QString rollbackThreadName = QStringLiteral("Rolling back");

    BrowserTransactions(ConnectedController &connection, std::function<void(bool commit)> ended);

    // Connected, and the connection holding uncommitted work or a transaction of the user's (which may
    // hold only locks or settings); the root may be busy, the command then waits for it.
    bool canCommitOrRollback() const;
    // As canCommitOrRollback, or a row edit of the grid waits to be written (a commit writes it first), and
    // the transaction not ended by a failure: a commit would keep nothing.
    bool canCommit() const;
    void commit();
    void rollback();
    // After an action: when a failure ended the transaction, says so at once, once, and offers the
    // Rollback that is all the database still takes.
    void offerRollbackWhenAborted();

private:
    // The root's result set holds typed values not written yet.
    bool holdsPendingRowEdit() const;
    void run(RootLease lease, bool commit);

    ConnectedController &connection_;
    std::function<void(bool commit)> ended_;
    bool rollbackOffered_ = false;
    // Lets an alert answered after the browser has gone start nothing.
    std::shared_ptr<BrowserTransactions *> alive_ = std::make_shared<BrowserTransactions *>(this);
};
