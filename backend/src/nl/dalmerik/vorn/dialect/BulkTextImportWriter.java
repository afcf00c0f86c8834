package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.List;

/**
 * A bulk load fed a batch as text, made while the rows are read once, in order: rows of their own are
 * readied and written the same way.
 */
interface BulkTextImportWriter extends ImportWriter {
    @Override
    default void write(Connection connection, List<String[]> rows) throws SQLException {
        readyInPassing(rows).write(connection);
    }

    @Override
    default Readied ready(List<String[]> rows) {
        return readyInPassing(rows);
    }

    @Override
    Readied readyInPassing(List<? extends CharSequence[]> rows);
}
