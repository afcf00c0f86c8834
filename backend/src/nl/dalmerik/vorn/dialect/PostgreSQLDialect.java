package nl.dalmerik.vorn.dialect;

import java.lang.reflect.InvocationTargetException;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.function.BooleanSupplier;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.values.DeclaredType;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/** PostgreSQL through pgjdbc. */
final class PostgreSQLDialect extends Dialect {
    PostgreSQLDialect() {
        super(new PostgreSQLConnector(), new PostgreSQLSqlForms());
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

    /**
     * While the session runs with standard_conforming_strings off: the server reports each change of it,
     * and the driver keeps what it reported, so nothing is asked.
     */
    @Override
    public boolean literalBackslashEscapes(Connection connection) throws SQLException {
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

    /** The type's own name (see PostgreSQLTypeNames); the driver's where that cannot be read. */
    @Override
    public DeclaredType declaredType(ResultSetMetaData metaData, int index) throws SQLException {
        String name = PostgreSQLTypeNames.of(metaData, index);
        if (name == null)
            return super.declaredType(metaData, index);
        return new DeclaredType(name, metaData.getPrecision(index), metaData.getScale(index));
    }

    /** pgjdbc reports timestamptz as a plain TIMESTAMP: it is an instant, shown in the VM's time zone. */
    @Override
    public ValueKind kindOf(int jdbcType, String typeName, int precision) {
        if (typeName.equalsIgnoreCase("timestamptz"))
            return ValueKind.ZONED_TIMESTAMP;
        return super.kindOf(jdbcType, typeName, precision);
    }

    /**
     * A column in text form: getBytes answers the bytes of the text getString decodes (UTF-8, the client
     * encoding the driver sets).
     */
    @Override
    public boolean readsTextBytes(ResultSet rows, int index, ValueKind kind) {
        return (ValueReader.readsDriverText(kind) || ValueReader.shownLater(kind))
               && PostgreSQLTextColumns.text(rows, index);
    }

    @Override
    protected boolean decimalTextIsPlain() {
        return true;
    }

    @Override
    public boolean readsMomentText() {
        return true;
    }

    @Override
    public boolean cursorNeedsTransaction() {
        return true;
    }

    @Override
    public boolean failedStatementAbortsTransaction() {
        return true;
    }

    /** The server ends the session: an administrator, a crash of another backend, a shutdown. */
    @Override
    protected boolean connectionLostCode(SQLException error) {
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
            String holds = TextQuery.answer(connection,
                                     "SELECT txid_current_if_assigned() IS NOT NULL OR EXISTS (SELECT 1 FROM "
                                     + "pg_catalog.pg_locks WHERE pid = pg_backend_pid() AND locktype = 'relation' "
                                     + "AND mode IN ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock', "
                                     + "'AccessExclusiveLock'))");
            return "t".equals(holds) || "true".equals(holds) ? TransactionWork.CHANGES : TransactionWork.OPEN;
        } catch (SQLException e) {
            return ABORTED_STATE.equals(e.getSQLState()) ? TransactionWork.ABORTED : TransactionWork.UNKNOWN;
        }
    }

    /** Statements that run without a snapshot: after them a SET TRANSACTION may still come first. */
    private static final Set<String> WITHOUT_SNAPSHOT = Set.of("BEGIN", "START", "SET", "SHOW", "RESET", "SAVEPOINT",
                                                               "RELEASE", "LOCK", "LISTEN", "UNLISTEN", "NOTIFY");

    @Override
    public boolean statementTakesSnapshot(String type, String sql) {
        return !WITHOUT_SNAPSHOT.contains(type);
    }

    private static final String ABORTED_STATE = "25P02";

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

    @Override
    public boolean othersWaitForLocks(Connection connection) throws SQLException {
        return "t".equals(TextQuery.answer(connection, "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid <> "
                                                + "pg_backend_pid() AND pg_backend_pid() = ANY (pg_blocking_pids(pid)))"));
    }

    /** Read from the catalogue, where the driver's metadata query costs twice as much. */
    @Override
    public List<String> primaryKeyColumns(Connection connection, String schema, String table) throws SQLException {
        if (schema == null || schema.isEmpty() || table == null)
            return super.primaryKeyColumns(connection, schema, table);
        return PostgreSQLKeyLookup.keyColumns(connection, schema, table);
    }

    @Override
    public InfoQueries infoQueries() {
        return new PostgreSQLInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new PostgreSQLAssistantRules(this);
    }

    @Override
    public StoredCode storedCode() {
        return new PostgreSQLStoredCode();
    }

    @Override
    protected ExecutionPlans.Explainer planExplainer() {
        return ExecutionPlans::postgreSQL;
    }

    @Override
    public String csvCopyStatement(CsvCopyRequest request) {
        return CopyExportStatement.of(request);
    }

    @Override
    public CopyOutRows copyOut(Connection connection, String statement) throws SQLException {
        return CopyOutReader.start(connection, statement);
    }

    @Override
    public ImportWriter bulkImportWriter(Connection connection, String qualifiedTable,
                                            List<ImportTargetColumn> columns) throws SQLException {
        return CopyImportWriter.available(connection) ? new CopyImportWriter(connection, qualifiedTable, columns)
                                                      : null;
    }

    @Override
    public boolean returnsInsertedKeys() {
        return true;
    }

    /** Dates as ISO text, and the texts the server reads beyond the user's patterns. */
    @Override
    public TypedValues typedValues() {
        return new PostgreSQLTypedValues();
    }

    /** Generated columns and identities GENERATED ALWAYS (attgenerated: PostgreSQL 12 and later). */
    @Override
    public Set<String> computedColumns(Connection connection, String quotedSchema, String quotedTable)
        throws SQLException {
        Set<String> names = new LinkedHashSet<>();
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = CAST(? AS regclass) AND attnum > 0 "
                 + "AND NOT attisdropped AND (attgenerated <> '' OR attidentity = 'a') ORDER BY attnum")) {
            statement.setString(1, quotedSchema + "." + quotedTable);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    names.add(rows.getString(1));
            }
        }
        return names;
    }

    /** Character types and citext hold text; an enum, a uuid, json or an interval does not. */
    @Override
    public boolean keepsEmptyText(ValueKind kind, String typeName) {
        switch (typeName.toLowerCase(Locale.ROOT)) {
        case "text":
        case "varchar":
        case "bpchar":
        case "char":
        case "name":
        case "citext":
            return true;
        default:
            return false;
        }
    }

    /** Parameters are strings of unspecified type, which the server reads as it would a literal. */
    @Override
    public boolean findsRowsByText() {
        return true;
    }

    @Override
    public boolean textRefusesNul() {
        return true;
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

    @Override
    public List<String> schemas(Connection connection) throws SQLException {
        List<String> names = super.schemas(connection);
        names.removeIf(name -> name.startsWith("pg_toast") || name.startsWith("pg_temp_"));
        return names;
    }

    /** Constraint and trigger names are unique only within their table. */
    @Override
    public boolean namesPerTable(String type) {
        return type.equals("CONSTRAINT") || type.equals("TRIGGER");
    }

    @Override
    protected String elementsSql(String quotedSchema) {
        return "SELECT CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'VIEW' WHEN 'i' THEN 'INDEX' "
            + "WHEN 'I' THEN 'INDEX' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, c.relname, NULL, NULL "
            + "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            + "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'f', 'v', 'm', 'i', 'I', 'S') "
            + "UNION ALL SELECT 'CONSTRAINT', k.conname, NULL, t.relname "
            + "FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class t ON t.oid = k.conrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = ? "
            + "UNION ALL SELECT 'TRIGGER', g.tgname, NULL, t.relname "
            + "FROM pg_catalog.pg_trigger g JOIN pg_catalog.pg_class t ON t.oid = g.tgrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = ? AND NOT g.tgisinternal "
            + "UNION ALL SELECT CASE p.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END, p.proname, NULL, NULL "
            + "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
            + "WHERE n.nspname = ?";
    }

    @Override
    protected String columnsSql(String quotedSchema) {
        return "SELECT c.relname, a.attname FROM pg_catalog.pg_attribute a "
            + "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            + "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'f', 'v', 'm') AND a.attnum > 0 "
            + "AND NOT a.attisdropped ORDER BY c.relname, a.attnum";
    }

    @Override
    protected String foreignKeysSql(String quotedSchema) {
        return "SELECT k.conname, t.relname, a.attname, f.relname, fa.attname "
            + "FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class t ON t.oid = k.conrelid "
            + "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
            + "JOIN pg_catalog.pg_class f ON f.oid = k.confrelid "
            + "CROSS JOIN LATERAL unnest(k.conkey, k.confkey) AS u(col, fcol) "
            + "JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.col "
            + "JOIN pg_catalog.pg_attribute fa ON fa.attrelid = k.confrelid AND fa.attnum = u.fcol "
            + "WHERE k.contype = 'f' AND n.nspname = ?";
    }

    @Override
    public String sequenceListSql() {
        return "SELECT sequence_name FROM information_schema.sequences WHERE sequence_schema = ? ORDER BY 1";
    }
}
