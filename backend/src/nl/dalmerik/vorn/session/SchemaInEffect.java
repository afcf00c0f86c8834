package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.Dialect;

/**
 * The schema the session's unqualified names resolve to, as the server said last, and the switch the
 * backend made inside a transaction that has not ended yet: a rollback must not take the user's choice
 * back with the transaction's work. Learnt under the session's lock; read from any thread.
 */
final class SchemaInEffect {
    private final Dialect dialect;
    private final Connection connection;
    private final boolean autoCommit;
    private volatile String current;
    /** The schema the backend switched to inside a transaction that has not ended yet; null otherwise. */
    private String switchedInTransaction;

    SchemaInEffect(Dialect dialect, Connection connection, boolean autoCommit, String connectedTo) {
        this.dialect = dialect;
        this.connection = connection;
        this.autoCommit = autoCommit;
        this.current = connectedTo;
    }

    String current() {
        return current;
    }

    /** The session now resolves unqualified names in the schema: the backend itself made it so. */
    void switchedTo(String schema) {
        current = schema;
        switchedInTransaction = autoCommit ? null : schema;
    }

    /** Asks the server which schema is current, after a statement that may have changed it. */
    void learn(boolean transactionEnded) {
        try {
            String schema = dialect.sessionRules().defaultSchema(connection);
            if (schema == null)
                return;
            String switched = switchedInTransaction;
            if (transactionEnded)
                switchedInTransaction = null;
            if (transactionEnded && switched != null && !schema.equals(switched)) {
                // A rollback undid the switch the user asked for while work was open (a SET is part of the
                // transaction); the user's choice, not the rollback, decides the schema.
                if (dialect.sessionRules().useSchema(connection, switched)) {
                    current = switched;
                    return;
                }
            }
            if (!schema.equals(current))
                switchedInTransaction = null; // the user's own statement chose
            current = schema;
        } catch (SQLException | RuntimeException e) {
            // The schema stays as it was last known; the next action finds a failed connection out.
        }
    }
}
