package nl.dalmerik.vorn.transfer;

import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Values as SQL literals for the INSERT statements of an export, in the form the exported database reads
 * back as the same value. Numbers stay bare only when their text is a plain number (SQLite lets any value
 * into a numeric column); doubles are written with their shortest exact text; everything else is a quoted
 * text the database converts to the column's type. A carriage return inside a text is never written raw,
 * since editors and clients that normalise line ends would drop it: it is an escape or the database's
 * character function.
 */
public final class SqlExportLiterals {
    private static final Pattern NUMBER = Pattern.compile("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?");
    private static final char[] HEX = "0123456789ABCDEF".toCharArray();

    private SqlExportLiterals() {}

    /** The literal of one cell of the current row; null for NULL. */
    public static String read(ResultSet rows, int index, ResultColumn column, Dialect dialect, TimestampFormat format)
        throws SQLException {
        if (dialect.transfers().typesBelongToValues())
            return valueByItsType(dialect, rows.getObject(index));
        switch (column.kind) {
        case BINARY: {
            byte[] bytes = rows.getBytes(index);
            return bytes == null ? null : dialect.sqlForms().binaryLiteral(hex(bytes));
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
            Object text = dialect.transfers().readRawValue(rows, index, column, format);
            return text == null ? null : value(dialect, text.toString(), false);
        }
        case TIME: {
            String text = dialect.transfers().timeText(rows, index);
            return text == null ? null : value(dialect, text, false);
        }
        case BOOLEAN:
            if (!dialect.transfers().booleansAreNumbers()) {
                boolean flag = rows.getBoolean(index);
                return rows.wasNull() ? null : dialect.sqlForms().booleanLiteral(flag);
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

    private static String valueByItsType(Dialect dialect, Object value) {
        if (value == null)
            return null;
        if (value instanceof byte[])
            return dialect.sqlForms().binaryLiteral(hex((byte[]) value));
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

    public static String value(Dialect dialect, String text, boolean number) {
        if (number && NUMBER.matcher(text).matches())
            return text;
        if (text.indexOf('\r') < 0)
            return dialect.sqlForms().textLiteral(text);
        String escaped = dialect.sqlForms().literalWithEscapedReturns(text);
        if (escaped != null)
            return escaped;
        // Without an escape each carriage return is the database's character function, joined to the pieces.
        String character = dialect.sqlForms().carriageReturnFunction();
        String join = dialect.sqlForms().concatenationOperator();
        StringBuilder joined = new StringBuilder();
        int from = 0;
        for (int cr = text.indexOf('\r'); cr >= 0; cr = text.indexOf('\r', from)) {
            if (cr > from)
                joined.append(dialect.sqlForms().textLiteral(text.substring(from, cr))).append(join);
            joined.append(character);
            from = cr + 1;
            if (from < text.length())
                joined.append(join);
        }
        if (from < text.length())
            joined.append(dialect.sqlForms().textLiteral(text.substring(from)));
        return joined.toString();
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
