package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The session's kind of work for a change of the program's own: a grid edit and a create's DDL in the user's
 * transaction (change), a create's statements all or nothing (changeWhole), a stored code's build committed
 * at once (changeCommitted). Each runs under the session's lock, one action at a time.
 */
public final class ProgramChanges {
    private final ConnectionLock lock;
    private final SessionTransactions transactions;
    private final OpenResultSlot openResult;
    private final boolean autoCommit;

    ProgramChanges(ConnectionLock lock, SessionTransactions transactions, OpenResultSlot openResult,
                   boolean autoCommit) {
        this.lock = lock;
        this.transactions = transactions;
        this.openResult = openResult;
        this.autoCommit = autoCommit;
    }

    /**
     * Runs a change (a grid edit, a script of DDL in the user's transaction). A cursor still open in a
     * transaction of its own is read to its end first, as a commit would, so that the change does not join
     * (and end with) the cursor's transaction. In manual-commit mode it runs behind a savepoint on every
     * database: a failure undoes the change alone, and the user's open transaction keeps its earlier changes
     * and stays usable. Work that writes makes the transaction the user's (markDirty); what only reads does not.
     */
    public <T, E extends Exception> T change(ConnectionWork<T, E> work, boolean writes)
        throws SQLException, BackendException, E {
        return lock.run(connection -> {
            openResult.finish();
            T done = StatementSavepoint.aroundIf(!autoCommit, connection, work);
            if (writes)
                transactions.markDirty();
            return done;
        });
    }

    /**
     * Runs a change that must succeed or fail whole (the statements of one create). In auto-commit mode it
     * gets a transaction of its own, committed when the work is done and rolled back when it fails; inside
     * an open transaction (manual-commit mode, or the user's own BEGIN) it runs behind a savepoint instead,
     * and what it did stays the user's to end.
     */
    public <T, E extends Exception> T changeWhole(ConnectionWork<T, E> work) throws SQLException, BackendException, E {
        return lock.run(connection -> {
            transactions.userWorkStarts();
            return transactions.open() ? StatementSavepoint.aroundIf(true, connection, work)
                                       : transactions.runWhole(work);
        });
    }

    /**
     * Runs a change that is committed at once, also in manual-commit mode and in the user's open transaction
     * (a stored code's build: once the editor reports it built, every session runs the new text, as on
     * databases whose DDL commits by itself). A result still reading from a cursor of the transaction is
     * read to its end first, since the cursor does not outlive it; a change that fails commits nothing. In
     * auto-commit mode the work gets a transaction of its own, so that what it wrote can be told apart from
     * what other sessions wrote meanwhile.
     */
    public <T, E extends Exception> T changeCommitted(ConnectionWork<T, E> work)
        throws SQLException, BackendException, E {
        return lock.run(connection -> {
            openResult.finish();
            if (!transactions.open())
                return transactions.runWhole(work);
            T done = work.run(connection);
            transactions.end(true);
            transactions.markClean();
            transactions.learnWork();
            return done;
        });
    }
}
