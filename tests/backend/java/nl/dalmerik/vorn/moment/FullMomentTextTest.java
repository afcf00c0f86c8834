package nl.dalmerik.vorn.moment;

import java.sql.Timestamp;
import java.time.Instant;
import java.util.ArrayList;
import java.util.List;
import java.util.TimeZone;

/**
 * A moment written in full in the VM's zone (the moment a connection was made) reads as the same moment
 * written through java.time's rules of that zone, in every pattern: about a change to or from summer time,
 * in zones whose offset has minutes, and in a pattern that names the zone. Built without a server.
 */
public final class FullMomentTextTest {
    private static final String[] ZONES = {
        "Europe/Amsterdam", "America/St_Johns", "Asia/Kathmandu", "Australia/Lord_Howe", "Africa/Casablanca",
        "UTC",
    };
    private static final String[] MOMENTS = {
        "2024-03-31T00:59:59.999Z", "2024-03-31T01:00:00Z", "2024-10-27T00:59:59.5Z", "2024-10-27T01:00:00Z",
        "2024-04-06T15:00:00Z", "2024-11-03T03:30:00Z", "1970-01-01T00:00:00Z", "1999-12-31T23:59:59.999Z",
        "2026-12-15T12:34:56.789Z", "2040-07-01T10:00:00Z",
    };
    private static final String[] PATTERNS = {
        TimestampFormat.DEFAULT_PATTERN, "yyyy-MM-dd HH:mm:ss", "EEE d MMM yyyy h:mm a", "dd-MM-yyyy HH:mm:ss Z",
        "yyyy-MM-dd HH:mm z", "yyyy-MM-dd'T'HH:mm:ssXXX",
    };

    public static void main(String[] args) {
        List<String> failures = new ArrayList<>();
        for (String zone : ZONES) {
            TimeZone.setDefault(TimeZone.getTimeZone(zone));
            for (String pattern : PATTERNS) {
                TimestampFormat written = new TimestampFormat(pattern, true);
                // Writes an instant through java.time's rules of the zone; unrounded, it writes the full pattern.
                TimestampFormat throughRules = new TimestampFormat(pattern, false);
                for (String moment : MOMENTS) {
                    Timestamp value = Timestamp.from(Instant.parse(moment));
                    String shown = written.formatFull(value);
                    String expected = throughRules.format(value.toInstant());
                    if (!expected.equals(shown))
                        failures.add(moment + " in " + zone + " as \"" + pattern + "\": \"" + shown + "\", expected \""
                                     + expected + "\"");
                }
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "full moments as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
