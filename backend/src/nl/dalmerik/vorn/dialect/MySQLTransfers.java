package nl.dalmerik.vorn.dialect;

import java.math.BigDecimal;
import java.math.BigInteger;
import java.nio.charset.StandardCharsets;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.List;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/** How values cross between MySQL or MariaDB and the program, through MariaDB Connector/J. */
final class MySQLTransfers extends Transfers {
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
    boolean decimalTextIsPlain() {
        return true;
    }

    @Override
    public boolean readsMomentText() {
        return true;
    }

    @Override
    boolean isCharacterLargeObject(String typeName) {
        return SqlForms.upper(typeName).endsWith("TEXT");
    }

    /** Character types, SETs and enumerations listing '' hold text; JSON, UUID and the like do not. */
    @Override
    public boolean keepsEmptyText(ValueKind kind, String typeName) {
        return MySQLDeclaredTypes.holdsEmptyText(typeName);
    }

    /** The driver adds a fraction of its own to a time's text: the database's bytes are its text. */
    @Override
    public String timeText(ResultSet rows, int index) throws SQLException {
        return serverText(rows, index);
    }

    @Override
    public boolean booleansAreNumbers() {
        return true;
    }

    /** Dates as ISO text, and TIME's durations. */
    @Override
    public TypedValues typedValues() {
        return new MySQLTypedValues();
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

    @Override
    public ImportWriter bulkImportWriter(Connection connection, String qualifiedTable,
                                            List<ImportTargetColumn> columns) {
        return LoadDataImportWriter.available(connection)
            ? new LoadDataImportWriter(qualifiedTable, columns)
            : null;
    }
}
