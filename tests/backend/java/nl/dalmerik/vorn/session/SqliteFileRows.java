package nl.dalmerik.vorn.session;

import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;

/** What a SQLite file holds, read on a connection of the test's own beside the session's. */
final class SqliteFileRows {
    private SqliteFileRows() {}

    /** The rows the table holds now, as committed. */
    static int count(Path file, String table) throws SQLException {
        try (Connection check = DriverManager.getConnection("jdbc:sqlite:" + file);
             Statement statement = check.createStatement();
             ResultSet rows = statement.executeQuery("SELECT count(*) FROM " + table)) {
            rows.next();
            return rows.getInt(1);
        }
    }
}
