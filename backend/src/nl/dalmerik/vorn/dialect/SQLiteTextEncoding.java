package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * Whether a connection's text is UTF-8. A text value's bytes (the driver's getBytes, the library's blob of it)
 * are in the encoding the database was made with, and only UTF-8 ones may be decoded as the driver's getString
 * decodes its text; a database made in UTF-16 (as sqlite3_open16 makes it) has its text read by getString.
 * The encoding is fixed when a database is made, and attached ones must share it: asked once per connection,
 * at the first text read, so that connecting asks nothing more.
 */
final class SQLiteTextEncoding {
    private static final class Known {
        final Connection connection;
        final boolean utf8;

        Known(Connection connection, boolean utf8) {
            this.connection = connection;
            this.utf8 = utf8;
        }
    }

    private volatile Known known;

    /** Whether the text of the rows' connection is UTF-8; false where that cannot be told. */
    boolean utf8(ResultSet rows) throws SQLException {
        Statement statement = rows.getStatement();
        if (statement == null)
            return false;
        Connection connection = statement.getConnection();
        Known answer = known;
        if (answer == null || answer.connection != connection) {
            answer = new Known(connection, "UTF-8".equalsIgnoreCase(TextQuery.answer(connection, "PRAGMA encoding")));
            known = answer;
        }
        return answer.utf8;
    }
}
