package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;

/** What a session on a SQLite database file needs to know. */
final class SQLiteSessionRules extends SessionRules {
    SQLiteSessionRules() {
        super("SQLite");
    }

    /** No stored routines and no data-changing WITH: a query never writes. */
    @Override
    public boolean queriesMayWrite() {
        return false;
    }

    @Override
    public boolean statementsTellTransactionWork() {
        return true;
    }

    /** Its driver begins a deferred transaction at once after its own commit or rollback. */
    @Override
    public boolean driverHoldsTransaction() {
        return true;
    }

    @Override
    public boolean commitsWaitForDisk() {
        return true;
    }

    /** The driver's native code says only this when the VM has no room for a value it reads. */
    @Override
    public boolean ranOutOfMemory(SQLException error) {
        return "Out of memory".equals(error.getMessage());
    }

    @Override
    public String defaultSchema(Connection connection) {
        return "main";
    }

    /** The driver prepares the first statement of a text and ignores its tail without a word. */
    @Override
    public String textLeftUnrun(String sql) {
        return SQLiteStatementEnd.textAfterFirstStatement(sql);
    }
}
