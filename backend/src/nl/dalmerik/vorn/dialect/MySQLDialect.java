package nl.dalmerik.vorn.dialect;

import java.math.BigDecimal;
import java.math.BigInteger;
import java.nio.charset.StandardCharsets;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/** MySQL and MariaDB through MariaDB Connector/J. MySQL calls its schemas databases (JDBC catalogs). */
final class MySQLDialect extends Dialect {
    MySQLDialect() {
        super(new MySQLConnector(), new MySQLSessionRules(), new MySQLSqlForms());
    }

    /**
     * Connector/J writes a date's text through a java.sql.Timestamp in the VM's time zone, which moves a
     * value in a daylight saving gap; the bytes the server sent are the value as it is stored.
     */
    @Override
    public Object readValue(ResultSet rows, int index, ResultColumn column, TimestampFormat format)
        throws SQLException {
        if (isBitField(column.typeName, column.kind))
            return bitFieldNumber(rows.getBytes(index));
        if (column.kind != ValueKind.DATE && column.kind != ValueKind.TIMESTAMP)
            return super.readValue(rows, index, column, format);
        return ValueReader.display(readRawValue(rows, index, column, format), column.kind, format);
    }

    @Override
    public Object readRawValue(ResultSet rows, int index, ResultColumn column, TimestampFormat format)
        throws SQLException {
        if (column.kind != ValueKind.DATE && column.kind != ValueKind.TIMESTAMP)
            return super.readRawValue(rows, index, column, format);
        return serverText(rows, index);
    }

    /**
     * A BIT column of more than one bit holds a number of that many bits, which the driver hands over as
     * bytes: shown and typed as the number (BIT(1) holds truth values).
     */
    @Override
    public ValueKind kindOf(int jdbcType, String typeName, int precision) {
        ValueKind kind = super.kindOf(jdbcType, typeName, precision);
        return kind == ValueKind.BINARY && "BIT".equalsIgnoreCase(typeName) ? ValueKind.EXACT_NUMBER : kind;
    }

    private static boolean isBitField(String typeName, ValueKind kind) {
        return kind == ValueKind.EXACT_NUMBER && "BIT".equalsIgnoreCase(typeName);
    }

    /** The bits, most significant first, as an unsigned number. */
    private static String bitFieldNumber(byte[] bits) {
        return bits == null ? null : new BigInteger(1, bits).toString();
    }

    /** The value's text as the server sent it. */
    private static String serverText(ResultSet rows, int index) throws SQLException {
        byte[] text = rows.getBytes(index);
        return text == null ? null : new String(text, StandardCharsets.US_ASCII);
    }

    /**
     * A column declared BOOLEAN is a TINYINT(1), whose numbers the grid shows as they are (any small number
     * fits in it); its 1 and 0 are true and false.
     */
    @Override
    public boolean holdsTruthValues(ValueKind kind, String typeName, int precision) {
        return super.holdsTruthValues(kind, typeName, precision)
            || (SqlForms.upper(typeName).equals("TINYINT") && precision == 1);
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
    public InfoQueries infoQueries() {
        return new MySQLInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new MySQLAssistantRules(this);
    }

    @Override
    public StoredCode storedCode() {
        return new MySQLStoredCode();
    }

    @Override
    public String objectDefinition(InfoQueries.Target target) throws SQLException {
        return MySQLObjectDescription.read(this, target);
    }

    @Override
    public ImportWriter bulkImportWriter(Connection connection, String qualifiedTable,
                                            List<ImportTargetColumn> columns) {
        return LoadDataImportWriter.available(connection)
            ? new LoadDataImportWriter(connection, qualifiedTable, columns)
            : null;
    }

    @Override
    public boolean findsRowsByText() {
        return true;
    }

    /** MySQL compares a number with a text as doubles: an exact number is bound as one. */
    @Override
    public void bindFoundText(PreparedStatement statement, int index, ResultColumn column, String text)
        throws SQLException {
        switch (column.kind) {
        case PLAIN_NUMBER:
        case EXACT_NUMBER:
            statement.setBigDecimal(index, new BigDecimal(text));
            return;
        case BOOLEAN:
            statement.setBoolean(index, Boolean.parseBoolean(text));
            return;
        default:
            statement.setString(index, text);
        }
    }

    /** MySQL writes a single-precision value shortened and compares it as a double: it is not found. */
    @Override
    public boolean findsSingleFloats() {
        return false;
    }

    /** The driver adds a fraction of its own to a time's text: the database's bytes are its text. */
    @Override
    public String timeText(ResultSet rows, int index) throws SQLException {
        return serverText(rows, index);
    }

    /** Dates as ISO text, and TIME's durations. */
    @Override
    public TypedValues typedValues() {
        return new MySQLTypedValues();
    }

    @Override
    public boolean booleansAreNumbers() {
        return true;
    }

    /** Character types, SETs and enumerations listing '' hold text; JSON, UUID and the like do not. */
    @Override
    public boolean keepsEmptyText(ValueKind kind, String typeName) {
        return MySQLDeclaredTypes.holdsEmptyText(typeName);
    }

    @Override
    public Map<String, String> declaredColumnTypes(Connection connection, String schema, String table)
        throws SQLException {
        return MySQLDeclaredTypes.of(connection, schema, table);
    }

    /** Virtual and stored (persistent) generated columns, which the server's column list marks so. */
    @Override
    public Set<String> computedColumns(Connection connection, String quotedSchema, String quotedTable)
        throws SQLException {
        Set<String> names = new LinkedHashSet<>();
        try (Statement statement = connection.createStatement();
             ResultSet rows = statement.executeQuery("SHOW COLUMNS FROM " + quotedSchema + "." + quotedTable)) {
            while (rows.next()) {
                String extra = SqlForms.upper(rows.getString("Extra"));
                if (extra.contains("VIRTUAL GENERATED") || extra.contains("STORED GENERATED"))
                    names.add(rows.getString("Field"));
            }
        }
        return names;
    }

    @Override
    public List<String> schemas(Connection connection) throws SQLException {
        List<String> names = new ArrayList<>();
        try (ResultSet rows = connection.getMetaData().getCatalogs()) {
            while (rows.next())
                names.add(rows.getString("TABLE_CAT"));
        }
        return names;
    }

    @Override
    protected String[] exactPlace(String schema) {
        return new String[] {schema, null};
    }

    @Override
    protected boolean isCharacterLargeObject(String typeName) {
        return SqlForms.upper(typeName).endsWith("TEXT");
    }

    /** Index and constraint names are unique only within their table. */
    @Override
    public boolean namesPerTable(String type) {
        return type.equals("INDEX") || type.equals("CONSTRAINT");
    }

    @Override
    protected String elementsSql(String quotedSchema) {
        return "SELECT CASE TABLE_TYPE WHEN 'VIEW' THEN 'VIEW' WHEN 'SYSTEM VIEW' THEN 'SYSTEM VIEW' "
            + "WHEN 'SEQUENCE' THEN 'SEQUENCE' ELSE 'TABLE' END, TABLE_NAME, NULL, NULL "
            + "FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
            + "UNION ALL SELECT DISTINCT 'INDEX', INDEX_NAME, NULL, TABLE_NAME "
            + "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? "
            + "UNION ALL SELECT 'CONSTRAINT', CONSTRAINT_NAME, NULL, TABLE_NAME "
            + "FROM information_schema.TABLE_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ? "
            + "UNION ALL SELECT 'TRIGGER', TRIGGER_NAME, NULL, NULL FROM information_schema.TRIGGERS "
            + "WHERE TRIGGER_SCHEMA = ? "
            + "UNION ALL SELECT ROUTINE_TYPE, ROUTINE_NAME, NULL, NULL FROM information_schema.ROUTINES "
            + "WHERE ROUTINE_SCHEMA = ? AND ROUTINE_TYPE IN ('FUNCTION', 'PROCEDURE', 'PACKAGE')";
    }

    @Override
    protected String columnsSql(String quotedSchema) {
        return "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
            + "ORDER BY TABLE_NAME, ORDINAL_POSITION";
    }

    @Override
    protected String foreignKeysSql(String quotedSchema) {
        return "SELECT CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, "
            + "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
            + "WHERE TABLE_SCHEMA = ? AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY ORDINAL_POSITION";
    }
}
