package nl.dalmerik.vorn.moment;

import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.format.DateTimeFormatter;
import java.time.format.DateTimeFormatterBuilder;
import java.time.format.ResolverStyle;
import java.time.temporal.ChronoField;
import java.time.temporal.TemporalAccessor;
import java.util.Locale;
import java.util.Map;

/**
 * Reads dates and times the user typed in the pattern the values are shown in (SimpleDateFormat's letters):
 * the whole pattern, or its date part alone for midnight, as rounding at midnight writes it, or the pattern
 * with the fields of a time it lacks, as an editor shows a value the pattern shows part of. A run of "S" is
 * the fraction of the second, as it is written (".5" is half a second). A date before the common era is read
 * as it is shown: the pattern's text and " BC" after it, its year that of its era. Immutable.
 */
public final class DateInput {
    private final DateTimeFormatter full;
    private final DateTimeFormatter date;
    private final DateTimeFormatter time;
    // The same followed by " BC"; null where the pattern writes the era itself.
    private final DateTimeFormatter fullBefore;
    private final DateTimeFormatter dateBefore;
    // The pattern with the fields of a time it lacks, as an editor shows a value whole (WholeMoment); null
    // where that is the pattern itself.
    private final DateInput whole;

    /** Throws IllegalArgumentException for a pattern java.time cannot read. */
    DateInput(String pattern) {
        this(pattern, true);
    }

    private DateInput(String pattern, boolean readsWhole) {
        boolean writesEra = DatePattern.compile(pattern).writesEra();
        this.full = formatter(pattern, false);
        this.fullBefore = writesEra ? null : formatter(pattern, true);
        int blank = pattern.indexOf(' ');
        this.date = blank < 0 ? null : formatter(pattern.substring(0, blank).trim(), false);
        this.dateBefore = blank < 0 || writesEra ? null : formatter(pattern.substring(0, blank).trim(), true);
        this.time = blank < 0 ? null : formatter(pattern.substring(blank + 1).trim(), false);
        String extended = WholeMoment.extended(pattern);
        this.whole = readsWhole && !extended.equals(pattern) ? wholeInput(extended) : null;
    }

    private static DateInput wholeInput(String extended) {
        try {
            return new DateInput(extended, false);
        } catch (IllegalArgumentException e) {
            return null;
        }
    }

    /**
     * The time of day the text names: in the time part of the pattern, as a time column is shown, or in the
     * 24-hour form 11:00, 11:00:00, 11:00:00.5; null when it is neither.
     */
    public LocalTime parseTime(String text) {
        String trimmed = text.trim();
        LocalTime parsed = timeOfPattern(trimmed);
        if (parsed == null && whole != null)
            parsed = whole.timeOfPattern(trimmed);
        return parsed != null ? parsed : isoTime(trimmed);
    }

    private LocalTime timeOfPattern(String text) {
        if (time == null)
            return null;
        try {
            TemporalAccessor parsed = time.parse(text);
            return parsed.isSupported(ChronoField.NANO_OF_DAY) ? LocalTime.from(parsed) : null;
        } catch (java.time.DateTimeException e) {
            return null;
        }
    }

    /** 11:00, 11:00:00 or 11:00:00.5; null for any other text. */
    public static LocalTime isoTime(String text) {
        try {
            return LocalTime.parse(text.trim(), DateTimeFormatter.ISO_LOCAL_TIME);
        } catch (java.time.DateTimeException e) {
            return null;
        }
    }

    /**
     * The moment the text names: in the pattern, its date part alone, or the pattern with the fields of a
     * time it lacks, as an editor shows a value whole; null when it matches none of them.
     */
    public LocalDateTime parse(String text) {
        String trimmed = text.trim();
        LocalDateTime moment = parse(full, date, trimmed);
        if (moment == null && fullBefore != null)
            moment = parse(fullBefore, dateBefore, trimmed);
        return moment != null || whole == null ? moment : whole.parse(trimmed);
    }

    private static LocalDateTime parse(DateTimeFormatter whole, DateTimeFormatter day, String text) {
        LocalDateTime moment = attempt(whole, text);
        if (moment != null || day == null)
            return moment;
        return attempt(day, text);
    }

    private static LocalDateTime attempt(DateTimeFormatter formatter, String text) {
        try {
            TemporalAccessor parsed = formatter.parse(text);
            LocalDate day = parsed.isSupported(ChronoField.EPOCH_DAY) ? LocalDate.from(parsed) : LocalDate.EPOCH;
            LocalTime time = parsed.isSupported(ChronoField.NANO_OF_DAY) ? LocalTime.from(parsed) : LocalTime.MIDNIGHT;
            return LocalDateTime.of(day, time);
        } catch (java.time.DateTimeException e) {
            return null;
        }
    }

    /**
     * SimpleDateFormat's letters as java.time reads them; quoted text stays literal. Before the common era
     * the year is that of the era, which " BC" after the pattern names; the day is then one of the proleptic
     * calendar, 29 February only in a year that has one.
     */
    private static DateTimeFormatter formatter(String pattern, boolean beforeCommonEra) {
        DateTimeFormatterBuilder builder = new DateTimeFormatterBuilder().parseCaseInsensitive();
        StringBuilder plain = new StringBuilder();
        for (int i = 0; i < pattern.length(); i++) {
            char letter = pattern.charAt(i);
            if (letter == 'S') {
                int end = i;
                while (end < pattern.length() && pattern.charAt(end) == 'S')
                    end++;
                flush(builder, plain);
                builder.appendFraction(ChronoField.NANO_OF_SECOND, 1, 9, false);
                i = end - 1;
            } else if (letter == 'y' && !beforeCommonEra) {
                plain.append('u'); // the proleptic year, so no era is needed to resolve it
            } else {
                plain.append(letter);
            }
        }
        flush(builder, plain);
        if (beforeCommonEra)
            builder.appendLiteral(' ').appendText(ChronoField.ERA, Map.of(0L, MomentText.BEFORE_COMMON_ERA.trim()));
        return builder.toFormatter(Locale.getDefault()).withResolverStyle(ResolverStyle.STRICT);
    }

    private static void flush(DateTimeFormatterBuilder builder, StringBuilder plain) {
        if (plain.length() > 0)
            builder.appendPattern(plain.toString());
        plain.setLength(0);
    }
}
