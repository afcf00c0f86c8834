package nl.dalmerik.vorn.moment;

import java.time.Instant;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.ZoneId;
import java.util.ArrayList;
import java.util.List;
import java.util.TimeZone;

/**
 * What an editor opens a date or time with, in many patterns: the shown text where it is whole, else the
 * value in the pattern extended by the time fields and the century it lacks; either reads back as the value itself (dates,
 * dates before the Gregorian reform and the common era, times of day, instants in zones with summer time).
 * Built without a server.
 */
public final class WholeMomentTextTest {
    private static final String[] PATTERNS = {
        "dd-MM-yyyy", "dd-MM-yyyy HH:mm", "dd-MM-yyyy HH:mm:ss", TimestampFormat.DEFAULT_PATTERN,
        "EEE d MMM yyyy h:mm a", "yyyy-MM-dd'T'HH:mm", "dd.MM.yyyy 'um' HH 'Uhr'", "MM/dd/yy HH:mm",
    };
    private static final String[] MOMENTS = {
        "2026-01-02 10:30:15.125", "2026-01-02 00:00:00", "2026-01-02 00:00:00.000001", "1500-03-10 23:59:59.999999999",
        "0044-03-15 12:00:00.5 BC", "9999-12-31 23:59:59",
    };
    private static final String[] TIMES = {"10:30:15.123456", "00:00:00", "23:59:00", "13:05:07.5"};
    private static final String[] INSTANTS = {"2026-01-02T10:30:15.125Z", "2024-10-27T00:30:00Z", "1500-03-10T12:00:00Z"};
    private static final String[] ZONES = {"UTC", "Europe/Amsterdam", "Asia/Kathmandu"};

    public static void main(String[] args) {
        List<String> failures = new ArrayList<>();
        // The pattern's form of a few, as the editor opens them.
        expect(failures, WholeMoment.extended("dd-MM-yyyy"), "dd-MM-yyyy HH:mm:ss.S");
        expect(failures, WholeMoment.extended("dd-MM-yyyy HH:mm"), "dd-MM-yyyy HH:mm:ss.S");
        expect(failures, WholeMoment.extended("EEE d MMM yyyy h:mm a"), "EEE d MMM yyyy h:mm:ss.S a");
        expect(failures, WholeMoment.extended("dd.MM.yyyy 'um' HH 'Uhr'"), "dd.MM.yyyy 'um' HH:mm:ss.S 'Uhr'");
        expect(failures, WholeMoment.extended("'mm' dd-MM-yyyy"), "'mm' dd-MM-yyyy HH:mm:ss.S");
        expect(failures, WholeMoment.extended("MM/dd/yy HH:mm"), "MM/dd/yyyy HH:mm:ss.S");
        expect(failures, WholeMoment.extended(TimestampFormat.DEFAULT_PATTERN), TimestampFormat.DEFAULT_PATTERN);
        TimestampFormat days = new TimestampFormat("dd-MM-yyyy", true);
        expect(failures, WholeMoment.ofDateTime("2026-01-02 10:30:15.125", days), "02-01-2026 10:30:15.125");
        expect(failures, WholeMoment.ofDateTime("0044-03-15 12:00:00.5 BC", days), "15-03-0044 12:00:00.5 BC");
        expect(failures, WholeMoment.ofDateTime("2026-01-02 00:00:00", days), null);
        expect(failures, WholeMoment.ofTime("10:30:15.123456", new TimestampFormat("dd-MM-yyyy HH:mm", true)),
               "10:30:15.123456");
        for (String pattern : PATTERNS) {
            for (boolean roundMidnight : new boolean[] {true, false}) {
                TimestampFormat format = new TimestampFormat(pattern, roundMidnight);
                DateInput input = format.input();
                String where = " in \"" + pattern + "\"" + (roundMidnight ? " rounded" : "");
                for (String raw : MOMENTS) {
                    MomentFields fields = new MomentFields();
                    fields.readDateTime(raw);
                    String whole = WholeMoment.ofDateTime(raw, format);
                    String opened = whole != null ? whole : format.formatDateTime(fields);
                    LocalDateTime back = input.parse(opened);
                    if (!fields.dateTime().equals(back))
                        failures.add(raw + where + " opens \"" + opened + "\", read back as " + back);
                }
                for (String raw : TIMES) {
                    MomentFields fields = new MomentFields();
                    fields.readTime(raw);
                    String whole = WholeMoment.ofTime(raw, format);
                    String opened = whole != null ? whole : format.formatTime(fields);
                    LocalTime back = input.parseTime(opened);
                    if (!fields.time().equals(back))
                        failures.add(raw + where + " opens \"" + opened + "\", read back as " + back);
                }
                for (String zone : ZONES) {
                    TimeZone.setDefault(TimeZone.getTimeZone(zone));
                    for (String moment : INSTANTS) {
                        Instant value = Instant.parse(moment);
                        String whole = WholeMoment.ofInstant(value, format);
                        String opened = whole != null ? whole : format.format(value);
                        LocalDateTime back = input.parse(opened);
                        Instant instant = back == null ? null : back.atZone(ZoneId.systemDefault()).toInstant();
                        if (!value.equals(instant))
                            failures.add(moment + " in " + zone + where + " opens \"" + opened + "\", read back as "
                                         + instant);
                    }
                }
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "whole moments as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void expect(List<String> failures, String actual, String expected) {
        if (expected == null ? actual != null : !expected.equals(actual))
            failures.add("\"" + actual + "\", expected \"" + expected + "\"");
    }
}
