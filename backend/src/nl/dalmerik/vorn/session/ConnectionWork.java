package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * Work on the session's connection, run under its lock. Besides database errors it may throw one checked
 * exception of its own (E), which passes through unchanged.
 */
public interface ConnectionWork<T, E extends Exception> {
    T run(Connection connection) throws SQLException, BackendException, E;
}
