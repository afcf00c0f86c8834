package nl.dalmerik.vorn.rows;

import java.sql.ResultSet;
import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Reads one cell as a file that must be read back writes it, whatever pattern the user shows dates in:
 * dates, timestamps and times as the database writes them (ISO 8601 order, every fraction digit the value
 * has, "24:00:00" and durations as they are), zoned timestamps with their offset, numbers with every digit
 * (doubles in their shortest exact text), binary values as "\x" and their bytes in hexadecimal (the form
 * PostgreSQL reads back), booleans as the database's own words. NULL stays null.
 */
public final class ExactValues {
    private static final char[] HEX = "0123456789abcdef".toCharArray();

    private ExactValues() {}

    public static Object read(ResultSet rows, int index, ResultColumn column, Dialect dialect, TimestampFormat format)
        throws SQLException {
        if (dialect.transfers().typesBelongToValues())
            return valueByItsType(rows.getObject(index));
        switch (column.kind) {
        case DATE:
        case TIMESTAMP:
            return dialect.transfers().readRawValue(rows, index, column, format);
        case TIME:
            return dialect.transfers().timeText(rows, index);
        case ZONED_TIMESTAMP:
            return zoned(rows.getString(index));
        case SINGLE_FLOAT: {
            float number = rows.getFloat(index);
            return rows.wasNull() ? null : ValueReader.exactFloat(number);
        }
        case DOUBLE_FLOAT: {
            double number = rows.getDouble(index);
            return rows.wasNull() ? null : ValueReader.exactDouble(number);
        }
        case BINARY: {
            byte[] bytes = rows.getBytes(index);
            return bytes == null ? null : hex(bytes);
        }
        case BOOLEAN: {
            if (dialect.transfers().booleansAreNumbers())
                return rows.getString(index);
            boolean flag = rows.getBoolean(index);
            return rows.wasNull() ? null : Boolean.toString(flag);
        }
        default:
            return dialect.transfers().readValue(rows, index, column, format);
        }
    }

    private static Object valueByItsType(Object value) {
        if (value == null)
            return null;
        if (value instanceof byte[])
            return hex((byte[]) value);
        if (value instanceof Double || value instanceof Float)
            return ValueReader.exactDouble(((Number) value).doubleValue());
        return value.toString();
    }

    /** PostgreSQL's "+01" written as an ISO 8601 offset, "+01:00"; other offsets as they are. */
    static String zoned(String text) {
        if (text == null)
            return null;
        int length = text.length();
        if (length >= 3 && isSign(text.charAt(length - 3)) && isDigit(text.charAt(length - 2))
            && isDigit(text.charAt(length - 1)) && text.indexOf(':') >= 0)
            return text + ":00";
        return text;
    }

    /** "\x" and the bytes as pairs of hexadecimal digits. */
    static String hex(byte[] bytes) {
        char[] digits = new char[2 + bytes.length * 2];
        digits[0] = '\\';
        digits[1] = 'x';
        for (int i = 0; i < bytes.length; i++) {
            digits[2 + 2 * i] = HEX[(bytes[i] >> 4) & 0xF];
            digits[3 + 2 * i] = HEX[bytes[i] & 0xF];
        }
        return new String(digits);
    }

    /** The bytes of a text hex wrote; null for any other text. */
    public static byte[] bytesOfHex(String text) {
        if (text.length() < 2 || text.charAt(0) != '\\' || text.charAt(1) != 'x' || text.length() % 2 != 0)
            return null;
        byte[] bytes = new byte[(text.length() - 2) / 2];
        for (int i = 0; i < bytes.length; i++) {
            int high = Character.digit(text.charAt(2 + 2 * i), 16);
            int low = Character.digit(text.charAt(3 + 2 * i), 16);
            if (high < 0 || low < 0)
                return null;
            bytes[i] = (byte) (high << 4 | low);
        }
        return bytes;
    }

    private static boolean isSign(char c) {
        return c == '+' || c == '-';
    }

    private static boolean isDigit(char c) {
        return c >= '0' && c <= '9';
    }
}
