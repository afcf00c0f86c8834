package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;

/** What the browser reads of SQL Server's catalog views. */
final class SQLServerCatalogue extends Catalogue {
    SQLServerCatalogue(SqlForms forms) {
        super(forms);
    }

    /** Index names are unique only within their table; constraints are objects of the schema. */
    @Override
    public boolean namesPerTable(String type) {
        return type.equals("INDEX");
    }

    @Override
    String elementsSql(String quotedSchema) {
        return "SELECT CASE o.type WHEN 'U' THEN 'TABLE' WHEN 'V' THEN 'VIEW' WHEN 'P' THEN 'PROCEDURE' "
            + "WHEN 'PC' THEN 'PROCEDURE' WHEN 'TR' THEN 'TRIGGER' WHEN 'SO' THEN 'SEQUENCE' "
            + "WHEN 'SN' THEN 'SYNONYM' WHEN 'PK' THEN 'CONSTRAINT' WHEN 'UQ' THEN 'CONSTRAINT' "
            + "WHEN 'F' THEN 'CONSTRAINT' WHEN 'C' THEN 'CONSTRAINT' WHEN 'D' THEN 'CONSTRAINT' "
            + "ELSE 'FUNCTION' END, o.name, "
            + "(SELECT CASE t.type WHEN 'U' THEN 'TABLE' WHEN 'V' THEN 'VIEW' WHEN 'P' THEN 'PROCEDURE' "
            + "WHEN 'SO' THEN 'SEQUENCE' WHEN 'SN' THEN 'SYNONYM' ELSE 'FUNCTION' END "
            + "FROM sys.synonyms y JOIN sys.objects t ON t.object_id = OBJECT_ID(y.base_object_name) "
            + "WHERE y.object_id = o.object_id), NULL "
            + "FROM sys.objects o JOIN sys.schemas s ON s.schema_id = o.schema_id WHERE s.name = ? "
            + "AND o.is_ms_shipped = 0 AND o.type IN ('U', 'V', 'P', 'PC', 'FN', 'IF', 'TF', 'FS', 'FT', 'TR', "
            + "'SO', 'SN', 'PK', 'UQ', 'F', 'C', 'D') "
            + "UNION ALL SELECT 'INDEX', i.name, NULL, t.name FROM sys.indexes i "
            + "JOIN sys.objects t ON t.object_id = i.object_id JOIN sys.schemas s ON s.schema_id = t.schema_id "
            + "WHERE s.name = ? AND i.name IS NOT NULL AND t.is_ms_shipped = 0";
    }

    @Override
    String columnsSql(String quotedSchema) {
        return "SELECT TABLE_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = ? "
            + "ORDER BY TABLE_NAME, ORDINAL_POSITION";
    }

    @Override
    String foreignKeysSql(String quotedSchema) {
        return "SELECT k.name, t.name, c.name, rt.name, rc.name FROM sys.foreign_key_columns fc "
            + "JOIN sys.foreign_keys k ON k.object_id = fc.constraint_object_id "
            + "JOIN sys.tables t ON t.object_id = fc.parent_object_id "
            + "JOIN sys.schemas s ON s.schema_id = t.schema_id "
            + "JOIN sys.columns c ON c.object_id = fc.parent_object_id AND c.column_id = fc.parent_column_id "
            + "JOIN sys.tables rt ON rt.object_id = fc.referenced_object_id "
            + "JOIN sys.columns rc ON rc.object_id = fc.referenced_object_id "
            + "AND rc.column_id = fc.referenced_column_id WHERE s.name = ? "
            + "ORDER BY t.name, k.name, fc.constraint_column_id";
    }

    @Override
    public String sequenceListSql() {
        return "SELECT s.name FROM sys.sequences s JOIN sys.schemas c ON s.schema_id = c.schema_id "
            + "WHERE c.name = ? ORDER BY 1";
    }

    @Override
    public InfoQueries infoQueries() {
        return new SQLServerInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new SQLServerAssistantRules(forms);
    }

    @Override
    public String objectDefinition(InfoQueries.Target target) throws SQLException {
        return SQLServerObjectDescription.read(this, target);
    }
}
