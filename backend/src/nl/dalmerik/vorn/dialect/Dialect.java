package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.catalog.ElementNames;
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
    private final SessionRules sessionRules;
    private final SqlForms sqlForms;

    Dialect(Connector connector, SessionRules sessionRules, SqlForms sqlForms) {
        this.connector = connector;
        this.sessionRules = sessionRules;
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

    /** What a session needs to know of the database. */
    public final SessionRules sessionRules() {
        return sessionRules;
    }

    /** How the database's SQL writes names and values. */
    public final SqlForms sqlForms() {
        return sqlForms;
    }

    /** The database keeps dropped objects in a recycle bin they can be restored from. */
    public boolean hasRecycleBin() {
        return false;
    }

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

    // Imports.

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
