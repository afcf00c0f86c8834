package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.SessionRules;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * The session's bookkeeping of the transaction open on its connection: whose it is, what it holds and how
 * it ends. A transaction in which a statement of the user's ran is the user's: only the user ends it,
 * whatever it holds; in auto-commit mode the one the user's own BEGIN opened is followed alike. One the
 * program began for its own reads ends once nothing streams in it and it holds no change. The state the
 * native side polls (dirty, aborted, how long the user's transaction has been open) is volatile and answered
 * at once; everything else runs on the thread that holds the session's lock.
 */
final class SessionTransactions {
    private static final String ABORTED_STATE = "25P02";
    private static final String ABORTED_TRANSACTION =
        "The transaction was ended by an error, so the database rolled it back: nothing was committed.";

    private final Dialect dialect;
    private final Connection connection;
    private final boolean autoCommit;
    /** Lends the connection for the questions asked after an action; knows whether it broke. */
    private final ConnectionLock lock;
    /** Lifted while a transaction ends: the server may take its time over deferred checks and triggers. */
    private final ServerSilence silence;
    /** The dialect's note of the server's write count when the transaction began. */
    private final WriteCount writeCount = new WriteCount();
    /** The last statement run since the server was last asked about the transaction; null when none. */
    private volatile Statement unlearnedStatement;
    /** Milliseconds of the first uncommitted change, 0 while clean. */
    private volatile long dirtySince;
    /**
     * In manual-commit mode: milliseconds since a statement of the user's first ran in the open transaction,
     * 0 while none did. Such a transaction is the user's: only the user ends it, whatever it holds (a row
     * locked FOR UPDATE, a table lock, an isolation level, only reads).
     */
    private volatile long userTransactionSince;
    /** When the open-transaction reminder last started counting; 0 while no transaction of the user's is open. */
    private volatile long remindedSince;
    /**
     * The open transaction has run only statements that take no snapshot (BEGIN, SET, SAVEPOINT, LOCK): the
     * user's next statement may still be one that must come first (SET TRANSACTION ISOLATION LEVEL), so the
     * backend asks the server nothing in it until then.
     */
    private volatile boolean snapshotPending;
    /** The last failure in the followed transaction, which may have aborted it. */
    private volatile String transactionFailure;
    /** A failure ended the followed transaction, which now waits for its rollback. */
    private volatile boolean aborted;
    /** The user began a transaction or set a savepoint of their own: it stays open until they end it. */
    private volatile boolean userHoldsTransaction;
    /** Cursors besides the session's open result that read inside the open transaction (an export's). */
    private final Set<Object> cursors = ConcurrentHashMap.newKeySet();

    SessionTransactions(Dialect dialect, Connection connection, boolean autoCommit, ConnectionLock lock,
                        ServerSilence silence) {
        this.dialect = dialect;
        this.connection = connection;
        this.autoCommit = autoCommit;
        this.lock = lock;
        this.silence = silence;
    }

    /**
     * In manual-commit mode a transaction the backend began for its own reads (the browser, the info column,
     * completion) still holds what the reads took: PostgreSQL's locks on the tables and the catalogue
     * (another session's ALTER TABLE waits) and its snapshot (vacuum cannot clean behind it), SQLite's lock
     * on the file (another program's write fails), MariaDB's metadata locks. Once no cursor reads in it and
     * it holds no change, it is ended. A transaction in which a statement of the user's ran is never ended
     * here: what it holds (a row locked FOR UPDATE, an isolation level) is the user's. The caller holds the
     * lock, and no result of the session's still reads on the connection.
     */
    void endIfClean() {
        if (autoCommit || !cursors.isEmpty())
            return;
        if (userHoldsTransaction || userTransactionSince != 0 || dirty()) {
            // The user's: what it holds is learnt once nothing streams in it (a routine called from a query
            // may have written), where a question cannot break the user's next statement.
            try {
                if (!dirty() && !snapshotPending)
                    learnWork();
            } catch (RuntimeException e) {
                // The question is the backend's own; the next action finds a failed connection out.
            }
            return;
        }
        try {
            if (!dialect.sessionRules().transactionOpen(connection))
                return;
            TransactionWork work = dialect.sessionRules().transactionWork(writeCount, connection, true);
            if (work == TransactionWork.UNKNOWN && dialect.sessionRules().statementsTellTransactionWork())
                work = TransactionWork.NONE;
            if (work == TransactionWork.NONE || work == TransactionWork.OPEN) {
                connection.commit();
                dialect.sessionRules().transactionEnded(writeCount, connection);
            } else if (work != TransactionWork.UNKNOWN) {
                noteWork(work); // something wrote that the backend did not see: it is the user's to end
            }
        } catch (SQLException | RuntimeException e) {
            // The connection failed; the next action finds out and says so.
        }
    }

    /** A cursor that reads inside the open transaction across actions: the transaction stays while it reads. */
    void cursorOpened(Object cursor) {
        cursors.add(cursor);
    }

    void cursorClosed(Object cursor) {
        cursors.remove(cursor);
    }

    /**
     * A statement of the user's is about to run (the editor, a script, a procedure's execution, a grid write,
     * an import): in manual-commit mode the transaction it runs in is the user's from now on. The caller
     * holds the lock.
     */
    void userWorkStarts() {
        if (autoCommit || userTransactionSince != 0)
            return;
        long now = System.currentTimeMillis();
        userTransactionSince = now;
        if (remindedSince == 0)
            remindedSince = now;
    }

    /**
     * Before a statement of the user's that acts on the transaction itself, in manual-commit mode where the
     * driver keeps a transaction of its own open at all times (SQLite's): the user's BEGIN takes the place
     * of the driver's one while nothing of the user's ran in it, which the database would otherwise refuse
     * as nested. Inside the user's work it is refused as the database's own client would refuse it. The
     * caller holds the lock, before userWorkStarts.
     */
    void beforeUsersControl(String type) throws SQLException {
        if (autoCommit || !dialect.sessionRules().driverHoldsTransaction() || !TransactionControl.begins(type))
            return;
        if (userTransactionSince != 0 || dirty() || !cursors.isEmpty())
            return;
        try (Statement statement = connection.createStatement()) {
            statement.execute("COMMIT");
        }
    }

    /**
     * After a statement of the user's that acts on the transaction itself ran, in manual-commit mode where
     * the driver keeps a transaction of its own open at all times: a COMMIT, END or ROLLBACK sent as text
     * ended the transaction behind the driver's back, which begins the next one only after its own commit or
     * rollback. It is begun again here, so that the user's next statements wait for the user's Commit
     * instead of committing by themselves. The caller holds the lock.
     */
    void afterUsersControl(String type, String sql) throws SQLException {
        if (autoCommit || !dialect.sessionRules().driverHoldsTransaction() || !StatementText.endsTransaction(type, sql))
            return;
        try (Statement statement = connection.createStatement()) {
            statement.execute("BEGIN");
        }
    }

    /**
     * Runs work in a transaction of its own where the connection commits by itself: committed when the work
     * is done, rolled back when it fails; the connection commits by itself again afterwards. Under the lock.
     */
    <T, E extends Exception> T runWhole(ConnectionWork<T, E> work) throws SQLException, BackendException, E {
        connection.setAutoCommit(false);
        try {
            T done = work.run(connection);
            end(true);
            return done;
        } catch (Exception | Error e) {
            try {
                connection.rollback();
            } catch (SQLException ignored) {
                // The work's own failure is the one to report.
            }
            throw e;
        } finally {
            connection.setAutoCommit(true);
        }
    }

    /**
     * Whether the statements run inside a transaction: always in manual-commit mode; in auto-commit mode
     * once the user's own BEGIN opened one, while it is still open. The caller holds the lock.
     */
    boolean open() {
        return !autoCommit || userHoldsTransaction && dialect.sessionRules().transactionOpen(connection);
    }

    /** Whether a statement that failed now would end the open transaction, still usable until then. */
    boolean failureWouldEnd() {
        return !aborted && dialect.sessionRules().failedStatementAbortsTransaction() && open();
    }

    /**
     * Whether the session follows the open transaction's work (what the user changed, what a failure
     * ended): always in manual-commit mode; in auto-commit mode while the user's own BEGIN holds one open.
     */
    boolean followed() {
        return !autoCommit || userHoldsTransaction;
    }

    /**
     * Notes a statement of the user's that begins, marks or ends a transaction of their own: one they began
     * is theirs to end, also while it holds no change.
     */
    void noteUserStatement(String type, String sql) {
        if (TransactionControl.opens(type))
            userBegins();
        else if (StatementText.endsTransaction(type, sql)
                 || StatementText.isDataDefinition(type) && dialect.sessionRules().dataDefinitionCommits())
            userEnds();
        // Most statements take a snapshot: the driver need not be asked whether a transaction is open.
        snapshotPending = !dialect.sessionRules().statementTakesSnapshot(type, sql)
                          && (snapshotPending || !dialect.sessionRules().transactionOpen(connection));
    }

    /**
     * A statement of the user's that reads ran without its text passing here (a routine's call): the
     * transaction has its snapshot, so the program's questions can no longer change what it sees.
     */
    void userStatementTookSnapshot() {
        snapshotPending = false;
    }

    /** Whether only statements that take no snapshot ran in the open transaction, so nothing may be asked. */
    boolean snapshotPending() {
        return snapshotPending;
    }

    // In auto-commit mode the transaction the user's own BEGIN opened shows as the user's open transaction
    // would in manual-commit mode, from its BEGIN on.
    private void userBegins() {
        if (autoCommit && !userHoldsTransaction)
            dialect.sessionRules().transactionEnded(writeCount, connection); // what it writes counts from here
        userHoldsTransaction = true;
        if (autoCommit && userTransactionSince == 0)
            userTransactionSince = System.currentTimeMillis();
    }

    private void userEnds() {
        userHoldsTransaction = false;
        if (autoCommit)
            markClean();
    }

    /**
     * A statement of the user's whose words show it wrote nothing ran (a query that cannot write, an ATTACH,
     * a PRAGMA). Where the statements tell what a transaction holds, it leaves nothing of the user's in one
     * that nothing wrote in and the user did not begin: that transaction ends once no cursor reads in it, so
     * that a read holds no lock another program meets (SQLite's on the file) and nothing asks to commit it.
     */
    void noteNothingWritten() {
        if (!userHoldsTransaction && !dirty() && dialect.sessionRules().statementsTellTransactionWork())
            markClean();
    }

    /** A statement started on the connection; the server is asked what it did once it has ended. */
    void statementStarted(Statement statement) {
        unlearnedStatement = statement;
    }

    /** The last statement that ran since the server was last asked about the transaction; null when none. */
    Statement unlearnedStatement() {
        return unlearnedStatement;
    }

    /** After a failed action: the failure that may have ended the user's transaction, to say at its commit. */
    void noteFailure(SQLException error) {
        if (followed() && !ABORTED_STATE.equals(error.getSQLState()))
            transactionFailure = Errors.message(error);
    }

    boolean dirty() {
        return dirtySince != 0;
    }

    /** Seconds the reminder of the open transaction has counted: since it opened, or since the last reset. */
    int dirtySeconds() {
        return secondsSince(remindedSince);
    }

    void resetDirtySeconds() {
        if (remindedSince != 0)
            remindedSince = System.currentTimeMillis();
    }

    /**
     * Whether a transaction a statement of the user's ran in is still open: in manual-commit mode, or in
     * auto-commit mode one the user's own BEGIN opened.
     */
    boolean userTransactionOpen() {
        return userTransactionSince != 0 || dirtySince != 0;
    }

    /** Seconds since the user's open transaction began; -1 while none is open. */
    int userTransactionSeconds() {
        long since = userTransactionSince != 0 ? userTransactionSince : dirtySince;
        return since == 0 ? -1 : secondsSince(since);
    }

    private static int secondsSince(long since) {
        return since == 0 ? 0 : (int) Math.min(Integer.MAX_VALUE, (System.currentTimeMillis() - since) / 1000);
    }

    /**
     * Follows what the server says of the open transaction in manual-commit mode; answers whether it could
     * say. The caller holds the lock.
     */
    boolean learnWork() {
        unlearnedStatement = null;
        TransactionWork work = dialect.sessionRules().transactionWork(writeCount, connection, !snapshotPending);
        if (work == TransactionWork.UNKNOWN)
            return false;
        noteWork(work);
        return true;
    }

    /**
     * After an action, while the transaction is followed, on its thread: a statement it ran may have written
     * (a routine that was called, for one), and a failure may have ended the transaction (PostgreSQL then
     * refuses every statement until the rollback). The server says which, so that Commit and Rollback are
     * offered whatever made the work. A statement still open is left alone: its rows may still stream, and a
     * question now would disturb them. While another action holds the session, a failure that may have ended
     * the transaction counts as work.
     */
    void learnAfterAction(boolean failed) {
        Statement ran = unlearnedStatement;
        boolean failureMayEnd = failed && dialect.sessionRules().failedStatementAbortsTransaction();
        if (!followed() || lock.ended() || lock.broken() || ran == null && !failureMayEnd)
            return;
        try {
            boolean asked = lock.runIfFree(locked -> {
                if ((ran == null || isClosed(ran)) && !learnWork() && failureMayEnd)
                    markDirty();
                return true;
            }, false);
            if (!asked && failureMayEnd)
                markDirty();
        } catch (ConnectionLock.NestedWork e) {
            // Asked from inside other work: the caller's fault, not the question's.
            throw e;
        } catch (SQLException | BackendException | RuntimeException e) {
            // The question is the backend's own; the action's outcome stands.
        }
    }

    private static boolean isClosed(Statement statement) {
        try {
            return statement.isClosed();
        } catch (SQLException e) {
            return true;
        }
    }

    private void noteWork(TransactionWork work) {
        if (work == TransactionWork.NONE) {
            markClean();
        } else if (work == TransactionWork.OPEN) {
            dirtySince = 0;
            aborted = false;
        } else {
            markDirty();
            aborted = work == TransactionWork.ABORTED;
        }
    }

    /** A failure ended the followed transaction: only its rollback is left. */
    boolean aborted() {
        return aborted;
    }

    /** After a commit or rollback, on the lock holder's thread. */
    void ended() {
        markClean();
        if (!autoCommit)
            dialect.sessionRules().transactionEnded(writeCount, connection);
    }

    void markDirty() {
        if (!followed() || dirtySince != 0)
            return;
        long now = System.currentTimeMillis();
        dirtySince = now;
        if (remindedSince == 0)
            remindedSince = now;
    }

    /** No transaction is open any more (it ended, or a statement committed it): nothing of the user's waits. */
    void markClean() {
        dirtySince = 0;
        aborted = false;
        userTransactionSince = 0;
        remindedSince = 0;
        snapshotPending = false;
    }

    /**
     * Where the driver streams rows only inside a transaction, a query in auto-commit mode gets one of its
     * own for as long as its cursor is open, one that may write (a function the query calls may). Inside
     * a transaction the user's own BEGIN opened, the query runs in that one. readOnly: in auto-commit mode
     * the query gets one of its own that refuses every write wherever the database can be asked to, whether
     * or not its cursor needs one. Answers whether it began one; the caller holds the lock.
     */
    boolean beginCursorTransaction(boolean readOnly) throws SQLException {
        SessionRules rules = dialect.sessionRules();
        if (!connection.getAutoCommit() || rules.cursorNeedsTransaction() && rules.transactionOpen(connection))
            return false;
        try {
            if (readOnly && rules.refuseWrites(connection))
                return true;
            if (!rules.cursorNeedsTransaction())
                return false;
            connection.setAutoCommit(false);
            connection.setReadOnly(false);
        } catch (SQLException | RuntimeException e) {
            // Only a transaction begun here is ended: one a BEGIN of the user's opened stays as it was.
            if (!autoCommitQuietly())
                endCursorTransaction(false);
            throw e;
        }
        return true;
    }

    private boolean autoCommitQuietly() {
        try {
            return connection.getAutoCommit();
        } catch (SQLException e) {
            return true; // the connection is broken; the next action finds out
        }
    }

    /** Whether the query that streams in a transaction of its own may have written; the caller holds the lock. */
    boolean cursorTransactionMayHaveWritten() {
        TransactionWork work = dialect.sessionRules().streamingQueryWork(writeCount, connection);
        return work != TransactionWork.NONE && work != TransactionWork.OPEN;
    }

    /**
     * Ends a transaction that was opened only to stream a cursor, and returns to auto-commit. A commit that
     * fails is rolled back and thrown: what the statement changed did not happen.
     */
    void endCursorTransaction(boolean commit) throws SQLException {
        SQLException failure = null;
        try {
            end(commit);
        } catch (SQLException e) {
            failure = e;
            try {
                connection.rollback();
            } catch (SQLException ignored) {
                // The connection is broken; the next action finds out.
            }
        }
        try {
            connection.setAutoCommit(true);
            connection.setReadOnly(false);
        } catch (SQLException e) {
            // As above.
        }
        if (commit && failure != null)
            throw failure;
    }

    /**
     * Begins a transaction of the caller's own (an import's) where the connection commits by itself and no
     * transaction of the user's is open; answers whether it did. Until endOwnTransaction it is committed or
     * rolled back only by the action whose it is (OwnTransaction, BatchWrite). The caller holds the lock.
     */
    boolean beginOwnTransaction() throws SQLException {
        if (open())
            return false;
        connection.setAutoCommit(false);
        return true;
    }

    /** Commits what the action wrote in its own transaction; the caller holds the lock. */
    void commitOwnTransaction() throws SQLException {
        connection.commit();
    }

    /** Undoes what the action's own transaction has not committed; the caller holds the lock. */
    void rollbackOwnTransaction() throws SQLException {
        connection.rollback();
    }

    /** Returns the connection to committing by itself; the caller holds the lock. */
    void endOwnTransaction() {
        try {
            connection.setAutoCommit(true);
        } catch (SQLException | RuntimeException e) {
            // A connection that fails here fails the next action, which reports it.
        }
    }

    /**
     * Commits or rolls back; the server may take its time over deferred checks and triggers. A commit of the
     * user's transaction that the database aborted after a failure rolls it back and fails. The caller
     * holds the lock.
     */
    void end(boolean commit) throws SQLException {
        // A driver that believes no transaction is open answers a commit without asking the server: on a
        // connection already found lost that would read as success.
        if (lock.broken())
            throw new SQLException("Nothing was committed or rolled back.", "08003");
        silence.limit(false);
        try {
            endUnlessAborted(commit);
        } finally {
            silence.limit(true);
        }
    }

    /**
     * Commits or rolls back. The user's transaction that the database aborted after a failure (in manual
     * commit, or the one the user's own BEGIN opened in auto-commit mode) is not committed: the driver, or
     * the server to a COMMIT, would answer with success while the database rolls back. It is rolled back
     * whole, and the commit fails with the failure that ended it.
     */
    private void endUnlessAborted(boolean commit) throws SQLException {
        if (commit && followed() && abortedByDatabase()) {
            String cause = transactionFailure;
            finish(false);
            markClean();
            String message = cause == null ? ABORTED_TRANSACTION : ABORTED_TRANSACTION + "\n" + cause;
            throw new SQLException(message, ABORTED_STATE);
        }
        finish(commit);
    }

    private void finish(boolean commit) throws SQLException {
        if (connection.getAutoCommit())
            endUsersOwnTransaction(commit);
        else if (commit)
            connection.commit();
        else
            connection.rollback();
        transactionFailure = null;
        userEnds();
    }

    // The driver in auto-commit mode knows of no transaction to end: the user's own BEGIN opened it, so it
    // ends as the user would end it.
    private void endUsersOwnTransaction(boolean commit) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            statement.execute(commit ? "COMMIT" : "ROLLBACK");
        }
    }

    /**
     * Whether the database refuses the open transaction's further statements after a failure: a savepoint
     * is refused then.
     */
    private boolean abortedByDatabase() throws SQLException {
        if (!dialect.sessionRules().failedStatementAbortsTransaction())
            return false;
        try {
            new StatementSavepoint(connection).release();
            return false;
        } catch (SQLException e) {
            if (ABORTED_STATE.equals(e.getSQLState()))
                return true;
            throw e;
        }
    }
}
