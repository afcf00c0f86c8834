package nl.dalmerik.vorn.transfer;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.errors.BackendException;

/** The sequences an import can take a column's values from, as the dialect lists them. */
public final class ImportSequences {
    private ImportSequences() {}

    public static boolean supported(Dialect dialect) {
        return dialect.catalogue().sequenceListSql() != null;
    }

    /** The sequence names of the schema, read on the session's connection. */
    public static List<String> list(Dialect dialect, Connection connection, String schema)
        throws SQLException, BackendException {
        String sql = dialect.catalogue().sequenceListSql();
        if (sql == null)
            throw new BackendException("This database has no sequences.");
        List<String> names = new ArrayList<>();
        try (PreparedStatement statement = connection.prepareStatement(sql)) {
            statement.setString(1, schema);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    names.add(rows.getString(1));
            }
        }
        return names;
    }
}
