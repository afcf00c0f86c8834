package nl.dalmerik.vorn.dialect;

import java.math.BigDecimal;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.values.ResultColumn;

/** PostgreSQL reads typed numbers, the dates and times it writes, and a typed time itself, as literals. */
final class PostgreSQLTypedValues extends TypedValues {
    private static final Pattern OWN_MOMENT =
        Pattern.compile("[+-]?infinity|\\d{4,}-\\d{1,2}-\\d{1,2}(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,9})?)?)?"
                            + "(?:Z|[+-]\\d{2}(?::?\\d{2}){0,2})?(?: BC)?",
                        Pattern.CASE_INSENSITIVE);
    private static final Pattern NUMBER_WORD = Pattern.compile("NaN|[+-]?(?:Infinity|inf)", Pattern.CASE_INSENSITIVE);

    PostgreSQLTypedValues() {
        super(true);
    }

    /**
     * The server reads a typed number itself, as a literal of the column's type: every digit, a negative zero,
     * and the words of its floating point and numeric types (NaN, Infinity), which it refuses for others.
     */
    @Override
    public boolean bindTypedNumber(PreparedStatement statement, int index, ResultColumn column, String text)
        throws SQLException {
        String trimmed = text.trim();
        if (!NUMBER_WORD.matcher(trimmed).matches()) {
            try {
                new BigDecimal(trimmed);
            } catch (NumberFormatException e) {
                return false;
            }
        }
        statement.setString(index, trimmed);
        return true;
    }

    /**
     * A date or timestamp in the words the server writes it where the user's pattern cannot (an ISO date, one
     * before the common era, infinity), which it checks itself.
     */
    @Override
    public String typedMomentText(String text) {
        String trimmed = text.trim();
        return OWN_MOMENT.matcher(trimmed).matches() ? trimmed : null;
    }

    /** The server reads a typed time itself, as a literal: fractions, 24:00:00 and a zone's offset too. */
    @Override
    public void bindTypedTime(PreparedStatement statement, int index, String time) throws SQLException {
        statement.setString(index, time);
    }

    @Override
    public String typedTimeText(String text) {
        return text;
    }
}
