package nl.dalmerik.vorn.moment;

import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.util.Locale;

/**
 * Dates and times as the ISO text databases read themselves ("1582-10-10", "1582-10-10 12:00:00.5",
 * "11:00:00.123456"): the proleptic Gregorian calendar the databases count in, every fraction digit the value
 * has and no more. A java.sql.Date or Timestamp would count days before 1582-10-15 in the Julian calendar
 * and move them by up to ten days.
 */
public final class MomentText {
    private MomentText() {}

    /** The day as 2024-03-31 (a year before 1000 with its leading zeros). */
    public static String date(LocalDate day) {
        return String.format(Locale.ROOT, "%04d-%02d-%02d", day.getYear(), day.getMonthValue(), day.getDayOfMonth());
    }

    /** The date and time as 2024-03-31 02:30:00, with the fraction digits the value has. */
    public static String dateTime(LocalDateTime moment) {
        return date(moment.toLocalDate()) + " " + time(moment.toLocalTime());
    }

    /** The time as 11:00:00, with as many fraction digits as it has (11:00:00.5, 11:00:00.123456). */
    public static String time(LocalTime time) {
        String text = String.format(Locale.ROOT, "%02d:%02d:%02d", time.getHour(), time.getMinute(),
                                    time.getSecond());
        if (time.getNano() == 0)
            return text;
        String fraction = String.format(Locale.ROOT, "%09d", time.getNano());
        int digits = fraction.length();
        while (fraction.charAt(digits - 1) == '0')
            digits--;
        return text + "." + fraction.substring(0, digits);
    }
}
