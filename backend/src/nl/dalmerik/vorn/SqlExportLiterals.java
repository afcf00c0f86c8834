package nl.dalmerik.vorn;

import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.regex.Pattern;

/**
 * Values as SQL literals for the INSERT statements of an export, in the form the exported database reads
 * back as the same value. Numbers stay bare only when their text is a plain number (SQLite lets any value
 * into a numeric column); doubles are written with their shortest exact text; everything else is a quoted
 * text the database converts to the column's type. A carriage return inside a text is never written raw,
 * since editors and clients that normalise line ends would drop it: it is an escape or the database's
 * character function.
 */
final class SqlExportLiterals {
    private static final Pattern NUMBER = Pattern.compile("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?");
    private static final char[] HEX = "0123456789ABCDEF".toCharArray();

    private SqlExportLiterals() {}

    /** The literal of one cell of the current row; null for NULL. */
    static String read(ResultSet rows, int index, ResultColumn column, Dialect dialect, TimestampFormat format)
        throws SQLException {
        // SQLite's values carry their own types, whatever the column declares.
        if (dialect instanceof SQLiteDialect)
            return sqliteValue(dialect, rows.getObject(index));
        switch (column.kind) {
        case BINARY: {
            byte[] bytes = rows.getBytes(index);
            return bytes == null ? null : binary(dialect, bytes);
        }
        case SINGLE_FLOAT: {
            float number = rows.getFloat(index);
            return rows.wasNull() ? null : number(dialect, ValueReader.exactFloat(number));
        }
        case DOUBLE_FLOAT: {
            double number = rows.getDouble(index);
            return rows.wasNull() ? null : number(dialect, ValueReader.exactDouble(number));
        }
        case DATE:
        case TIMESTAMP: {
            // The database's own text: a driver's conversion would move a time the VM's clock skips.
            Object text = dialect.readRawValue(rows, index, column, format);
            return text == null ? null : value(dialect, text.toString(), false);
        }
        case TIME: {
            String text = ExactValues.time(rows, index, dialect);
            return text == null ? null : value(dialect, text, false);
        }
        case BOOLEAN:
            // MySQL's booleans are small integers that may hold any number: their text is the value.
            if (!(dialect instanceof MySQLDialect)) {
                boolean flag = rows.getBoolean(index);
                return rows.wasNull() ? null : bool(dialect, flag);
            }
            break;
        default:
            break;
        }
        String text = rows.getString(index);
        if (text == null)
            return null;
        boolean number = column.kind.code.equals("N") || column.kind == ValueKind.BOOLEAN;
        return value(dialect, text, number);
    }

    private static String sqliteValue(Dialect dialect, Object value) {
        if (value == null)
            return null;
        if (value instanceof byte[])
            return binary(dialect, (byte[]) value);
        if (value instanceof Double || value instanceof Float)
            return number(dialect, ValueReader.exactDouble(((Number) value).doubleValue()));
        if (value instanceof Number)
            return value.toString();
        return value(dialect, value.toString(), false);
    }

    /** A number's text bare; "NaN" and the infinities, which are no SQL numbers, as quoted text. */
    private static String number(Dialect dialect, String text) {
        return value(dialect, text, true);
    }

    static String value(Dialect dialect, String text, boolean number) {
        if (number && NUMBER.matcher(text).matches())
            return text;
        if (text.indexOf('\r') < 0)
            return text(dialect, text);
        if (dialect instanceof MySQLDialect)
            return text(dialect, text).replace("\r", "\\r");
        if (dialect instanceof PostgreSQLDialect)
            return "E" + text(dialect, text.replace("\\", "\\\\")).replace("\r", "\\r");
        // Elsewhere each carriage return is the database's character function, joined to the pieces.
        String character = dialect instanceof SQLServerDialect ? "NCHAR(13)"
                           : dialect instanceof OracleDialect  ? "CHR(13)"
                                                               : "char(13)";
        String join = dialect instanceof SQLServerDialect ? " + " : " || ";
        StringBuilder joined = new StringBuilder();
        int from = 0;
        for (int cr = text.indexOf('\r'); cr >= 0; cr = text.indexOf('\r', from)) {
            if (cr > from)
                joined.append(text(dialect, text.substring(from, cr))).append(join);
            joined.append(character);
            from = cr + 1;
            if (from < text.length())
                joined.append(join);
        }
        if (from < text.length())
            joined.append(text(dialect, text.substring(from)));
        return joined.toString();
    }

    private static String text(Dialect dialect, String text) {
        String quoted = dialect.quoteLiteral(text);
        // SQL Server keeps characters outside the database's code page only in national literals.
        return dialect instanceof SQLServerDialect ? "N" + quoted : quoted;
    }

    static String bool(Dialect dialect, boolean flag) {
        if (dialect instanceof SQLServerDialect || dialect instanceof OracleDialect)
            return flag ? "1" : "0";
        return flag ? "TRUE" : "FALSE";
    }

    static String binary(Dialect dialect, byte[] bytes) {
        String hex = hex(bytes);
        if (dialect instanceof PostgreSQLDialect)
            return "decode('" + hex + "', 'hex')";
        if (dialect instanceof SQLServerDialect)
            return "0x" + hex;
        if (dialect instanceof OracleDialect)
            return bytes.length == 0 ? "EMPTY_BLOB()" : "hextoraw('" + hex + "')";
        return "X'" + hex + "'";
    }

    private static String hex(byte[] bytes) {
        char[] digits = new char[bytes.length * 2];
        for (int i = 0; i < bytes.length; i++) {
            digits[2 * i] = HEX[(bytes[i] >> 4) & 0xF];
            digits[2 * i + 1] = HEX[bytes[i] & 0xF];
        }
        return new String(digits);
    }
}
