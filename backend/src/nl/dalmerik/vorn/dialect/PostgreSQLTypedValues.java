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
     * as the column's exact type (with its precision or domain) fails alike. A text longer than a character
     * column takes is cut by such a reading, where a write refuses it unless what is cut is spaces, and is
     * measured instead.
     */
    @Override
    public String readAsColumnType(Connection connection, String table, String column) throws SQLException {
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT pg_catalog.format_type(atttypid, atttypmod), CASE WHEN atttypid IN "
                 + "(CAST('pg_catalog.varchar' AS regtype), CAST('pg_catalog.bpchar' AS regtype)) "
                 + "AND atttypmod >= 4 THEN atttypmod - 4 END FROM pg_catalog.pg_attribute "
                 + "WHERE attrelid = CAST(? AS regclass) AND attname = ? AND NOT attisdropped")) {
            statement.setString(1, table);
            statement.setString(2, column);
            try (ResultSet rows = statement.executeQuery()) {
                if (!rows.next())
                    return null;
                int length = rows.getInt(2);
                String fits = rows.wasNull() ? "" : " AND char_length(rtrim(t, ' ')) <= " + length;
                return "SELECT CAST(t AS " + rows.getString(1) + ") IS NOT NULL" + fits
                    + " FROM (SELECT CAST(? AS text) AS t) AS typed";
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
