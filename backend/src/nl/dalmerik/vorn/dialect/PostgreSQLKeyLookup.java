package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;

/**
 * A PostgreSQL table's primary key read straight from the catalogue: its index's key columns in key order,
 * by the exact schema and table name. The driver's own metadata query expands every index's keys through an
 * information_schema function and costs a fresh server process more than twice as much, on the way to a
 * table's first rows. The columns a key only INCLUDEs (PostgreSQL 11 and later) identify nothing and are
 * left out.
 */
final class PostgreSQLKeyLookup {
    // The table's index found by its own (indrelid), so that a fresh server process plans and reads little.
    private static final String KEY_COLUMNS_FROM =
        "SELECT a.attname FROM pg_catalog.pg_index i CROSS JOIN generate_series(0, i.";
    private static final String KEY_COLUMNS_TO =
        " - 1) AS k(n) JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[k.n] "
        + "WHERE i.indisprimary AND i.indrelid = (SELECT c.oid FROM pg_catalog.pg_class c "
        + "JOIN pg_catalog.pg_namespace s ON s.oid = c.relnamespace WHERE s.nspname = ? AND c.relname = ?) "
        + "ORDER BY k.n";

    private PostgreSQLKeyLookup() {}

    static List<String> keyColumns(Connection connection, String schema, String table) throws SQLException {
        // Before PostgreSQL 11 an index has key columns only, and no indnkeyatts.
        String keyCount = connection.getMetaData().getDatabaseMajorVersion() >= 11 ? "indnkeyatts" : "indnatts";
        List<String> names = new ArrayList<>();
        try (PreparedStatement statement =
                 connection.prepareStatement(KEY_COLUMNS_FROM + keyCount + KEY_COLUMNS_TO)) {
            statement.setString(1, schema);
            statement.setString(2, table);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    names.add(rows.getString(1));
            }
        }
        return names;
    }
}
