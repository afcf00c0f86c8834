package nl.dalmerik.vorn.transfer;

import java.math.BigDecimal;
import java.sql.PreparedStatement;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.Types;
import java.time.DateTimeException;
import java.time.LocalDate;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.OffsetDateTime;
import java.time.ZoneOffset;
import java.util.Locale;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.ImportTargetColumn;
import nl.dalmerik.vorn.rows.ExactValues;
import nl.dalmerik.vorn.values.TextWindow;
import nl.dalmerik.vorn.values.UnpairedSurrogate;

/**
 * Imported values on their way into a column. They come as text: numbers with "." as decimal separator,
 * dates and times in ISO 8601 order ("2024-03-01", "2024-03-01 10:20:30.123456", an offset such as
 * "+01:00" for a zoned value, "13:45:30"), binary values as "\x" and hexadecimal digits, anything else as
 * it is. A date or time column takes only those shapes: any other text (a day and month in either order,
 * a month name) could be read by the database in a way nobody chose, so its row is refused with the text.
 */
public final class ImportValues {
    /**
     * Marks a text a date or time column refuses, in front of the text, on its way to the writers: the bulk
     * loaders fail on it (no database reads it as a date), and the row-by-row writer then refuses its row
     * with the text (bind). The character is no character a text holds.
     */
    private static final char REFUSED = '\uFFFF';

    private ImportValues() {}

    /** The value type code of a column: "N" number, "D" date or time, "S" anything else. */
    public static char typeCode(int sqlType) {
        switch (sqlType) {
        case Types.TINYINT:
        case Types.SMALLINT:
        case Types.INTEGER:
        case Types.BIGINT:
        case Types.REAL:
        case Types.FLOAT:
        case Types.DOUBLE:
        case Types.NUMERIC:
        case Types.DECIMAL:
            return 'N';
        case Types.DATE:
        case Types.TIME:
        case Types.TIME_WITH_TIMEZONE:
        case Types.TIMESTAMP:
        case Types.TIMESTAMP_WITH_TIMEZONE:
            return 'D';
        default:
            return 'S';
        }
    }

    /**
     * The type of a result column as an import treats it, given the type its table declares it with (the
     * dialect's declaredType). SQLite keeps dates and times as text and its driver knows only some of their
     * names (TIME it calls a number, DATETIME a date): there the name the column was declared with says what
     * it holds. A column declared without a type, which the driver calls one of numbers, takes each value as
     * given: it holds text ("007" stays "007" and a quoted empty field the empty text, as sqlite3's own
     * import keeps them).
     */
    public static int columnType(ResultSetMetaData meta, int column, String declaredType, boolean typesOfValues)
        throws SQLException {
        int reported = meta.getColumnType(column);
        if (!typesOfValues)
            return reported;
        String declared = declaredType == null ? "" : declaredType.trim().toUpperCase(Locale.ROOT);
        if (declared.isEmpty())
            return Types.VARCHAR;
        if (declared.contains("DATETIME") || declared.startsWith("TIMESTAMP"))
            return Types.TIMESTAMP;
        if (declared.startsWith("TIME"))
            return Types.TIME;
        if (declared.startsWith("DATE"))
            return Types.DATE;
        return reported;
    }

    public static boolean isNumber(String typeCode) {
        return "N".equals(typeCode);
    }

    /**
     * The text as a loader reads it for a column of the type (one that holds no text when emptyIsNull); for
     * a date or time column, a text of no ISO shape, or without the date or time the column holds, marked
     * as refused. A timestamp stays whole: the loaders take the part a date or time column holds; where
     * the database keeps dates as text (storesMomentText) the text is the one it stores (canonicalText),
     * read from the moment once. Chosen once for a run: a million rows then make no choices per value, and
     * each kind of value is compiled on its own.
     */
    public static TextRule textRule(int sqlType, boolean emptyIsNull, boolean storesMomentText) {
        char type = typeCode(sqlType);
        // An empty field is no number, no date and no value of any other type that holds no text: NULL,
        // however it was written.
        if (type == 'D')
            return new MomentRule(sqlType, storesMomentText);
        if (type == 'N' || isTruth(sqlType))
            return new TruthRule(type == 'N' || emptyIsNull);
        return new PlainRule(emptyIsNull);
    }

    /** The text a loader reads for one column's given value (null for NULL). */
    public abstract static class TextRule {
        public abstract String text(String value);

        /**
         * The same for a value seen in place (a TextWindow the caller moves on): the value itself where the
         * loader reads it as given, so that most values are never copied into a String of their own.
         */
        public CharSequence text(CharSequence value) {
            return value == null ? null : text(value.toString());
        }

        static boolean blank(String text) {
            return text.trim().isEmpty();
        }
    }

    private static final class PlainRule extends TextRule {
        private final boolean blankIsNull;

        PlainRule(boolean blankIsNull) {
            this.blankIsNull = blankIsNull;
        }

        @Override
        public String text(String value) {
            return value == null || blankIsNull && blank(value) ? null : value;
        }

        @Override
        public CharSequence text(CharSequence value) {
            return value == null || blankIsNull && TextWindow.blank(value) ? null : value;
        }
    }

    /**
     * A truth value as a sheet shows it is 1 or 0 to a column of numbers or truth values (never a text a
     * loader would read as 0).
     */
    private static final class TruthRule extends TextRule {
        private final boolean blankIsNull;

        TruthRule(boolean blankIsNull) {
            this.blankIsNull = blankIsNull;
        }

        @Override
        public String text(String value) {
            if (value == null || blankIsNull && blank(value))
                return null;
            String truth = value.trim();
            if (truth.equalsIgnoreCase("true"))
                return "1";
            if (truth.equalsIgnoreCase("false"))
                return "0";
            return value;
        }

        @Override
        public CharSequence text(CharSequence value) {
            if (value == null || blankIsNull && TextWindow.blank(value))
                return null;
            // Only a value that starts with a letter can be a truth word: a number is read as given.
            int first = 0;
            while (first < value.length() && value.charAt(first) <= ' ')
                first++;
            if (first < value.length() && value.charAt(first) >= '0' && value.charAt(first) <= '9')
                return value;
            return text(value.toString());
        }
    }

    private static final class MomentRule extends TextRule {
        private final int sqlType;
        private final boolean storesText;

        MomentRule(int sqlType, boolean storesText) {
            this.sqlType = sqlType;
            this.storesText = storesText;
        }

        @Override
        public String text(String value) {
            if (value == null || blank(value))
                return null;
            // Most dates and timestamps are stored as written: told without making a Moment.
            if (storesText && Moment.storedAsWritten(value, sqlType))
                return value;
            Moment moment = Moment.read(value);
            if (moment == null || !moment.fits(sqlType))
                return REFUSED + value;
            return storesText ? canonicalText(moment, sqlType) : value;
        }

        @Override
        public CharSequence text(CharSequence value) {
            if (value == null || TextWindow.blank(value))
                return null;
            // A date, or a date and a time of day, goes to the loader as written: read in place.
            if (!storesText && Moment.isPlain(value, sqlType))
                return value;
            return text(value.toString());
        }
    }

    /** The literal of a number, or null when the text is no number. */
    public static String numberLiteral(String value) {
        try {
            return new BigDecimal(value.trim()).toString();
        } catch (NumberFormatException e) {
            return null;
        }
    }

    /**
     * How the values of a column of the given type are bound, decided once for a run: a million rows then
     * make no choices per value, and each kind of value is compiled on its own.
     */
    static Binder binder(int sqlType, Dialect dialect) {
        boolean typesOfValues = dialect.transfers().typesBelongToValues();
        int nullType = typesOfValues ? Types.NULL : sqlType;
        switch (typeCode(sqlType)) {
        case 'N':
            return new NumberBinder(nullType, sqlType, typesOfValues);
        case 'D':
            // A database that keeps dates as text takes the text its TextRule made.
            return typesOfValues ? new TextBinder(nullType)
                                 : new MomentBinder(nullType, sqlType, dialect.transfers().readsMomentText());
        default:
            boolean plainText = !ImportTargetColumn.isBinary(sqlType)
                                && !(isTruth(sqlType) && dialect.transfers().booleansAreNumbers())
                                && !(sqlType == Types.OTHER && !typesOfValues);
            return plainText ? new TextBinder(nullType) : new OtherBinder(nullType, sqlType, dialect, typesOfValues);
        }
    }

    /**
     * Binds a value text (as its TextRule gives it) to a parameter of its column's type; SQLite keeps dates as
     * their text. A text holding half a character (UnpairedSurrogate) refuses its row.
     */
    abstract static class Binder {
        private final int nullType;

        Binder(int nullType) {
            this.nullType = nullType;
        }

        final void bind(PreparedStatement statement, int index, String text) throws SQLException {
            if (text == null) {
                statement.setNull(index, nullType);
                return;
            }
            boolean refused = !text.isEmpty() && text.charAt(0) == REFUSED;
            int half = UnpairedSurrogate.indexIn(refused ? text.substring(1) : text);
            if (half >= 0)
                throw new SQLException("The value holds " + UnpairedSurrogate.at(half) + "; the row was not "
                                           + "written: " + UnpairedSurrogate.CONSEQUENCE,
                                       "22021");
            if (refused)
                throw new SQLException("\"" + text.substring(1) + "\" is no date or time that can be read without "
                                           + "guessing: choose the column's date format, or write it as 2024-03-31, "
                                           + "2024-03-31 13:45:30 or 13:45:30.",
                                       "22007");
            bindValue(statement, index, text);
        }

        /**
         * The same for a value seen in place (a TextWindow the caller moves on): a binder that reads such a
         * value itself binds it without a String of its own; others take it as its String.
         */
        void bind(PreparedStatement statement, int index, CharSequence text) throws SQLException {
            bind(statement, index, text == null ? null : text.toString());
        }

        /** Binds a text that is a value of the column's type. */
        abstract void bindValue(PreparedStatement statement, int index, String text) throws SQLException;
    }

    private static final class NumberBinder extends Binder {
        private final int sqlType;
        private final boolean typesOfValues;

        NumberBinder(int nullType, int sqlType, boolean typesOfValues) {
            super(nullType);
            this.sqlType = sqlType;
            this.typesOfValues = typesOfValues;
        }

        @Override
        void bindValue(PreparedStatement statement, int index, String text) throws SQLException {
            bindNumber(statement, index, text, sqlType, typesOfValues);
        }

        /** A plain number, most of an import's, is bound as read in place (bindPlainNumber). */
        @Override
        void bind(PreparedStatement statement, int index, CharSequence text) throws SQLException {
            if (text == null || !bindPlainNumber(statement, index, text, sqlType, typesOfValues))
                super.bind(statement, index, text);
        }
    }

    private static final class MomentBinder extends Binder {
        private final int sqlType;
        private final boolean readsText;

        MomentBinder(int nullType, int sqlType, boolean readsText) {
            super(nullType);
            this.sqlType = sqlType;
            this.readsText = readsText;
        }

        @Override
        void bindValue(PreparedStatement statement, int index, String text) throws SQLException {
            bindMoment(statement, index, text, sqlType, readsText);
        }
    }

    private static final class TextBinder extends Binder {
        TextBinder(int nullType) {
            super(nullType);
        }

        @Override
        void bindValue(PreparedStatement statement, int index, String text) throws SQLException {
            statement.setString(index, text);
        }
    }

    /** Binary values, truth values a database keeps as numbers, and the types only the database reads. */
    private static final class OtherBinder extends Binder {
        private final int sqlType;
        private final Dialect dialect;
        private final boolean typesOfValues;

        OtherBinder(int nullType, int sqlType, Dialect dialect, boolean typesOfValues) {
            super(nullType);
            this.sqlType = sqlType;
            this.dialect = dialect;
            this.typesOfValues = typesOfValues;
        }

        @Override
        void bindValue(PreparedStatement statement, int index, String text) throws SQLException {
            if (ImportTargetColumn.isBinary(sqlType)) {
                byte[] bytes = ExactValues.bytesOfHex(text);
                if (bytes != null) {
                    statement.setBytes(index, bytes);
                    return;
                }
            }
            // A database whose truth values are numbers takes them as numbers also in a BIT column,
            // which reads a text as its characters' bits.
            if (isTruth(sqlType) && dialect.transfers().booleansAreNumbers() && plainNumberPoint(text) == text.length()) {
                statement.setLong(index, Long.parseLong(text));
                return;
            }
            if (sqlType == Types.OTHER && !typesOfValues) {
                statement.setObject(index, text, Types.OTHER);
                return;
            }
            statement.setString(index, text);
        }
    }

    /**
     * The text a database that keeps dates as text stores for a date, time or timestamp column: what the
     * value says of the part the column holds, in the form its own date functions read and a comparison
     * with the value as text finds ("2024-03-01" for a date at midnight, "13:45:30" for a time written
     * with a day, no fraction of zeros). Nothing else is rewritten: a date column keeps a time of day
     * other than midnight, and texts that are no plain moment (BC, infinity) stay as they are.
     */
    static String canonicalText(Moment moment, int sqlType) {
        String text = moment.text;
        if (moment.bc || moment.infinite)
            return text;
        boolean time = sqlType == Types.TIME || sqlType == Types.TIME_WITH_TIMEZONE;
        if (!moment.hasTime())
            return text;
        String offset = moment.offset == null ? "" : moment.offset;
        String clock = withoutZeroFraction(moment.timePart());
        if (time)
            return clock + offset;
        if (sqlType == Types.DATE && moment.hasDate() && offset.isEmpty() && clock.matches("00:00(:00)?"))
            return moment.datePart();
        if (clock.length() == moment.timePart().length())
            return text;
        return text.substring(0, text.length() - moment.timePart().length() - offset.length()) + clock + offset;
    }

    /** "13:45:30.000" is "13:45:30"; any other fraction stays as written. */
    private static String withoutZeroFraction(String clock) {
        int point = clock.indexOf('.');
        if (point < 0)
            return clock;
        for (int i = point + 1; i < clock.length(); i++) {
            if (clock.charAt(i) != '0')
                return clock;
        }
        return clock.substring(0, point);
    }

    static boolean isTruth(int sqlType) {
        return sqlType == Types.BIT || sqlType == Types.BOOLEAN;
    }

    private static void bindNumber(PreparedStatement statement, int index, String text, int sqlType,
                                   boolean typesOfValues) throws SQLException {
        if (bindPlainNumber(statement, index, text, sqlType, typesOfValues))
            return;
        BigDecimal number;
        try {
            number = new BigDecimal(text.trim());
        } catch (NumberFormatException e) {
            // SQLite's driver calls a column without a declared type, or of a type of the user's own,
            // NUMERIC; SQLite keeps a text that is no number in such a column as text.
            if (typesOfValues && sqlType == Types.NUMERIC) {
                statement.setString(index, text);
                return;
            }
            throw new SQLException("'" + text + "' is not a number.", "22018");
        }
        if (sqlType == Types.REAL || sqlType == Types.FLOAT || sqlType == Types.DOUBLE) {
            // A double's text is its shortest exact form: the double it names is the value, beyond the range
            // of any decimal type the driver might send it as.
            statement.setDouble(index, number.doubleValue());
        } else if (!typesOfValues) {
            statement.setBigDecimal(index, number);
        } else if (number.scale() <= 0 && number.compareTo(BigDecimal.valueOf(Long.MIN_VALUE)) >= 0
                   && number.compareTo(BigDecimal.valueOf(Long.MAX_VALUE)) <= 0) {
            statement.setLong(index, number.longValueExact());
        } else {
            statement.setDouble(index, number.doubleValue());
        }
    }

    /**
     * Binds a plain number (plainNumberPoint) as a long or a double where the database keeps numbers so, or
     * the column is of floating point; answers whether it did. Most numbers of an import are plain digits:
     * read without a BigDecimal, to the same value.
     */
    private static boolean bindPlainNumber(PreparedStatement statement, int index, CharSequence text, int sqlType,
                                           boolean typesOfValues) throws SQLException {
        boolean floating = sqlType == Types.REAL || sqlType == Types.FLOAT || sqlType == Types.DOUBLE;
        if (!typesOfValues && !floating)
            return false;
        int point = plainNumberPoint(text);
        if (point == text.length() && !floating)
            statement.setLong(index, Long.parseLong(text, 0, point, 10));
        else if (point >= 0)
            statement.setDouble(index, plainDouble(text, point));
        return point >= 0;
    }

    /**
     * For a plain number ("-123", "12.50": digits, at most one point with digits on both sides, a minus in
     * front, up to 18 digits, so that it fits a long without its point) the index of its point, or its
     * length when it has none; -1 for any other text.
     */
    static int plainNumberPoint(CharSequence text) {
        int length = text.length();
        int start = length > 0 && text.charAt(0) == '-' ? 1 : 0;
        int point = length;
        if (length - start < 1 || length - start > 19)
            return -1;
        for (int i = start; i < length; i++) {
            char c = text.charAt(i);
            if (c == '.' && point == length && i > start && i < length - 1)
                point = i;
            else if (c < '0' || c > '9')
                return -1;
        }
        return point == length && length - start > 18 ? -1 : point;
    }

    /** Powers of ten a double holds exactly. */
    private static final double[] EXACT_POWERS_OF_TEN = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

    /**
     * The double of a plain number with its point at the index given (plainNumberPoint: its length where it has
     * none), the same as Double.parseDouble's. Up to 15 digits both the digits as a whole number and the power
     * of ten of the fraction are exact doubles, so their quotient is rounded once, to the double nearest the
     * text's value; longer numbers are left to parseDouble.
     */
    static double plainDouble(CharSequence text, int point) {
        int start = text.charAt(0) == '-' ? 1 : 0;
        int length = text.length();
        int fractionDigits = point < length ? length - point - 1 : 0;
        if (point - start + fractionDigits > 15)
            return Double.parseDouble(text.toString());
        long digits = 0;
        for (int i = start; i < length; i++) {
            if (i != point)
                digits = digits * 10 + (text.charAt(i) - '0');
        }
        double value = digits / EXACT_POWERS_OF_TEN[fractionDigits];
        return start == 1 ? -value : value;
    }

    /**
     * The part of a date, time or timestamp text (as its TextRule passes it) that the column holds. A database
     * that reads the ISO text itself (Transfers.readsMomentText) gets the text; others get the java.time
     * value it names, or the text where java.time holds none (durations, "24:00:00", zero dates, "infinity").
     */
    private static void bindMoment(PreparedStatement statement, int index, String text, int sqlType,
                                   boolean readsText) throws SQLException {
        Moment moment = Moment.read(text);
        boolean date = sqlType == Types.DATE;
        boolean time = sqlType == Types.TIME || sqlType == Types.TIME_WITH_TIMEZONE;
        String part = date && moment.hasTime() ? moment.datePart()
                      : time && moment.hasDate() ? moment.timePart()
                                                 : text;
        if (moment.bc || moment.infinite || readsText) {
            statement.setString(index, part);
            return;
        }
        try {
            Object value;
            if (time || !moment.hasDate())
                value = LocalTime.parse(moment.timePart());
            else if (date || !moment.hasTime())
                value = LocalDate.parse(moment.datePart());
            else if (moment.offset == null)
                value = LocalDateTime.parse(moment.datePart() + "T" + moment.timePart());
            else
                value = OffsetDateTime.of(LocalDateTime.parse(moment.datePart() + "T" + moment.timePart()),
                                          ZoneOffset.of(moment.offset));
            statement.setObject(index, value);
        } catch (DateTimeException e) {
            statement.setString(index, part);
        }
    }

    /**
     * A date, a time, or a date and time in ISO 8601 order: a year of four or more digits, month and day;
     * hours, minutes, optional seconds and up to nine fraction digits (a time alone may have up to three
     * digits of hours and a minus, as durations do); "T" or a blank between date and time; an optional
     * offset ("Z", "+01", "+0100", "+01:00", "+00:19:32"); an optional " BC"; or "infinity". Read by hand:
     * an import may hold a million of them.
     */
    static final class Moment {
        final String text;
        /** Where the date ends and the time begins and ends (-1 for none). */
        private final int dateEnd;
        private final int timeStart;
        private final int timeEnd;
        final String offset;
        /** A date before the common era ("0044-03-15 BC"), and "infinity": texts for the database itself. */
        final boolean bc;
        final boolean infinite;

        private Moment(String text, int dateEnd, int timeStart, int timeEnd, String offset, boolean bc,
                       boolean infinite) {
            this.text = text;
            this.dateEnd = dateEnd;
            this.timeStart = timeStart;
            this.timeEnd = timeEnd;
            this.offset = offset;
            this.bc = bc;
            this.infinite = infinite;
        }

        boolean hasDate() {
            return dateEnd > 0;
        }

        boolean hasTime() {
            return timeStart >= 0;
        }

        /** Whether it has what a column of the type holds: a date, or a time of day. */
        boolean fits(int sqlType) {
            if (sqlType == Types.TIME || sqlType == Types.TIME_WITH_TIMEZONE)
                return hasTime();
            return hasDate();
        }

        String datePart() {
            return bc ? text.substring(0, dateEnd) + " BC" : text.substring(0, dateEnd);
        }

        String timePart() {
            return text.substring(timeStart, timeEnd);
        }

        /** The moment the text names; null for any other text. */
        static Moment read(String text) {
            if (text.equalsIgnoreCase("infinity") || text.equalsIgnoreCase("-infinity"))
                return new Moment(text, text.length(), -1, -1, null, false, true);
            int length = text.length();
            boolean bc = text.endsWith(" BC");
            if (bc)
                length -= 3;
            int dateEnd = date(text, length);
            int timeStart = -1;
            int timeEnd = -1;
            if (dateEnd > 0 && dateEnd < length) {
                char between = text.charAt(dateEnd);
                if (between != ' ' && between != 'T')
                    return null;
                timeStart = dateEnd + 1;
                timeEnd = time(text, timeStart, length, false);
            } else if (dateEnd < 0 && !bc) {
                timeStart = 0;
                timeEnd = time(text, 0, length, true);
            }
            if (timeStart >= 0 && timeEnd < 0)
                return null;
            int end = timeEnd >= 0 ? timeEnd : dateEnd;
            String offset = null;
            if (end < length) {
                if (timeStart < 0 || !isOffset(text, end, length))
                    return null;
                offset = text.substring(end, length);
            }
            return new Moment(text, dateEnd, timeStart, timeEnd, offset, bc, false);
        }

        /**
         * Whether the text is a date, or a date and a time of day (no offset, no era), that a column of the
         * type holds: the shapes read takes as they are, told without making a Moment.
         */
        static boolean isPlain(CharSequence text, int sqlType) {
            int length = text.length();
            int dateEnd = date(text, length);
            if (dateEnd < 0)
                return false;
            if (dateEnd == length)
                return sqlType != Types.TIME && sqlType != Types.TIME_WITH_TIMEZONE;
            char between = text.charAt(dateEnd);
            return (between == ' ' || between == 'T') && time(text, dateEnd + 1, length, false) == length;
        }

        /**
         * Whether the text is a plain moment (isPlain) that canonicalText leaves as it is: a date alone in
         * any but a time column, or a date and time in a timestamp column without a fraction of zeros.
         */
        static boolean storedAsWritten(String text, int sqlType) {
            if (sqlType == Types.TIME || sqlType == Types.TIME_WITH_TIMEZONE || !isPlain(text, sqlType))
                return false;
            int length = text.length();
            if (date(text, length) == length)
                return true;
            if (sqlType == Types.DATE)
                return false;
            int point = text.lastIndexOf('.');
            if (point < 0)
                return true;
            for (int i = point + 1; i < length; i++) {
                if (text.charAt(i) != '0')
                    return true;
            }
            return false;
        }

        /** The end of "yyyy-MM-dd" at the start of the text (more year digits and a sign allowed); -1 for none. */
        private static int date(CharSequence text, int length) {
            int at = length > 0 && (text.charAt(0) == '-' || text.charAt(0) == '+') ? 1 : 0;
            int year = digitsFrom(text, at, length);
            if (year - at < 4 || year >= length || text.charAt(year) != '-')
                return -1;
            if (digitsFrom(text, year + 1, length) != year + 3 || year + 3 >= length || text.charAt(year + 3) != '-')
                return -1;
            int day = digitsFrom(text, year + 4, length);
            return day == year + 6 ? day : -1;
        }

        /**
         * The end of "HH:mm[:ss[.fraction]]" from start; -1 for none. A duration may have 1 to 3 hour digits
         * and a minus.
         */
        private static int time(CharSequence text, int start, int length, boolean duration) {
            int at = duration && start < length && text.charAt(start) == '-' ? start + 1 : start;
            int hours = digitsFrom(text, at, length);
            if (duration ? hours - at < 1 || hours - at > 3 : hours - at != 2)
                return -1;
            if (hours >= length || text.charAt(hours) != ':' || digitsFrom(text, hours + 1, length) != hours + 3)
                return -1;
            int end = hours + 3;
            if (end < length && text.charAt(end) == ':') {
                if (digitsFrom(text, end + 1, length) != end + 3)
                    return -1;
                end += 3;
                if (end < length && text.charAt(end) == '.') {
                    int fraction = digitsFrom(text, end + 1, length);
                    if (fraction - end - 1 < 1 || fraction - end - 1 > 9)
                        return -1;
                    end = fraction;
                }
            }
            return end;
        }

        private static boolean isOffset(String text, int at, int length) {
            if (at + 1 == length && text.charAt(at) == 'Z')
                return true;
            char sign = text.charAt(at);
            if ((sign != '+' && sign != '-') || digitsFrom(text, at + 1, length) < at + 3)
                return false;
            String rest = text.substring(at + 1, length);
            return rest.matches("\\d{2}(:?\\d{2}(:\\d{2})?)?");
        }

        private static int digitsFrom(CharSequence text, int at, int length) {
            while (at < length && text.charAt(at) >= '0' && text.charAt(at) <= '9')
                at++;
            return at;
        }
    }
}
