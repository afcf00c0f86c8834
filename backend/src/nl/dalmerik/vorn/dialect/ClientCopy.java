package nl.dalmerik.vorn.dialect;

import java.io.IOException;
import java.io.Reader;
import java.io.StringReader;
import java.lang.reflect.InvocationTargetException;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.function.BooleanSupplier;
import nl.dalmerik.vorn.errors.Errors;

/**
 * A script's COPY ... FROM STDIN with the data lines that follow it, sent as psql sends them: the statement,
 * then the data through the driver's copy interface (pgjdbc's CopyManager), never as SQL. The driver is
 * reached by reflection, as it is loaded at run time and not compiled against.
 */
final class ClientCopy {
    private ClientCopy() {}

    /**
     * Copies the data in; answers the number of rows the server took. Once stopped answers true no more data
     * is sent: the driver ends the copy, and the server keeps none of it.
     */
    static long copyIn(Connection connection, String sql, String data, BooleanSupplier stopped)
        throws SQLException {
        try {
            Class<?> pgConnection =
                Class.forName("org.postgresql.PGConnection", true, connection.getClass().getClassLoader());
            Object copyManager = pgConnection.getMethod("getCopyAPI").invoke(connection.unwrap(pgConnection));
            Object rows = copyManager.getClass()
                              .getMethod("copyIn", String.class, Reader.class)
                              .invoke(copyManager, sql, new StoppableReader(data, stopped));
            return ((Number) rows).longValue();
        } catch (InvocationTargetException e) {
            if (e.getCause() instanceof SQLException cause)
                throw cause;
            if (e.getCause() instanceof StoppedException stop)
                throw new SQLException("Statement cancelled.", "57014", stop);
            throw new SQLException(Errors.message(e.getCause()), e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new SQLException("The PostgreSQL driver offers no COPY: " + Errors.message(e), e);
        }
    }

    /** The data as the driver reads it, a buffer at a time, until a Stop. */
    private static final class StoppableReader extends Reader {
        private final StringReader data;
        private final BooleanSupplier stopped;

        StoppableReader(String data, BooleanSupplier stopped) {
            this.data = new StringReader(data);
            this.stopped = stopped;
        }

        @Override
        public int read(char[] buffer, int offset, int length) throws IOException {
            if (stopped.getAsBoolean())
                throw new StoppedException();
            return data.read(buffer, offset, length);
        }

        @Override
        public void close() {
            data.close();
        }
    }

    private static final class StoppedException extends IOException {
        private static final long serialVersionUID = 1L;

        StoppedException() {
            super("Statement cancelled.");
        }
    }
}
