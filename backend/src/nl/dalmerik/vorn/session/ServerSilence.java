package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;

/**
 * How long the server may be silent on the session's connection. A statement, a fetch or a commit is work
 * the server does for the user, and the user decides how long to wait for it (keep-alive still finds a dead
 * network). The backend's own round trips are limited: silence past the limit there means the network is
 * gone.
 */
final class ServerSilence {
    private final Connection connection;
    /** The limit of the server's silence on the backend's own round trips; 0: none. */
    private final int limitMillis;
    /**
     * Whether the connection's silence is limited now, as it was made: the driver's call to change it costs
     * work of its own, and a statement's end and its first rows' read would set it back and forth. Touched
     * under the session's lock.
     */
    private boolean limited = true;

    ServerSilence(Connection connection, int limitMillis) {
        this.connection = connection;
        this.limitMillis = limitMillis;
    }

    /** The limit of the server's silence on the backend's own round trips, in whole seconds; 0: none. */
    int limitSeconds() {
        return limitMillis / 1000;
    }

    /** Limits the silence (the backend's own round trip) or lifts the limit (the user's work). */
    void limit(boolean limit) {
        if (limitMillis <= 0 || limit == limited)
            return;
        try {
            connection.setNetworkTimeout(BackendThreads.BACKGROUND, limit ? limitMillis : 0);
            limited = limit;
        } catch (SQLException | RuntimeException e) {
            // The connection is closed; the action that needs it finds out.
        }
    }
}
