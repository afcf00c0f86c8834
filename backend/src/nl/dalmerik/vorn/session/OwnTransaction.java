package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The session's kind of work for a transaction of an action's own (an import's) on a connection that commits
 * by itself: the action begins it where no transaction of the user's is open, commits what it wrote in
 * steps or undoes what it has not committed, each under the session's lock, and hands the connection back
 * committing by itself. Until then no one else commits or rolls it back.
 */
public final class OwnTransaction {
    private final SessionTransactions transactions;

    OwnTransaction(SessionTransactions transactions) {
        this.transactions = transactions;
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
        transactions.commitOwnTransaction();
    }

    /** Undoes what it has not committed; a failure is thrown. */
    public void undoUncommitted() throws SQLException, BackendException {
        transactions.rollbackOwnTransaction();
    }

    /** Gives it up: what it has not committed is undone, whatever fails. */
    public void abandon() {
        transactions.abandonOwnTransaction();
    }

    /** Returns the connection to committing by itself once the action's transaction is over. */
    public void end() {
        transactions.endOwnTransaction();
    }
}
