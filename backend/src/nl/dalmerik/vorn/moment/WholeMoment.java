package nl.dalmerik.vorn.moment;

import java.time.Instant;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.ZoneId;

/**
 * The text an editor opens a date or time with where the user's pattern shows only part of it (a date
 * pattern hides the time, a minute pattern the seconds and their fraction): the whole value, written in the
 * pattern extended by the fields of the time it lacks ("dd-MM-yyyy" opens "02-01-2026 10:30:15.125" as
 * "02-01-2026 10:30:15.125"), so that what is typed back is what was seen. The extended pattern is read back
 * as typed text too (DateInput), and a text typed in the short pattern alone still means what it says.
 * Where the shown text already reads back as the value, it is the editor's text as it stands. Safe for any
 * thread.
 */
public final class WholeMoment {
    private static final String HOUR_LETTERS = "HhkK";
    // The fields of a time, each written after the one before it.
    private static final String TIME_LETTERS = "msS";
    private static final String[] TIME_FIELDS = {":mm", ":ss", ".S"};

    private WholeMoment() {}

    /**
     * The pattern with the fields of a time of day it lacks, and the century where it writes a year in two
     * digits: a pattern without an hour gets " HH:mm:ss.S" after it; one with an hour gets the minutes,
     * seconds and fraction it lacks after the last it has (after that field's first run); "yy" becomes
     * "yyyy". A pattern that writes a fraction and whole years is whole already.
     */
    static String extended(String pattern) {
        boolean hour = false;
        int last = -1;
        boolean quoted = false;
        for (int i = 0; i < pattern.length(); i++) {
            char c = pattern.charAt(i);
            if (c == '\'')
                quoted = !quoted;
            else if (!quoted && HOUR_LETTERS.indexOf(c) >= 0)
                hour = true;
            else if (!quoted && TIME_LETTERS.indexOf(c) >= 0)
                last = Math.max(last, TIME_LETTERS.indexOf(c));
        }
        StringBuilder missing = new StringBuilder();
        for (int field = last + 1; hour && field < TIME_FIELDS.length; field++)
            missing.append(TIME_FIELDS[field]);
        String after = last < 0 ? HOUR_LETTERS : String.valueOf(TIME_LETTERS.charAt(last));
        StringBuilder out = new StringBuilder(pattern.length() + 12);
        quoted = false;
        for (int i = 0; i < pattern.length();) {
            char c = pattern.charAt(i);
            int end = i + 1;
            if (c == '\'')
                quoted = !quoted;
            else
                while (!quoted && end < pattern.length() && pattern.charAt(end) == c)
                    end++;
            String run = pattern.substring(i, end);
            out.append(!quoted && run.equals("yy") ? "yyyy" : run);
            if (!quoted && after.indexOf(c) >= 0 && missing.length() > 0) {
                out.append(missing);
                missing.setLength(0);
            }
            i = end;
        }
        if (!hour && last < 0)
            out.append(" HH:mm:ss.S");
        return out.toString();
    }

    /**
     * A date or a date and time as the database wrote it, whole where the format shows part of it; null
     * where the shown text is whole, and for text that names no ordinary date.
     */
    public static String ofDateTime(String raw, TimestampFormat format) {
        MomentFields moment = new MomentFields();
        if (raw == null || !moment.readDateTime(raw))
            return null;
        String shown = format.formatDateTime(moment);
        DateInput input = format.input();
        if (shown == null || (input != null && moment.dateTime().equals(input.parse(shown))))
            return null;
        return changed(shown, format.whole().formatDateTime(moment));
    }

    /** A time of day as the database wrote it, whole where the format shows part of it; null as above. */
    public static String ofTime(String raw, TimestampFormat format) {
        MomentFields moment = new MomentFields();
        if (raw == null || !moment.readTime(raw))
            return null;
        String shown = format.formatTime(moment);
        DateInput input = format.input();
        LocalTime back = shown == null ? null : input == null ? DateInput.isoTime(shown) : input.parseTime(shown);
        if (shown == null || moment.time().equals(back))
            return null;
        // A pattern of dates alone writes no time part: the time in 24-hour form, which is always read.
        String whole = format.whole().formatTime(moment);
        boolean readable = whole != null && moment.time().equals(input == null ? DateInput.isoTime(whole)
                                                                                : input.parseTime(whole));
        return changed(shown, readable ? whole : MomentText.time(moment.time()));
    }

    /** An instant, shown in the VM's time zone, whole where the format shows part of it; null as above. */
    public static String ofInstant(Instant value, TimestampFormat format) {
        String shown = format.format(value);
        DateInput input = format.input();
        LocalDateTime back = shown == null || input == null ? null : input.parse(shown);
        if (shown == null || (back != null && back.atZone(ZoneId.systemDefault()).toInstant().equals(value)))
            return null;
        return changed(shown, format.whole().format(value));
    }

    private static String changed(String shown, String whole) {
        return whole == null || whole.equals(shown) ? null : whole;
    }
}
