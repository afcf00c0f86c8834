package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;

/** A statement that answers a single text value. */
public final class TextQuery {
    private TextQuery() {}

    /** Runs the statement; its first row's first value, or null without a row. */
    public static String answer(Connection connection, String sql) throws SQLException {
        try (Statement statement = connection.createStatement(); ResultSet rows = statement.executeQuery(sql)) {
            return rows.next() ? rows.getString(1) : null;
        }
    }
}
