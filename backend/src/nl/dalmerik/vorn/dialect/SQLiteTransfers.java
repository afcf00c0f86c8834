package nl.dalmerik.vorn.dialect;

import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.DeclaredType;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/** How values cross between a SQLite database file and the program, through the xerial driver. */
final class SQLiteTransfers extends Transfers implements WholeRows {
    private final SQLiteTextEncoding textEncoding = new SQLiteTextEncoding();

    /** The driver's own readings of a result's labels, declared types and cells, found once per process. */
    static void prepareReadings(ClassLoader driverLoader) {
        SQLiteColumnNames.prepare(driverLoader);
        SQLiteDeclaredTypes.prepare(driverLoader);
        SQLiteCells.prepare(driverLoader);
    }

    @Override
    public String[] labels(ResultSetMetaData metaData, int count) throws SQLException {
        String[] labels = SQLiteColumnNames.read(metaData, count);
        return labels != null ? labels : super.labels(metaData, count);
    }

    @Override
    public DeclaredType declaredType(ResultSetMetaData metaData, int index) throws SQLException {
        DeclaredType type = SQLiteDeclaredTypes.read(metaData, index);
        return type != null ? type : super.declaredType(metaData, index);
    }

    /** The declared type's name alone tells the kind. */
    @Override
    public boolean kindNeedsJdbcType() {
        return false;
    }

    /**
     * SQLite types belong to values, not to columns: a column declared INTEGER may hold text. The kind
     * follows the declared type's affinity, and values are read by what they are. Dates are text to
     * SQLite: a column declared DATE, DATETIME or TIMESTAMP shows the text that reads as a date in the
     * user's pattern (and any other text as it is), and a date typed into it is written as text
     * (SQLiteMomentText); a column declared otherwise keeps its text as text.
     */
    @Override
    public ValueKind kindOf(int jdbcType, String typeName, int precision) {
        String declared = SqlForms.upper(typeName);
        if (declared.isEmpty())
            return ValueKind.OTHER;
        if (declared.contains("INT"))
            return ValueKind.EXACT_NUMBER;
        switch (typeWord(declared)) {
        case "DATE":
            return ValueKind.DATE;
        case "DATETIME":
        case "TIMESTAMP":
            return ValueKind.TIMESTAMP;
        default:
            break;
        }
        if (declared.contains("CHAR") || declared.contains("CLOB") || declared.contains("TEXT")
            || declared.contains("DATE") || declared.contains("TIME"))
            return ValueKind.TEXT;
        if (declared.contains("BLOB"))
            return ValueKind.BINARY;
        return ValueKind.EXACT_NUMBER;
    }

    /**
     * The declared type's first word: the text before its first blank or parenthesis. Found by hand, as a
     * regular expression would be compiled anew for every column of every result.
     */
    private static String typeWord(String declared) {
        for (int i = 0; i < declared.length(); i++) {
            char c = declared.charAt(i);
            if (c == ' ' || c == '(')
                return declared.substring(0, i);
        }
        return declared;
    }

    /**
     * The declared type says whether a column holds text: a character type, or one of BLOB affinity (none,
     * or BLOB), which keeps every value as it is given. TIME and the like hold their values as text, but an
     * emptied one is no time.
     */
    @Override
    public boolean keepsEmptyText(ValueKind kind, String typeName) {
        String declared = SqlForms.upper(typeName);
        return declared.isEmpty() || declared.contains("CHAR") || declared.contains("CLOB")
            || declared.contains("TEXT") || declared.contains("BLOB");
    }

    @Override
    public boolean typesBelongToValues() {
        return true;
    }

    /** A column declared BOOLEAN holds 1 and 0 for true and false, as SQLite writes TRUE and FALSE. */
    @Override
    public boolean holdsTruthValues(ValueKind kind, String typeName, int precision) {
        String word = typeWord(SqlForms.upper(typeName));
        return word.equals("BOOLEAN") || word.equals("BOOL");
    }

    /** A column declared TIME holds the times of day written into it, as text the grid shows as it is. */
    @Override
    public boolean holdsTimesOfDay(ValueKind kind, String typeName) {
        return typeWord(SqlForms.upper(typeName)).equals("TIME");
    }

    /** SQLite keeps a number as a 64-bit integer or a double, in a column of any declared type. */
    @Override
    public boolean numbersAreWholeOrDouble() {
        return true;
    }

    @Override
    public Object readValue(ResultSet rows, int index, ResultColumn column, TimestampFormat format)
        throws SQLException {
        if (ValueReader.shownLater(column.kind))
            return ValueReader.display(readRawValue(rows, index, column, format), column.kind, format);
        return SQLiteCells.value(rows, index, column.kind, textEncoding.utf8(rows));
    }

    @Override
    public RowReader rowReader(ResultSet rows, ResultColumn[] columns, char[] momentTags) throws SQLException {
        return textEncoding.utf8(rows) ? SQLiteRows.reader(rows, columns, momentTags) : null;
    }

    @Override
    public Object readRawValue(ResultSet rows, int index, ResultColumn column, TimestampFormat format)
        throws SQLException {
        if (ValueReader.shownLater(column.kind))
            return SQLiteCells.databaseText(rows, index, textEncoding.utf8(rows));
        return readValue(rows, index, column, format);
    }

    @Override
    public TypedValues typedValues() {
        return new SQLiteTypedValues();
    }

    /**
     * Each statement the driver runs costs several calls into the library besides its values: a list of rows
     * shares them. The parameters stay under 999, the least limit a SQLite library may have been built with.
     */
    @Override
    public int rowsPerImportInsert(int columns) {
        return Math.max(1, Math.min(64, 999 / Math.max(1, columns)));
    }
}
