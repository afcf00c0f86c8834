package nl.dalmerik.vorn;

import java.io.Reader;
import java.io.StringReader;
import java.lang.reflect.InvocationTargetException;
import java.sql.Connection;
import java.sql.SQLException;

/**
 * A script's COPY ... FROM STDIN with the data lines that follow it, sent as psql sends them: the statement,
 * then the data through the driver's copy interface (pgjdbc's CopyManager), never as SQL. The driver is
 * reached by reflection, as it is loaded at run time and not compiled against.
 */
final class ClientCopy {
    private ClientCopy() {}

    /** Copies the data in; answers the number of rows the server took. */
    static long copyIn(Connection connection, String sql, String data) throws SQLException {
        try {
            Class<?> pgConnection =
                Class.forName("org.postgresql.PGConnection", true, connection.getClass().getClassLoader());
            Object copyManager = pgConnection.getMethod("getCopyAPI").invoke(connection.unwrap(pgConnection));
            Object rows = copyManager.getClass()
                              .getMethod("copyIn", String.class, Reader.class)
                              .invoke(copyManager, sql, new StringReader(data));
            return ((Number) rows).longValue();
        } catch (InvocationTargetException e) {
            if (e.getCause() instanceof SQLException cause)
                throw cause;
            throw new SQLException(Errors.message(e.getCause()), e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new SQLException("The PostgreSQL driver offers no COPY: " + Errors.message(e), e);
        }
    }
}
