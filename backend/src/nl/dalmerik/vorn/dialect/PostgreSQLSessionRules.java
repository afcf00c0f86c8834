package nl.dalmerik.vorn.dialect;

import java.lang.reflect.InvocationTargetException;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Set;
import java.util.function.BooleanSupplier;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.errors.Errors;

/** What a session on PostgreSQL through pgjdbc needs to know. */
final class PostgreSQLSessionRules extends SessionRules {
    private static final ReadAgainCalls.Catalog READ_AGAIN_CATALOG = new PostgreSQLReadAgainCatalog();
    /** Statements that run without a snapshot: after them a SET TRANSACTION may still come first. */
    private static final Set<String> WITHOUT_SNAPSHOT = Set.of("BEGIN", "START", "SET", "SHOW", "RESET", "SAVEPOINT",
                                                               "RELEASE", "LOCK", "LISTEN", "UNLISTEN", "NOTIFY");
    private static final String ABORTED_STATE = "25P02";
    /** The transaction wrote (PostgreSQL 10 and later can be asked without taking an id). */
    private static final String WROTE = "SELECT pg_catalog.txid_current_if_assigned() IS NOT NULL";
    /** It wrote, or took a table lock no plain statement takes (LOCK TABLE), which it holds until it ends. */
    private static final String TRANSACTION_WORK =
        "SELECT txid_current_if_assigned() IS NOT NULL OR EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE pid = "
        + "pg_backend_pid() AND locktype = 'relation' AND mode IN ('ShareLock', 'ShareRowExclusiveLock', "
        + "'ExclusiveLock', 'AccessExclusiveLock'))";

    PostgreSQLSessionRules() {
        super("PostgreSQL");
    }

    @Override
    public boolean cursorNeedsTransaction() {
        return true;
    }

    /** pgjdbc begins the transaction READ ONLY with its first statement. */
    @Override
    public boolean refuseWrites(Connection connection) throws SQLException {
        if (transactionOpen(connection))
            return false;
        connection.setAutoCommit(false);
        connection.setReadOnly(true);
        return true;
    }

    /**
     * A read-only transaction still lets a function take an advisory lock the session keeps, or a temporary
     * sequence's next value; a rollback gives back neither.
     */
    @Override
    public void refuseLastingCalls(Connection connection, String sql) throws SQLException {
        if (connection.getAutoCommit() && !transactionOpen(connection)) {
            ReadAgainCalls.refuse(connection, sql, READ_AGAIN_CATALOG);
            return;
        }
        // A question that failed in the user's transaction (stopped, say) would abort it: asked behind a
        // savepoint.
        ReadAgainGuard asking = ReadAgainGuard.begin(connection, null, null);
        try {
            ReadAgainCalls.refuse(connection, sql, READ_AGAIN_CATALOG);
        } finally {
            asking.end(connection);
        }
    }

    /**
     * PostgreSQL lets a transaction become read-only after its first statement: set behind the savepoint,
     * the rollback to it makes the transaction writable again.
     */
    @Override
    public ReadAgainGuard readAgainInTransaction(Connection connection, String sql) throws SQLException {
        return ReadAgainGuard.begin(connection, "SET LOCAL transaction_read_only = on", null);
    }

    @Override
    public boolean failedStatementAbortsTransaction() {
        return true;
    }

    /** pgjdbc sends a statement's cancel only once; the connection's cancel goes out every time. */
    @Override
    public void cancelAgain(Connection connection, Statement statement) throws SQLException {
        try {
            Class<?> pgConnection =
                Class.forName("org.postgresql.PGConnection", true, connection.getClass().getClassLoader());
            pgConnection.getMethod("cancelQuery").invoke(connection.unwrap(pgConnection));
        } catch (InvocationTargetException e) {
            if (e.getCause() instanceof SQLException cause)
                throw cause;
            throw new SQLException(Errors.message(e.getCause()), e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new SQLException("The PostgreSQL driver cannot cancel: " + Errors.message(e), e);
        }
    }

    /** The server ends the session: an administrator, a crash of another backend, a shutdown. */
    /** The driver keeps a query time-out by a cancel: query_canceled. */
    @Override
    public boolean timedOut(SQLException error) {
        return super.timedOut(error) || "57014".equals(error.getSQLState());
    }

    @Override
    boolean connectionLostCode(SQLException error) {
        String state = error.getSQLState();
        return "57P01".equals(state) || "57P02".equals(state) || "57P03".equals(state);
    }

    /**
     * The driver follows the transaction's state: none open, one a failure ended (which waits for its
     * rollback), or one open. Of an open one the server says whether it wrote: a transaction gets an id when
     * it first writes (PostgreSQL 10 and later can be asked without taking one); one that took a table lock
     * no plain statement takes (LOCK TABLE) holds it for the user until it ends.
     */
    @Override
    public TransactionWork transactionWork(WriteCount writes, Connection connection, boolean mayAsk) {
        return askedWork(connection, mayAsk, TRANSACTION_WORK);
    }

    /**
     * A write gives the transaction its id; the lock table, which a young server process reads for the
     * first time at some 10 ms, is left unread.
     */
    @Override
    public TransactionWork streamingQueryWork(WriteCount writes, Connection connection) {
        return askedWork(connection, true, WROTE);
    }

    private TransactionWork askedWork(Connection connection, boolean mayAsk, String question) {
        String state = transactionState(connection);
        if ("IDLE".equals(state))
            return TransactionWork.NONE;
        if ("FAILED".equals(state))
            return TransactionWork.ABORTED;
        if (!mayAsk)
            return TransactionWork.OPEN; // only statements that take no snapshot ran: none of them writes
        try {
            // Asking an older server would fail the statement, and with it the user's transaction.
            if (connection.getMetaData().getDatabaseMajorVersion() < 10)
                return TransactionWork.UNKNOWN;
            String holds = TextQuery.answer(connection, question);
            return "t".equals(holds) || "true".equals(holds) ? TransactionWork.CHANGES : TransactionWork.OPEN;
        } catch (SQLException e) {
            return ABORTED_STATE.equals(e.getSQLState()) ? TransactionWork.ABORTED : TransactionWork.UNKNOWN;
        }
    }

    @Override
    public boolean statementTakesSnapshot(String type, String sql) {
        return !WITHOUT_SNAPSHOT.contains(type);
    }

    @Override
    public boolean transactionOpen(Connection connection) {
        return !"IDLE".equals(transactionState(connection));
    }

    /** The statistics of the transaction so far: pending, uncommitted row changes of the user's tables. */
    @Override
    public long uncommittedRowChanges(Connection connection) {
        try {
            String count = TextQuery.answer(connection, "SELECT coalesce(sum(n_tup_ins + n_tup_upd + n_tup_del), 0) "
                                                        + "FROM pg_stat_xact_user_tables");
            return count == null ? -1 : Long.parseLong(count);
        } catch (SQLException | NumberFormatException e) {
            // An aborted transaction refuses the question; it still holds work to end.
            return -1;
        }
    }

    /**
     * pgjdbc leaves the last query's portal open on the server, and closes a closed result's portal only
     * with its next statement: until then each keeps its snapshot, which holds back vacuum's horizon for as
     * long as the transaction stays idle. An empty query replaces the one and sends the close of the other;
     * it takes no snapshot and leaves the transaction as it was. A failed transaction keeps nothing to let
     * go, and none is open while the driver says IDLE.
     */
    @Override
    public void leaveTransactionIdle(Connection connection) throws SQLException {
        if (!"OPEN".equals(transactionState(connection)))
            return;
        try (Statement statement = connection.createStatement()) {
            statement.execute("");
        }
    }

    @Override
    public boolean othersWaitForLocks(Connection connection) throws SQLException {
        return "t".equals(TextQuery.answer(connection, "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid <> "
                                                       + "pg_backend_pid() AND pg_backend_pid() = ANY (pg_blocking_pids(pid)))"));
    }

    @Override
    public String defaultSchema(Connection connection) throws SQLException {
        return TextQuery.answer(connection, "SELECT current_schema()");
    }

    @Override
    public boolean switchesSchema() {
        return true;
    }

    /**
     * The schema goes first on the search path, ahead of the session's own path. Setting it is part of the
     * open transaction: outside one it is committed at once, inside one a rollback undoes it (the browser
     * then follows the session back), and a failed one refuses it until it has ended.
     */
    @Override
    public boolean useSchema(Connection connection, String schema) throws SQLException {
        String state = transactionState(connection);
        if ("FAILED".equals(state))
            return false;
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT set_config('search_path', CASE WHEN reset_val = '' THEN quote_ident(?) "
                 + "ELSE quote_ident(?) || ', ' || reset_val END, false) "
                 + "FROM pg_catalog.pg_settings WHERE name = 'search_path'")) {
            statement.setString(1, schema);
            statement.setString(2, schema);
            statement.executeQuery().close();
        }
        // The transaction the setting opened holds nothing else.
        if (!connection.getAutoCommit() && "IDLE".equals(state))
            connection.commit();
        return true;
    }

    /** IDLE, OPEN or FAILED, as pgjdbc keeps track of the transaction; null when it does not say. */
    private static String transactionState(Connection connection) {
        return PostgreSQLTransactionState.of(connection);
    }

    /**
     * While the session runs with standard_conforming_strings off: the server reports each change of it,
     * and the driver keeps what it reported, so nothing is asked.
     */
    @Override
    public boolean literalBackslashEscapes(Connection connection) throws SQLException {
        return backslashEscapes(connection);
    }

    static boolean backslashEscapes(Connection connection) throws SQLException {
        try {
            Class<?> pgConnection =
                Class.forName("org.postgresql.PGConnection", true, connection.getClass().getClassLoader());
            Object setting = pgConnection.getMethod("getParameterStatus", String.class)
                                 .invoke(connection.unwrap(pgConnection), "standard_conforming_strings");
            return "off".equalsIgnoreCase(String.valueOf(setting));
        } catch (InvocationTargetException e) {
            throw new SQLException(Errors.message(e.getCause()), e.getCause());
        } catch (ReflectiveOperationException e) {
            throw new SQLException("The PostgreSQL driver does not report the session's settings: "
                                   + Errors.message(e), e);
        }
    }

    @Override
    public long copyFromClient(Connection connection, String sql, String data, BooleanSupplier stopped)
        throws SQLException {
        return ClientCopy.copyIn(connection, sql, data, stopped);
    }
}
