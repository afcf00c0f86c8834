package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The session's kind of work for a statement of the user's that its caller sends itself (a routine's call,
 * a drop, a script's DDL): run under the lock, guarded so that its failure leaves the user's open transaction
 * usable, with the notes by which the session's view of that transaction keeps in step with what the
 * statement did.
 */
public final class UserStatements {
    private final ConnectionLock lock;
    private final GuardedWork guarded;
    private final SessionTransactions transactions;
    private final LiteralEscaping literalEscaping;

    UserStatements(ConnectionLock lock, GuardedWork guarded, SessionTransactions transactions,
                   LiteralEscaping literalEscaping) {
        this.lock = lock;
        this.guarded = guarded;
        this.transactions = transactions;
        this.literalEscaping = literalEscaping;
    }

    /**
     * Runs the statement under the lock. Where a failed statement ends the open transaction (PostgreSQL in
     * manual-commit mode), it runs behind a savepoint that a failure rolls back to: the transaction and the
     * changes made before it stay, ready to commit. How the session reads a backslash in a literal is learnt
     * anew after it, as a routine may set it.
     */
    public <T, E extends Exception> T run(ConnectionWork<T, E> work) throws SQLException, BackendException, E {
        return lock.run(connection -> {
            try {
                return guarded.asUsers(connection, work);
            } finally {
                literalEscaping.follow();
            }
        });
    }

    /**
     * Notes a statement that begins, marks or ends a transaction of the user's own: one they began is theirs
     * to end, also while it holds no change.
     */
    public void note(String type, String sql) {
        transactions.noteUserStatement(type, sql);
    }

    /** A statement of the user's that reads ran without its text passing here (a routine's call). */
    public void tookSnapshot() {
        transactions.userStatementTookSnapshot();
    }

    /** A change of the user's was made in the open transaction. */
    public void markDirty() {
        transactions.markDirty();
    }

    /** No transaction is open any more (it ended, or a statement committed it): nothing of the user's waits. */
    public void markClean() {
        transactions.markClean();
    }
}
