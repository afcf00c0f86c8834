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

    @Override
    public String defaultSchema(Connection connection) throws SQLException {
        return TextQuery.answer(connection, "SELECT SCHEMA_NAME()");
    }
}
