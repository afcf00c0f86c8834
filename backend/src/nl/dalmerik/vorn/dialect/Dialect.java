package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.SQLNonTransientConnectionException;
import java.sql.SQLRecoverableException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.function.BooleanSupplier;
import nl.dalmerik.vorn.catalog.ElementNames;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.ColumnTypes;
import nl.dalmerik.vorn.values.DeclaredType;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Everything that differs between database types: how to reach the driver, what the connection can do,
 * how values and metadata are read. One subclass per type; the rest of the backend asks it instead of
 * branching on the type name.
 */
public abstract class Dialect implements ColumnTypes {
    private final CatalogReader catalog = new CatalogReader(this);
    private final Connector connector;
    private final SqlForms sqlForms;

    Dialect(Connector connector, SqlForms sqlForms) {
        this.connector = connector;
        this.sqlForms = sqlForms;
    }

    /** The dialect of a database type name the native side passes, or null for a name it does not know. */
    public static Dialect forType(String type) {
        return Dialects.forType(type);
    }

    /** The database type's name, as the native side passes it. */
    public final String typeName() {
        return connector.typeName();
    }

    /** How the database is reached. */
    public final Connector connector() {
        return connector;
    }

    /** How the database's SQL writes names and values. */
    public final SqlForms sqlForms() {
        return sqlForms;
    }

    /** The database keeps dropped objects in a recycle bin they can be restored from. */
    public boolean hasRecycleBin() {
        return false;
    }

    public boolean dedicatedTransactionSupport() {
        return true;
    }

    /** DDL ends the open transaction (implicit commit). */
    public boolean dataDefinitionCommits() {
        return false;
    }

    /** The driver streams rows only inside a transaction (pgjdbc ignores the fetch size otherwise). */
    public boolean cursorNeedsTransaction() {
        return false;
    }

    /** After a failed statement the open transaction must be ended before anything else runs. */
    public boolean failedStatementAbortsTransaction() {
        return false;
    }

    /**
     * Statement.setMaxRows limits only the rows a query returns. Not so with jTDS, which sends
     * SET ROWCOUNT and would silently cut UPDATE and DELETE short.
     */
    public boolean maxRowsLimitsOnlyResults() {
        return true;
    }

    /**
     * Closing a cursor before its end makes the driver read and drop every row still on the way (MySQL's
     * protocol has no way to stop a result half-way); stopping the query first saves reading them.
     */
    public boolean cancelBeforeClosingCursor() {
        return false;
    }

    /**
     * Sends the running statement's cancel once more: a first one that reached the server before the
     * statement did found nothing to stop, and the server forgot it.
     */
    public void cancelAgain(Connection connection, Statement statement) throws SQLException {
        statement.cancel();
    }

    /**
     * Whether the failure says that the connection is gone (the network, the server or an administrator
     * ended it), known without a round trip. SQLState class 08 is the standard's word for it.
     */
    public boolean connectionLost(SQLException error) {
        for (Throwable cause = error; cause != null; cause = cause.getCause()) {
            if (cause instanceof SQLNonTransientConnectionException || cause instanceof SQLRecoverableException)
                return true;
            if (cause instanceof SQLException) {
                String state = ((SQLException) cause).getSQLState();
                if (state != null && state.startsWith("08"))
                    return true;
                if (connectionLostCode((SQLException) cause))
                    return true;
            }
        }
        return false;
    }

    /**
     * Whether the connection can still be asked if it is usable after the driver was stopped by a failure
     * no driver reports as a database error (the VM out of memory in the middle of a result).
     */
    public boolean connectionAnswersAfterUnexpectedFailure() {
        return true;
    }

    /** The database's own codes for an ended connection, beside the standard's. */
    protected boolean connectionLostCode(SQLException error) {
        return false;
    }

    /**
     * Whether the failure is the driver finding no memory in the VM for a value it hands over: a driver whose
     * native code runs out says so as a database error, though it is the VM's memory that is spent.
     */
    public boolean ranOutOfMemory(SQLException error) {
        return false;
    }

    /**
     * What the server says of the open transaction, asked after each statement in manual-commit mode and in
     * a transaction of the backend's own. The question never fails the transaction. Without mayAsk no
     * statement may be sent (the user's next statement may have to be the transaction's first): only what
     * the driver knows answers.
     */
    public TransactionWork transactionWork(WriteCount writes, Connection connection, boolean mayAsk) {
        return TransactionWork.UNKNOWN;
    }

    /**
     * Whether the statement makes the open transaction take its snapshot, after which a SET TRANSACTION that
     * must come first is refused; where the database has no such rule, every statement counts.
     */
    public boolean statementTakesSnapshot(String type, String sql) {
        return true;
    }

    /**
     * Asking the server about the transaction would first make the driver read the rest of a result that
     * still streams (MySQL's protocol has one channel), however many rows that is.
     */
    public boolean questionReadsOpenResult() {
        return false;
    }

    /**
     * Whether a transaction may be open on the connection, known without a round trip where the driver
     * keeps track; in doubt, yes.
     */
    public boolean transactionOpen(Connection connection) {
        return true;
    }

    /**
     * Where the server cannot say what the open transaction holds, whether the statements the backend ran
     * tell it: true where every write goes through a statement whose words show it (no stored routines).
     */
    public boolean statementsTellTransactionWork() {
        return false;
    }

    /** After a commit or rollback: where the server's counts of the next transaction start. */
    public void transactionEnded(WriteCount writes, Connection connection) {}

    /**
     * The rows of tables that the open transaction inserted, updated or deleted, as the server counts
     * them; -1 where it does not. Asked only of a transaction that holds changes; the question never
     * fails the transaction.
     */
    public long uncommittedRowChanges(Connection connection) {
        return -1;
    }

    /**
     * Whether another session waits for a lock this connection's transaction holds, asked beside a cursor
     * still open on it; false where the server cannot say or the connection cannot be asked beside its open
     * cursor (MySQL's one channel).
     */
    public boolean othersWaitForLocks(Connection connection) throws SQLException {
        return false;
    }

    /**
     * A query may change data (a function with side effects, a data-changing WITH, SELECT ... INTO); where the
     * server cannot say whether one did, it counts as uncommitted work.
     */
    public boolean queriesMayWrite() {
        return true;
    }

    /** The message of a statement stopped by cancelQuery. */
    public String cancelledMessage(SQLException error) {
        return "CANCELLED";
    }

    public abstract String defaultSchema(Connection connection) throws SQLException;

    public List<String> schemas(Connection connection) throws SQLException {
        List<String> names = new ArrayList<>();
        try (ResultSet rows = connection.getMetaData().getSchemas()) {
            while (rows.next())
                names.add(rows.getString("TABLE_SCHEM"));
        }
        return names;
    }

    // The helpers that know this type's catalogue, DDL and stored code, made anew for each use.

    /** What the info column reads about an object. */
    public abstract InfoQueries infoQueries();

    /** The DDL rules the assistants write their statements by. */
    public abstract AssistantRules assistantRules();

    /** How functions, procedures and packages are read, replaced and run; null where this backend cannot. */
    public StoredCode storedCode() {
        return null;
    }

    /**
     * The definition of an object without rows or editable code, as the content pane shows it: by default
     * what the info column gives as its DDL. Null when it cannot be read.
     */
    public String objectDefinition(InfoQueries.Target target) throws SQLException {
        return infoQueries().ddl(target);
    }

    // The schema unqualified names resolve to.

    /** Whether a session can change it; otherwise it stays the schema the session connected to. */
    public boolean switchesSchema() {
        return false;
    }

    /**
     * Makes the schema the one unqualified names of later statements resolve to, and new objects go to.
     * Answers whether it is in effect now; false where the session cannot take it at the moment.
     */
    public boolean useSchema(Connection connection, String schema) throws SQLException {
        throw new SQLException("A " + typeName() + " session cannot change its schema.");
    }

    /**
     * The text after the first statement of sql when the driver would run only that statement and silently
     * leave out the rest; null when it runs the whole text or refuses it.
     */
    public String textLeftUnrun(String sql) {
        return null;
    }

    /**
     * Whether a backslash escapes the next character in the session's plain string literals now, as the
     * session says; the editor reads a script's statements so. In standard SQL it never does.
     */
    public boolean literalBackslashEscapes(Connection connection) throws SQLException {
        return false;
    }

    /**
     * Runs a COPY ... FROM STDIN with the data a script holds after it (the lines up to its end marker);
     * answers the rows copied. Once stopped answers true the copy ends without sending more. Databases
     * without such a copy refuse it.
     */
    public long copyFromClient(Connection connection, String sql, String data, BooleanSupplier stopped)
        throws SQLException, BackendException {
        throw new BackendException("This database takes no COPY data from a script.");
    }

    /** Text values cannot hold a NUL character (U+0000): the server refuses them. */
    public boolean textRefusesNul() {
        return false;
    }

    // The catalogue of one schema. Each query binds the schema's name to every "?" it has.

    /**
     * Rows of (type, name, type of what a synonym refers to or null) for every element of the schema, and a
     * fourth column, the table, for elements whose names are unique only within their table; those are
     * listed under ElementNames.join of both.
     */
    protected abstract String elementsSql(String quotedSchema);

    /** Whether elements of the type are named per table, listed under ElementNames.join. */
    public boolean namesPerTable(String type) {
        return false;
    }

    /** Rows of (table or view, column) for the schema, columns in their table's order. */
    protected abstract String columnsSql(String quotedSchema);

    /**
     * Rows of (constraint, table, column, referenced table, referenced column), one per column of each
     * foreign key of the schema's tables; the constraint's own name, listed under ElementNames.join when the
     * database names constraints per table.
     */
    protected abstract String foreignKeysSql(String quotedSchema);

    /** Reads what a schema holds from the catalogue, by this dialect's queries. */
    public final CatalogReader catalog() {
        return catalog;
    }

    /** The catalog and schema arguments, exact (not patterns), of the driver's metadata calls. */
    protected String[] exactPlace(String schema) {
        return new String[] {null, schema};
    }

    /** The table's primary key columns in key order; empty when it has none. */
    public List<String> primaryKeyColumns(Connection connection, String schema, String table) throws SQLException {
        String[] place = exactPlace(schema);
        Map<Integer, String> bySequence = new java.util.TreeMap<>();
        try (ResultSet rows = connection.getMetaData().getPrimaryKeys(place[0], place[1], table)) {
            while (rows.next())
                bySequence.put(rows.getInt("KEY_SEQ"), rows.getString("COLUMN_NAME"));
        }
        return new ArrayList<>(bySequence.values());
    }

    // Execution plans.

    /** How the database explains a statement without running it; null where it cannot. */
    protected ExecutionPlans.Explainer planExplainer() {
        return null;
    }

    /** The database writes plans to a plan table of its own, which an administrator may have to create. */
    protected boolean keepsPlanTable() {
        return false;
    }

    @Override
    public DeclaredType declaredType(ResultSetMetaData metaData, int index) throws SQLException {
        return ResultColumn.driverType(metaData, index);
    }

    @Override
    public boolean kindNeedsJdbcType() {
        return true;
    }

    /**
     * A text type may hold character large objects, and decimals whose text the driver writes plainly are
     * read as plain numbers. Asked for every column of every result: no lambda is made for the questions,
     * which a young process makes through interpreted method-handle code.
     */
    @Override
    public ValueKind kindOf(int jdbcType, String typeName, int precision) {
        ValueKind kind = ValueKind.ofJdbcType(jdbcType, precision);
        if (kind == ValueKind.TEXT && isCharacterLargeObject(typeName))
            return ValueKind.CHARACTER_LOB;
        if (kind == ValueKind.EXACT_NUMBER && decimalTextIsPlain())
            return ValueKind.PLAIN_NUMBER;
        return kind;
    }

    /**
     * The driver writes decimals as the database does, every digit and never an exponent, so that its text
     * can be shown as it is. Otherwise they are read as BigDecimal and written out plainly.
     */
    protected boolean decimalTextIsPlain() {
        return false;
    }

    /**
     * Values carry their own types, whatever their column declares (SQLite): a column's declared type name
     * says what it holds, and a value is bound as the text or number it is.
     */
    public boolean typesBelongToValues() {
        return false;
    }

    /**
     * Whether a column of the kind, type and precision (display width) holds truth values, which a file
     * may keep as such.
     */
    public boolean holdsTruthValues(ValueKind kind, String typeName, int precision) {
        return kind == ValueKind.BOOLEAN;
    }

    /** Whether a column of the kind and type holds times of day, which a file may keep as such. */
    public boolean holdsTimesOfDay(ValueKind kind, String typeName) {
        return kind == ValueKind.TIME;
    }

    /**
     * Every number the database keeps is a whole number or a double, whatever its column declares (SQLite,
     * which has no exact decimals): a file may keep each as the double it is.
     */
    public boolean numbersAreWholeOrDouble() {
        return false;
    }

    /**
     * The database reads a date or time bound as its ISO text itself, where the driver would move a java.time
     * value through the VM's time zone (a time its clock skips would change).
     */
    public boolean readsMomentText() {
        return false;
    }

    /** Character types the database's own type name marks as large objects (MySQL's TEXT family). */
    protected boolean isCharacterLargeObject(String typeName) {
        return false;
    }

    /** One cell of the current row as the native side gets it: text, a wrapper, or null for SQL NULL. */
    public Object readValue(ResultSet rows, int index, ResultColumn column, TimestampFormat format)
        throws SQLException {
        return ValueReader.read(rows, index, column.kind, format);
    }

    /**
     * Whether the cells of the result's column (1-based) of the kind may be read with getBytes where
     * readValue, or readRawValue for a date or time, reads getString: the bytes are then the text's own in
     * UTF-8, so that text of ASCII characters goes into the rows as it is, without a String made for every
     * cell (fresh memory while the process is young). Asked once per column of a result.
     */
    public boolean readsTextBytes(ResultSet rows, int index, ValueKind kind) {
        return false;
    }

    /**
     * One cell as the driver gives it, before the display step (ValueReader.display): dates and times as
     * the text the database wrote, every other value as readValue reads it. Reading and showing can then
     * run on different threads.
     */
    public Object readRawValue(ResultSet rows, int index, ResultColumn column, TimestampFormat format)
        throws SQLException {
        if (ValueReader.shownLater(column.kind))
            return rows.getString(index);
        return readValue(rows, index, column, format);
    }

    @Override
    public boolean keepsEmptyText(ValueKind kind, String typeName) {
        return kind == ValueKind.TEXT || kind == ValueKind.CHARACTER_LOB;
    }

    /**
     * The types the table declares its columns with, by column name, where the driver names the values'
     * type instead (see ResultColumn.declaredType); empty where the driver's names are the declared types.
     */
    public Map<String, String> declaredColumnTypes(Connection connection, String schema, String table)
        throws SQLException {
        return Map.of();
    }

    /**
     * The columns of the table (its schema and name as quoteIdentifier writes them) whose values the database
     * computes and takes no other for: generated columns, identities that take none but their own. A copied
     * row leaves them out. None by default.
     */
    public Set<String> computedColumns(Connection connection, String quotedSchema, String quotedTable)
        throws SQLException {
        return Set.of();
    }

    /** How the database takes the values a user types into a cell or a filter. */
    public TypedValues typedValues() {
        return new TypedValues(readsMomentText());
    }

    /** A TIME value's text as the database writes it. */
    public String timeText(ResultSet rows, int index) throws SQLException {
        return rows.getString(index);
    }

    /** Booleans are small integers that may hold any number: their text is the value. */
    public boolean booleansAreNumbers() {
        return false;
    }

    // Finding a row again by the values it was read with.

    /**
     * The database's own text of any value, bound back as bindFoundText binds it, finds the value exactly;
     * otherwise the driver's object for it is bound.
     */
    public boolean findsRowsByText() {
        return false;
    }

    /** Binds the text of a value as read, to find its row again. */
    public void bindFoundText(PreparedStatement statement, int index, ResultColumn column, String text)
        throws SQLException {
        statement.setString(index, text);
    }

    /** A single-precision value as the driver gives it finds its row again. */
    public boolean findsSingleFloats() {
        return true;
    }

    // Writing rows of a table.

    /** A table's only key column, declared with the type name, numbers itself when left empty. */
    public boolean soleKeyNumbersItself(String typeName) {
        return false;
    }

    /**
     * The table's key column that the database numbers when a row leaves it out though the driver does not
     * call it auto-incremented; null when it has none.
     */
    public String implicitlyNumberedKey(Connection connection, String schema, String table) throws SQLException {
        return null;
    }

    /** The driver gives back the inserted row's key columns by their names (INSERT ... RETURNING). */
    public boolean returnsInsertedKeys() {
        return false;
    }

    /**
     * A transaction reads every row as it was at its first read (REPEATABLE READ): a row read again must be
     * read with a lock to be seen as last committed.
     */
    public boolean transactionsReadSnapshot() {
        return false;
    }

    // Imports.

    /**
     * Every commit waits for the database file to reach the disk in this process: an import keeps one
     * transaction for the whole run, with a savepoint per batch, instead of committing each batch.
     */
    public boolean commitsWaitForDisk() {
        return false;
    }

    /**
     * Rows one INSERT of an import writes at most (a VALUES list of that many rows) for a table of the given
     * number of columns: 1 where the database writes batched single-row INSERTs as fast, or takes no list.
     */
    public int rowsPerImportInsert(int columns) {
        return 1;
    }

    /**
     * The database's own bulk path for an import's rows when the connection's driver offers it; null for
     * batched INSERTs.
     */
    public ImportWriter bulkImportWriter(Connection connection, String qualifiedTable,
                                            List<ImportTargetColumn> columns) throws SQLException {
        return null;
    }

    /** The query of a schema's sequence names (the schema bound) an import offers; null where it offers none. */
    public String sequenceListSql() {
        return null;
    }

    // Exports.

    /**
     * The statement that has the database write a CSV export's records itself, each row byte for byte as the
     * CSV exporter writes it from the exact values (ExactValues) with the request's fields, separator and
     * quoting; null where the database cannot, or not for these columns and options. copyOut runs it.
     */
    public String csvCopyStatement(CsvCopyRequest request) {
        return null;
    }

    /** Starts a statement of csvCopyStatement on the connection; its records one row at a time. */
    public CopyOutRows copyOut(Connection connection, String statement) throws SQLException {
        throw new SQLException("The database writes no records itself.");
    }
}
