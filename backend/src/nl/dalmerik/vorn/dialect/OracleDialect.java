package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.errors.Errors;

/** Oracle through an Oracle JDBC driver, when one is on the class path. */
final class OracleDialect extends Dialect {
    OracleDialect() {
        super(new OracleConnector(), new OracleSqlForms());
    }

    @Override
    public boolean dataDefinitionCommits() {
        return true;
    }

    /** Oracle's own message carries ORA-01013, which the native side recognises. */
    @Override
    public String cancelledMessage(SQLException error) {
        return Errors.message(error);
    }

    /**
     * Session killed (ORA-00028), end of file on the channel (ORA-03113), not connected (ORA-03114), lost
     * contact (ORA-03135), and the thin driver's own I/O failures (17002 I/O error, 17008 closed
     * connection, 17410 no more data from the socket).
     */
    @Override
    protected boolean connectionLostCode(SQLException error) {
        switch (error.getErrorCode()) {
        case 28:
        case 3113:
        case 3114:
        case 3135:
        case 17002:
        case 17008:
        case 17410:
            return true;
        default:
            return false;
        }
    }

    /** A transaction exists only once something wrote (or locked rows). */
    @Override
    public TransactionWork transactionWork(WriteCount writes, Connection connection, boolean mayAsk) {
        try {
            String id = TextQuery.answer(connection, "SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL");
            return id != null ? TransactionWork.CHANGES : TransactionWork.NONE;
        } catch (SQLException e) {
            return TransactionWork.UNKNOWN;
        }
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
    protected ExecutionPlans.Explainer planExplainer() {
        return ExecutionPlans::oracle;
    }

    @Override
    protected boolean keepsPlanTable() {
        return true;
    }

    @Override
    public String defaultSchema(Connection connection) throws SQLException {
        return TextQuery.answer(connection, "SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL");
    }

    @Override
    public boolean switchesSchema() {
        return true;
    }

    /** A session setting, outside any transaction. */
    @Override
    public boolean useSchema(Connection connection, String schema) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            statement.execute("ALTER SESSION SET CURRENT_SCHEMA = " + sqlForms().quoted(schema));
        }
        return true;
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
