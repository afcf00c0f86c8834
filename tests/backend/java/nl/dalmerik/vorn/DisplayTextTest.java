package nl.dalmerik.vorn;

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

/**
 * The text a grid cell shows, built without a server. For the database's text of a date, a timestamp or a
 * time of day: read by hand and written field by field, it must be what java.time reads from that text and
 * the user's pattern writes from java.time's value, for every pattern and awkward value.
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
        String shown = value == null ? null : format.format(value);
        return shown != null ? shown : text;
    }

    private static String timeOracle(TimestampFormat format, String text) {
        LocalTime value = parseTime(text);
        String shown = value == null ? null : format.formatTime(value);
        return shown != null ? shown : text;
    }

    private static LocalDateTime parseDateTime(String text) {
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
}
