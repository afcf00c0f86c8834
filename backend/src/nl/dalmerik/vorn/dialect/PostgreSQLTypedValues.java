package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.values.ResultColumn;

/** PostgreSQL reads typed numbers, the dates and times it writes, and a typed time itself, as literals. */
final class PostgreSQLTypedValues extends TypedValues {
    private static final Pattern OWN_MOMENT =
        Pattern.compile("[+-]?infinity|\\d{4,}-\\d{1,2}-\\d{1,2}(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,9})?)?)?"
                            + "(?:Z|[+-]\\d{2}(?::?\\d{2}){0,2})?(?: BC)?",
                        Pattern.CASE_INSENSITIVE);

    PostgreSQLTypedValues() {
        super(true);
    }

    /**
     * The server reads a typed number itself, as a literal of the column's type: every digit, a negative zero,
     * the words of its floating point and numeric types (NaN, Infinity), and it refuses in its own words what
     * its type takes not.
     */
    @Override
    public void bindTypedNumber(PreparedStatement statement, int index, ResultColumn column, String text)
        throws SQLException {
        statement.setString(index, text.trim());
    }

    /**
     * The server refuses a value its column's type cannot take in words that name no column: the value read
     * as the column's exact type (with its length, precision or domain) fails alike.
     */
    @Override
    public String readAsColumnType(Connection connection, String table, String column) throws SQLException {
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT pg_catalog.format_type(atttypid, atttypmod) FROM pg_catalog.pg_attribute "
                 + "WHERE attrelid = CAST(? AS regclass) AND attname = ? AND NOT attisdropped")) {
            statement.setString(1, table);
            statement.setString(2, column);
            try (ResultSet rows = statement.executeQuery()) {
                return rows.next() ? "SELECT CAST(? AS " + rows.getString(1) + ")" : null;
            }
        }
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
