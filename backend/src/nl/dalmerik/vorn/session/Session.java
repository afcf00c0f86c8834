package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.DatabaseMetaData;
import java.sql.SQLException;
import java.util.Hashtable;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.TimeUnit;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;

/**
 * One open database connection of a root. JDBC work on it runs under its lock, one action at a time, and
 * reaches the connection only through one of the kinds of work the session runs, each named by what it is
 * for; a caller calls one of them for one piece of work, never one inside another (the lock refuses that):
 * <ul>
 * <li>a statement the user or the browser runs: statements() (StatementRun), which hands back its count or
 * its result;
 * <li>the user's Commit and Rollback: transactionCommand() (TransactionCommand);
 * <li>a statement of the user's that its caller sends itself (a routine's call, a drop): userStatements()
 * (UserStatements);
 * <li>a read of the program's own: run, runIfFree (only while no action holds the connection),
 * readInTransaction (inside the open transaction, taken back where a failure would end it);
 * <li>a change of the program's own: changes() (ProgramChanges: a grid edit, a create's statements, a
 * stored code's build);
 * <li>one batch of an action that goes on when part of it is refused (an import's): batchWrite()
 * (BatchWrite), which tries the batch and its parts behind savepoints under one lock;
 * <li>a transaction of an action's own that it commits in steps (an import's), outside its batches:
 * ownTransaction() (OwnTransaction);
 * <li>the statement running now, its cancel and the activity shown: runningStatement() (RunningStatement).
 * </ul>
 * Each takes the lock (ConnectionLock), guards the user's open transaction with a savepoint where a failure
 * would end it, and ends a transaction that only read once the lock is given back. The state the native
 * side polls (dirty, broken, the running statement, transactionState()) lives in volatile fields, so it is
 * answered at once while another thread holds the lock. Closing waits for the lock holder: work that must
 * not run while an action is busy is queued, and runs on a background thread once the lock is free, or
 * first thing in the next action. The session makes its parts, which know nothing of it: the kinds of work
 * above run on the lock, the transactions' bookkeeping (SessionTransactions), the result still open
 * (OpenResultSlot), the schemas (SessionSchemas) and how its literals read a backslash (LiteralEscaping).
 */
public final class Session {
    /** Flag bits of startNewConnection. */
    static final int FLAG_AUTO_COMMIT = 1;
    static final int FLAG_KEEP_ALIVE = 2;
    static final int FLAG_INDEX_HINTS = 4;

    private static final long KEEP_ALIVE_SECONDS = 240;

    public final Dialect dialect;
    /** Reached only under the lock, through run and its kind; dialects and helpers get it handed on. */
    private final Connection connection;
    /** The connection's sockets and its cancels', where the driver makes them through ConnectionSockets. */
    private final ConnectionSockets.Sockets sockets;
    public final ConnectionTarget target;
    public final boolean autoCommit;
    /** Index hints in the queries the Oracle dialect builds for browsing. */
    final boolean indexHints;
    public final Hashtable<String, Object> info;
    public final VornConnectionMetaData metaData;
    public final String defaultSchema;

    private final ConnectionLock lock;
    private final IdleTimer idleTimer;
    private final ScheduledFuture<?> keepAlive;
    private final RunningStatement runningStatement;
    /** Whose transaction is open, what it holds and how it ends. */
    private final SessionTransactions transactions;
    private final SessionSchemas schemas;
    private final OpenResultSlot openResult = new OpenResultSlot();
    private final GuardedWork guarded;
    private final StatementRun statementRun;
    private final TransactionCommand transactionCommand;
    private final TransactionState transactionState;
    private final ProgramChanges changes;
    private final OwnTransaction ownTransaction;
    private final BatchWrite batchWrite;
    private final CursorTransactions cursors;
    private final UserStatements userStatements;
    private final LiteralEscaping literalEscaping;

    private Session(Dialect dialect, Connection connection, ConnectionSockets.Sockets sockets,
                    ConnectionTarget target, int flags, TimestampFormat format) throws SQLException {
        this.dialect = dialect;
        this.connection = connection;
        this.sockets = sockets;
        this.target = target;
        this.autoCommit = (flags & FLAG_AUTO_COMMIT) != 0;
        this.indexHints = (flags & FLAG_INDEX_HINTS) != 0;
        int silenceMillis = dialect.connector().limitsSilence() ? target.silenceLimitSeconds() * 1000 : 0;
        this.lock = new ConnectionLock(connection, this::endTransactionIfClean);
        this.idleTimer = new IdleTimer(lock::runWhenIdle);
        ServerSilence silence = new ServerSilence(connection, silenceMillis);
        this.transactions = new SessionTransactions(dialect, connection, autoCommit, lock, silence);
        this.runningStatement = new RunningStatement(dialect, lock, transactions, connection, sockets, silence);
        this.guarded = new GuardedWork(dialect, lock, transactions);
        this.transactionState = new TransactionState(transactions);
        this.changes = new ProgramChanges(lock, transactions, openResult, autoCommit);
        this.ownTransaction = new OwnTransaction(lock, transactions);
        this.batchWrite = new BatchWrite(dialect, lock, transactions, connection);
        this.cursors = new CursorTransactions(dialect, connection, transactions);
        connection.setAutoCommit(autoCommit);
        dialect.connector().prepareConnection(connection, target);
        this.literalEscaping = new LiteralEscaping(dialect.sessionRules(), connection, openResult);
        this.userStatements = new UserStatements(lock, guarded, transactions, literalEscaping);
        this.defaultSchema = dialect.sessionRules().defaultSchema(connection);
        SchemaInEffect inEffect = new SchemaInEffect(dialect, connection, autoCommit, defaultSchema);
        this.schemas = new SessionSchemas(dialect, connection, lock, openResult, transactions, inEffect);
        this.statementRun = new StatementRun(dialect, lock, guarded, transactions, runningStatement, openResult,
                                             schemas, literalEscaping);
        this.transactionCommand =
            new TransactionCommand(lock, transactions, runningStatement, openResult, schemas, literalEscaping);
        this.info = ConnectionFacts.describe(dialect, connection, target, format);
        DatabaseMetaData driverMetaData = connection.getMetaData();
        this.metaData = MetaDataRegistry.take(dialect.typeName(), target, driverMetaData);
        if (!autoCommit) {
            transactions.learnWork(); // where the server's counts stand before the first statement
            endTransactionIfClean(); // the reads above opened it
        }
        this.keepAlive = (flags & FLAG_KEEP_ALIVE) != 0 ? BackendThreads.TIMER.scheduleWithFixedDelay(
                             this::pingIfIdle, KEEP_ALIVE_SECONDS, KEEP_ALIVE_SECONDS, TimeUnit.SECONDS)
                                                        : null;
    }

    /**
     * A connection of the caller's own to the session's database, prepared as the session's and committing
     * by itself: reads on it never touch the user's transaction. The caller closes it.
     */
    public Connection openSideConnection() throws SQLException, BackendException {
        Connection opened = dialect.connector().connect(target);
        try {
            dialect.connector().prepareConnection(opened, target);
            opened.setAutoCommit(true);
            return opened;
        } catch (SQLException | RuntimeException e) {
            Closing.quietly(opened);
            throw e;
        }
    }

    /**
     * Connects and prepares a session (on ConnectAttempt's thread); the connection is closed again when
     * preparing fails.
     */
    static Session open(Dialect dialect, ConnectionTarget target, int flags, TimestampFormat format)
        throws SQLException, BackendException {
        ConnectionFacts.prepareAside(format, BackendThreads.BACKGROUND);
        BackendThreads.startTimerAside();
        DriverPreparation.awaitUnderway(dialect);
        ConnectionSockets.Sockets sockets = new ConnectionSockets.Sockets();
        Connection connection;
        ConnectionSockets.Scope collecting = sockets.collect();
        try (collecting) {
            connection = dialect.connector().connect(target);
        }
        try {
            return new Session(dialect, connection, sockets, target, flags, format);
        } catch (SQLException | RuntimeException e) {
            Closing.quietly(connection);
            throw e;
        }
    }

    /**
     * Ends a transaction the program began for its own reads, once it holds nothing; one that stays open is
     * left idle holding nothing beyond itself. Under the lock.
     */
    private void endTransactionIfClean() {
        if (lock.ended() || lock.broken() || !openResult.empty())
            return;
        transactions.endIfClean();
        try {
            if (!transactions.snapshotPending())
                dialect.sessionRules().leaveTransactionIdle(connection);
        } catch (SQLException | RuntimeException e) {
            // The connection failed; the next action finds out and says so.
        }
    }

    /** The result whose cursor still reads on the connection, read to its end or closed before work needs it gone. */
    public OpenResultSlot openResult() {
        return openResult;
    }

    /** The transactions of a cursor that reads across actions (a result's, an export's). */
    public CursorTransactions cursors() {
        return cursors;
    }

    /** The user's and the browser's statements, run one at a time (see StatementRun). */
    public StatementRun statements() {
        return statementRun;
    }

    /** What the window shows of the open transaction, answered at once while an action holds the lock. */
    public TransactionState transactionState() {
        return transactionState;
    }

    /**
     * Whether the session reads a backslash in a literal as an escape now, answered at once while an action
     * holds the lock: how the program writes the literals of statements that run in the session.
     */
    public LiteralEscaping literalEscaping() {
        return literalEscaping;
    }

    /** Changes of the program's own: a grid edit, a create's statements, a stored code's build. */
    public ProgramChanges changes() {
        return changes;
    }

    /** A statement of the user's that its caller sends itself (a routine's call, a drop, a script's DDL). */
    public UserStatements userStatements() {
        return userStatements;
    }

    /** The user's Commit and Rollback. */
    public TransactionCommand transactionCommand() {
        return transactionCommand;
    }

    /** A transaction of an action's own (an import's) that the action commits in steps. */
    public OwnTransaction ownTransaction() {
        return ownTransaction;
    }

    /** One batch of an action that goes on when part of it is refused (an import's). */
    public BatchWrite batchWrite() {
        return batchWrite;
    }

    /** The statement running on the connection: its start and end, its cancel and the activity it shows. */
    public RunningStatement runningStatement() {
        return runningStatement;
    }

    /**
     * Runs work of the program's own under the lock: one action at a time on the connection. A transaction
     * the work opened only to read is ended when it leaves the lock, unless a cursor still reads in it.
     */
    public <T, E extends Exception> T run(ConnectionWork<T, E> work) throws SQLException, BackendException, E {
        return lock.run(work);
    }

    /**
     * As run, but only when no action holds the connection now: otherwise, and once the session has ended,
     * it answers busy at once.
     */
    public <T, E extends Exception> T runIfFree(ConnectionWork<T, E> work, T busy)
        throws SQLException, BackendException, E {
        return lock.runIfFree(work, busy);
    }

    /**
     * Runs a read of the program's own under the lock, inside whatever transaction the connection has open
     * (the user's, or one a cursor streams in): where a failure would end that transaction, a savepoint
     * takes the read back instead.
     */
    public <T, E extends Exception> T readInTransaction(ConnectionWork<T, E> work)
        throws SQLException, BackendException, E {
        return guarded.readInTransaction(work);
    }

    /** The schema the session's unqualified names resolve to, and the list of schemas it shows. */
    public SessionSchemas schemas() {
        return schemas;
    }

    /**
     * Runs the task on a background thread as soon as no action holds the connection; the next action
     * runs it first if it is still waiting.
     */
    public void runWhenIdle(IdleWork task) {
        lock.runWhenIdle(task);
    }

    /**
     * As runWhenIdle, once the delay has passed, in place of the task asked for so before (see IdleTimer);
     * cancelling the answer before then drops the task.
     */
    public IdleTimer.Pending runWhenIdleAfter(long milliseconds, IdleWork task) {
        return idleTimer.runAfter(milliseconds, task);
    }

    /** Ends the session: stops a running statement and closes the connection once it is free. */
    public void end() {
        finish(true);
    }

    /**
     * Drops the connection at once, for a server that answers no cancel (a stalled network): its sockets
     * close, so a statement waiting on them fails now, as stopped, and the session ends without another
     * word to the server. Drivers whose sockets Vorn does not make are asked to abort instead.
     */
    public void drop() {
        runningStatement.stopRequested();
        lock.markBroken();
        boolean ownSockets = !sockets.isEmpty();
        sockets.closeAll();
        if (!ownSockets) {
            try {
                connection.abort(BackendThreads.BACKGROUND);
            } catch (SQLException | RuntimeException | LinkageError e) {
                // A driver without abort: the close below is all there is.
            }
        }
        finish(false);
    }

    private void finish(boolean stopStatement) {
        if (!lock.end())
            return;
        MetaDataRegistry.release(metaData);
        if (keepAlive != null)
            keepAlive.cancel(false);
        if (stopStatement)
            runningStatement.cancel();
        runWhenIdle(lent -> {
            openResult.close();
            Closing.quietly(lent);
        });
    }

    /** Whether this thread holds the connection: work that waits for another action must not. */
    public boolean heldByCurrentThread() {
        return lock.heldByCurrentThread();
    }

    public boolean ended() {
        return lock.ended();
    }

    public boolean broken() {
        return lock.broken();
    }

    /** After a failed action: is the connection still usable? Asked only on the failing thread. */
    public void noteFailure(SQLException error) {
        transactions.noteFailure(error);
        if (runningStatement.cancelRequested() || lock.ended())
            return;
        if (dialect.sessionRules().connectionLost(error)) {
            lock.markBroken();
            return;
        }
        try {
            lock.noteBroken(connection.isClosed() || !connection.isValid(5));
        } catch (SQLException e) {
            lock.markBroken();
        }
    }

    /**
     * After an action failed with something no driver reports as a database error (the VM out of memory, an
     * exception inside the driver), asked on the failing thread: does the connection still answer? A driver
     * stopped in the middle of the server's answer fails the round trip, or misreads it as the rest of the
     * old answer; the connection is then broken.
     */
    public boolean usableAfterUnexpectedFailure() {
        if (lock.ended())
            return false;
        if (!dialect.sessionRules().connectionAnswersAfterUnexpectedFailure()) {
            lock.markBroken();
            return false;
        }
        try {
            if (!connection.isClosed() && connection.isValid(5))
                return true;
        } catch (SQLException | RuntimeException | Error e) {
            // The driver's state is beyond use.
        }
        lock.markBroken();
        return false;
    }

    /** After an action, on its thread: what its statements and a failure left in the followed transaction. */
    public void learnAfterAction(boolean failed) {
        transactions.learnAfterAction(failed);
    }

    /** Keeps an idle connection from being dropped by servers and firewalls; finds broken ones early. */
    private void pingIfIdle() {
        if (lock.ended() || !openResult.empty())
            return;
        try {
            lock.runIfFree(lent -> {
                if (!dialect.connector().ping(lent))
                    lock.markBroken();
                return null;
            }, null);
        } catch (SQLException | BackendException | RuntimeException e) {
            lock.markBroken();
        }
    }
}
