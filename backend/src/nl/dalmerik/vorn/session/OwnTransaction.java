package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The session's kind of work for a transaction of an action's own (an import's) on a connection that commits
 * by itself, outside the action's batches: begun as the action starts where no transaction of the user's
 * is open, committed or undone as it ends, each under the session's lock, and the connection handed back
 * committing by itself. Until then no one else commits or rolls it back; inside a batch the batch's own
 * calls do (BatchWrite).
 */
public final class OwnTransaction {
    private final ConnectionLock lock;
    private final SessionTransactions transactions;

    OwnTransaction(ConnectionLock lock, SessionTransactions transactions) {
        this.lock = lock;
        this.transactions = transactions;
    }

    /**
     * Whether the action may have a transaction of its own: no transaction of the user's is open, in which
     * its work would wait for the user's commit instead. The caller holds the session's lock.
     */
    public boolean possible() {
        return !transactions.open();
    }

    /**
     * Begins it where the connection commits by itself and no transaction of the user's is open; answers
     * whether it did. The caller holds the session's lock.
     */
    public boolean begin() throws SQLException {
        return transactions.beginOwnTransaction();
    }

    /** Commits what the action wrote in it so far. */
    public void commitWritten() throws SQLException, BackendException {
        lock.run(locked -> {
            transactions.commitOwnTransaction();
            return null;
        });
    }

    /** Undoes what it has not committed; a failure is thrown. */
    public void undoUncommitted() throws SQLException, BackendException {
        lock.run(locked -> {
            transactions.rollbackOwnTransaction();
            return null;
        });
    }

    /** Gives it up: what it has not committed is undone, whatever fails. */
    public void abandon() {
        try {
            undoUncommitted();
        } catch (SQLException | BackendException | RuntimeException e) {
            // The work is dropped either way; a failed connection fails the next action.
        }
    }

    /** Returns the connection to committing by itself once the action's transaction is over. */
    public void end() {
        try {
            lock.run(locked -> {
                transactions.endOwnTransaction();
                return null;
            });
        } catch (SQLException | BackendException | RuntimeException e) {
            // A connection that fails here fails the next action, which reports it.
        }
    }
}
