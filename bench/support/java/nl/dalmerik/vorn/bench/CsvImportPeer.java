package nl.dalmerik.vorn.bench;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.Reader;
import java.io.StringReader;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;

/**
 * A plain JDBC client importing the import benchmark's CSV file (a header, then id, name, amount, created,
 * flag; a name may be quoted with its quotes doubled) with the least work a client can do: the integers
 * parsed, the other values sent as their text for the database to convert, in committed batches the way
 * each database takes rows fastest, PostgreSQL's by COPY FROM STDIN and the others' by INSERTs of row
 * lists. What its first import in a young VM costs against its later one is what the VM's warming up costs
 * any Java client.
 */
final class CsvImportPeer {
    private static final int BATCH_ROWS = 5000;
    private static final int COLUMNS = 5;
    private static final int ROWS_PER_INSERT = 64;

    private final Connection connection;
    private final String table;
    private final boolean copy;

    CsvImportPeer(Connection connection, String table) throws SQLException {
        this.connection = connection;
        this.table = table;
        this.copy = connection.getMetaData().getURL().startsWith("jdbc:postgresql:");
    }

    /** Imports every row of the file; the rows written. */
    int importFile(String path) throws IOException, SQLException, ReflectiveOperationException {
        int written = 0;
        try (BufferedReader lines = Files.newBufferedReader(Paths.get(path), StandardCharsets.UTF_8)) {
            lines.readLine();
            List<Object[]> batch = new ArrayList<>(BATCH_ROWS);
            for (String line = lines.readLine(); line != null; line = lines.readLine()) {
                batch.add(row(fields(line)));
                if (batch.size() == BATCH_ROWS) {
                    written += write(batch);
                    batch.clear();
                }
            }
            if (!batch.isEmpty())
                written += write(batch);
        }
        return written;
    }

    private static Object[] row(String[] fields) {
        return new Object[] {Long.parseLong(fields[0]), fields[1], fields[2], fields[3], Integer.parseInt(fields[4])};
    }

    private int write(List<Object[]> rows) throws SQLException, ReflectiveOperationException {
        if (copy)
            copyRows(rows);
        else
            insertRows(rows);
        connection.commit();
        return rows.size();
    }

    // Rows go in lists of ROWS_PER_INSERT, SQLite's fastest; the rest one by one.
    private void insertRows(List<Object[]> rows) throws SQLException {
        int listed = rows.size() - rows.size() % ROWS_PER_INSERT;
        try (PreparedStatement list = connection.prepareStatement(insert(ROWS_PER_INSERT))) {
            for (int start = 0; start < listed; start += ROWS_PER_INSERT) {
                for (int i = 0; i < ROWS_PER_INSERT; i++)
                    bind(list, i * COLUMNS, rows.get(start + i));
                list.addBatch();
            }
            list.executeBatch();
        }
        try (PreparedStatement single = connection.prepareStatement(insert(1))) {
            for (Object[] row : rows.subList(listed, rows.size())) {
                bind(single, 0, row);
                single.addBatch();
            }
            single.executeBatch();
        }
    }

    private String insert(int rows) {
        StringBuilder sql = new StringBuilder("INSERT INTO ").append(table)
                                .append(" (id, name, amount, created, flag) VALUES (?, ?, ?, ?, ?)");
        for (int i = 1; i < rows; i++)
            sql.append(", (?, ?, ?, ?, ?)");
        return sql.toString();
    }

    private static void bind(PreparedStatement insert, int first, Object[] row) throws SQLException {
        insert.setLong(first + 1, (Long) row[0]);
        insert.setString(first + 2, (String) row[1]);
        insert.setString(first + 3, (String) row[2]);
        insert.setString(first + 4, (String) row[3]);
        insert.setInt(first + 5, (Integer) row[4]);
    }

    // The driver's own COPY interface, found by reflection: the peer is built without the drivers.
    private void copyRows(List<Object[]> rows) throws SQLException, ReflectiveOperationException {
        StringBuilder text = new StringBuilder(rows.size() * 64);
        for (Object[] row : rows) {
            for (int i = 0; i < COLUMNS; i++) {
                if (i > 0)
                    text.append('\t');
                appendCopyText(text, row[i].toString());
            }
            text.append('\n');
        }
        Object pgConnection = connection.unwrap(Class.forName("org.postgresql.PGConnection"));
        Object copyManager = pgConnection.getClass().getMethod("getCopyAPI").invoke(pgConnection);
        Method copyIn = copyManager.getClass().getMethod("copyIn", String.class, Reader.class);
        copyIn.invoke(copyManager, "COPY " + table + " (id, name, amount, created, flag) FROM STDIN",
                      new StringReader(text.toString()));
    }

    private static void appendCopyText(StringBuilder text, String value) {
        for (int i = 0; i < value.length(); i++) {
            char c = value.charAt(i);
            if (c == '\\' || c == '\t' || c == '\n' || c == '\r')
                text.append('\\').append(c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\');
            else
                text.append(c);
        }
    }

    /** The fields of a CSV line: a field in quotes may hold commas and its quotes doubled. */
    private static String[] fields(String line) {
        String[] fields = new String[COLUMNS];
        int field = 0;
        int i = 0;
        while (field < COLUMNS) {
            StringBuilder value = new StringBuilder();
            if (i < line.length() && line.charAt(i) == '"') {
                for (i++; i < line.length(); i++) {
                    char c = line.charAt(i);
                    if (c == '"' && i + 1 < line.length() && line.charAt(i + 1) == '"')
                        value.append(line.charAt(++i));
                    else if (c == '"')
                        break;
                    else
                        value.append(c);
                }
                i++;
            } else {
                for (; i < line.length() && line.charAt(i) != ','; i++)
                    value.append(line.charAt(i));
            }
            fields[field++] = value.toString();
            i++;
        }
        return fields;
    }
}
