package nl.dalmerik.vorn.values;

import java.math.BigDecimal;
import java.math.MathContext;
import java.math.RoundingMode;
import java.nio.charset.StandardCharsets;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.OffsetDateTime;

import nl.dalmerik.vorn.moment.MomentFields;
import nl.dalmerik.vorn.moment.TimestampFormat;

/**
 * Reads one cell into the shape the native side shows: exact text for numbers (no grouping, every digit the
 * database has, doubles in the shortest text that reads back as them), the user's pattern for dates, wrappers
 * for large objects, null for NULL.
 */
public final class ValueReader {
    private ValueReader() {}

    public static Object read(ResultSet rows, int index, ValueKind kind, TimestampFormat format) throws SQLException {
        // The driver's text as it is: no conversion to fall back from, and the fewest calls a cell while a
        // young process still runs this interpreted.
        if (readsDriverText(kind))
            return rows.getString(index);
        Object value;
        try {
            value = convert(rows, index, kind, format);
        } catch (SQLException | RuntimeException e) {
            // Values the driver cannot convert (PostgreSQL's NaN numeric, MySQL's zero dates) as the
            // database writes them. A broken connection fails here again and is reported.
            return rows.getString(index);
        }
        if (value == null && !rows.wasNull())
            return rows.getString(index);
        return value;
    }

    private static Object convert(ResultSet rows, int index, ValueKind kind, TimestampFormat format)
        throws SQLException {
        switch (kind) {
        case CHARACTER_LOB:
            return new CharacterWrapper(rows.getString(index));
        case BINARY:
            return BinaryWrapper.of(rows.getObject(index));
        // Numbers whose text from the driver is already plain: every digit there is, no exponent.
        case PLAIN_NUMBER:
            return rows.getString(index);
        case EXACT_NUMBER: {
            BigDecimal number = rows.getBigDecimal(index);
            return number == null ? null : number.toPlainString();
        }
        case SINGLE_FLOAT: {
            float number = rows.getFloat(index);
            return rows.wasNull() ? null : shownDouble(Double.parseDouble(Float.toString(number)));
        }
        case DOUBLE_FLOAT: {
            double number = rows.getDouble(index);
            return rows.wasNull() ? null : shownDouble(number);
        }
        // Dates, timestamps without a zone and times of day are read from the database's own text: through
        // the VM's time zone a value in a daylight saving gap would move. Text that is no ordinary date or
        // time of day shows as it is: MySQL's zero dates and its TIME, a duration ("838:59:59",
        // "-01:00:00"), PostgreSQL's infinity, BC dates and "24:00:00".
        case DATE:
        case TIMESTAMP:
        case TIME:
            return display(rows.getString(index), kind, format);
        // An instant in the proleptic calendar (a java.sql.Timestamp would count days before 1582-10-15 in
        // the Julian one); infinity and years beyond 1 to 9999 show as the database writes them.
        case ZONED_TIMESTAMP: {
            OffsetDateTime instant = rows.getObject(index, OffsetDateTime.class);
            String shown = instant == null ? null : format.format(instant.toInstant());
            return shown != null || instant == null ? shown : rows.getString(index);
        }
        case BOOLEAN: {
            boolean flag = rows.getBoolean(index);
            return rows.wasNull() ? null : Boolean.toString(flag);
        }
        default:
            return rows.getString(index);
        }
    }

    /** Kinds whose cells are the driver's getString answer, and nothing more. */
    public static boolean readsDriverText(ValueKind kind) {
        return kind == ValueKind.TEXT || kind == ValueKind.PLAIN_NUMBER || kind == ValueKind.OTHER;
    }

    /** Kinds whose raw value (Transfers.readRawValue) is the database's text, shown by display. */
    public static boolean shownLater(ValueKind kind) {
        return kind == ValueKind.DATE || kind == ValueKind.TIME || kind == ValueKind.TIMESTAMP;
    }

    /** A raw value (Transfers.readRawValue) as readValue reads it. */
    public static Object display(Object raw, ValueKind kind, TimestampFormat format) {
        if (raw == null || !shownLater(kind))
            return raw;
        MomentFields moment = new MomentFields();
        return displayMoment((String) raw, read(kind, (String) raw, moment) ? moment : null, kind, format);
    }

    /**
     * Reads the moment a raw date or time text (of a kind shownLater) names into the fields; false for text
     * that is no ordinary date or time.
     */
    public static boolean read(ValueKind kind, String raw, MomentFields into) {
        return kind == ValueKind.TIME ? into.readTime(raw) : into.readDateTime(raw);
    }

    /**
     * The raw text as display shows it, from the moment it names (see read; null when it names none): one
     * reading serves both.
     */
    public static String displayMoment(String raw, MomentFields moment, ValueKind kind, TimestampFormat format) {
        if (moment == null)
            return raw;
        String shown = kind == ValueKind.TIME ? format.formatTime(moment) : format.formatDateTime(moment);
        return shown != null ? shown : raw;
    }

    /**
     * The shortest text that reads back as the same double, as the grid shows it: without an exponent from
     * 1.0E-7 up to below 1.0E16, with one beyond ("1.7976931348623157E308", "4.9E-324", as exponentDouble
     * writes), which every database reads back as the same double where hundreds of digits would go in as a
     * decimal it cannot hold; "NaN", "Infinity" and "-0.0" as they are.
     */
    public static String shownDouble(double number) {
        double magnitude = Math.abs(number);
        if (!(magnitude >= 1e-7 && magnitude < 1e16))
            return exponentDouble(number);
        String decimal = shortDecimal(number);
        if (decimal != null)
            return decimal;
        String quick = Double.toString(number);
        if (isShortestPlain(quick))
            return quick;
        // Double.toString is not always the shortest text (8.41e21 gave spurious digits): the fewest
        // significant digits that read back as the same double are.
        String plain = shortestDecimal(number).toPlainString();
        // Whole numbers of an ordinary size keep their ".0", as they always showed.
        boolean whole = plain.indexOf('.') < 0;
        return whole && Math.abs(number) < 1e7 ? plain + ".0" : plain;
    }

    private static final double[] POWERS_OF_TEN = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

    /**
     * shownDouble's text for a double that a decimal of at most 15 significant digits and 9 fraction digits
     * reads back as (the prices, measures and ratios tables hold); null for any other. Such a decimal is the
     * only one of at most 15 digits that reads back as the double, so it is the text shownDouble writes by
     * its other ways, found here with a few multiplications instead of Double.toString, which is most of the
     * cost of a number while the process is young and its code still interpreted. A decimal digits / 10^k
     * reads back as the double exactly when the quotient of the two (both exact doubles) is the double: IEEE
     * division rounds correctly, as reading a decimal does.
     */
    private static String shortDecimal(double number) {
        double magnitude = Math.abs(number);
        if (!(magnitude >= 1e-9 && magnitude < 1e15))
            return null;
        for (int fraction = 0; fraction < POWERS_OF_TEN.length; fraction++) {
            double scaled = magnitude * POWERS_OF_TEN[fraction];
            if (scaled >= 1e15)
                return null;
            long digits = (long) (scaled + 0.5);
            if (digits / POWERS_OF_TEN[fraction] == magnitude) {
                // A last zero means the decimal with one fraction digit fewer was missed: leave it to the others.
                if (fraction > 0 && digits % 10 == 0)
                    return null;
                return decimalText(number < 0, digits, fraction, magnitude < 1e7);
            }
        }
        return null;
    }

    /**
     * The digits with the fraction digits after a point; a whole number of an ordinary size keeps a ".0".
     * Written into an array of Latin-1 bytes, which interpreted code does far faster than a builder, and
     * which become the text's own bytes with one copy (an array of characters is narrowed one by one).
     */
    private static String decimalText(boolean negative, long digits, int fraction, boolean ordinarySize) {
        // At most 15 digits, a sign, a point, the zeros before a fraction of 9 digits and a ".0".
        byte[] text = new byte[28];
        int end = text.length;
        if (fraction == 0 && ordinarySize) {
            text[--end] = '0';
            text[--end] = '.';
        }
        for (int place = 0; place < fraction; place++) {
            text[--end] = (byte) ('0' + digits % 10);
            digits /= 10;
        }
        if (fraction > 0)
            text[--end] = '.';
        do {
            text[--end] = (byte) ('0' + digits % 10);
            digits /= 10;
        } while (digits > 0);
        if (negative)
            text[--end] = '-';
        return new String(text, end, text.length - end, StandardCharsets.ISO_8859_1);
    }

    /**
     * The fewest significant digits that read back as the same double, trailing zeros stripped. A normal
     * double is within less than half a unit of the 15th digit of any decimal of up to 15 digits that reads
     * back as it: so when the value rounded to 15 digits reads back, its digits are the fewest, and otherwise
     * 16 or 17 are needed.
     */
    private static BigDecimal shortestDecimal(double number) {
        BigDecimal exact = new BigDecimal(number);
        int fewest = Math.abs(number) >= Double.MIN_NORMAL ? 15 : 1;
        for (int digits = fewest; digits <= 17; digits++) {
            BigDecimal rounded = exact.round(new MathContext(digits, RoundingMode.HALF_EVEN));
            if (rounded.doubleValue() == number)
                return rounded.stripTrailingZeros();
        }
        return exact.stripTrailingZeros();
    }

    /**
     * The shortest text that reads back as the same double, in a form every database and spreadsheet reads
     * as a number: plain for ordinary sizes ("0.1", "1.0", "3.141592653589793"), with an exponent beyond
     * them ("1.5E300", "1.0E-10"), so that no value turns into hundreds of digits.
     */
    public static String exactDouble(double number) {
        if (Double.isNaN(number) || Double.isInfinite(number))
            return Double.toString(number);
        if (number == 0)
            return 1 / number < 0 ? "-0.0" : "0.0";
        return written(shortestDecimal(number));
    }

    /**
     * The fewest digits that read back as the double, two at least (the nearer two where one would do), one
     * before the point and an exponent: Double.toString's form, without the spurious digits it writes for
     * some doubles before Java 19 ("8.409999999999999E21" for 8.41E21).
     */
    private static String exponentDouble(double number) {
        if (Double.isNaN(number) || Double.isInfinite(number) || number == 0)
            return Double.toString(number);
        BigDecimal digits = shortestDecimal(number);
        if (digits.precision() < 2) {
            BigDecimal two = new BigDecimal(number).round(new MathContext(2, RoundingMode.HALF_EVEN));
            if (two.doubleValue() == number)
                digits = two;
        }
        return written(digits);
    }

    /** The shortest text that reads back as the same float, written as exactDouble writes. */
    public static String exactFloat(float number) {
        if (Float.isNaN(number) || Float.isInfinite(number) || number == 0)
            return exactDouble(number);
        BigDecimal exact = new BigDecimal(number);
        for (int digits = 1; digits <= 9; digits++) {
            BigDecimal rounded = exact.round(new MathContext(digits, RoundingMode.HALF_EVEN));
            if (rounded.floatValue() == number)
                return written(rounded.stripTrailingZeros());
        }
        return written(exact.stripTrailingZeros());
    }

    /** Plain from 1.0E-4 up to below 1.0E16, with ".0" when whole; otherwise one digit, fraction, exponent. */
    private static String written(BigDecimal digits) {
        int exponent = digits.precision() - digits.scale() - 1;
        if (exponent >= -4 && exponent < 16) {
            String plain = digits.toPlainString();
            return plain.indexOf('.') < 0 ? plain + ".0" : plain;
        }
        String unscaled = digits.unscaledValue().abs().toString();
        String sign = digits.signum() < 0 ? "-" : "";
        String fraction = unscaled.length() > 1 ? unscaled.substring(1) : "0";
        return sign + unscaled.charAt(0) + "." + fraction + "E" + exponent;
    }

    /**
     * Whether Double.toString's text is already what shownDouble writes: without an exponent, and with at
     * most 15 significant digits. Two different decimals of at most 15 digits never read back as the same
     * double, so no shorter text does, and Double.toString writes no trailing zeros but the ".0" of a whole
     * number (which shownDouble keeps below 1e7, where Double.toString has no exponent).
     */
    private static boolean isShortestPlain(String text) {
        int digits = 0;
        boolean leading = true;
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == 'E')
                return false;
            if (c < '0' || c > '9')
                continue;
            if (c != '0')
                leading = false;
            if (!leading)
                digits++;
        }
        return digits <= 15;
    }
}
