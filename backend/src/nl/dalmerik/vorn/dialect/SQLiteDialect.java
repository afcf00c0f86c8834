package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.DeclaredType;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/** Local SQLite database files through the xerial driver. */
final class SQLiteDialect extends Dialect implements WholeRows {
    private final SQLiteTextEncoding textEncoding = new SQLiteTextEncoding();

    SQLiteDialect() {
        super(new SQLiteConnector(), new SQLiteSessionRules(), new SQLiteSqlForms());
    }

    @Override
    public InfoQueries infoQueries() {
        return new SQLiteInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new SQLiteAssistantRules(this);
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

    /**
     * Each statement the driver runs costs several calls into the library besides its values: a list of rows
     * shares them. The parameters stay under 999, the least limit a SQLite library may have been built with.
     */
    @Override
    public int rowsPerImportInsert(int columns) {
        return Math.max(1, Math.min(64, 999 / Math.max(1, columns)));
    }

    /** A column declared INTEGER PRIMARY KEY is the row id. */
    @Override
    public boolean soleKeyNumbersItself(String typeName) {
        return typeName.equalsIgnoreCase("INTEGER");
    }

    /**
     * A rowid table's only key column, declared INTEGER, is the row id (the driver calls it auto-incremented
     * only with AUTOINCREMENT). A WITHOUT ROWID table, or a key declared PRIMARY KEY DESC, keeps an index of
     * its own for the key instead, and its key is no row id.
     */
    @Override
    public String implicitlyNumberedKey(Connection connection, String schema, String table) throws SQLException {
        List<String[]> key = new ArrayList<>();
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT name, type FROM pragma_table_info(?1, ?2) WHERE pk > 0 AND NOT EXISTS "
                 + "(SELECT 1 FROM pragma_index_list(?1, ?2) WHERE origin = 'pk')")) {
            statement.setString(1, table);
            statement.setString(2, schema);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    key.add(new String[] {rows.getString(1), rows.getString(2)});
            }
        }
        return key.size() == 1 && soleKeyNumbersItself(key.get(0)[1]) ? key.get(0)[0] : null;
    }

    @Override
    public TypedValues typedValues() {
        return new SQLiteTypedValues();
    }

    @Override
    public List<String> schemas(Connection connection) throws SQLException {
        List<String> names = new ArrayList<>();
        try (Statement statement = connection.createStatement();
             ResultSet rows = statement.executeQuery("PRAGMA database_list")) {
            while (rows.next())
                names.add(rows.getString("name"));
        }
        return names;
    }

    @Override
    protected String[] exactPlace(String schema) {
        return new String[] {null, null}; // the driver's metadata knows the main database only
    }

    /** The driver's metadata reads the main database's keys only; the pragma reads the schema's own. */
    @Override
    public List<String> primaryKeyColumns(Connection connection, String schema, String table) throws SQLException {
        List<String> names = new ArrayList<>();
        try (PreparedStatement statement =
                 connection.prepareStatement("SELECT name FROM pragma_table_info(?, ?) WHERE pk > 0 ORDER BY pk")) {
            statement.setString(1, table);
            statement.setString(2, schema);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    names.add(rows.getString(1));
            }
        }
        return names;
    }

    /** Generated columns, virtual and stored, which the table's extended information marks hidden 2 and 3. */
    @Override
    public Set<String> computedColumns(Connection connection, String quotedSchema, String quotedTable)
        throws SQLException {
        Set<String> names = new LinkedHashSet<>();
        try (Statement statement = connection.createStatement();
             ResultSet rows = statement.executeQuery("PRAGMA " + quotedSchema + ".table_xinfo(" + quotedTable + ")")) {
            while (rows.next()) {
                int hidden = rows.getInt("hidden");
                if (hidden == 2 || hidden == 3)
                    names.add(rows.getString("name"));
            }
        }
        return names;
    }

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

    /** SQLite does not name foreign keys: they are called "fk" and their number, per table. */
    @Override
    public boolean namesPerTable(String type) {
        return type.equals("CONSTRAINT");
    }

    /** The schema is an attached database, named in the statement itself. */
    @Override
    protected String elementsSql(String quotedSchema) {
        return "SELECT CASE WHEN type = 'table' AND name LIKE 'sqlite\\_%' ESCAPE '\\' THEN 'SYSTEM TABLE' "
            + "ELSE SqlForms.upper(type) END, name, NULL FROM " + quotedSchema + ".sqlite_master";
    }

    @Override
    protected String columnsSql(String quotedSchema) {
        return "SELECT m.name, p.name FROM " + quotedSchema + ".sqlite_master m "
            + "JOIN pragma_table_info(m.name, ?) p WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid";
    }

    /** A key that names no referenced columns references the primary key. */
    @Override
    protected String foreignKeysSql(String quotedSchema) {
        return "SELECT 'fk' || (f.id + 1), m.name, f.\"from\", f.\"table\", "
            + "coalesce(f.\"to\", (SELECT p.name FROM pragma_table_info(f.\"table\", ?) p WHERE p.pk = f.seq + 1)) "
            + "FROM " + quotedSchema + ".sqlite_master m JOIN pragma_foreign_key_list(m.name, ?) f "
            + "WHERE m.type = 'table' ORDER BY m.name, f.id, f.seq";
    }
}
