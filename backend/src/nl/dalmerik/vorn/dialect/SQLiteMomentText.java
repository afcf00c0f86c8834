package nl.dalmerik.vorn.dialect;

import java.time.LocalDateTime;
import java.time.LocalTime;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * SQLite keeps a date as whatever text it was given. A date typed into a cell is written in the shape of
 * the text the cell held (a day alone, a 'T' or a blank before the time, seconds or not, as many fraction
 * digits, a zone suffix), so that a value keeps the form every other program that reads the file expects;
 * it never drops what was typed, though (a time typed into a day gets one, a finer fraction more digits).
 * Without a held text of that kind, a DATE column gets a day and the others a day and a time to the
 * second.
 */
final class SQLiteMomentText {
    private static final Pattern SHAPE = Pattern.compile(
        "\\d{4}-\\d{2}-\\d{2}(?:([ T])\\d{2}:\\d{2}(:\\d{2}(?:\\.(\\d{1,9}))?)?(Z|[+-]\\d{2}:?\\d{2})?)?");

    private SQLiteMomentText() {}

    static String text(LocalDateTime moment, ValueKind kind, Object held) {
        Matcher shape = held instanceof String ? SHAPE.matcher((String) held) : null;
        boolean known = shape != null && shape.matches();
        LocalTime time = moment.toLocalTime();
        boolean hasTime = (known ? shape.group(1) != null : kind != ValueKind.DATE) || !time.equals(LocalTime.MIDNIGHT);
        String separator = known && shape.group(1) != null ? shape.group(1) : " ";
        int digits = Math.max(known && shape.group(3) != null ? shape.group(3).length() : 0, fractionDigits(time));
        boolean seconds = !known || shape.group(1) == null || shape.group(2) != null || time.getSecond() != 0
            || digits > 0;
        StringBuilder text = new StringBuilder(moment.toLocalDate().toString());
        if (!hasTime)
            return text.toString();
        text.append(separator).append(two(time.getHour())).append(':').append(two(time.getMinute()));
        if (seconds)
            text.append(':').append(two(time.getSecond()));
        if (digits > 0)
            text.append('.').append(String.format("%09d", time.getNano()), 0, digits);
        if (known && shape.group(4) != null)
            text.append(shape.group(4));
        return text.toString();
    }

    /** The fraction digits the time's nanoseconds need, trailing zeros left off. */
    private static int fractionDigits(LocalTime time) {
        int nanos = time.getNano();
        if (nanos == 0)
            return 0;
        int digits = 9;
        while (nanos % 10 == 0) {
            nanos /= 10;
            digits--;
        }
        return digits;
    }

    private static String two(int number) {
        return number < 10 ? "0" + number : Integer.toString(number);
    }
}
