package nl.dalmerik.vorn.browse;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.Hashtable;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.Vector;
import nl.dalmerik.vorn.catalog.ForeignKeyColumn;
import nl.dalmerik.vorn.catalog.SchemaElements;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Activity;
import nl.dalmerik.vorn.session.ConnectionWork;
import nl.dalmerik.vorn.session.Session;

/**
 * What the browser and completion ask of a session's catalogue: a schema's elements, the columns of its
 * tables and views, and the foreign keys between them. Answers come from the session's cache; what is not
 * cached is read under the connection's lock by the questions that may wait for it (an action's), and only
 * while no action holds the connection by those that may not (the interface's), so that a question from the
 * interface never waits for a running statement. Schemas are named, never null.
 */
public final class SchemaCatalog {
    private final Session session;

    public SchemaCatalog(Session session) {
        this.session = session;
    }

    /** The schema's elements, read under the connection's lock when they are not cached. */
    public SchemaElements elements(String schema) throws SQLException, BackendException {
        SchemaElements cached = session.metaData.catalog.elements(schema);
        if (cached != null)
            return cached;
        return session.run(connection -> read(connection, schema));
    }

    /** The schema's cached elements; null while they have not been read. */
    public SchemaElements cachedElements(String schema) {
        return session.metaData.catalog.elements(schema);
    }

    /**
     * The names of the type's cached elements in display order (empty when not read yet). An empty pattern
     * is every name; otherwise the names that contain it, in any case.
     */
    public Vector<String> namesLike(String schema, String type, String pattern) {
        SchemaElements cached = session.metaData.catalog.elements(schema);
        Vector<String> names = new Vector<>();
        if (cached == null || type == null)
            return names;
        String part = pattern == null ? "" : pattern.toLowerCase(Locale.ROOT);
        for (String name : cached.names(type.toUpperCase(Locale.ROOT))) {
            if (part.isEmpty() || name.toLowerCase(Locale.ROOT).contains(part))
                names.add(name);
        }
        return names;
    }

    /** Reads the schema's elements unless cached, only while the connection is free; whether they are cached now. */
    public boolean readElementsWhenFree(String schema) {
        if (schema == null)
            return false;
        if (session.metaData.catalog.elements(schema) != null)
            return true;
        return whenFree(connection -> read(connection, schema)) != null;
    }

    public Vector<String> columnsOfTable(String schema, String table) {
        Map<String, List<String>> tables = columns(schema);
        List<String> columns = tables == null ? null : tables.get(table);
        return columns == null ? new Vector<>() : new Vector<>(columns);
    }

    /** The column names of every table and view of the schema, each once. */
    public Vector<String> columnsOfSchema(String schema) {
        Map<String, List<String>> tables = columns(schema);
        Set<String> names = new LinkedHashSet<>();
        if (tables != null)
            tables.values().forEach(names::addAll);
        return new Vector<>(names);
    }

    /** The tables and views with a column of the name (in any case): "name" and "type". */
    public Vector<Hashtable<String, Object>> tablesWithColumnsNamed(String schema, String column) {
        Map<String, List<String>> tables = columns(schema);
        SchemaElements elements = session.metaData.catalog.elements(schema);
        Vector<Hashtable<String, Object>> found = new Vector<>();
        if (tables == null || column == null)
            return found;
        for (Map.Entry<String, List<String>> table : tables.entrySet()) {
            if (table.getValue().stream().noneMatch(column::equalsIgnoreCase))
                continue;
            String type = elements == null ? null : elements.tableType(table.getKey());
            Hashtable<String, Object> entry = new Hashtable<>();
            entry.put("name", table.getKey());
            entry.put("type", type == null ? "TABLE" : type);
            found.add(entry);
        }
        return found;
    }

    /**
     * The foreign keys between a column of the table (null: any column; null or empty table: any table) and
     * another table, from either side: "column" is the asked table's column, "foreignname" and
     * "foreigncolumn" the other's.
     */
    public Vector<Hashtable<String, Object>> foreignKeys(String schema, String table, String column) {
        Vector<Hashtable<String, Object>> entries = new Vector<>();
        List<ForeignKeyColumn> keys = foreignKeys(schema);
        if (keys == null)
            return entries;
        boolean anyTable = table == null || table.isEmpty();
        for (ForeignKeyColumn key : keys) {
            if ((anyTable || key.table.equals(table)) && (column == null || key.column.equalsIgnoreCase(column)))
                entries.add(ForeignKeyColumn.entry(key.constraint, key.column, key.referencedTable,
                                                   key.referencedColumn));
            if ((anyTable || key.referencedTable.equals(table))
                && (column == null || key.referencedColumn.equalsIgnoreCase(column)))
                entries.add(ForeignKeyColumn.entry(key.constraint, key.referencedColumn, key.table, key.column));
        }
        return entries;
    }

    private SchemaElements read(Connection connection, String schema) throws SQLException {
        SchemaElements read =
            session.dialect.catalogue().reader().schemaElements(connection, schema, session.metaData.reservedWordSet());
        session.metaData.catalog.storeElements(schema, read);
        return read;
    }

    /** The columns of a fully loaded schema, loading it when the connection is free; null otherwise. */
    private Map<String, List<String>> columns(String schema) {
        Map<String, List<String>> cached = session.metaData.catalog.schemaObjects(schema);
        if (cached != null || schema == null)
            return cached;
        return whenFree(connection -> readColumns(connection, schema));
    }

    /**
     * Reads the tables and views of the schema with their columns into the cache, under the connection's
     * lock, showing it as the connection's activity.
     */
    public void loadColumns(String schema) throws SQLException, BackendException {
        session.run(connection -> {
            session.runningStatement().showActivity("CONNECTION_META_DATA_TABLES", schema);
            try {
                return readColumns(connection, schema);
            } finally {
                session.runningStatement().showActivity(Activity.IDLE, null);
            }
        });
    }

    private Map<String, List<String>> readColumns(Connection connection, String schema) throws SQLException {
        Map<String, List<String>> read =
            session.dialect.catalogue().reader().schemaObjects(connection, schema, session.metaData.reservedWordSet());
        session.metaData.catalog.storeSchema(schema, read);
        return read;
    }

    private List<ForeignKeyColumn> foreignKeys(String schema) {
        List<ForeignKeyColumn> cached = session.metaData.catalog.foreignKeys(schema);
        if (cached != null || schema == null)
            return cached;
        return whenFree(connection -> {
            List<ForeignKeyColumn> read =
                session.dialect.catalogue().reader().foreignKeys(connection, schema, session.metaData.reservedWordSet());
            session.metaData.catalog.storeForeignKeys(schema, read);
            return read;
        });
    }

    /** Reads from the catalogue unless an action holds the connection; null then, or when reading fails. */
    private <T> T whenFree(ConnectionWork<T, RuntimeException> read) {
        try {
            return session.runIfFree(read, null);
        } catch (SQLException | BackendException | RuntimeException e) {
            return null;
        }
    }
}
