package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;

/** Oracle through an Oracle JDBC driver, when one is on the class path. */
final class OracleDialect extends Dialect {
    OracleDialect() {
        this(new OracleSqlForms());
    }

    private OracleDialect(SqlForms forms) {
        super(new OracleConnector(), new OracleSessionRules(forms), forms);
    }

    @Override
    public InfoQueries infoQueries() {
        return new OracleInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new OracleAssistantRules(this);
    }

    @Override
    public StoredCode storedCode() {
        return new OracleStoredCode();
    }

    @Override
    public String objectDefinition(InfoQueries.Target target) throws SQLException {
        return OracleObjectDescription.read(this, target);
    }

    @Override
    protected boolean isCharacterLargeObject(String typeName) {
        String name = SqlForms.upper(typeName);
        return name.equals("CLOB") || name.equals("NCLOB") || name.equals("LONG");
    }

    @Override
    public boolean hasRecycleBin() {
        return true;
    }

    /** Objects in the recycle bin (named BIN$...) are not the schema's any more. */
    @Override
    protected String elementsSql(String quotedSchema) {
        return "SELECT OBJECT_TYPE, OBJECT_NAME, NULL FROM ALL_OBJECTS WHERE OWNER = ? AND OBJECT_TYPE IN "
            + "('TABLE', 'VIEW', 'INDEX', 'TRIGGER', 'FUNCTION', 'PROCEDURE', 'PACKAGE', 'SEQUENCE') "
            + "AND OBJECT_NAME NOT LIKE 'BIN$%' "
            + "UNION ALL SELECT 'CONSTRAINT', CONSTRAINT_NAME, NULL FROM ALL_CONSTRAINTS WHERE OWNER = ? "
            + "AND CONSTRAINT_NAME NOT LIKE 'BIN$%' "
            + "UNION ALL SELECT 'SYNONYM', s.SYNONYM_NAME, o.OBJECT_TYPE FROM ALL_SYNONYMS s "
            + "LEFT JOIN ALL_OBJECTS o ON o.OWNER = s.TABLE_OWNER AND o.OBJECT_NAME = s.TABLE_NAME "
            + "AND o.OBJECT_TYPE IN ('TABLE', 'VIEW', 'SEQUENCE', 'FUNCTION', 'PROCEDURE', 'PACKAGE') "
            + "WHERE s.OWNER = ?";
    }

    @Override
    protected String columnsSql(String quotedSchema) {
        return "SELECT TABLE_NAME, COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = ? ORDER BY TABLE_NAME, COLUMN_ID";
    }

    @Override
    protected String foreignKeysSql(String quotedSchema) {
        return "SELECT c.CONSTRAINT_NAME, c.TABLE_NAME, cc.COLUMN_NAME, rc.TABLE_NAME, rcc.COLUMN_NAME "
            + "FROM ALL_CONSTRAINTS c "
            + "JOIN ALL_CONS_COLUMNS cc ON cc.OWNER = c.OWNER AND cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME "
            + "JOIN ALL_CONSTRAINTS rc ON rc.OWNER = c.R_OWNER AND rc.CONSTRAINT_NAME = c.R_CONSTRAINT_NAME "
            + "JOIN ALL_CONS_COLUMNS rcc ON rcc.OWNER = rc.OWNER AND rcc.CONSTRAINT_NAME = rc.CONSTRAINT_NAME "
            + "AND rcc.POSITION = cc.POSITION WHERE c.OWNER = ? AND c.CONSTRAINT_TYPE = 'R' "
            + "ORDER BY c.TABLE_NAME, c.CONSTRAINT_NAME, cc.POSITION";
    }

    @Override
    public String sequenceListSql() {
        return "SELECT sequence_name FROM all_sequences WHERE sequence_owner = ? ORDER BY 1";
    }
}
