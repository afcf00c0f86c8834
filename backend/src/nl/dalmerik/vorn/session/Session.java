package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.DatabaseMetaData;
import java.sql.SQLException;
import java.sql.Savepoint;
import java.sql.Statement;
import java.sql.Timestamp;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Hashtable;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.locks.ReentrantLock;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.StatementWatch;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * One open database connection of a root. JDBC work on it runs under its lock, one action at a time: work
 * reaches the connection only through run and its kind (runStatement, readInTransaction, change), which take
 * the lock, guard the user's open transaction with a savepoint where a failure would end it, and end a
 * transaction that only read once the lock is given back. The state the native side polls (dirty, broken,
 * the running statement) lives in volatile fields, so it is answered at once while another thread holds the
 * lock. Closing waits for the lock holder: work that must not run while an action is busy is queued, and
 * runs on a background thread once the lock is free, or first thing in the next action.
 */
public final class Session implements StatementWatch {
    /** Flag bits of startNewConnection. */
    static final int FLAG_AUTO_COMMIT = 1;
    static final int FLAG_KEEP_ALIVE = 2;
    static final int FLAG_INDEX_HINTS = 4;

    private static final long KEEP_ALIVE_SECONDS = 240;
    private static final long CANCEL_REPEAT_MILLISECONDS = 500;
    /** Schedules keep-alive pings and repeated cancels. */
    private static final ScheduledExecutorService TIMER =
        Executors.newSingleThreadScheduledExecutor(daemonThreads("Vorn backend timer"));
    /**
     * Runs cancels and deferred closes, which talk to the server: the threads that ask for them (the main
     * thread among them) never wait for the database.
     */
    private static final ExecutorService BACKGROUND =
        Executors.newCachedThreadPool(daemonThreads("Vorn backend"));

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
    /** The schema unqualified names resolve to, as the server said last. */
    private volatile String currentSchema;
    /** The schema the backend switched to inside a transaction that has not ended yet; null otherwise. */
    private String switchedInTransaction;

    private final ReentrantLock lock = new ReentrantLock();
    private final ConcurrentLinkedQueue<Runnable> whenIdle = new ConcurrentLinkedQueue<>();
    private final ScheduledFuture<?> keepAlive;
    private volatile boolean broken;
    private volatile boolean ended;
    private volatile Statement running;
    private volatile boolean cancelRequested;
    private volatile String readOnlyQuery;
    // Queries whose words only read but which wrote: they run as writers (the most recent few are kept).
    private final Set<String> writingQueries = Collections.newSetFromMap(new LinkedHashMap<>() {
        @Override
        protected boolean removeEldestEntry(Map.Entry<String, Boolean> eldest) {
            return size() > 64;
        }
    });
    /** The limit of the server's silence on the backend's own round trips; 0: none. */
    private final int silenceMillis;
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
    /** In manual-commit mode: the last failure in the open transaction, which may have aborted it. */
    private volatile String transactionFailure;
    /** In manual-commit mode: a failure ended the open transaction, which now waits for its rollback. */
    private volatile boolean aborted;
    /** The user began a transaction or set a savepoint of their own: it stays open until they end it. */
    private volatile boolean userHoldsTransaction;
    /** Cursors besides openResult that read inside the open transaction (an export's). */
    private final Set<Object> cursors = ConcurrentHashMap.newKeySet();
    /** The result whose cursor is still open on this connection, if any. */
    public volatile OpenResult openResult;
    /** Where the connection's activity shows; nowhere while the activity controller has no entry for it. */
    public volatile Activity activity = Activity.NONE;
    /** What the next statement is, for the activity viewer. */
    private volatile String activityText;

    private Session(Dialect dialect, Connection connection, ConnectionSockets.Sockets sockets,
                    ConnectionTarget target, int flags, TimestampFormat format) throws SQLException {
        this.dialect = dialect;
        this.connection = connection;
        this.sockets = sockets;
        this.target = target;
        this.autoCommit = (flags & FLAG_AUTO_COMMIT) != 0;
        this.indexHints = (flags & FLAG_INDEX_HINTS) != 0;
        this.silenceMillis = dialect.limitsSilence() ? target.silenceLimitSeconds() * 1000 : 0;
        connection.setAutoCommit(autoCommit);
        dialect.prepareConnection(connection, target);
        this.defaultSchema = dialect.defaultSchema(connection);
        this.currentSchema = defaultSchema;
        this.schemas = dialect.schemas(connection);
        this.info = describe(format);
        DatabaseMetaData driverMetaData = connection.getMetaData();
        this.metaData = VornConnectionMetaData.forTarget(dialect.typeName(), target, driverMetaData);
        if (!autoCommit) {
            learnTransactionWork(); // where the server's counts stand before the first statement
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
        Connection opened = dialect.connect(target);
        try {
            dialect.prepareConnection(opened, target);
            opened.setAutoCommit(true);
            return opened;
        } catch (SQLException | RuntimeException e) {
            closeQuietly(opened);
            throw e;
        }
    }

    /** Connects and prepares a session; the connection is closed again when preparing fails. */
    public static Session open(Dialect dialect, ConnectionTarget target, int flags, TimestampFormat format)
        throws SQLException, BackendException {
        ConnectionSockets.Sockets sockets = new ConnectionSockets.Sockets();
        Connection connection;
        ConnectionSockets.Scope collecting = sockets.collect();
        try (collecting) {
            connection = dialect.connect(target);
        }
        try {
            return new Session(dialect, connection, sockets, target, flags, format);
        } catch (SQLException | RuntimeException e) {
            closeQuietly(connection);
            throw e;
        }
    }

    private Hashtable<String, Object> describe(TimestampFormat format) throws SQLException {
        DatabaseMetaData driver = connection.getMetaData();
        Hashtable<String, Object> facts = new Hashtable<>();
        facts.put("connectedAs", target.user);
        facts.put("connectedTo", dialect.describeTarget(target));
        facts.put("connectedSince", format.formatFull(new Timestamp(System.currentTimeMillis())));
        putIfPresent(facts, "dbDriverName", driver.getDriverName());
        putIfPresent(facts, "dbDriverVersion", driver.getDriverVersion());
        putIfPresent(facts, "dbProductName", driver.getDatabaseProductName());
        putIfPresent(facts, "dbProductVersion", driver.getDatabaseProductVersion());
        dialect.addConnectionFacts(connection, facts);
        return facts;
    }

    private static void putIfPresent(Hashtable<String, Object> table, String key, String value) {
        if (value != null)
            table.put(key, value);
    }

    /** Takes the connection for one action; also runs what was queued while it was busy. */
    private void lock() throws SQLException {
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
     * In manual-commit mode a transaction the backend began for its own reads (the browser, the info column,
     * completion) still holds what the reads took: PostgreSQL's locks on the tables and the catalogue
     * (another session's ALTER TABLE waits) and its snapshot (vacuum cannot clean behind it), SQLite's lock
     * on the file (another program's write fails), MariaDB's metadata locks. Once no cursor reads in it and
     * it holds no change, it is ended. A transaction in which a statement of the user's ran is never ended
     * here: what it holds (a row locked FOR UPDATE, an isolation level) is the user's. The caller holds the
     * lock.
     */
    private void endTransactionIfClean() {
        if (autoCommit || ended || broken || openResult != null || !cursors.isEmpty())
            return;
        if (userHoldsTransaction || userTransactionSince != 0 || dirty()) {
            // The user's: what it holds is learnt once nothing streams in it (a routine called from a query
            // may have written), where a question cannot break the user's next statement.
            try {
                if (!dirty() && !snapshotPending)
                    learnTransactionWork();
            } catch (RuntimeException e) {
                // The question is the backend's own; the next action finds a failed connection out.
            }
            return;
        }
        try {
            if (!dialect.transactionOpen(connection))
                return;
            TransactionWork work = dialect.transactionWork(writeCount, connection, true);
            if (work == TransactionWork.UNKNOWN && dialect.statementsTellTransactionWork())
                work = TransactionWork.NONE;
            if (work == TransactionWork.NONE || work == TransactionWork.OPEN) {
                connection.commit();
                dialect.transactionEnded(writeCount, connection);
            } else if (work != TransactionWork.UNKNOWN) {
                noteWork(work); // something wrote that the backend did not see: it is the user's to end
            }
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

    /** A cursor that reads inside the open transaction across actions: the transaction stays while it reads. */
    public void cursorOpened(Object cursor) {
        cursors.add(cursor);
    }

    public void cursorClosed(Object cursor) {
        cursors.remove(cursor);
    }

    /**
     * Work on the session's connection, run under its lock. Besides database errors it may throw one
     * checked exception of its own (E), which passes through unchanged.
     */
    public interface Work<T, E extends Exception> {
        public T run(Connection connection) throws SQLException, BackendException, E;
    }

    /** What an attempt that failed does instead, once its work is undone. */
    public interface Recovery<T> {
        T recover(SQLException failure) throws SQLException, BackendException;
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
            userWorkStarts();
            boolean guarded = !aborted && dialect.failedStatementAbortsTransaction() && transactionOpen();
            return underSavepoint(guarded, work);
        } finally {
            unlock();
        }
    }

    /**
     * Runs a statement of the user's that acts on the transaction itself (BEGIN, COMMIT, SET TRANSACTION)
     * under the lock: no savepoint may surround it.
     */
    public <T, E extends Exception> T runControl(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            userWorkStarts();
            return work.run(connection);
        } finally {
            unlock();
        }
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
     * Whether the statements run inside a transaction: always in manual-commit mode; in auto-commit mode
     * once the user's own BEGIN opened one, while it is still open. The caller holds the lock.
     */
    public boolean transactionOpen() {
        return !autoCommit || userHoldsTransaction && dialect.transactionOpen(connection);
    }

    /**
     * Runs a read of the program's own under the lock, inside whatever transaction the connection has open
     * (the user's, or one a cursor streams in): where a failure would end that transaction, a savepoint
     * takes the read back instead.
     */
    public <T, E extends Exception> T readInTransaction(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            boolean inTransaction = !connection.getAutoCommit() || transactionOpen();
            return underSavepoint(inTransaction && dialect.failedStatementAbortsTransaction(), work);
        } finally {
            unlock();
        }
    }

    /**
     * Runs a change of the program's own (a grid edit, a script of DDL) under the lock; what it wrote makes
     * the transaction the user's (markDirty), what only read does not. In manual-commit mode
     * it runs behind a savepoint on every database: a failure undoes the change alone, and the user's open
     * transaction keeps its earlier changes and stays usable.
     */
    public <T, E extends Exception> T change(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            return underSavepoint(!autoCommit, work);
        } finally {
            unlock();
        }
    }

    /**
     * Runs a change of the program's own that must succeed or fail whole (the statements of one create) under
     * the lock. In auto-commit mode it gets a transaction of its own, committed when the work is done and
     * rolled back when it fails; inside an open transaction (manual-commit mode, or the user's own BEGIN) it
     * runs behind a savepoint instead, and what it did stays the user's to end.
     */
    public <T, E extends Exception> T changeWhole(Work<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            userWorkStarts();
            if (transactionOpen())
                return underSavepoint(true, work);
            connection.setAutoCommit(false);
            try {
                T done = work.run(connection);
                endTransaction(true);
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
        } finally {
            unlock();
        }
    }

    /**
     * Tries part of an action that goes on when it fails (a batch that is then written row by row), under
     * the lock and behind a savepoint: a failure rolls back to it and the recovery runs. A failure of the
     * connection, or of the rollback itself, is thrown instead: nothing can go on then.
     */
    public <T> T attempt(Work<T, RuntimeException> work, Recovery<T> recovery) throws SQLException, BackendException {
        lock();
        try {
            userWorkStarts();
            StatementSavepoint savepoint = new StatementSavepoint(connection);
            T done;
            try {
                done = work.run(connection);
            } catch (SQLException failure) {
                if (broken || dialect.connectionLost(failure))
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
        } finally {
            unlock();
        }
    }

    /** Runs the work, behind a savepoint that a failure rolls back to where one is needed; under the lock. */
    private <T, E extends Exception> T underSavepoint(boolean needed, Work<T, E> work)
        throws SQLException, BackendException, E {
        if (!needed)
            return work.run(connection);
        StatementSavepoint savepoint = new StatementSavepoint(connection);
        T done;
        try {
            done = work.run(connection);
        } catch (Exception | Error e) {
            savepoint.rollBack();
            throw e;
        }
        savepoint.release();
        return done;
    }

    /**
     * A savepoint around one statement. In auto-commit mode the driver sets none (the transaction is the
     * user's own BEGIN, which it does not follow), so it is set by its statement there.
     */
    private static final class StatementSavepoint {
        private static final String NAME = "vorn_statement";
        private final Connection connection;
        private final Savepoint savepoint;

        StatementSavepoint(Connection connection) throws SQLException {
            this.connection = connection;
            if (connection.getAutoCommit()) {
                savepoint = null;
                execute("SAVEPOINT " + NAME);
            } else {
                savepoint = connection.setSavepoint();
            }
        }

        /** Takes back what ran since the savepoint, and lets it go; a failure is thrown. */
        void undo() throws SQLException {
            if (savepoint == null) {
                execute("ROLLBACK TO SAVEPOINT " + NAME);
                execute("RELEASE SAVEPOINT " + NAME);
            } else {
                connection.rollback(savepoint);
                connection.releaseSavepoint(savepoint);
            }
        }

        void rollBack() {
            try {
                undo();
            } catch (SQLException | RuntimeException ignored) {
                // The connection failed with the work; its failure is the one to report.
            }
        }

        void release() {
            try {
                if (savepoint == null)
                    execute("RELEASE SAVEPOINT " + NAME);
                else
                    connection.releaseSavepoint(savepoint);
            } catch (SQLException | RuntimeException e) {
                // A savepoint left behind ends with the transaction; the work stands.
            }
        }

        private void execute(String sql) throws SQLException {
            try (Statement statement = connection.createStatement()) {
                statement.execute(sql);
            }
        }
    }

    /**
     * Notes a statement of the user's that begins, marks or ends a transaction of their own: one they began
     * is theirs to end, also while it holds no change.
     */
    public void noteUserStatement(String type, String sql) {
        if (TransactionControl.opens(type))
            userBegins();
        else if (StatementText.endsTransaction(type, sql)
                 || StatementText.isDataDefinition(type) && dialect.dataDefinitionCommits())
            userEnds();
        boolean fresh = snapshotPending || !dialect.transactionOpen(connection);
        snapshotPending = fresh && !dialect.statementTakesSnapshot(type, sql);
    }

    /**
     * A statement of the user's that reads ran without its text passing here (a routine's call): the
     * transaction has its snapshot, so the program's questions can no longer change what it sees.
     */
    public void userStatementTookSnapshot() {
        snapshotPending = false;
    }

    // In auto-commit mode the transaction the user's own BEGIN opened shows as the user's open transaction
    // would in manual-commit mode, from its BEGIN on.
    private void userBegins() {
        if (autoCommit && !userHoldsTransaction)
            dialect.transactionEnded(writeCount, connection); // what it writes counts from here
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
     * Whether the session follows the open transaction's work (what the user changed, what a failure
     * ended): always in manual-commit mode; in auto-commit mode while the user's own BEGIN holds one open.
     */
    public boolean followsTransaction() {
        return !autoCommit || userHoldsTransaction;
    }

    /** The schema unqualified names resolve to, as the server said last. */
    public String currentSchema() {
        return currentSchema;
    }

    /** The session now resolves unqualified names in the schema: the backend itself made it so. */
    void schemaInEffect(String schema) {
        currentSchema = schema;
        switchedInTransaction = autoCommit ? null : schema;
    }

    /**
     * Asks the server which schema is current, after a statement that may have changed it; the caller holds
     * the lock. Not while a cursor is open: MariaDB's one channel would first read the rest of its rows.
     */
    public void learnCurrentSchema(boolean transactionEnded) {
        if (!dialect.switchesSchema() || ended || broken || openResult != null || snapshotPending)
            return;
        try {
            String schema = dialect.defaultSchema(connection);
            if (schema == null)
                return;
            String switched = switchedInTransaction;
            if (transactionEnded)
                switchedInTransaction = null;
            if (transactionEnded && switched != null && !schema.equals(switched)) {
                // A rollback undid the switch the user asked for while work was open (a SET is part of the
                // transaction); the user's choice, not the rollback, decides the schema.
                if (dialect.useSchema(connection, switched)) {
                    currentSchema = switched;
                    return;
                }
            }
            if (!schema.equals(currentSchema))
                switchedInTransaction = null; // the user's own statement chose
            currentSchema = schema;
        } catch (SQLException | RuntimeException e) {
            // The schema stays as it was last known; the next action finds a failed connection out.
        }
    }

    /** Takes the connection only when no action holds it; false (and nothing taken) otherwise. */
    private boolean tryLock() {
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

    /** As runWhenIdle, once the delay has passed; cancelling the answer before then drops the task. */
    public ScheduledFuture<?> runWhenIdleAfter(long milliseconds, Runnable task) {
        return TIMER.schedule(() -> runWhenIdle(task), milliseconds, TimeUnit.MILLISECONDS);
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
        cancelRequested = true;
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
            cancel();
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

    /** The activity of reading a result's rows, which changes nothing. */
    public static final String LOADING_RESULTSET = "LOADING_RESULTSET";

    /** While the statement runs the server may be silent for as long as it takes. */
    @Override
    public void startStatement(Statement statement) throws SQLException {
        startStatement(statement, "EXECUTING_QUERY");
    }

    /** As startStatement, shown in the activity viewer with the state given. */
    public void startStatement(Statement statement, String activityState) throws SQLException {
        showActivity(activityState, activityText);
        running = statement;
        if (!LOADING_RESULTSET.equals(activityState))
            unlearnedStatement = statement;
        limitSilence(false);
        if (cancelRequested)
            throw new SQLException("Statement cancelled.", "57014");
    }

    @Override
    public void endStatement() {
        running = null;
        activityText = null;
        showActivity(Activity.IDLE, null);
        limitSilence(true);
    }

    // The driver in auto-commit mode knows of no transaction to end: the user's own BEGIN opened it, so it
    // ends as the user would end it.
    private void endUsersOwnTransaction(boolean commit) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            statement.execute(commit ? "COMMIT" : "ROLLBACK");
        }
    }

    static final String ABORTED_TRANSACTION =
        "The transaction was ended by an error, so the database rolled it back: nothing was committed.";

    /**
     * Commits or rolls back; the server may take its time over deferred checks and triggers. The user's
     * transaction that the database aborted after a failure is not committed: the driver would answer a
     * commit with success while the database rolls back. It is rolled back, and the commit fails with the
     * failure that ended it.
     */
    public void endTransaction(boolean commit) throws SQLException {
        // A driver that believes no transaction is open answers a commit without asking the server: on a
        // connection already found lost that would read as success.
        if (broken)
            throw new SQLException("Nothing was committed or rolled back.", "08003");
        limitSilence(false);
        try {
            if (commit && !autoCommit && transactionAborted()) {
                String cause = transactionFailure;
                connection.rollback();
                transactionFailure = null;
                markClean();
                String message = cause == null ? ABORTED_TRANSACTION : ABORTED_TRANSACTION + "\n" + cause;
                throw new SQLException(message, ABORTED_STATE);
            }
            if (connection.getAutoCommit())
                endUsersOwnTransaction(commit);
            else if (commit)
                connection.commit();
            else
                connection.rollback();
            transactionFailure = null;
            userEnds();
        } finally {
            limitSilence(true);
        }
    }

    private static final String ABORTED_STATE = "25P02";

    /**
     * Whether the database refuses the open transaction's further statements after a failure: a savepoint
     * is refused then.
     */
    private boolean transactionAborted() throws SQLException {
        if (!dialect.failedStatementAbortsTransaction())
            return false;
        try {
            connection.releaseSavepoint(connection.setSavepoint());
            return false;
        } catch (SQLException e) {
            if (ABORTED_STATE.equals(e.getSQLState()))
                return true;
            throw e;
        }
    }

    /**
     * A statement, a fetch or a commit is work the server does for the user, and the user decides how long
     * to wait for it (keep-alive still finds a dead network). The backend's own round trips are limited:
     * silence past the limit there means the network is gone.
     */
    private void limitSilence(boolean limited) {
        if (silenceMillis <= 0)
            return;
        try {
            connection.setNetworkTimeout(BACKGROUND, limited ? silenceMillis : 0);
        } catch (SQLException | RuntimeException e) {
            // The connection is closed; the action that needs it finds out.
        }
    }

    /** Names the statement about to run for the activity viewer. */
    public void describeActivity(String text) {
        activityText = text;
    }

    public void showActivity(String state, String text) {
        activity.show(state, text);
    }

    /** Clears an earlier cancel request before a new action starts. */
    public void resetCancel() {
        cancelRequested = false;
    }

    public boolean cancelRequested() {
        return cancelRequested;
    }

    /** Asks the database to stop the running statement; callable from any thread. */
    public void cancel() {
        cancelRequested = true;
        Statement statement = running;
        if (statement != null)
            showActivity("CANCEL_EXECUTING_QUERY", activityText);
        if (statement != null)
            BACKGROUND.execute(() -> cancelUntilStopped(statement, false));
    }

    /**
     * A cancel that reaches the server just before the statement starts there is lost, so it is repeated
     * while the same statement still runs. The repeats go through the dialect: a driver may send a
     * statement's own cancel only once.
     */
    private void cancelUntilStopped(Statement statement, boolean again) {
        if (statement == null || running != statement || !cancelRequested)
            return;
        // A cancel goes to the server on a connection of its own, which a drop closes too.
        ConnectionSockets.Scope collecting = sockets.collect();
        try (collecting) {
            if (again)
                dialect.cancelAgain(connection, statement);
            else
                statement.cancel();
        } catch (SQLException | RuntimeException e) {
            // The statement ended meanwhile, or the driver cannot cancel: nothing more to do.
            return;
        }
        TIMER.schedule(() -> BACKGROUND.execute(() -> cancelUntilStopped(statement, true)), CANCEL_REPEAT_MILLISECONDS,
                       TimeUnit.MILLISECONDS);
    }

    public boolean statementRunning() {
        return running != null;
    }

    /** After a failed action: is the connection still usable? Asked only on the failing thread. */
    public void noteFailure(SQLException error) {
        if (!autoCommit && !ABORTED_STATE.equals(error.getSQLState()))
            transactionFailure = Errors.message(error);
        if (cancelRequested || ended)
            return;
        if (dialect.connectionLost(error)) {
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
        if (!dialect.connectionAnswersAfterUnexpectedFailure()) {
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

    /** Notes the text of a query that streams in a read-only transaction of its own, or null for any other. */
    public void startQuery(String readOnlyText) {
        readOnlyQuery = readOnlyText;
    }

    /** Whether a query with these words turned out to write; it then runs as a writer. */
    public boolean wroteAsQuery(String sql) {
        synchronized (writingQueries) {
            return writingQueries.contains(sql);
        }
    }

    /**
     * After a failure of the read-only query: was it the server refusing a write? Then the query runs as a
     * writer from now on.
     */
    public boolean noteRefusedWrite(SQLException error) {
        String text = readOnlyQuery;
        if (text == null || !dialect.writeRefusedAsReadOnly(error))
            return false;
        synchronized (writingQueries) {
            writingQueries.add(text);
        }
        return true;
    }

    public boolean dirty() {
        return dirtySince != 0;
    }

    /** Seconds the reminder of the open transaction has counted: since it opened, or since the last reset. */
    public int dirtySeconds() {
        return secondsSince(remindedSince);
    }

    public void resetDirtySeconds() {
        if (remindedSince != 0)
            remindedSince = System.currentTimeMillis();
    }

    /**
     * Whether a transaction a statement of the user's ran in is still open: in manual-commit mode, or in
     * auto-commit mode one the user's own BEGIN opened.
     */
    public boolean userTransactionOpen() {
        return userTransactionSince != 0 || dirtySince != 0;
    }

    /** Seconds since the user's open transaction began; -1 while none is open. */
    public int userTransactionSeconds() {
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
    public boolean learnTransactionWork() {
        unlearnedStatement = null;
        TransactionWork work = dialect.transactionWork(writeCount, connection, !snapshotPending);
        if (work == TransactionWork.UNKNOWN)
            return false;
        noteWork(work);
        return true;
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

    /** A failure ended the open transaction: only its rollback is left (manual-commit mode). */
    public boolean aborted() {
        return aborted;
    }

    /** After a commit or rollback, on the lock holder's thread. */
    public void transactionEnded() {
        markClean();
        if (!autoCommit)
            dialect.transactionEnded(writeCount, connection);
    }

    /**
     * After an action, while the session follows the transaction, on its thread: a statement it ran may have
     * written (a routine that was called, for one), and a failure may have ended the transaction (PostgreSQL
     * then refuses every statement until the rollback). The server says which, so that Commit and Rollback
     * are offered whatever made the work. A statement still open is left alone: its rows may still stream, and a
     * question now would disturb them.
     */
    public void learnAfterAction(boolean failed) {
        Statement ran = unlearnedStatement;
        boolean failureMayEnd = failed && dialect.failedStatementAbortsTransaction();
        if (!followsTransaction() || ended || broken || ran == null && !failureMayEnd)
            return;
        if (!tryLock()) {
            if (failureMayEnd)
                markDirty();
            return;
        }
        try {
            if (ran != null && !isClosed(ran))
                return;
            if (!learnTransactionWork() && failureMayEnd)
                markDirty();
        } catch (RuntimeException e) {
            // The question is the backend's own; the action's outcome stands.
        } finally {
            unlock();
        }
    }

    private static boolean isClosed(Statement statement) {
        try {
            return statement.isClosed();
        } catch (SQLException e) {
            return true;
        }
    }

    public void markDirty() {
        if (!followsTransaction() || dirtySince != 0)
            return;
        long now = System.currentTimeMillis();
        dirtySince = now;
        if (remindedSince == 0)
            remindedSince = now;
    }

    /** No transaction is open any more (it ended, or a statement committed it): nothing of the user's waits. */
    public void markClean() {
        dirtySince = 0;
        aborted = false;
        userTransactionSince = 0;
        remindedSince = 0;
        snapshotPending = false;
    }

    /** Keeps an idle connection from being dropped by servers and firewalls; finds broken ones early. */
    private void pingIfIdle() {
        if (ended || openResult != null || !lock.tryLock())
            return;
        try {
            if (!ended && !dialect.ping(connection))
                broken = true;
        } catch (SQLException | RuntimeException e) {
            broken = true;
        } finally {
            unlock();
        }
    }

    /**
     * Where the driver streams rows only inside a transaction, a query in auto-commit mode gets one of its
     * own for as long as its cursor is open; read-only where the query's words only read, so that the
     * server refuses a write hidden in a function. Inside a transaction the user's own BEGIN opened, the
     * query runs in that one. Answers whether it began one; the caller holds the lock.
     */
    public boolean beginCursorTransaction(boolean readOnly) throws SQLException {
        if (!dialect.cursorNeedsTransaction() || !connection.getAutoCommit() || dialect.transactionOpen(connection))
            return false;
        connection.setAutoCommit(false);
        try {
            connection.setReadOnly(readOnly);
        } catch (SQLException | RuntimeException e) {
            endCursorTransaction(false);
            throw e;
        }
        return true;
    }

    /** Whether the query that streams in a transaction of its own may have written; the caller holds the lock. */
    public boolean cursorTransactionMayHaveWritten() {
        TransactionWork work = dialect.transactionWork(writeCount, connection, true);
        return work != TransactionWork.NONE && work != TransactionWork.OPEN;
    }

    /**
     * Begins a transaction of the caller's own (an import's) where the connection commits by itself and no
     * transaction of the user's is open; answers whether it did. Until endOwnTransaction it is committed or
     * rolled back only through commitOwnTransaction and rollbackOwnTransaction, which take the lock, so no
     * one else reaches the connection meanwhile. The caller holds the lock.
     */
    public boolean beginOwnTransaction() throws SQLException {
        if (transactionOpen())
            return false;
        connection.setAutoCommit(false);
        return true;
    }

    public void commitOwnTransaction() throws SQLException, BackendException {
        run(connection -> {
            connection.commit();
            return null;
        });
    }

    /** Undoes what the caller's own transaction has not committed; a failure is thrown. */
    public void rollbackOwnTransaction() throws SQLException, BackendException {
        run(connection -> {
            connection.rollback();
            return null;
        });
    }

    /** Gives up the caller's own transaction: what it has not committed is undone, whatever fails. */
    public void abandonOwnTransaction() {
        try {
            rollbackOwnTransaction();
        } catch (SQLException | BackendException | RuntimeException e) {
            // The work is dropped either way; a failed connection fails the next action.
        }
    }

    /** Returns to auto-commit once the caller's own transaction is over. */
    public void endOwnTransaction() {
        try {
            run(connection -> {
                connection.setAutoCommit(true);
                return null;
            });
        } catch (SQLException | BackendException | RuntimeException e) {
            // A connection that fails here fails the next action, which reports it.
        }
    }

    /**
     * Ends a transaction that was opened only to stream a cursor, and returns to auto-commit. A commit that
     * fails is rolled back and thrown: what the statement changed did not happen.
     */
    public void endCursorTransaction(boolean commit) throws SQLException {
        SQLException failure = null;
        try {
            endTransaction(commit);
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

    public void reloadSchemas() throws SQLException {
        schemas = new ArrayList<>(dialect.schemas(connection));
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
