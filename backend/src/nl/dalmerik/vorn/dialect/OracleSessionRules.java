package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.errors.Errors;

/** What a session on Oracle needs to know. */
final class OracleSessionRules extends SessionRules {
    private static final ReadAgainCalls.Catalog READ_AGAIN_CATALOG = new OracleReadAgainCatalog();
    private final SqlForms forms;

    OracleSessionRules(SqlForms forms) {
        super("Oracle");
        this.forms = forms;
    }

    @Override
    public boolean dataDefinitionCommits() {
        return true;
    }

    /**
     * No transaction is made read-only for a statement read again: a function's autonomous transaction would
     * commit anyway, and a sequence's value or a DBMS_LOCK lock outlasts any rollback.
     */
    @Override
    public void refuseLastingCalls(Connection connection, String sql) throws SQLException {
        ReadAgainCalls.refuse(connection, sql, READ_AGAIN_CATALOG);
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
    boolean connectionLostCode(SQLException error) {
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
            statement.execute("ALTER SESSION SET CURRENT_SCHEMA = " + forms.quoted(schema));
        }
        return true;
    }
}
