package nl.dalmerik.vorn.dialect;

import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.time.LocalDateTime;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/** SQLite keeps dates as text: a typed one goes in as the text SQLiteMomentText writes. */
final class SQLiteTypedValues extends TypedValues {
    SQLiteTypedValues() {
        super(false);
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
