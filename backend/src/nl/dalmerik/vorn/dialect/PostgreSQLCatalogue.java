package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/** What the browser reads of PostgreSQL's system catalogs. */
final class PostgreSQLCatalogue extends Catalogue {
    PostgreSQLCatalogue(SqlForms forms) {
        super(forms);
    }

    @Override
    public List<String> schemas(Connection connection) throws SQLException {
        List<String> names = super.schemas(connection);
        names.removeIf(name -> name.startsWith("pg_toast") || name.startsWith("pg_temp_"));
        return names;
    }

    /** Constraint and trigger names are unique only within their table. */
    @Override
    public boolean namesPerTable(String type) {
        return type.equals("CONSTRAINT") || type.equals("TRIGGER");
    }

    @Override
    String elementsSql(String quotedSchema) {
        return "SELECT CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'VIEW' WHEN 'i' THEN 'INDEX' "
            + "WHEN 'I' THEN 'INDEX' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, c.relname, NULL, NULL "
            + "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            + "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'f', 'v', 'm', 'i', 'I', 'S') "
            + "UNION ALL SELECT 'CONSTRAINT', k.conname, NULL, t.relname "
            + "FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class t ON t.oid = k.conrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = ? "
            + "UNION ALL SELECT 'TRIGGER', g.tgname, NULL, t.relname "
            + "FROM pg_catalog.pg_trigger g JOIN pg_catalog.pg_class t ON t.oid = g.tgrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = ? AND NOT g.tgisinternal "
            + "UNION ALL SELECT CASE p.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END, "
            + PostgreSQLStoredCode.ROUTINE_NAME + ", NULL, NULL "
            + "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
            + "WHERE n.nspname = ?";
    }

    @Override
    String columnsSql(String quotedSchema) {
        return "SELECT c.relname, a.attname FROM pg_catalog.pg_attribute a "
            + "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            + "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'f', 'v', 'm') AND a.attnum > 0 "
            + "AND NOT a.attisdropped ORDER BY c.relname, a.attnum";
    }

    @Override
    String foreignKeysSql(String quotedSchema) {
        return "SELECT k.conname, t.relname, a.attname, f.relname, fa.attname "
            + "FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class t ON t.oid = k.conrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
            + "JOIN pg_catalog.pg_class f ON f.oid = k.confrelid "
            + "CROSS JOIN LATERAL unnest(k.conkey, k.confkey) AS u(col, fcol) "
            + "JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.col "
            + "JOIN pg_catalog.pg_attribute fa ON fa.attrelid = k.confrelid AND fa.attnum = u.fcol "
            + "WHERE k.contype = 'f' AND n.nspname = ?";
    }

    /** Read from the catalogue, where the driver's metadata query costs twice as much. */
    @Override
    public List<String> primaryKeyColumns(Connection connection, String schema, String table) throws SQLException {
        if (schema == null || schema.isEmpty() || table == null)
            return super.primaryKeyColumns(connection, schema, table);
        return PostgreSQLKeyLookup.keyColumns(connection, schema, table);
    }

    @Override
    public String sequenceListSql() {
        return "SELECT sequence_name FROM information_schema.sequences WHERE sequence_schema = ? ORDER BY 1";
    }

    /** Generated columns and identities GENERATED ALWAYS (attgenerated: PostgreSQL 12 and later). */
    @Override
    public Set<String> computedColumns(Connection connection, String quotedSchema, String quotedTable)
        throws SQLException {
        Set<String> names = new LinkedHashSet<>();
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = CAST(? AS regclass) AND attnum > 0 "
                 + "AND NOT attisdropped AND (attgenerated <> '' OR attidentity = 'a') ORDER BY attnum")) {
            statement.setString(1, quotedSchema + "." + quotedTable);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    names.add(rows.getString(1));
            }
        }
        return names;
    }

    @Override
    public InfoQueries infoQueries() {
        return new PostgreSQLInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new PostgreSQLAssistantRules(forms);
    }
}
