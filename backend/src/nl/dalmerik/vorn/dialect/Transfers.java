package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.util.List;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.ColumnTypes;
import nl.dalmerik.vorn.values.DeclaredType;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * How values cross between the database and the program: the kinds of a result's columns and how their cells
 * are read, how typed and found values are bound, and the database's own bulk paths for imports and exports.
 */
public abstract class Transfers implements ColumnTypes {
    // The columns of a result and their cells.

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
    boolean decimalTextIsPlain() {
        return false;
    }

    /** Character types the database's own type name marks as large objects (MySQL's TEXT family). */
    boolean isCharacterLargeObject(String typeName) {
        return false;
    }

    @Override
    public boolean keepsEmptyText(ValueKind kind, String typeName) {
        return kind == ValueKind.TEXT || kind == ValueKind.CHARACTER_LOB;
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

    /** Booleans are small integers that may hold any number: their text is the value. */
    public boolean booleansAreNumbers() {
        return false;
    }

    /** Text values cannot hold a NUL character (U+0000): the server refuses them. */
    public boolean textRefusesNul() {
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

    /** A TIME value's text as the database writes it. */
    public String timeText(ResultSet rows, int index) throws SQLException {
        return rows.getString(index);
    }

    // Values bound.

    /** How the database takes the values a user types into a cell or a filter. */
    public TypedValues typedValues() {
        return new TypedValues(readsMomentText());
    }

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
