package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;

/** What a session on SQL Server through jTDS needs to know. */
final class SQLServerSessionRules extends SessionRules {
    SQLServerSessionRules() {
        super("SQL Server");
    }

    @Override
    public boolean maxRowsLimitsOnlyResults() {
        return false;
    }

    /**
     * A function of SQL Server's may change nothing, and neither a view nor a function may take a sequence's
     * next value: only the statement's own NEXT VALUE FOR does what no rollback gives back.
     */
    @Override
    public void refuseLastingCalls(Connection connection, String sql) throws SQLException {
        ReadAgainCalls.refuseSequenceValue(sql);
    }

    @Override
    public String defaultSchema(Connection connection) throws SQLException {
        return TextQuery.answer(connection, "SELECT SCHEMA_NAME()");
    }
}
