package nl.dalmerik.vorn.dialect;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.sql.Connection;
import java.sql.SQLException;
import nl.dalmerik.vorn.errors.Errors;

/**
 * The rows of a COPY ... TO STDOUT through the driver's CopyManager, one CopyData message (one row) at a
 * time. The driver is reached by reflection, as it is loaded at run time and not compiled against.
 */
final class CopyOutReader implements CopyOutRows {
    private final Object copy;
    private final Method readFromCopy;
    private final Object connection;
    private final Method cancelQuery;

    private CopyOutReader(Object copy, Class<?> copyOut, Object connection, Class<?> pgConnection)
        throws NoSuchMethodException {
        this.copy = copy;
        this.readFromCopy = copyOut.getMethod("readFromCopy");
        this.connection = connection;
        this.cancelQuery = pgConnection.getMethod("cancelQuery");
    }

    /** Runs the COPY statement; its first row is read by next. */
    static CopyOutReader start(Connection connection, String statement) throws SQLException {
        try {
            ClassLoader loader = connection.getClass().getClassLoader();
            Class<?> pgConnection = Class.forName("org.postgresql.PGConnection", true, loader);
            Class<?> copyOut = Class.forName("org.postgresql.copy.CopyOut", true, loader);
            Object pg = connection.unwrap(pgConnection);
            Object copyManager = pgConnection.getMethod("getCopyAPI").invoke(pg);
            Object copy = copyManager.getClass().getMethod("copyOut", String.class).invoke(copyManager, statement);
            return new CopyOutReader(copy, copyOut, pg, pgConnection);
        } catch (InvocationTargetException e) {
            throw sqlFailure(e);
        } catch (ReflectiveOperationException e) {
            throw new SQLException("The PostgreSQL driver offers no COPY: " + Errors.message(e), e);
        }
    }

    @Override
    public byte[] next() throws SQLException {
        try {
            return (byte[]) readFromCopy.invoke(copy);
        } catch (InvocationTargetException e) {
            throw sqlFailure(e);
        } catch (IllegalAccessException e) {
            throw new SQLException(Errors.message(e), e);
        }
    }

    /**
     * The server is asked to stop, and what it sent meanwhile is read to the end of its answer. The driver's
     * own cancelCopy leaves that answer unread, and the next statement would read it as its own.
     */
    @Override
    public void cancel() {
        try {
            cancelQuery.invoke(connection);
        } catch (ReflectiveOperationException | RuntimeException e) {
            // No cancel reached the server: the rest of the rows is read all the same.
        }
        try {
            while (next() != null) {
                // Rows after the stop are dropped.
            }
        } catch (SQLException e) {
            // The server's answer to the cancel, as expected.
        }
    }

    private static SQLException sqlFailure(InvocationTargetException e) {
        if (e.getCause() instanceof SQLException cause)
            return cause;
        return new SQLException(Errors.message(e.getCause()), e.getCause());
    }
}
