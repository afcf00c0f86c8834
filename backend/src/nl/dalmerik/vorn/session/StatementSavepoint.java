package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Savepoint;
import java.sql.Statement;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * A savepoint around one statement, set by the session under its lock. In auto-commit mode the driver sets
 * none (the transaction is the user's own BEGIN, which it does not follow), so it is set by its statement
 * there.
 */
final class StatementSavepoint {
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

    /** Runs the work, behind a savepoint that a failure rolls back to where one is needed. */
    static <T, E extends Exception> T aroundIf(boolean needed, Connection connection, ConnectionWork<T, E> work)
        throws SQLException, BackendException, E {
        return needed ? around(connection, work) : work.run(connection);
    }

    private static <T, E extends Exception> T around(Connection connection, ConnectionWork<T, E> work)
        throws SQLException, BackendException, E {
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
