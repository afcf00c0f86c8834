package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;

/** What the browser reads of Oracle's data dictionary. */
final class OracleCatalogue extends Catalogue {
    OracleCatalogue(SqlForms forms) {
        super(forms);
    }

    /** Objects in the recycle bin (named BIN$...) are not the schema's any more. */
    @Override
    String elementsSql(String quotedSchema) {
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
    String columnsSql(String quotedSchema) {
        return "SELECT TABLE_NAME, COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = ? ORDER BY TABLE_NAME, COLUMN_ID";
    }

    @Override
    String foreignKeysSql(String quotedSchema) {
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

    @Override
    public InfoQueries infoQueries() {
        return new OracleInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new OracleAssistantRules(forms);
    }

    @Override
    public String objectDefinition(InfoQueries.Target target) throws SQLException {
        return OracleObjectDescription.read(this, target);
    }

    @Override
    public boolean hasRecycleBin() {
        return true;
    }
}
