package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.HashMap;
import java.util.Locale;
import java.util.Map;

/**
 * The column types a table declares, as the server's catalog writes them ("enum('calm','glad')", "uuid"),
 * where the driver reads the values as plain text: JSON (MariaDB keeps it as LONGTEXT checked with
 * JSON_VALID), enumerations, and MariaDB's UUID and INET types. Only a character type, a SET or an ENUM that
 * lists the empty text takes '' as a value.
 */
final class MySQLDeclaredTypes {
    /**
     * The checks are looked for by the schema and name given, not only by those of each column: the server
     * then reads the checks of that one table, where by each column's alone it reads those of every table it
     * holds, for every column (tens of milliseconds with a hundred tables, more with every table added).
     */
    private static final String QUERY =
        "SELECT c.COLUMN_NAME, CASE WHEN EXISTS (SELECT 1 FROM information_schema.CHECK_CONSTRAINTS k "
        + "WHERE k.CONSTRAINT_SCHEMA = COALESCE(?, DATABASE()) AND k.TABLE_NAME = ? "
        + "AND k.CONSTRAINT_SCHEMA = c.TABLE_SCHEMA AND k.TABLE_NAME = c.TABLE_NAME "
        + "AND k.CHECK_CLAUSE = CONCAT('json_valid(`', REPLACE(c.COLUMN_NAME, '`', '``'), '`)')) "
        + "THEN 'json' ELSE c.COLUMN_TYPE END FROM information_schema.COLUMNS c "
        + "WHERE c.TABLE_SCHEMA = COALESCE(?, DATABASE()) AND c.TABLE_NAME = ?";
    /** The same without the checks, for a catalog that keeps none by table (MySQL, whose JSON is a type). */
    private static final String QUERY_WITHOUT_CHECKS = "SELECT COLUMN_NAME, COLUMN_TYPE FROM "
        + "information_schema.COLUMNS WHERE TABLE_SCHEMA = COALESCE(?, DATABASE()) AND TABLE_NAME = ?";

    private MySQLDeclaredTypes() {}

    static Map<String, String> of(Connection connection, String schema, String table) throws SQLException {
        try {
            return read(connection, QUERY, 2, schema, table);
        } catch (SQLException e) {
            return read(connection, QUERY_WITHOUT_CHECKS, 1, schema, table);
        }
    }

    /** The query names the schema and the table the given number of times, in that order. */
    private static Map<String, String> read(Connection connection, String query, int places, String schema,
                                            String table) throws SQLException {
        Map<String, String> types = new HashMap<>();
        try (PreparedStatement statement = connection.prepareStatement(query)) {
            for (int place = 0; place < places; place++) {
                statement.setString(2 * place + 1, schema == null || schema.isEmpty() ? null : schema);
                statement.setString(2 * place + 2, table);
            }
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    types.put(rows.getString(1), rows.getString(2));
            }
        }
        return types;
    }

    /** Whether a column of the type (as the catalog or the driver names it) takes the empty text. */
    static boolean holdsEmptyText(String type) {
        String name = type.trim().toLowerCase(Locale.ROOT);
        if (name.startsWith("enum("))
            return listsEmptyText(name.substring("enum(".length()));
        return name.startsWith("char") || name.startsWith("varchar") || name.endsWith("text")
            || name.startsWith("set(") || name.equals("set");
    }

    /** Whether the quoted values ('a','it''s') of an enumeration's list hold the empty text. */
    private static boolean listsEmptyText(String values) {
        int at = 0;
        while (at < values.length() && values.charAt(at) == '\'') {
            int length = 0;
            int i = at + 1;
            while (i < values.length()) {
                if (values.charAt(i) == '\'') {
                    if (i + 1 < values.length() && values.charAt(i + 1) == '\'') {
                        i += 2;
                        length++;
                        continue;
                    }
                    break;
                }
                i++;
                length++;
            }
            if (length == 0)
                return true;
            at = i + 2; // past the closing quote and the comma
        }
        return false;
    }
}
