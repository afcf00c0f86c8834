package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * A statement of the user's run again inside their open transaction, to show or export its rows once more:
 * it runs behind a savepoint, read-only where the database can be asked to be. end takes back whatever the
 * read did, so that the transaction, its rows and its locks are as they were before it, and fails where the
 * read wrote after all (which the database could not be asked to refuse).
 */
public final class ReadAgainGuard {
    /** SQLSTATE of a write refused in a read-only transaction, PostgreSQL's and MariaDB's alike. */
    public static final String WRITE_REFUSED_STATE = "25006";
    private static final String NAME = "vorn_read_again";

    /** What the session has written so far, by the server's count; compared after the read. */
    interface WriteCounter {
        long written(Connection connection) throws SQLException;
    }

    private final WriteCounter counter;
    private final long writtenBefore;
    private boolean ended;

    private ReadAgainGuard(Connection connection, WriteCounter counter) throws SQLException {
        this.counter = counter;
        this.writtenBefore = counter == null ? 0 : counter.written(connection);
    }

    /**
     * Sets the savepoint, then sends readOnly (null: none) behind it; a failure takes the savepoint back.
     * counter, where not null, tells afterwards whether the read wrote.
     */
    static ReadAgainGuard begin(Connection connection, String readOnly, WriteCounter counter) throws SQLException {
        execute(connection, "SAVEPOINT " + NAME);
        try {
            if (readOnly != null)
                execute(connection, readOnly);
            return new ReadAgainGuard(connection, counter);
        } catch (SQLException | RuntimeException e) {
            undo(connection);
            throw e;
        }
    }

    /**
     * Takes back what ran since the savepoint and lets the savepoint go; every cursor opened behind it is
     * closed by then. Fails, with the state of a refused write, when the read wrote. Harmless when called
     * again. connection: the one the read ran on, lent again by the session.
     */
    public void end(Connection connection) throws SQLException {
        if (ended)
            return;
        ended = true;
        long written = counter == null ? writtenBefore : counter.written(connection);
        undo(connection);
        if (written != writtenBefore)
            throw new SQLException("The statement wrote to the database when it was run again. What it wrote was "
                                   + "undone, but the database cannot keep it from writing inside an open "
                                   + "transaction: commit or roll back first to read it again.",
                                   WRITE_REFUSED_STATE);
    }

    /** As end, where another failure is the one to report. */
    public void endQuietly(Connection connection) {
        try {
            end(connection);
        } catch (SQLException | RuntimeException ignored) {
            // The failure that ended the read is reported; a broken connection is found by the next action.
        }
    }

    private static void undo(Connection connection) throws SQLException {
        execute(connection, "ROLLBACK TO SAVEPOINT " + NAME);
        execute(connection, "RELEASE SAVEPOINT " + NAME);
    }

    private static void execute(Connection connection, String sql) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            statement.execute(sql);
        }
    }

    /** Whether the failure is the database's refusal of a write (a read-only transaction's, or end's). */
    public static boolean refusedWrite(Throwable failure) {
        for (Throwable cause = failure; cause != null; cause = cause.getCause()) {
            if (cause instanceof SQLException sql && WRITE_REFUSED_STATE.equals(sql.getSQLState()))
                return true;
        }
        return false;
    }
}
