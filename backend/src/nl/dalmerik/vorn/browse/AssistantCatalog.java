package nl.dalmerik.vorn.browse;

import java.sql.SQLException;
import java.util.List;
import java.util.Map;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;

/**
 * What the create assistants read of a session's catalogue, under the connection's lock: the primary keys
 * of a schema's tables and a table's columns. A schema not named is the session's default.
 */
public final class AssistantCatalog {
    private final Session session;

    public AssistantCatalog(Session session) {
        this.session = session;
    }

    /** The schema read for the one named: the session's default where none is. */
    public String schemaOrDefault(String schema) {
        return schema == null || schema.isEmpty() ? session.defaultSchema : schema;
    }

    /** The columns of each table's primary key in key order, of the schema's tables or of the one named. */
    public Map<String, List<String>> primaryKeys(String schema, String table) throws SQLException, BackendException {
        return session.run(connection -> session.dialect.catalogue().primaryKeys(
            connection, schemaOrDefault(schema), table, session.metaData.reservedWordSet()));
    }

    /** The table's column names in their order. */
    public List<String> columnNames(String schema, String table) throws SQLException, BackendException {
        return session.run(connection -> session.dialect.catalogue().columnNames(
            connection, schemaOrDefault(schema), table, session.metaData.reservedWordSet()));
    }
}
