package nl.dalmerik.vorn;

import java.math.BigDecimal;
import java.math.MathContext;
import java.math.RoundingMode;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.format.DateTimeFormatter;
import java.time.format.DateTimeFormatterBuilder;
import java.time.format.DateTimeParseException;
import java.time.format.ResolverStyle;
import java.time.temporal.ChronoField;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import nl.dalmerik.vorn.moment.MomentFields;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * The text a grid cell shows, built without a server. For the database's text of a date, a timestamp or a
 * time of day: read by hand and written field by field, it must be what java.time reads from that text and
 * the user's pattern writes from java.time's value, for every pattern and awkward value. For a double: the
 * fewest digits that read back as it, found by BigDecimal's rounding alone, and a table of texts written by hand.
 */
public final class DisplayTextTest {
    private static final List<String> failures = new ArrayList<>();

    /** What databases write, read strictly by java.time: the oracle the hand-made reading is held to. */
    private static final DateTimeFormatter TIME_TEXT = new DateTimeFormatterBuilder()
        .appendValue(ChronoField.HOUR_OF_DAY, 2).appendLiteral(':').appendValue(ChronoField.MINUTE_OF_HOUR, 2)
        .optionalStart().appendLiteral(':').appendValue(ChronoField.SECOND_OF_MINUTE, 2)
        .optionalStart().appendFraction(ChronoField.NANO_OF_SECOND, 1, 9, true).optionalEnd().optionalEnd()
        .toFormatter().withResolverStyle(ResolverStyle.STRICT);
    private static final DateTimeFormatter DATE_TEXT = new DateTimeFormatterBuilder()
        .appendValue(ChronoField.YEAR, 4).appendLiteral('-').appendValue(ChronoField.MONTH_OF_YEAR, 2)
        .appendLiteral('-').appendValue(ChronoField.DAY_OF_MONTH, 2)
        .toFormatter().withResolverStyle(ResolverStyle.STRICT);

    private static final String[] PATTERNS = {
        "dd-MM-yyyy HH:mm:ss.S",
        "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-dd'T'HH:mm:ss.SSS",
        "dd.MM.yy H:m:s.SS",
        "d/M/y k:mm K:mm h:mm",
        "yyyyy-MM-dd HH:mm:ss.SSSSSSSSSSSS",
        "'on' dd 'at' HH 'o''clock' mm''ss",
        "yyyy-MM-dd",
        "HH:mm",
        "L/yyyy hh:mm",
        // Fixed widths with the fraction amid the fields, nine fraction digits, and a second run of S.
        "ss.SSSS dd/MM/yy HH:mm",
        "yy-MM-dd HH:mm:ss.SSSSSSSSS",
        "HH:mm:ss.S.S",
        // Names, eras and zones are written by java.time's own formatters.
        "EEE d MMM yyyy HH:mm",
        "dd-MM-yyyy HH:mm:ss Z",
        "G yyyy-MM-dd a hh:mm",
        "D w u HH:mm",
    };

    private static final String[] DATE_TIME_TEXTS = {
        "2024-01-01 00:00:00", "2024-01-01", "2024-01-01 00:00", "2024-01-01T12:30:15.5", "2024-01-01 00:00:00.0",
        "2024-02-29 23:59:59.999999999", "2023-02-29 10:00:00", "2100-02-29", "2000-02-29 01:02:03.000001",
        "0001-01-01 00:00:00", "0000-12-31 23:59:59", "9999-12-31 23:59:59.123456789", "1899-12-30 00:00:00",
        "1582-10-10 12:00:00", "1900-01-01 00:00:00.1", "2024-13-01 00:00:00", "2024-04-31", "2024-00-10",
        "2024-01-01 24:00:00", "2024-01-01 23:60:00", "2024-01-01 23:59:60", "2024-01-01 12:00:00.",
        "2024-01-01 12:00:00.1234567890", "2024-01-01 12:00:00+01", "2024-01-01 12", "2024-01-01 12:0",
        "2024-01-01X12:00:00", "infinity", "-infinity", "4713-01-01 BC", "0000-00-00 00:00:00", "20240101",
        "2024-1-01", "２０２４-01-01", "2024-01-01 12:00:00.12", "2024-01-01 12:00:00.120",
        "2024-06-15 13:05:09.000000700", "",
        // Before the common era, as PostgreSQL writes it: 1 BC and 5 BC are leap years, 4 BC is not.
        "0044-03-15 BC", "0044-03-15 12:00:00 BC", "0001-12-31 23:59:59.5 BC", "0001-02-29 BC", "0005-02-29 BC",
        "0004-02-29 BC", "0000-01-01 BC", "9999-12-31 BC", "0044-03-15 bc", "0044-03-15BC", " BC",
    };

    private static final String[] TIME_TEXTS = {
        "00:00:00", "00:00", "23:59:59.999999999", "12:00:00.5", "24:00:00", "838:59:59", "-01:00:00",
        "12:30:15.000001", "12:60:00", "07:08", "07:08:09.", "07:08:09.0123456789", "7:08:09", "",
        "13:14:15.100",
    };

    public static void main(String[] args) {
        Random random = new Random(62);
        List<String> dateTimes = new ArrayList<>(List.of(DATE_TIME_TEXTS));
        List<String> times = new ArrayList<>(List.of(TIME_TEXTS));
        for (int i = 0; i < 1500; i++) {
            LocalDateTime value = LocalDateTime.of(1 + random.nextInt(9999), 1 + random.nextInt(12), 1, 0, 0)
                                      .plusDays(random.nextInt(31)).plusNanos(randomNanoOfDay(random));
            String text = value.toLocalDate() + " " + timeText(value.toLocalTime(), random);
            dateTimes.add(random.nextInt(4) == 0 ? text.replace(' ', 'T') : text);
            times.add(timeText(value.toLocalTime(), random));
        }
        for (String pattern : PATTERNS) {
            for (boolean roundMidnight : new boolean[] {false, true}) {
                TimestampFormat format = new TimestampFormat(pattern, roundMidnight);
                for (String text : dateTimes) {
                    expectShown(format, ValueKind.TIMESTAMP, text, dateTimeOracle(format, text));
                    expectShown(format, ValueKind.DATE, text, dateTimeOracle(format, text));
                }
                for (String text : times)
                    expectShown(format, ValueKind.TIME, text, timeOracle(format, text));
            }
        }
        hashesAsJavaTime(dateTimes, times);
        beforeTheCommonEra();
        doublesAsWritten();
        doublesAsBefore(random);
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "display texts as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    /** Midnight, whole seconds, whole minutes and fractions of every length come up often. */
    private static long randomNanoOfDay(Random random) {
        switch (random.nextInt(4)) {
        case 0:
            return 0;
        case 1:
            return random.nextInt(86400) * 1_000_000_000L;
        default:
            return (long) (random.nextDouble() * 86_400_000_000_000L);
        }
    }

    /** The time as a database may write it: without seconds, or with 1 to 9 fraction digits. */
    private static String timeText(LocalTime time, Random random) {
        String text = String.format("%02d:%02d", time.getHour(), time.getMinute());
        if (time.getSecond() == 0 && time.getNano() == 0 && random.nextBoolean())
            return text;
        text += String.format(":%02d", time.getSecond());
        int digits = random.nextInt(10);
        if (digits == 0)
            return time.getNano() == 0 ? text : text + "." + String.format("%09d", time.getNano());
        String fraction = String.format("%09d", time.getNano()).substring(0, digits);
        return text + "." + fraction;
    }

    private static String dateTimeOracle(TimestampFormat format, String text) {
        LocalDateTime value = parseDateTime(text);
        // A year 0 of the common era is no year a date is shown in.
        if (value != null && value.getYear() < 1 && !text.endsWith(" BC"))
            value = null;
        String shown = value == null ? null : format.formatLocal(value);
        return shown != null ? shown : text;
    }

    private static String timeOracle(TimestampFormat format, String text) {
        LocalTime value = parseTime(text);
        String shown = value == null ? null : format.formatLocalTime(value);
        return shown != null ? shown : text;
    }

    /**
     * The moment the text names, a date before the common era in java.time's proleptic years (1 BC is 0).
     */
    private static LocalDateTime parseDateTime(String text) {
        if (text.length() > 10 && text.endsWith(" BC")) {
            String inEra = text.substring(0, text.length() - 3);
            // Month, day and time read in a leap year, the day then placed in the year before the era.
            LocalDateTime fields = inEra.length() < 10 || !inEra.substring(0, 4).matches("[0-9]{4}")
                                       ? null : parseDateTime("2000" + inEra.substring(4));
            int year = fields == null ? 0 : Integer.parseInt(inEra.substring(0, 4));
            try {
                return year < 1 ? null
                                : LocalDateTime.of(java.time.LocalDate.of(1 - year, fields.getMonthValue(),
                                                                          fields.getDayOfMonth()),
                                                   fields.toLocalTime());
            } catch (java.time.DateTimeException e) {
                return null;
            }
        }
        try {
            if (text.length() == 10)
                return java.time.LocalDate.parse(text, DATE_TEXT).atStartOfDay();
            if (text.length() < 11 || (text.charAt(10) != ' ' && text.charAt(10) != 'T'))
                return null;
            LocalTime time = parseTime(text.substring(11));
            return time == null ? null : java.time.LocalDate.parse(text.substring(0, 10), DATE_TEXT).atTime(time);
        } catch (DateTimeParseException e) {
            return null;
        }
    }

    private static LocalTime parseTime(String text) {
        try {
            return LocalTime.parse(text, TIME_TEXT);
        } catch (DateTimeParseException e) {
            return null;
        }
    }

    private static void expectShown(TimestampFormat format, ValueKind kind, String text, String expected) {
        Object shown = ValueReader.display(text, kind, format);
        if (!expected.equals(shown))
            failures.add(kind + " \"" + text + "\" in \"" + format.pattern() + "\": shown \"" + shown
                         + "\", expected \"" + expected + "\"");
    }

    /**
     * A date before the common era shows in the user's pattern with its era, and what is shown reads back as
     * the same day, written as the database writes it; a day its year has not is no date.
     */
    private static void beforeTheCommonEra() {
        String[][] shown = {
            // pattern (rounded at midnight), kind, database's text, shown
            {"dd-MM-yyyy HH:mm:ss.S", "DATE", "0044-03-15 BC", "15-03-0044 BC"},
            {"dd-MM-yyyy HH:mm:ss.S", "TIMESTAMP", "0044-03-15 12:00:00.5 BC", "15-03-0044 12:00:00.5 BC"},
            {"dd-MM-yyyy HH:mm:ss.S", "TIMESTAMP", "0001-02-29 23:59:59 BC", "29-02-0001 23:59:59.0 BC"},
            {"yyyy-MM-dd", "DATE", "4713-11-24 BC", "4713-11-24 BC"},
            {"G-yyyy-MM-dd", "DATE", "0044-03-15 BC", "BC-0044-03-15"},
            {"d-MMM-yyyy", "DATE", "0044-03-15 BC", "15-Mar-0044 BC"},
            {"dd-MM-yyyy HH:mm:ss.S", "DATE", "0004-02-29 BC", "0004-02-29 BC"},
        };
        java.util.Locale locale = java.util.Locale.getDefault();
        java.util.Locale.setDefault(java.util.Locale.ENGLISH);
        for (String[] c : shown)
            expectShown(new TimestampFormat(c[0], true), ValueKind.valueOf(c[1]), c[2], c[3]);
        java.util.Locale.setDefault(locale);
        TimestampFormat format = new TimestampFormat("dd-MM-yyyy HH:mm:ss.S", true);
        String[][] typed = {
            // typed, as the database is given it (null: no date)
            {"15-03-0044 BC", "0044-03-15 BC"},
            {"15-03-0044 12:00:00.5 bc", "0044-03-15 12:00:00.5 BC"},
            {"29-02-0001 BC", "0001-02-29 BC"},
            {"29-02-0004 BC", null},
            {"15-03-0000 BC", null},
            {"15-03-0044", "0044-03-15"},
        };
        for (String[] c : typed) {
            LocalDateTime read = format.input().parse(c[0]);
            String written = read == null ? null
                             : read.toLocalTime().equals(LocalTime.MIDNIGHT)
                                 ? nl.dalmerik.vorn.moment.MomentText.date(read.toLocalDate())
                                 : nl.dalmerik.vorn.moment.MomentText.dateTime(read);
            if (!java.util.Objects.equals(written, c[1]))
                failures.add("typed \"" + c[0] + "\": written \"" + written + "\", expected \"" + c[1] + "\"");
        }
    }

    /** An edited row is found again by hashes of what it held: those of the moments java.time reads. */
    private static void hashesAsJavaTime(List<String> dateTimes, List<String> times) {
        MomentFields fields = new MomentFields();
        for (String text : dateTimes) {
            LocalDateTime value = parseDateTime(text);
            if (fields.readDateTime(text) != (value != null))
                failures.add("\"" + text + "\" read as a date and time: " + (value == null ? "expected not" : "expected"));
            else if (value != null && fields.dateTimeHash() != value.hashCode())
                failures.add("\"" + text + "\": hash " + fields.dateTimeHash() + ", expected " + value.hashCode());
        }
        for (String text : times) {
            LocalTime value = parseTime(text);
            if (fields.readTime(text) != (value != null))
                failures.add("\"" + text + "\" read as a time: " + (value == null ? "expected not" : "expected"));
            else if (value != null && fields.timeHash() != value.hashCode())
                failures.add("\"" + text + "\": hash " + fields.timeHash() + ", expected " + value.hashCode());
        }
    }

    private static final double[] AWKWARD_DOUBLES = {
        0.0, -0.0, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.MIN_VALUE,
        Double.MIN_NORMAL, Double.MAX_VALUE, 4.9e-324, 2.2250738585072009e-308, 1e21, 8.41e21, 1e23, 0.1 + 0.2,
        0.1, 0.5, 1.0, 1e-3, 9.999999e-4, 1.0e-9, 0.999999999e-9, 1.0e-10, 1e7, 9999999.5, 9999999.0, 1.0e7 + 0.5,
        1e15, 1e15 - 1, 999999999999999.9, 123456789012345.6, 12345678901234.56, 0.30000000000000004,
        9007199254740992.0, 9007199254740993.0, 4503599627370496.5, (double) Long.MAX_VALUE, 1.0 / 3, 2.0 / 3,
        100.0 / 7, 3.141592653589793, 2.718281828459045, 1234.5678, 0.001234, 0.000999, 5e-5, 0.045, 1.005,
        2.675, 1.15, 123456.7890123, 1.7976931348623157e308, 2.0e-3, 100, 1e14 + 0.5, 999999.9999999999,
        (double) 0.1f, (double) 3.4028235e38f, (double) 1.4e-45f, (double) 16777217.0f, 33.3, 9.95, 0.07,
    };

    /** Double texts written out by hand: the edges of the plain range, whole numbers, and digits to spare. */
    private static final Object[][] WRITTEN_DOUBLES = {
        {0.1, "0.1"}, {1.0, "1.0"}, {-0.0, "-0.0"}, {0.0, "0.0"}, {100.0, "100.0"}, {-2.5, "-2.5"},
        {9999999.0, "9999999.0"}, {1e7, "10000000"}, {1e15, "1000000000000000"}, {9999999999999998.0,
        "9999999999999998"}, {1e16, "1.0E16"}, {1e-7, "0.0000001"}, {9.9e-8, "9.9E-8"}, {2.0e-3, "0.002"},
        {0.000999, "0.000999"}, {1.0 / 3, "0.3333333333333333"}, {0.1 + 0.2, "0.30000000000000004"},
        {(double) 0.1f, "0.10000000149011612"}, {123456789012.345, "123456789012.345"}, {1.005, "1.005"},
        {8.41e21, "8.41E21"}, {(double) Long.MAX_VALUE, "9.223372036854776E18"},
        {Double.MAX_VALUE, "1.7976931348623157E308"}, {Double.MIN_VALUE, "4.9E-324"}, {Double.NaN, "NaN"},
        {Double.POSITIVE_INFINITY, "Infinity"}, {Double.NEGATIVE_INFINITY, "-Infinity"},
    };

    private static void doublesAsWritten() {
        for (Object[] entry : WRITTEN_DOUBLES) {
            String shown = ValueReader.shownDouble((Double) entry[0]);
            if (!entry[1].equals(shown))
                failures.add("double " + entry[0] + ": shown \"" + shown + "\", written \"" + entry[1] + "\"");
        }
    }

    /**
     * Double texts as shownDouble wrote them before short decimals, without an exponent from 1.0E-7 up to
     * below 1.0E16, and beyond as the fewest digits (two at least) that read back as the double, with an
     * exponent: the oracle.
     */
    private static void doublesAsBefore(Random random) {
        List<Double> values = new ArrayList<>();
        for (double value : AWKWARD_DOUBLES)
            values.add(value);
        double[] powers = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
        for (double power : powers) {
            for (long digits = 1; digits <= 5000; digits++)
                values.add(digits / power);
            for (int i = 0; i < 5000; i++)
                values.add((double) (random.nextLong() >>> (11 + random.nextInt(40))) / power);
        }
        for (int i = 0; i < 20000; i++) {
            values.add(Double.longBitsToDouble(random.nextLong()));
            values.add((double) Float.intBitsToFloat(random.nextInt()));
            values.add(random.nextDouble() * Math.pow(10, random.nextInt(30) - 12));
            values.add(Double.parseDouble(Float.toString((float) (random.nextInt(1000000) / 100.0))));
        }
        int failed = 0;
        for (double value : values) {
            for (double signed : new double[] {value, -value}) {
                String shown = ValueReader.shownDouble(signed);
                double magnitude = Math.abs(signed);
                String expected = magnitude >= 1e-7 && magnitude < 1e16 ? formerPlainDouble(signed)
                                                                         : exponentText(signed);
                if (!expected.equals(shown) && failed++ < 20)
                    failures.add("double " + Double.toString(signed) + ": shown \"" + shown + "\", expected \""
                                 + expected + "\"");
            }
        }
    }

    private static String exponentText(double number) {
        if (Double.isNaN(number) || Double.isInfinite(number) || number == 0)
            return Double.toString(number);
        for (int digits = 2;; digits++) {
            BigDecimal rounded = new BigDecimal(number).round(new MathContext(digits, RoundingMode.HALF_EVEN));
            if (rounded.doubleValue() != number)
                continue;
            String unscaled = rounded.unscaledValue().abs().toString().replaceAll("(?<=..)0+$", "");
            int exponent = rounded.precision() - rounded.scale() - 1;
            return (number < 0 ? "-" : "") + unscaled.charAt(0) + "." + unscaled.substring(1) + "E" + exponent;
        }
    }

    /**
     * The plain text by BigDecimal alone: the value rounded to 15, 16, then 17 significant digits, the first
     * that reads back as the double, without trailing zeros; a whole number below 1e7 keeps a ".0".
     */
    private static String formerPlainDouble(double number) {
        if (Double.isNaN(number) || Double.isInfinite(number))
            return Double.toString(number);
        if (number == 0)
            return 1 / number < 0 ? "-0.0" : "0.0";
        BigDecimal exact = new BigDecimal(number);
        BigDecimal shortest = exact.stripTrailingZeros();
        for (int digits = 15; digits <= 17; digits++) {
            BigDecimal rounded = exact.round(new MathContext(digits, RoundingMode.HALF_EVEN));
            if (rounded.doubleValue() == number) {
                shortest = rounded.stripTrailingZeros();
                break;
            }
        }
        String plain = shortest.toPlainString();
        return plain.indexOf('.') < 0 && Math.abs(number) < 1e7 ? plain + ".0" : plain;
    }
}
