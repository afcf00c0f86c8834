package nl.dalmerik.vorn.dialect;

import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.sql.Connection;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.List;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.values.RowTextStream;
import nl.dalmerik.vorn.values.TextWindow;

/**
 * MariaDB's and MySQL's bulk path: LOAD DATA LOCAL INFILE fed from a stream the driver sends instead of a
 * file. The server turns bad values of such a load into warnings; a batch that leaves any warning (or
 * fewer rows than sent) counts as refused, so that its rows are written again one by one and the faulty
 * ones refused with the server's own message.
 */
final class LoadDataImportWriter implements BulkTextImportWriter {
    private final String loadSql;
    /** The pieces the batches' text is written into, from batch to batch. */
    private final RowTextStream.Pieces pieces = new RowTextStream.Pieces();

    LoadDataImportWriter(String qualifiedTable, List<ImportTargetColumn> columns) {
        StringBuilder names = new StringBuilder();
        StringBuilder binaries = new StringBuilder();
        for (int i = 0; i < columns.size(); i++) {
            ImportTargetColumn column = columns.get(i);
            names.append(names.length() > 0 ? ", " : "");
            if (!ImportTargetColumn.isBinary(column.sqlType)) {
                names.append(column.quoted);
                continue;
            }
            // A text file carries bytes as "\x" and hexadecimal digits (ExactValues.hex): unpacked here.
            String variable = "@v" + i;
            names.append(variable);
            binaries.append(binaries.length() > 0 ? ", " : " SET ").append(column.quoted).append(" = IF(HEX(LEFT(")
                .append(variable).append(", 2)) = '5C78', UNHEX(SUBSTRING(").append(variable).append(", 3)), CAST(")
                .append(variable).append(" AS BINARY))");
        }
        // The tab, backslash and line feed in hexadecimal: a session with NO_BACKSLASH_ESCAPES in its sql_mode
        // reads a backslash in a string literal as itself.
        this.loadSql = "LOAD DATA LOCAL INFILE 'vorn-import.tsv' INTO TABLE " + qualifiedTable
            + " CHARACTER SET utf8mb4 FIELDS TERMINATED BY X'09' ESCAPED BY X'5C' LINES TERMINATED BY X'0A' ("
            + names + ")" + binaries;
    }

    /** Whether the connection's statements can be fed from a stream. */
    static boolean available(Connection connection) {
        try (Statement statement = connection.createStatement()) {
            statement.getClass().getMethod("setLocalInfileInputStream", InputStream.class);
            return true;
        } catch (NoSuchMethodException | SQLException e) {
            return false;
        }
    }

    @Override
    public Readied readyInPassing(List<? extends CharSequence[]> rows) {
        return new Load(new RowTextStream(rows, TabRows.FORMAT, pieces), rows.size());
    }

    /**
     * A batch's load, its text made. This and TabRows are classes of their own rather than a lambda and a
     * method reference: the class-data archive holds them, where those classes would be spun while a
     * young process's first batch waits.
     */
    private final class Load implements Readied {
        private final RowTextStream text;
        private final int rows;

        Load(RowTextStream text, int rows) {
            this.text = text;
            this.rows = rows;
        }

        @Override
        public void write(Connection connection) throws SQLException {
            load(connection, text, rows);
        }
    }

    private void load(Connection connection, RowTextStream text, int rows) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            feed(statement, new PacketSizedReads(text));
            int written;
            try {
                written = statement.executeUpdate(loadSql);
            } finally {
                forgetStream(statement);
            }
            String warning = firstWarning(statement);
            if (warning != null)
                throw new SQLException(warning, "01000");
            if (written != rows)
                throw new SQLException("The server took " + written + " of " + rows + " rows.", "01000");
        }
    }

    /**
     * The driver sends each read of the stream as a packet of its own, made in a buffer of 8 KB that also
     * holds the packet's header: a read that fills the 8 KB the driver asks for grew the buffer, and its
     * flush shrank it again, for every packet. The two arrays each time were some 900 bytes a row for the
     * collector, most of what a million-row import gave it. A read leaves room for the header.
     */
    private static final class PacketSizedReads extends FilterInputStream {
        /** The driver's buffer, less room for the largest header of its protocols. */
        private static final int MOST_BYTES = 8192 - 16;

        PacketSizedReads(InputStream text) {
            super(text);
        }

        @Override
        public int read(byte[] into, int offset, int length) throws IOException {
            return in.read(into, offset, Math.min(length, MOST_BYTES));
        }
    }

    private static void feed(Statement statement, InputStream data) throws SQLException {
        try {
            Method setter = statement.getClass().getMethod("setLocalInfileInputStream", InputStream.class);
            setter.invoke(statement, data);
        } catch (InvocationTargetException e) {
            throw new SQLException(Errors.message(e.getCause()), e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new SQLException("The MariaDB driver cannot load from a stream: " + Errors.message(e), e);
        }
    }

    /**
     * A load the server refused before asking for its rows leaves the stream with the driver, which would feed
     * it to the next LOAD DATA LOCAL statement of the connection, one the user runs among them.
     */
    private static void forgetStream(Statement statement) {
        try {
            feed(statement, null);
        } catch (SQLException e) {
            // The statement is gone with its connection, and the stream with them.
        }
    }

    /** The first warning or error the load left (notes, such as a time cut from a date, are fine). */
    private static String firstWarning(Statement statement) throws SQLException {
        try (ResultSet warnings = statement.executeQuery("SHOW WARNINGS")) {
            while (warnings.next()) {
                if (!"Note".equalsIgnoreCase(warnings.getString(1)))
                    return warnings.getString(3);
            }
        }
        return null;
    }

    /** Rows as the load reads them: tab-separated, NULL as \N. */
    static final class TabRows implements RowTextStream.RowFormat {
        static final TabRows FORMAT = new TabRows();

        @Override
        public void append(CharSequence[] row, StringBuilder text) {
            for (int i = 0; i < row.length; i++) {
                if (i > 0)
                    text.append('\t');
                if (row[i] == null)
                    text.append("\\N");
                else
                    escape(row[i], text);
            }
            text.append('\n');
        }
    }

    /**
     * The value with the load's escapes: a run of characters that needs none is appended whole, as most
     * values are, rather than character by character.
     */
    private static void escape(CharSequence value, StringBuilder text) {
        int length = value.length();
        int from = 0;
        for (int i = 0; i < length; i++) {
            String escaped = escaped(value.charAt(i));
            if (escaped == null)
                continue;
            TextWindow.append(text, value, from, i);
            text.append(escaped);
            from = i + 1;
        }
        TextWindow.append(text, value, from, length);
    }

    /** The escape the load reads for the character, or null where it reads the character as it is. */
    private static String escaped(char c) {
        if (c > '\\')
            return null;
        switch (c) {
        case '\\':
            return "\\\\";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\0':
            return "\\0";
        default:
            return null;
        }
    }
}
