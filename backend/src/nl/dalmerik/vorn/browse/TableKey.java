package nl.dalmerik.vorn.browse;

import java.sql.SQLException;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;

/**
 * What makes an element's rows editable (the root's result set reads them with it): its primary key's
 * column names, or why it has none. Looked up before the element's rows are read: a streaming driver that is asked something on
 * the same connection while a result is open (MariaDB's) first reads the whole result into memory.
 */
public final class TableKey {
    public final String schema;
    public final String name;
    /** "VIEW" for an element that is not a table, "NOPRIMARY" for a table without a key; null otherwise. */
    public final String refusal;
    /** The key's column names in key order. */
    public final List<String> columnNames;
    /** The types the table declares its columns with, where the driver names others (see Dialect). */
    public final Map<String, String> declaredTypes;

    private TableKey(String schema, String name, String refusal, List<String> columnNames,
                     Map<String, String> declaredTypes) {
        this.schema = schema;
        this.name = name;
        this.refusal = refusal;
        this.columnNames = columnNames;
        this.declaredTypes = declaredTypes;
    }

    /**
     * The key of the element, before its rows are read. The caller's step goes first, with the connection
     * held: the result the root shows goes, since its own cursor would otherwise be read to its end to answer.
     */
    public static TableKey lookUp(Session session, Runnable first, String schema, String type, String name) {
        String kind = type == null ? "" : type.toUpperCase(Locale.ROOT);
        if (!kind.equals("TABLE") && !kind.equals("SYSTEM TABLE"))
            return new TableKey(schema, name, "VIEW", List.of(), Map.of());
        List<String> names;
        try {
            names = columnNames(session, first, schema, name);
        } catch (SQLException | BackendException e) {
            names = List.of();
        }
        Map<String, String> declared;
        try {
            declared =
                session.run(connection -> session.dialect.catalogue().declaredColumnTypes(connection, schema, name));
        } catch (SQLException | BackendException e) {
            declared = Map.of(); // the driver's types then
        }
        return new TableKey(schema, name, names.isEmpty() ? "NOPRIMARY" : null, names, declared);
    }

    private static List<String> columnNames(Session session, Runnable first, String schema, String name)
        throws SQLException, BackendException {
        return session.run(connection -> {
            first.run();
            return session.dialect.catalogue().primaryKeyColumns(connection, schema, name);
        });
    }
}
