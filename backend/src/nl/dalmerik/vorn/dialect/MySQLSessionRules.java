package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.SQLSyntaxErrorException;
import java.sql.Statement;
import java.util.Locale;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.sql.StatementText;

/** What a session on MySQL or MariaDB through MariaDB Connector/J needs to know. */
final class MySQLSessionRules extends SessionRules {
    private static final ReadAgainCalls.Catalog READ_AGAIN_CATALOG = new MySQLReadAgainCatalog();
    /** The rows the session has written, inserted, changed or deleted, by the server's count. */
    private static final String WRITTEN = "SELECT COALESCE(SUM(VARIABLE_VALUE), 0) FROM information_schema.SESSION_STATUS "
                                          + "WHERE VARIABLE_NAME IN ('HANDLER_WRITE', 'HANDLER_UPDATE', 'HANDLER_DELETE')";

    MySQLSessionRules() {
        super("MySQL");
    }

    /**
     * The driver's read-only flag reaches no server: the transaction is begun so, outside any other (a
     * START TRANSACTION would commit the one a BEGIN of the user's opened).
     */
    @Override
    public boolean refuseWrites(Connection connection) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            try (ResultSet open = statement.executeQuery("SELECT @@in_transaction")) {
                if (!open.next() || open.getInt(1) != 0)
                    return false;
            }
            connection.setAutoCommit(false);
            statement.execute("START TRANSACTION READ ONLY");
        }
        return true;
    }

    /**
     * A read-only transaction still lets a function take a user lock, which outlasts any rollback; inside an
     * open transaction nothing refuses a function's sequence value.
     */
    @Override
    public void refuseLastingCalls(Connection connection, String sql) throws SQLException {
        ReadAgainCalls.refuse(connection, sql, READ_AGAIN_CATALOG);
    }

    /**
     * An open transaction cannot be made read-only. The rollback to the savepoint undoes what InnoDB wrote,
     * and the server's count of rows written shows a write, which end then reports; a sequence's next value,
     * which no rollback gives back and a cached one no count shows, is refused before anything runs.
     */
    @Override
    public ReadAgainGuard readAgainInTransaction(Connection connection, String sql) throws SQLException {
        if (StatementText.takesSequenceValue(sql))
            throw new SQLException("The statement takes a sequence's next value: run again inside an open "
                                   + "transaction, it would take another, which no rollback gives back. Commit "
                                   + "or roll back first to read it again.", ReadAgainGuard.WRITE_REFUSED_STATE);
        return ReadAgainGuard.begin(connection, null, MySQLSessionRules::rowsWritten);
    }

    private static long rowsWritten(Connection connection) throws SQLException {
        try (Statement statement = connection.createStatement();
             ResultSet row = statement.executeQuery(WRITTEN)) {
            return row.next() ? row.getLong(1) : 0;
        }
    }

    @Override
    public boolean cancelBeforeClosingCursor() {
        return true;
    }

    @Override
    public boolean dedicatedTransactionSupport() {
        // Whether a table takes part in transactions depends on its storage engine.
        return false;
    }

    @Override
    public boolean dataDefinitionCommits() {
        return true;
    }

    /**
     * The protocol has one channel: a driver stopped in the middle of a result leaves the rest of it on the
     * way, where the validity question and every later statement would read it (and wait for the socket's
     * time-out). The connection is given up instead.
     */
    @Override
    public boolean connectionAnswersAfterUnexpectedFailure() {
        return false;
    }

    /**
     * MariaDB ends a statement past its max_statement_time (ER_STATEMENT_TIMEOUT 1969), MySQL one past its
     * max_execution_time (3024).
     */
    @Override
    public boolean timedOut(SQLException error) {
        return super.timedOut(error) || error.getErrorCode() == 1969 || error.getErrorCode() == 3024;
    }

    /**
     * Server gone away, lost during a query, killed, shutting down, ended for inactivity (ER_CONNECTION_KILLED
     * 1927, ER_SERVER_SHUTDOWN 1053, CR_SERVER_GONE_ERROR 2006, CR_SERVER_LOST 2013, 4031).
     */
    @Override
    boolean connectionLostCode(SQLException error) {
        switch (error.getErrorCode()) {
        case 1053:
        case 1927:
        case 2006:
        case 2013:
        case 4031:
            return true;
        default:
            return false;
        }
    }

    @Override
    public boolean questionReadsOpenResult() {
        return true;
    }

    /**
     * The server's in-transaction flag, and the session's counts of rows written, changed and deleted since
     * the transaction began: a transaction that is open but wrote nothing (after a SELECT, a SELECT ... FOR
     * UPDATE) holds no change. MariaDB's SET TRANSACTION follows no snapshot rule: the question may always be
     * asked.
     */
    @Override
    public TransactionWork transactionWork(WriteCount writes, Connection connection, boolean mayAsk) {
        try (Statement statement = connection.createStatement();
             ResultSet row = statement.executeQuery(
                 "SELECT @@in_transaction, (" + WRITTEN + ")")) {
            if (!row.next())
                return TransactionWork.UNKNOWN;
            boolean inTransaction = row.getInt(1) != 0;
            long written = row.getLong(2);
            if (!inTransaction) {
                writes.startAt(written);
                return TransactionWork.NONE;
            }
            long before = writes.atStart();
            if (before < 0)
                return TransactionWork.UNKNOWN;
            return written != before ? TransactionWork.CHANGES : TransactionWork.OPEN;
        } catch (SQLException e) {
            return TransactionWork.UNKNOWN;
        }
    }

    /** Outside a transaction the question notes where the counts of the next one start. */
    @Override
    public void transactionEnded(WriteCount writes, Connection connection) {
        transactionWork(writes, connection, true);
    }

    /** InnoDB's default isolation, REPEATABLE READ. */
    @Override
    public boolean transactionsReadSnapshot() {
        return true;
    }

    @Override
    public String defaultSchema(Connection connection) throws SQLException {
        return connection.getCatalog();
    }

    @Override
    public boolean switchesSchema() {
        return true;
    }

    /** USE, which no transaction takes part in. */
    @Override
    public boolean useSchema(Connection connection, String schema) throws SQLException {
        connection.setCatalog(schema);
        return true;
    }

    /**
     * Unless the session's sql_mode holds NO_BACKSLASH_ESCAPES. The driver writes bound values into the
     * statement's text escaped as the status flag of the server's last answer says, and MariaDB leaves that
     * flag at the mode a routine ran in once the routine has given the caller's mode back (a CALL of one that
     * sets sql_mode): every later value with a backslash would be stored or searched as another. So the mode
     * is read beside a bound backslash, which comes back as itself only while driver and server agree; where
     * they part, setting the mode to itself puts the server's flag, and the driver's with it, right.
     */
    @Override
    public boolean literalBackslashEscapes(Connection connection) throws SQLException {
        Boolean escapes = modeWhereBoundValuesAgree(connection);
        if (escapes != null)
            return escapes;
        try (Statement statement = connection.createStatement()) {
            statement.execute("SET SESSION sql_mode = @@SESSION.sql_mode");
        }
        escapes = modeWhereBoundValuesAgree(connection);
        if (escapes == null)
            throw new SQLException("The driver writes a value with a backslash as another than the server reads.");
        return escapes;
    }

    /** Whether the session reads backslashes as escapes; null where a bound backslash does not come back. */
    private static Boolean modeWhereBoundValuesAgree(Connection connection) throws SQLException {
        try (PreparedStatement statement = connection.prepareStatement("SELECT @@SESSION.sql_mode, ?")) {
            statement.setString(1, "\\");
            try (ResultSet row = statement.executeQuery()) {
                if (!row.next() || !"\\".equals(row.getString(2)))
                    return null;
                String mode = row.getString(1);
                return mode == null || !mode.toUpperCase(Locale.ROOT).contains("NO_BACKSLASH_ESCAPES");
            }
        } catch (SQLSyntaxErrorException e) {
            return null; // the backslash, written bare, escaped the closing quote
        }
    }

    /** Asked by a query, as the driver's note of the mode follows the server's flag. */
    @Override
    public boolean literalBackslashModeKeptByDriver() {
        return false;
    }

    static boolean backslashEscapes(Connection connection) throws SQLException {
        String mode = TextQuery.answer(connection, "SELECT @@SESSION.sql_mode");
        return mode == null || !mode.toUpperCase(Locale.ROOT).contains("NO_BACKSLASH_ESCAPES");
    }
}
