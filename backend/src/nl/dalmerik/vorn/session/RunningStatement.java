package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.concurrent.TimeUnit;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.StatementWatch;

/**
 * The session's kind of work for the statement running on its connection, as Stop and the activity viewer
 * see it: work that sends a statement of its own marks its start and end, what shows while it runs, and the
 * cancel that stops it (repeated until it does); while it runs the server may be silent for as long as it
 * takes (ServerSilence). Its state is volatile: a cancel comes from any thread while the statement's own
 * thread waits for the server.
 */
public final class RunningStatement implements StatementWatch {
    /** The activity of reading a result's rows, which changes nothing. */
    public static final String LOADING_RESULTSET = "LOADING_RESULTSET";
    private static final long CANCEL_REPEAT_MILLISECONDS = 500;
    static final String OWN_STATEMENT_TIMED_OUT =
        "The database did not finish within %d seconds (another session may hold the record), so nothing "
        + "was changed: %s";

    private final Dialect dialect;
    /** Whether the session ended or its connection broke: no cancel goes to the server then. */
    private final ConnectionLock lock;
    /** Told of each statement that starts, which the server is asked about once it has ended. */
    private final SessionTransactions transactions;
    private final Connection connection;
    /** The connection's sockets and its cancels', where the driver makes them through ConnectionSockets. */
    private final ConnectionSockets.Sockets sockets;
    private final ServerSilence silence;
    private volatile Statement running;
    private volatile boolean cancelRequested;
    /** Where the connection's activity shows; nowhere while the activity controller has no entry for it. */
    private volatile Activity activity = Activity.NONE;
    /** What the next statement is, for the activity viewer. */
    private volatile String activityText;
    /** When the last statement of the program's own work started (System.nanoTime). */
    private long ownStatementStarted;

    RunningStatement(Dialect dialect, ConnectionLock lock, SessionTransactions transactions, Connection connection,
                     ConnectionSockets.Sockets sockets, ServerSilence silence) {
        this.dialect = dialect;
        this.lock = lock;
        this.transactions = transactions;
        this.connection = connection;
        this.sockets = sockets;
        this.silence = silence;
    }

    /** While the statement runs the server may be silent for as long as it takes. */
    @Override
    public void startStatement(Statement started) throws SQLException {
        startStatement(started, "EXECUTING_QUERY");
    }

    /**
     * As startStatement, shown in the activity viewer with the state given; a cancel that came first fails
     * it.
     */
    public void startStatement(Statement statement, String activityState) throws SQLException {
        if (!LOADING_RESULTSET.equals(activityState))
            transactions.statementStarted(statement);
        begin(statement, activityState);
    }

    /**
     * As startStatement, for a statement of the program's own work (a grid edit's write or read), whose
     * caller records what it does to the transaction (ProgramChanges): the server is not asked about it
     * afterwards, which could take an open transaction's recorded work for none. The window waits for a
     * row's write, where Stop cannot be reached: so that another session's lock never holds it for good,
     * the database ends such a statement once it has run as long as the server may be silent on the
     * backend's own round trips (none where that is not limited); the connection stays.
     */
    public void startOwnStatement(Statement statement) throws SQLException {
        int seconds = silence.limitSeconds();
        if (seconds > 0)
            statement.setQueryTimeout(seconds);
        ownStatementStarted = System.nanoTime();
        begin(statement, "EXECUTING_QUERY");
    }

    /**
     * The failure of a statement begun with startOwnStatement, which says so where the database ended it
     * for running out of its time: the database says it did, and the time has run (a cancel from elsewhere,
     * a failure of another kind keep their own words).
     */
    public SQLException ownStatementFailure(SQLException failure) {
        long seconds = silence.limitSeconds();
        boolean ranOut = System.nanoTime() - ownStatementStarted >= seconds * 1_000_000_000L;
        if (seconds == 0 || cancelRequested || !ranOut || !dialect.sessionRules().timedOut(failure))
            return failure;
        return new SQLException(String.format(OWN_STATEMENT_TIMED_OUT, seconds, failure.getMessage()),
                                failure.getSQLState(), failure.getErrorCode(), failure);
    }

    private void begin(Statement statement, String activityState) throws SQLException {
        showActivity(activityState, activityText);
        running = statement;
        silence.limit(false);
        if (cancelRequested) {
            // Refused before it ran: its caller's end never comes, so it ends here, or it would count as
            // running for good.
            endStatement();
            throw new SQLException("Statement cancelled.", "57014");
        }
    }

    @Override
    public void endStatement() {
        running = null;
        activityText = null;
        showActivity(Activity.IDLE, null);
        silence.limit(true);
    }

    public boolean running() {
        return running != null;
    }

    /** Where the connection's activity shows from now on. */
    public void showActivityIn(Activity shownIn) {
        activity = shownIn;
    }

    /** Names the statement about to run for the activity viewer. */
    void describe(String text) {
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

    /** The running statement is to stop, and the next one not to start; nothing is sent to the server. */
    void stopRequested() {
        cancelRequested = true;
    }

    /** Asks the database to stop the running statement; callable from any thread. */
    public void cancel() {
        cancelRequested = true;
        Statement statement = running;
        if (statement != null)
            showActivity("CANCEL_EXECUTING_QUERY", activityText);
        if (statement != null)
            BackendThreads.BACKGROUND.execute(() -> cancelUntilStopped(statement, false));
    }

    /**
     * Stops a statement whose cursor is about to close early, so that the close need not read its rest. The
     * cancel goes to the server on a connection of its own (MariaDB's KILL QUERY), which a drop closes too:
     * it never holds the session's lock beyond the drop. Nothing is sent on a connection broken or dropped.
     */
    public void cancelBeforeClose(Statement closing) {
        if (lock.broken() || lock.ended())
            return;
        ConnectionSockets.Scope collecting = sockets.collect();
        try (collecting) {
            closing.cancel();
        } catch (SQLException | RuntimeException e) {
            // Then the close reads the rest.
        }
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
                dialect.sessionRules().cancelAgain(connection, statement);
            else
                statement.cancel();
        } catch (SQLException | RuntimeException e) {
            // The statement ended meanwhile, or the driver cannot cancel: nothing more to do.
            return;
        }
        BackendThreads.TIMER.schedule(() -> BackendThreads.BACKGROUND.execute(() -> cancelUntilStopped(statement, true)),
                               CANCEL_REPEAT_MILLISECONDS, TimeUnit.MILLISECONDS);
    }
}
