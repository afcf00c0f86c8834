package nl.dalmerik.vorn.moment;

import java.sql.Timestamp;
import java.time.DateTimeException;
import java.time.Instant;
import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.ZoneId;
import java.time.ZoneOffset;
import java.time.ZonedDateTime;
import java.time.temporal.TemporalAccessor;
import java.util.TimeZone;

/**
 * Writes dates and times with the user's pattern, in SimpleDateFormat's letters, through java.time (see
 * DatePattern). A run of "S" is the fraction of the second (".5" is half a second, as the native side reads
 * it, not 5 milliseconds), written with as many digits as the value needs; and with rounding at midnight a
 * value at exactly 00:00:00 is written with the date part of the pattern only. A value before the common era
 * is written with the year of its era and, where the pattern writes no era, " BC" after it, as the
 * databases write it ("15-03-0044 BC"). Values without a time zone
 * are written as they stand (zone letters show UTC, where no hour is skipped); instants in the VM's time
 * zone. Safe for any thread.
 */
public final class TimestampFormat {
    public static final String DEFAULT_PATTERN = "dd-MM-yyyy HH:mm:ss.S";
    private static final ZoneId NO_ZONE = ZoneId.of("UTC");
    private static final int LONGEST_NATIVE_PATTERN = 0xFFFE / 3;

    private final DatePattern full;
    private final DatePattern date;
    private final DatePattern time;
    private final boolean roundMidnight;
    private final String pattern;
    private final boolean nativeDateTimes;
    private final boolean nativeTimes;
    private final String nativeCode;
    private volatile DateInput input;
    private volatile TimestampFormat whole;

    /** Throws IllegalArgumentException for a pattern SimpleDateFormat does not accept. */
    public TimestampFormat(String pattern, boolean roundMidnight) {
        this.full = DatePattern.compile(pattern);
        int blank = firstBlankOutsideQuotes(pattern);
        this.date = blank < 0 ? full : DatePattern.compile(pattern.substring(0, blank).trim());
        this.time = blank < 0 ? full : DatePattern.compile(pattern.substring(blank + 1).trim());
        this.roundMidnight = roundMidnight;
        this.pattern = pattern;
        // A code takes at most three characters per character of the pattern; one character counts its length.
        boolean codeFits = pattern.length() <= LONGEST_NATIVE_PATTERN;
        this.nativeDateTimes = codeFits && full.writesFields() && (!roundMidnight || date.writesFields());
        this.nativeTimes = codeFits && time.writesFields();
        this.nativeCode = codeOf(nativeDateTimes ? full : null)
                          + codeOf(nativeDateTimes ? (roundMidnight ? date : full) : null)
                          + codeOf(nativeTimes ? time : null);
    }

    public String pattern() {
        return pattern;
    }

    /** Reads typed dates in this pattern; null when java.time cannot read the pattern. */
    public DateInput input() {
        DateInput made = input;
        if (made == null) {
            try {
                made = new DateInput(pattern);
            } catch (IllegalArgumentException e) {
                return null;
            }
            input = made;
        }
        return made;
    }

    /**
     * The same pattern with the fields of a time it lacks (WholeMoment.extended), without rounding at
     * midnight: what an editor shows of a value this pattern shows only part of.
     */
    public TimestampFormat whole() {
        TimestampFormat made = whole;
        if (made == null) {
            String extended = WholeMoment.extended(pattern);
            try {
                made = extended.equals(pattern) && !roundMidnight ? this : new TimestampFormat(extended, false);
            } catch (IllegalArgumentException e) {
                made = new TimestampFormat(pattern, false);
            }
            whole = made;
        }
        return made;
    }

    /** The text of an instant in the VM's time zone; null when it lies outside the years 1 to 9999 of its era. */
    public String format(Instant value) {
        ZonedDateTime moment = ZonedDateTime.ofInstant(value, ZoneId.systemDefault());
        DatePattern pattern = roundedPattern(moment.toLocalTime());
        return inEitherEra(moment.getYear()) ? withEra(written(pattern, moment), pattern, moment.getYear()) : null;
    }

    /** The text of a date and time as it stands; null when it lies outside the years 1 to 9999 of its era. */
    public String formatLocal(LocalDateTime value) {
        DatePattern pattern = roundedPattern(value.toLocalTime());
        return inEitherEra(value.getYear()) ? withEra(local(pattern, value), pattern, value.getYear()) : null;
    }

    /** The text of a time of day, with the time part of the pattern; null when the pattern cannot write it. */
    public String formatLocalTime(LocalTime value) {
        return local(time, value.atDate(LocalDate.EPOCH));
    }

    /**
     * A date or a date and time as the database wrote it (read into the fields), as formatLocal
     * writes it; null where that is null.
     */
    public String formatDateTime(MomentFields value) {
        if (!inRange(value.year))
            return null;
        DatePattern pattern = roundMidnight && value.atMidnight() ? date : full;
        if (!pattern.writesFields())
            return formatLocal(value.dateTime());
        String text = pattern.write(value);
        return value.bc ? text + MomentText.BEFORE_COMMON_ERA : text;
    }

    /**
     * Whether the native side can show dates and dates with a time as formatDateTime does, from the text the
     * database wrote (see nativeCode): every pattern such a value may be written with writes fields only.
     */
    public boolean nativeDateTimes() {
        return nativeDateTimes;
    }

    /** Whether the native side can show times of day as formatTime does (see nativeCode). */
    public boolean nativeTimes() {
        return nativeTimes;
    }

    /**
     * The patterns the native side writes the database's text of dates and times with, where formatDateTime
     * and formatTime would write fields only: the pattern of a date and time, that of one at midnight, and that
     * of a time of day, each a character counting its FieldPattern.code's length plus one and that code, a
     * character 0 alone where the native side gets no such values (nativeDateTimes, nativeTimes).
     */
    public String nativeCode() {
        return nativeCode;
    }

    private static String codeOf(DatePattern pattern) {
        if (pattern == null)
            return String.valueOf((char) 0);
        String code = pattern.fieldsCode();
        return (char) (code.length() + 1) + code;
    }

    /** A time of day as the database wrote it (read into the fields), as formatTime writes it. */
    public String formatTime(MomentFields value) {
        return time.writesFields() ? time.write(value) : formatLocalTime(value.time());
    }

    /**
     * The timestamp as text in the user's pattern, never shortened (for texts such as "connectedSince"); in
     * ISO form where the pattern cannot write it. A pattern that names no zone needs only the zone's offset
     * at that moment, which java.util's zone gives: the SQLite and PostgreSQL drivers read that zone as they
     * connect, whereas java.time's own rules would be read for this text alone, tens of milliseconds of a
     * first connect. The two zones agree on the present, not on every moment (before 1900, and decades ahead
     * in a few zones), so this is for moments such as now; values read from a database go through format.
     */
    public String formatFull(Timestamp value) {
        ZoneId zone = full.needsZone() ? ZoneId.systemDefault() : systemOffset(value.getTime());
        ZonedDateTime moment = ZonedDateTime.ofInstant(value.toInstant(), zone);
        String text = written(full, moment);
        return text != null ? text : moment.toOffsetDateTime().toString();
    }

    private static ZoneOffset systemOffset(long epochMillis) {
        return ZoneOffset.ofTotalSeconds(TimeZone.getDefault().getOffset(epochMillis) / 1000);
    }

    private static boolean inRange(int year) {
        return year >= 1 && year <= 9999;
    }

    /** A proleptic year (1 BC is 0) whose year of its era lies in 1 to 9999. */
    private static boolean inEitherEra(int year) {
        return year >= -9998 && year <= 9999;
    }

    private static String withEra(String text, DatePattern pattern, int prolepticYear) {
        return text == null || prolepticYear > 0 || pattern.writesEra() ? text : text + MomentText.BEFORE_COMMON_ERA;
    }

    private DatePattern roundedPattern(LocalTime value) {
        return roundMidnight && value.equals(LocalTime.MIDNIGHT) ? date : full;
    }

    /** A value without a zone: only a pattern that writes one needs it, and gets UTC. */
    private static String local(DatePattern pattern, LocalDateTime value) {
        return written(pattern, pattern.needsZone() ? value.atZone(NO_ZONE) : value);
    }

    /** Null for a field the value cannot give (the caller then shows the database's own text). */
    private static String written(DatePattern pattern, TemporalAccessor value) {
        StringBuilder text = new StringBuilder(32);
        try {
            pattern.write(value, text);
        } catch (DateTimeException e) {
            return null;
        }
        return text.toString();
    }

    private static int firstBlankOutsideQuotes(String pattern) {
        boolean quoted = false;
        for (int i = 0; i < pattern.length(); i++) {
            char c = pattern.charAt(i);
            if (c == '\'')
                quoted = !quoted;
            else if (c == ' ' && !quoted)
                return i;
        }
        return -1;
    }
}
