package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.concurrent.TimeUnit;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.dialect.Dialect;

/**
 * The statement running on the session's connection, as Stop and the activity viewer see it: what shows
 * while it runs, the cancel that stops it (repeated until it does), and how long the server may be silent.
 * Its state is volatile: a cancel comes from any thread while the statement's own thread waits for the
 * server.
 */
final class RunningStatement {
    private static final long CANCEL_REPEAT_MILLISECONDS = 500;

    private final Dialect dialect;
    private final Connection connection;
    /** The connection's sockets and its cancels', where the driver makes them through ConnectionSockets. */
    private final ConnectionSockets.Sockets sockets;
    /** The limit of the server's silence on the backend's own round trips; 0: none. */
    private final int silenceMillis;
    /**
     * Whether the connection's silence is limited now, as it was made: the driver's call to change it costs
     * work of its own, and a statement's end and its first rows' read would set it back and forth. Touched
     * under the session's lock.
     */
    private boolean silenceLimited = true;
    private volatile Statement running;
    private volatile boolean cancelRequested;
    /** Where the connection's activity shows; nowhere while the activity controller has no entry for it. */
    private volatile Activity activity = Activity.NONE;
    /** What the next statement is, for the activity viewer. */
    private volatile String activityText;

    RunningStatement(Dialect dialect, Connection connection, ConnectionSockets.Sockets sockets, int silenceMillis) {
        this.dialect = dialect;
        this.connection = connection;
        this.sockets = sockets;
        this.silenceMillis = silenceMillis;
    }

    /** While the statement runs the server may be silent for as long as it takes; a cancel that came first fails it. */
    void start(Statement statement, String activityState) throws SQLException {
        show(activityState, activityText);
        running = statement;
        limitSilence(false);
        if (cancelRequested) {
            // Refused before it ran: its caller's end never comes, so it ends here, or it would count as
            // running for good.
            end();
            throw new SQLException("Statement cancelled.", "57014");
        }
    }

    void end() {
        running = null;
        activityText = null;
        show(Activity.IDLE, null);
        limitSilence(true);
    }

    boolean running() {
        return running != null;
    }

    /**
     * A statement, a fetch or a commit is work the server does for the user, and the user decides how long
     * to wait for it (keep-alive still finds a dead network). The backend's own round trips are limited:
     * silence past the limit there means the network is gone.
     */
    void limitSilence(boolean limited) {
        if (silenceMillis <= 0 || limited == silenceLimited)
            return;
        try {
            connection.setNetworkTimeout(Session.BACKGROUND, limited ? silenceMillis : 0);
            silenceLimited = limited;
        } catch (SQLException | RuntimeException e) {
            // The connection is closed; the action that needs it finds out.
        }
    }

    void showIn(Activity shownIn) {
        activity = shownIn;
    }

    /** Names the statement about to run for the activity viewer. */
    void describe(String text) {
        activityText = text;
    }

    void show(String state, String text) {
        activity.show(state, text);
    }

    /** Clears an earlier cancel request before a new action starts. */
    void resetCancel() {
        cancelRequested = false;
    }

    boolean cancelRequested() {
        return cancelRequested;
    }

    /** The running statement is to stop, and the next one not to start; nothing is sent to the server. */
    void stopRequested() {
        cancelRequested = true;
    }

    /** Asks the database to stop the running statement; callable from any thread. */
    void cancel() {
        cancelRequested = true;
        Statement statement = running;
        if (statement != null)
            show("CANCEL_EXECUTING_QUERY", activityText);
        if (statement != null)
            Session.BACKGROUND.execute(() -> cancelUntilStopped(statement, false));
    }

    /**
     * Stops a statement whose cursor is about to close early, so that the close need not read its rest. The
     * cancel goes to the server on a connection of its own (MariaDB's KILL QUERY), which a drop closes too:
     * it never holds the session's lock beyond the drop.
     */
    void cancelBeforeClose(Statement closing) {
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
        Session.TIMER.schedule(() -> Session.BACKGROUND.execute(() -> cancelUntilStopped(statement, true)),
                               CANCEL_REPEAT_MILLISECONDS, TimeUnit.MILLISECONDS);
    }
}
