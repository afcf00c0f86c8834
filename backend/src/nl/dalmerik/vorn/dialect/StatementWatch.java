package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;
import java.sql.Statement;

/**
 * Watches the statement that runs on a session's connection, so that a cancel reaches it: work that runs
 * a statement of its own marks its start and its end.
 */
public interface StatementWatch {
    /** Marks the start of a statement that a cancel may stop; fails at once when a cancel came first. */
    void startStatement(Statement statement) throws SQLException;

    void endStatement();
}
