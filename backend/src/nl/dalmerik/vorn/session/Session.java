package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.DatabaseMetaData;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.locks.ReentrantLock;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.ReadAgainGuard;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;

/**
 * One open database connection of a root. JDBC work on it runs under its lock, one action at a time, and
 * reaches the connection only through one of the kinds of work the session runs, each named by what it is
 * for; a caller calls one of them for one piece of work, never one inside another:
 * <ul>
 * <li>a statement the user or the browser runs: statements() (StatementRun), which hands back its count or
 * its result;
 * <li>the user's Commit and Rollback: transactionCommand() (TransactionCommand);
 * <li>a statement of the user's that its caller sends itself (a routine's call, a drop):
 * runStatement, or runControl for one that acts on the transaction;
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
 * Each takes the lock, guards the user's open transaction with a savepoint where a failure would end it,
 * and ends a transaction that only read once the lock is given back. The state the native side polls
 * (dirty, broken, the running statement, transactionState()) lives in volatile fields, so it is answered at
 * once while another thread holds the lock. Closing waits for the lock holder: work that must not run while
 * an action is busy is queued, and runs on a background thread once the lock is free, or first thing in the
 * next action. Its parts keep the transactions' bookkeeping (SessionTransactions) and the schema in effect
 * (SchemaInEffect).
 */
public final class Session {
    /** Flag bits of startNewConnection. */
    static final int FLAG_AUTO_COMMIT = 1;
    static final int FLAG_KEEP_ALIVE = 2;
    static final int FLAG_INDEX_HINTS = 4;

    private static final long KEEP_ALIVE_SECONDS = 240;
    /** Schedules keep-alive pings and repeated cancels. */
    static final ScheduledExecutorService TIMER =
        Executors.newSingleThreadScheduledExecutor(daemonThreads("Vorn backend timer"));
    /**
     * Runs cancels and deferred closes, which talk to the server: the threads that ask for them (the main
     * thread among them) never wait for the database.
     */
    static final ExecutorService BACKGROUND =
        Executors.newCachedThreadPool(daemonThreads("Vorn backend"));
    private static final AtomicBoolean TIMER_STARTED = new AtomicBoolean();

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
    public volatile List<String> schemas;

    private final ReentrantLock lock = new ReentrantLock();
    private final ConcurrentLinkedQueue<Runnable> whenIdle = new ConcurrentLinkedQueue<>();
    private final IdleTimer idleTimer = new IdleTimer(this::runWhenIdle);
    private final ScheduledFuture<?> keepAlive;
    private volatile boolean broken;
    private volatile boolean ended;
    private final RunningStatement runningStatement;
    /** Whose transaction is open, what it holds and how it ends. */
    private final SessionTransactions transactions;
    private final SchemaInEffect schema;
    /** The result whose cursor is still open on this connection, if any. */
    public volatile OpenResult openResult;
    private final StatementRun statementRun = new StatementRun(this);
    private final TransactionCommand transactionCommand = new TransactionCommand(this);
    private final TransactionState transactionState;
    private final ProgramChanges changes;
    private final OwnTransaction ownTransaction;
    private final BatchWrite batchWrite;

    private Session(Dialect dialect, Connection connection, ConnectionSockets.Sockets sockets,
                    ConnectionTarget target, int flags, TimestampFormat format) throws SQLException {
        this.dialect = dialect;
        this.connection = connection;
        this.sockets = sockets;
        this.target = target;
        this.autoCommit = (flags & FLAG_AUTO_COMMIT) != 0;
        this.indexHints = (flags & FLAG_INDEX_HINTS) != 0;
        int silenceMillis = dialect.connector().limitsSilence() ? target.silenceLimitSeconds() * 1000 : 0;
        this.transactions = new SessionTransactions(this, connection);
        this.runningStatement = new RunningStatement(this, transactions, connection, sockets, silenceMillis);
        this.transactionState = new TransactionState(transactions);
        this.changes = new ProgramChanges(this, transactions);
        this.ownTransaction = new OwnTransaction(this, transactions);
        this.batchWrite = new BatchWrite(this, transactions, connection);
        connection.setAutoCommit(autoCommit);
        dialect.connector().prepareConnection(connection, target);
        this.defaultSchema = dialect.sessionRules().defaultSchema(connection);
        this.schema = new SchemaInEffect(dialect, connection, autoCommit, defaultSchema);
        this.schemas = dialect.catalogue().schemas(connection);
        this.info = ConnectionFacts.describe(dialect, connection, target, format);
        DatabaseMetaData driverMetaData = connection.getMetaData();
        this.metaData = VornConnectionMetaData.forTarget(dialect.typeName(), target, driverMetaData);
        if (!autoCommit) {
            transactions.learnWork(); // where the server's counts stand before the first statement
            endTransactionIfClean(); // the reads above opened it
        }
        this.keepAlive = (flags & FLAG_KEEP_ALIVE) != 0 ? TIMER.scheduleWithFixedDelay(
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
            closeQuietly(opened);
            throw e;
        }
    }

    /**
     * Connects and prepares a session (on ConnectAttempt's thread); the connection is closed again when
     * preparing fails.
     */
    static Session open(Dialect dialect, ConnectionTarget target, int flags, TimestampFormat format)
        throws SQLException, BackendException {
        ConnectionFacts.prepareAside(format, BACKGROUND);
        if ((flags & FLAG_KEEP_ALIVE) != 0)
            startTimerAside();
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
            closeQuietly(connection);
            throw e;
        }
    }

    /**
     * The timer makes its thread for its first task: started aside while the first session connects, so
     * that the keep-alive its constructor schedules does not wait for the thread.
     */
    private static void startTimerAside() {
        if (TIMER_STARTED.compareAndSet(false, true))
            BACKGROUND.execute(() -> TIMER.execute(() -> {}));
    }

    /** Takes the connection for one action; also runs what was queued while it was busy. */
    private void lock() throws SQLException {
        batchWrite.refuseWorkInside();
        lock.lock();
        drain();
        if (ended) {
            unlock();
            throw new SQLException("The connection has been closed.", "08003");
        }
    }

    private void unlock() {
        try {
            if (lock.getHoldCount() == 1)
                endTransactionIfClean();
        } finally {
            lock.unlock();
        }
        runQueuedIfIdle();
    }

    /**
     * Ends a transaction the program began for its own reads, once it holds nothing; one that stays open is
     * left idle holding nothing beyond itself. Under the lock.
     */
    private void endTransactionIfClean() {
        if (ended || broken || openResult != null)
            return;
        transactions.endIfClean();
        try {
            if (!transactions.snapshotPending())
                dialect.sessionRules().leaveTransactionIdle(connection);
        } catch (SQLException | RuntimeException e) {
            // The connection failed; the next action finds out and says so.
        }
    }

    /**
     * A result whose cursor still reads on the connection is read to its end first, before work that ends
     * the transaction it reads in or writes beside it: the cursor does not outlive its transaction, and a
     * transaction the cursor holds for itself must not take the work with it, nor end under it. Answers
     * whether there was one; the caller holds the lock.
     */
    public boolean finishOpenResult() throws SQLException {
        OpenResult open = openResult;
        if (open == null)
            return false;
        open.finish();
        return true;
    }

    /** Closes the result whose cursor still reads on the connection, read to its end or not; under the lock. */
    void closeOpenResult() {
        OpenResult open = openResult;
        if (open != null)
            open.close(true);
    }

    /** A cursor that reads inside the open transaction across actions: the transaction stays while it reads. */
    public void cursorOpened(Object cursor) {
        transactions.cursorOpened(cursor);
    }

    public void cursorClosed(Object cursor) {
        transactions.cursorClosed(cursor);
    }

    /** The user's and the browser's statements, run one at a time (see StatementRun). */
    public StatementRun statements() {
        return statementRun;
    }

    /** What the window shows of the open transaction, answered at once while an action holds the lock. */
    public TransactionState transactionState() {
        return transactionState;
    }

    /** Changes of the program's own: a grid edit, a create's statements, a stored code's build. */
    public ProgramChanges changes() {
        return changes;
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
     * Work on the session's connection, run under its lock. Besides database errors it may throw one
     * checked exception of its own (E), which passes through unchanged.
     */
    public interface Work<T, E extends Exception> {
        public T run(Connection connection) throws SQLException, BackendException, E;
    }

    /**
     * Runs work of the program's own under the lock: one action at a time on the connection. A transaction
     * the work opened only to read is ended when it leaves the lock, unless a cursor still reads in it.
     */
    public <T, E extends Exception> T run(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            return work.run(connection);
        } finally {
            unlock();
        }
    }

    /**
     * As run, but only when no action holds the connection now: otherwise, and once the session has ended,
     * it answers busy at once.
     */
    public <T, E extends Exception> T runIfFree(Work<T, E> work, T busy) throws SQLException, BackendException, E {
        if (!tryLock())
            return busy;
        try {
            return work.run(connection);
        } finally {
            unlock();
        }
    }

    /**
     * Runs a statement the user asked for under the lock. Where a failed statement ends the open transaction
     * (PostgreSQL in manual-commit mode), it runs behind a savepoint that a failure rolls back to: the
     * transaction and the changes made before it stay, ready to commit.
     */
    public <T, E extends Exception> T runStatement(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            transactions.userWorkStarts();
            return underSavepoint(transactions.failureWouldEnd(), work);
        } finally {
            unlock();
        }
    }

    /**
     * Runs a statement of the user's that acts on the transaction itself (BEGIN, COMMIT, SET TRANSACTION)
     * under the lock: no savepoint may surround it.
     */
    <T, E extends Exception> T runControl(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            transactions.userWorkStarts();
            return work.run(connection);
        } finally {
            unlock();
        }
    }

    /**
     * Whether the statements run inside a transaction: always in manual-commit mode; in auto-commit mode
     * once the user's own BEGIN opened one, while it is still open. The caller holds the lock.
     */
    boolean transactionOpen() {
        return transactions.open();
    }

    /**
     * Runs a read of the program's own under the lock, inside whatever transaction the connection has open
     * (the user's, or one a cursor streams in): where a failure would end that transaction, a savepoint
     * takes the read back instead.
     */
    public <T, E extends Exception> T readInTransaction(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            boolean inTransaction = !connection.getAutoCommit() || transactions.open();
            return underSavepoint(inTransaction && dialect.sessionRules().failedStatementAbortsTransaction(), work);
        } finally {
            unlock();
        }
    }

    /** Runs the work, behind a savepoint that a failure rolls back to where one is needed; under the lock. */
    <T, E extends Exception> T underSavepoint(boolean needed, Work<T, E> work)
        throws SQLException, BackendException, E {
        return needed ? StatementSavepoint.around(connection, work) : work.run(connection);
    }

    /**
     * Notes a statement of the user's that begins, marks or ends a transaction of their own: one they began
     * is theirs to end, also while it holds no change.
     */
    public void noteUserStatement(String type, String sql) {
        transactions.noteUserStatement(type, sql);
    }

    /** A statement of the user's that reads ran without its text passing here (a routine's call). */
    public void userStatementTookSnapshot() {
        transactions.userStatementTookSnapshot();
    }

    /**
     * Whether the session follows the open transaction's work (what the user changed, what a failure
     * ended): always in manual-commit mode; in auto-commit mode while the user's own BEGIN holds one open.
     */
    boolean followsTransaction() {
        return transactions.followed();
    }

    /** The schema unqualified names resolve to, as the server said last. */
    public String currentSchema() {
        return schema.current();
    }

    /** The session now resolves unqualified names in the schema: the backend itself made it so. */
    void schemaInEffect(String chosen) {
        schema.switchedTo(chosen);
    }

    /**
     * After the user's statement or transaction end, under the lock: the schema the server now resolves names
     * in (not while a cursor is open: MariaDB's one channel would first read the rest of its rows), and, when
     * the list may have changed, the list of schemas, which a CREATE SCHEMA, an ATTACH or a rollback changes
     * on this connection first, and another program's CREATE SCHEMA once the user goes there.
     */
    void followSchemas(boolean schemasMayChange, boolean transactionEnded) {
        String before = schema.current();
        if (dialect.sessionRules().switchesSchema() && !ended && !broken && openResult == null && !transactions.snapshotPending())
            schema.learn(transactionEnded);
        String now = schema.current();
        if (!schemasMayChange && (now == null || now.equals(before) || schemas.contains(now)))
            return;
        try {
            reloadSchemas();
        } catch (SQLException e) {
            // The list stays as it was until the connection information is reloaded.
        }
    }

    /** Takes the connection only when no action holds it; false (and nothing taken) otherwise. */
    private boolean tryLock() {
        batchWrite.refuseWorkInside();
        if (!lock.tryLock())
            return false;
        drain();
        if (ended) {
            unlock();
            return false;
        }
        return true;
    }

    /**
     * Runs the task on a background thread as soon as no action holds the connection; the next action
     * runs it first if it is still waiting.
     */
    public void runWhenIdle(Runnable task) {
        whenIdle.add(task);
        BACKGROUND.execute(this::runQueuedIfIdle);
    }

    /**
     * As runWhenIdle, once the delay has passed, in place of the task asked for so before (see IdleTimer);
     * cancelling the answer before then drops the task.
     */
    public IdleTimer.Pending runWhenIdleAfter(long milliseconds, Runnable task) {
        return idleTimer.runAfter(milliseconds, task);
    }

    private void runQueuedIfIdle() {
        while (!whenIdle.isEmpty() && lock.tryLock()) {
            try {
                drain();
                // A cursor closed when idle may have been the last read of the transaction.
                if (lock.getHoldCount() == 1)
                    endTransactionIfClean();
            } finally {
                lock.unlock();
            }
        }
    }

    private void drain() {
        for (Runnable task = whenIdle.poll(); task != null; task = whenIdle.poll()) {
            try {
                task.run();
            } catch (RuntimeException | Error e) {
                // Closing is best effort. A driver's complaint, or the memory running out while an idle
                // cursor reads on before it closes, must neither keep the lock taken for good (every later
                // action would wait on it) nor fail the unrelated action that found the task waiting.
            }
        }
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
        broken = true;
        boolean ownSockets = !sockets.isEmpty();
        sockets.closeAll();
        if (!ownSockets) {
            try {
                connection.abort(BACKGROUND);
            } catch (SQLException | RuntimeException | LinkageError e) {
                // A driver without abort: the close below is all there is.
            }
        }
        finish(false);
    }

    private void finish(boolean stopStatement) {
        if (ended)
            return;
        ended = true;
        metaData.release();
        if (keepAlive != null)
            keepAlive.cancel(false);
        if (stopStatement)
            runningStatement.cancel();
        runWhenIdle(() -> {
            OpenResult result = openResult;
            if (result != null)
                result.close(true);
            closeQuietly(connection);
        });
    }

    /** Whether this thread holds the connection: work that waits for another action must not. */
    public boolean heldByCurrentThread() {
        return lock.isHeldByCurrentThread();
    }

    public boolean ended() {
        return ended;
    }

    public boolean broken() {
        return broken;
    }

    /**
     * Commits or rolls back; the server may take its time over deferred checks and triggers. A commit of the
     * user's transaction that the database aborted after a failure rolls it back and fails. The caller
     * holds the lock.
     */
    void endTransaction(boolean commit) throws SQLException {
        // A driver that believes no transaction is open answers a commit without asking the server: on a
        // connection already found lost that would read as success.
        if (broken)
            throw new SQLException("Nothing was committed or rolled back.", "08003");
        runningStatement.limitSilence(false);
        try {
            transactions.end(commit);
        } finally {
            runningStatement.limitSilence(true);
        }
    }

    /** After a failed action: is the connection still usable? Asked only on the failing thread. */
    public void noteFailure(SQLException error) {
        transactions.noteFailure(error);
        if (runningStatement.cancelRequested() || ended)
            return;
        if (dialect.sessionRules().connectionLost(error)) {
            broken = true;
            return;
        }
        try {
            broken = connection.isClosed() || !connection.isValid(5);
        } catch (SQLException e) {
            broken = true;
        }
    }

    /**
     * After an action failed with something no driver reports as a database error (the VM out of memory, an
     * exception inside the driver), asked on the failing thread: does the connection still answer? A driver
     * stopped in the middle of the server's answer fails the round trip, or misreads it as the rest of the
     * old answer; the connection is then broken.
     */
    public boolean usableAfterUnexpectedFailure() {
        if (ended)
            return false;
        if (!dialect.sessionRules().connectionAnswersAfterUnexpectedFailure()) {
            broken = true;
            return false;
        }
        try {
            if (!connection.isClosed() && connection.isValid(5))
                return true;
        } catch (SQLException | RuntimeException | Error e) {
            // The driver's state is beyond use.
        }
        broken = true;
        return false;
    }

    public boolean dirty() {
        return transactions.dirty();
    }

    /** Whether a transaction a statement of the user's ran in is still open. */
    public boolean userTransactionOpen() {
        return transactions.userTransactionOpen();
    }

    /**
     * Follows what the server says of the open transaction in manual-commit mode; answers whether it could
     * say. The caller holds the lock.
     */
    boolean learnTransactionWork() {
        return transactions.learnWork();
    }

    /** After a commit or rollback, on the lock holder's thread. */
    void transactionEnded() {
        transactions.ended();
    }

    /** After an action, on its thread: what its statements and a failure left in the followed transaction. */
    public void learnAfterAction(boolean failed) {
        transactions.learnAfterAction(failed);
    }

    /** A change of the user's was made in the open transaction. */
    public void markDirty() {
        transactions.markDirty();
    }

    /** No transaction is open any more (it ended, or a statement committed it): nothing of the user's waits. */
    public void markClean() {
        transactions.markClean();
    }

    /** A statement of the user's whose words show it wrote nothing ran; the caller holds the lock. */
    void noteNothingWritten() {
        transactions.noteNothingWritten();
    }

    /** Keeps an idle connection from being dropped by servers and firewalls; finds broken ones early. */
    private void pingIfIdle() {
        if (ended || openResult != null || !lock.tryLock())
            return;
        try {
            if (!ended && !dialect.connector().ping(connection))
                broken = true;
        } catch (SQLException | RuntimeException e) {
            broken = true;
        } finally {
            unlock();
        }
    }

    /**
     * Where the driver streams rows only inside a transaction, a query in auto-commit mode gets one of its
     * own for as long as its cursor is open; answers whether it began one. readOnly: one in which the
     * database refuses every write, for a query that must change nothing. The caller holds the lock.
     */
    public boolean beginCursorTransaction(boolean readOnly) throws SQLException {
        return transactions.beginCursorTransaction(readOnly);
    }

    /**
     * Inside the open transaction, readies the connection for a statement of the user's run again to show
     * its rows once more (ReadAgainGuard); null where the database cannot be kept from writing. The caller
     * holds the lock.
     */
    public ReadAgainGuard guardReadAgain(String sql) throws SQLException {
        return dialect.sessionRules().readAgainInTransaction(connection, sql);
    }

    /** Whether the query that streams in a transaction of its own may have written; the caller holds the lock. */
    boolean cursorTransactionMayHaveWritten() {
        return transactions.cursorTransactionMayHaveWritten();
    }

    /** Ends a transaction that was opened only to stream a cursor, and returns to auto-commit. */
    public void endCursorTransaction(boolean commit) throws SQLException {
        transactions.endCursorTransaction(commit);
    }

    public void reloadSchemas() throws SQLException {
        schemas = new ArrayList<>(dialect.catalogue().schemas(connection));
    }

    public static ThreadFactory daemonThreads(String name) {
        return task -> {
            Thread thread = new Thread(task, name);
            thread.setDaemon(true);
            return thread;
        };
    }

    public static void closeQuietly(AutoCloseable resource) {
        if (resource == null)
            return;
        try {
            resource.close();
        } catch (Exception e) {
            // Closing is best effort: the resource is gone either way.
        }
    }
}
