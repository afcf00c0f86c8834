package nl.dalmerik.vorn.dialect;

import java.math.BigDecimal;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.time.LocalDateTime;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * SQLite keeps each value as its column's affinity takes it, and dates as text: a typed one goes in as the
 * text SQLiteMomentText writes.
 */
final class SQLiteTypedValues extends TypedValues {
    private static final Pattern WHOLE_NUMBER = Pattern.compile("[+-]?\\d+");

    SQLiteTypedValues() {
        super(false);
    }

    /**
     * A column keeps what it is given by its affinity, whatever type it was declared with: a whole number
     * goes in as an integer, another number as the double it names, and any other text as it was typed,
     * which a column of INTEGER or REAL affinity keeps as text too; a STRICT table's column refuses it in
     * SQLite's own words.
     */
    @Override
    public void bindTypedNumber(PreparedStatement statement, int index, ResultColumn column, String text)
        throws SQLException {
        String trimmed = text.trim();
        if (WHOLE_NUMBER.matcher(trimmed).matches()) {
            try {
                statement.setLong(index, Long.parseLong(trimmed));
                return;
            } catch (NumberFormatException e) {
                // beyond a 64-bit integer: a double, as SQLite reads it
            }
        }
        try {
            new BigDecimal(trimmed);
            statement.setDouble(index, Double.parseDouble(trimmed));
        } catch (NumberFormatException e) {
            statement.setString(index, text);
        }
    }

    @Override
    public void bindTypedMoment(PreparedStatement statement, int index, ResultColumn column, LocalDateTime moment,
                         Object held) throws SQLException {
        statement.setString(index, SQLiteMomentText.text(moment, column.kind, held));
    }

    @Override
    public Object momentParameter(LocalDateTime moment, ValueKind kind) {
        return SQLiteMomentText.text(moment, kind, null);
    }
}
