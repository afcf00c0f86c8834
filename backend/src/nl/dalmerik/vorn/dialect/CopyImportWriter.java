package nl.dalmerik.vorn.dialect;

import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.List;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.values.RowTextStream;
import nl.dalmerik.vorn.values.TextWindow;

/**
 * PostgreSQL's bulk path: COPY ... FROM STDIN in CSV through the driver's CopyManager. The driver is
 * reached by reflection, as it is loaded at run time and not compiled against.
 */
final class CopyImportWriter implements BulkTextImportWriter {
    private final String copySql;
    /** The driver's connection class, and its CopyManager of a connection (getCopyAPI). */
    private final Class<?> pgConnection;
    private final Method copyApi;
    private final Method copyIn;
    /** The driver's COPY of rows written as they come (copyIn of the statement alone), and its steps. */
    private final Method openCopy;
    private final Method writeToCopy;
    private final Method endCopy;
    private final Method cancelCopy;
    private final Method isActive;
    /** The pieces the batches' text is written into, from batch to batch. */
    private final RowTextStream.Pieces pieces = new RowTextStream.Pieces();

    CopyImportWriter(Connection connection, String qualifiedTable, List<ImportTargetColumn> columns)
        throws SQLException {
        StringBuilder names = new StringBuilder();
        for (ImportTargetColumn column : columns)
            names.append(names.length() > 0 ? ", " : "").append(column.quoted);
        this.copySql = "COPY " + qualifiedTable + " (" + names + ") FROM STDIN WITH (FORMAT csv)";
        try {
            this.pgConnection = Class.forName("org.postgresql.PGConnection", true,
                                              connection.getClass().getClassLoader());
            this.copyApi = pgConnection.getMethod("getCopyAPI");
            Class<?> copyManager = copyApi.getReturnType();
            this.copyIn = copyManager.getMethod("copyIn", String.class, InputStream.class);
            this.openCopy = copyManager.getMethod("copyIn", String.class);
            Class<?> copy = openCopy.getReturnType();
            this.writeToCopy = copy.getMethod("writeToCopy", byte[].class, int.class, int.class);
            this.endCopy = copy.getMethod("endCopy");
            this.cancelCopy = copy.getMethod("cancelCopy");
            this.isActive = copy.getMethod("isActive");
        } catch (ReflectiveOperationException e) {
            throw new SQLException("The PostgreSQL driver offers no COPY: " + Errors.message(e), e);
        }
    }

    /** Whether the connection's driver offers COPY. */
    static boolean available(Connection connection) {
        try {
            Class<?> pgConnection = Class.forName("org.postgresql.PGConnection", true,
                                                  connection.getClass().getClassLoader());
            return connection.isWrapperFor(pgConnection);
        } catch (ClassNotFoundException | SQLException e) {
            return false;
        }
    }

    /**
     * A value as COPY's CSV reads it: as it is where that is unambiguous, quoted where it is empty (unquoted
     * nothing is NULL) or holds a separator, a quote or a line end. A backslash is quoted too: a backslash and
     * a dot alone on a line end the data. Quoting every value cost the server a quarter more time to read the
     * rows.
     */
    private static void appendValue(StringBuilder csv, CharSequence value) {
        int length = value.length();
        boolean plain = length > 0;
        for (int i = 0; i < length && plain; i++) {
            char c = value.charAt(i);
            plain = c != '"' && c != ',' && c != '\n' && c != '\r' && c != '\\';
        }
        if (plain) {
            TextWindow.append(csv, value, 0, length);
            return;
        }
        csv.append('"');
        int from = 0;
        for (int i = 0; i < length; i++) {
            if (value.charAt(i) == '"') {
                TextWindow.append(csv, value, from, i + 1);
                csv.append('"');
                from = i + 1;
            }
        }
        TextWindow.append(csv, value, from, length);
        csv.append('"');
    }

    /**
     * Rows as COPY's CSV reads them. A class of its own rather than a method reference: the class-data
     * archive holds it, where a reference's class would be spun while a young process's first COPY waits.
     */
    static final class CsvRows implements RowTextStream.RowFormat {
        static final CsvRows FORMAT = new CsvRows();

        @Override
        public void append(CharSequence[] row, StringBuilder csv) {
            for (int i = 0; i < row.length; i++) {
                if (i > 0)
                    csv.append(',');
                // Unquoted nothing is NULL; a quoted text (even an empty one) is that text.
                if (row[i] != null)
                    appendValue(csv, row[i]);
            }
            csv.append('\n');
        }
    }

    @Override
    public Readied readyInPassing(List<? extends CharSequence[]> rows) {
        RowTextStream text = text(rows);
        // The driver speaks UTF-8 with the server.
        return connection -> call(copyIn, copyManager(connection), copySql, text);
    }

    /** A COPY that fails, or is cancelled, leaves none of its rows. */
    @Override
    public boolean undoneWholeOnFailure() {
        return true;
    }

    @Override
    public Flow flow() {
        return new CopyFlow(this);
    }

    /** The COPY text of the rows, each read once, in order. */
    RowTextStream text(List<? extends CharSequence[]> rows) {
        return new RowTextStream(rows, CsvRows.FORMAT, pieces);
    }

    /** Opens a COPY that takes its text as it is written (load), until it is ended or cancelled. */
    Object open(Connection connection) throws SQLException {
        return call(openCopy, copyManager(connection), copySql);
    }

    /** The driver's COPY of the connection the write was lent. */
    private Object copyManager(Connection connection) throws SQLException {
        return call(copyApi, connection.unwrap(pgConnection));
    }

    void load(Object copy, byte[] text, int length) throws SQLException {
        call(writeToCopy, copy, text, 0, length);
    }

    void end(Object copy) throws SQLException {
        call(endCopy, copy);
    }

    /** Cancels a COPY still open after the failure, which the server then rolls back. */
    void cancelQuietly(Object copy, Throwable failure) {
        try {
            if (Boolean.TRUE.equals(call(isActive, copy)))
                call(cancelCopy, copy);
        } catch (SQLException e) {
            failure.addSuppressed(e);
        }
    }

    private static Object call(Method method, Object target, Object... arguments) throws SQLException {
        try {
            return method.invoke(target, arguments);
        } catch (InvocationTargetException e) {
            Throwable cause = e.getCause();
            if (cause instanceof SQLException)
                throw (SQLException) cause;
            throw new SQLException(Errors.message(cause), cause);
        } catch (IllegalAccessException e) {
            throw new SQLException(Errors.message(e), e);
        }
    }
}
