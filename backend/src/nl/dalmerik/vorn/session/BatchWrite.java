package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The session's kind of work for one batch of an action that goes on when part of it is refused (an
 * import's): write takes the lock once for the whole batch, and the work it runs tries the batch behind a
 * savepoint (attempt), writes a refused one again in parts tried alike, and commits or undoes what it wrote
 * in the action's own transaction, or leaves it in the user's as theirs to end. The calls besides write
 * serve the batch write runs and take no lock of their own: called outside it they are refused, and so is
 * every other kind of the session's work begun inside it, so that nothing nests in a batch's work.
 */
public final class BatchWrite {
    private final Dialect dialect;
    /** Sealed while a batch writes: nothing else begins inside it. */
    private final ConnectionLock lock;
    private final SessionTransactions transactions;
    private final Connection connection;

    BatchWrite(Dialect dialect, ConnectionLock lock, SessionTransactions transactions, Connection connection) {
        this.dialect = dialect;
        this.lock = lock;
        this.transactions = transactions;
        this.connection = connection;
    }

    /** What an attempt that failed does instead, once its work is undone. */
    public interface Recovery<T> {
        T recover(SQLException failure) throws SQLException, BackendException;
    }

    /** Writes one batch under the session's lock, on the connection it lends. */
    public <T> T write(ConnectionWork<T, RuntimeException> batch) throws SQLException, BackendException {
        return lock.runSealed(batch);
    }

    /**
     * Tries part of the batch behind a savepoint: a failure rolls back to it and the recovery runs, which
     * may try smaller parts alike. A failure of the connection, or of the rollback itself, is thrown
     * instead: nothing can go on then.
     */
    public <T> T attempt(ConnectionWork<T, RuntimeException> part, Recovery<T> recovery)
        throws SQLException, BackendException {
        requireBatch();
        transactions.userWorkStarts();
        StatementSavepoint savepoint = new StatementSavepoint(connection);
        T done;
        try {
            done = part.run(connection);
        } catch (SQLException failure) {
            if (lock.broken() || dialect.sessionRules().connectionLost(failure))
                throw failure;
            try {
                savepoint.undo();
            } catch (SQLException undoFailed) {
                failure.addSuppressed(undoFailed);
                throw failure;
            }
            return recovery.recover(failure);
        }
        savepoint.release();
        return done;
    }

    /**
     * Begins the action's own transaction (OwnTransaction) where no transaction of the user's is open, so
     * that the parts of a refused batch can stand behind savepoints; answers whether it did.
     */
    public boolean beginOwnTransaction() throws SQLException {
        requireBatch();
        return transactions.beginOwnTransaction();
    }

    /** Commits what the action wrote in its own transaction so far. */
    public void commitOwnTransaction() throws SQLException {
        requireBatch();
        transactions.commitOwnTransaction();
    }

    /** Undoes what the action's own transaction has not committed. */
    public void undoOwnTransaction() throws SQLException {
        requireBatch();
        transactions.rollbackOwnTransaction();
    }

    /** Returns the connection to committing by itself, the action's own transaction over. */
    public void endOwnTransaction() {
        requireBatch();
        transactions.endOwnTransaction();
    }

    /** The batch wrote rows into the user's open transaction: it is theirs to commit or roll back. */
    public void wroteInUsersTransaction() {
        requireBatch();
        transactions.markDirty();
    }

    private void requireBatch() {
        if (!lock.sealedByCurrentThread())
            throw new IllegalStateException("A batch's part was written outside the batch's write.");
    }
}
