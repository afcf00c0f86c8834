package nl.dalmerik.vorn;

import java.sql.SQLException;
import java.util.List;
import java.util.Locale;

/**
 * What makes an element's rows editable (see VornResultset.editAs): its primary key's column names, or why
 * it has none. Looked up before the element's rows are read: a streaming driver that is asked something on
 * the same connection while a result is open (MariaDB's) first reads the whole result into memory.
 */
final class TableKey {
    final String schema;
    final String name;
    /** "VIEW" for an element that is not a table, "NOPRIMARY" for a table without a key; null otherwise. */
    final String refusal;
    /** The key's column names in key order. */
    final List<String> columnNames;

    private TableKey(String schema, String name, String refusal, List<String> columnNames) {
        this.schema = schema;
        this.name = name;
        this.refusal = refusal;
        this.columnNames = columnNames;
    }

    /**
     * The key of the element, before its rows are read; the result the root shows goes first, since its own
     * cursor would otherwise be read to its end to answer.
     */
    static TableKey lookUp(VornRoot root, Session session, String schema, String type, String name) {
        String kind = type == null ? "" : type.toUpperCase(Locale.ROOT);
        if (!kind.equals("TABLE") && !kind.equals("SYSTEM TABLE"))
            return new TableKey(schema, name, "VIEW", List.of());
        List<String> names;
        try {
            names = columnNames(root, session, schema, name);
        } catch (SQLException | BackendException e) {
            names = List.of();
        }
        return new TableKey(schema, name, names.isEmpty() ? "NOPRIMARY" : null, names);
    }

    private static List<String> columnNames(VornRoot root, Session session, String schema, String name)
        throws SQLException, BackendException {
        return session.run(connection -> {
            root.replaceResultset(session, null);
            return session.dialect.primaryKeyColumns(connection, schema, name);
        });
    }
}
