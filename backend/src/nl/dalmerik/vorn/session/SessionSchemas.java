package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.List;
import nl.dalmerik.vorn.dialect.Dialect;

/**
 * The session's schemas as the browser shows them: the one its unqualified names resolve to (SchemaInEffect)
 * and the list of schemas, both followed after the user's statements and transaction ends, under the
 * session's lock; read from any thread.
 */
public final class SessionSchemas {
    private final Dialect dialect;
    private final Connection connection;
    /** Whether the session ended or broke: nothing is asked then. */
    private final ConnectionLock lock;
    private final OpenResultSlot openResult;
    private final SessionTransactions transactions;
    private final SchemaInEffect inEffect;
    private volatile List<String> list;

    SessionSchemas(Dialect dialect, Connection connection, ConnectionLock lock, OpenResultSlot openResult,
                   SessionTransactions transactions, SchemaInEffect inEffect) throws SQLException {
        this.dialect = dialect;
        this.connection = connection;
        this.lock = lock;
        this.openResult = openResult;
        this.transactions = transactions;
        this.inEffect = inEffect;
        this.list = dialect.catalogue().schemas(connection);
    }

    /** The schemas the connection shows, as last read. */
    public List<String> list() {
        return list;
    }

    /** The schema unqualified names resolve to, as the server said last. */
    public String current() {
        return inEffect.current();
    }

    /** The session now resolves unqualified names in the schema: the backend itself made it so. */
    void switchedTo(String chosen) {
        inEffect.switchedTo(chosen);
    }

    /** Reads the list of schemas again; under the lock. */
    public void reload() throws SQLException {
        list = new ArrayList<>(dialect.catalogue().schemas(connection));
    }

    /**
     * After the user's statement or transaction end, under the lock: the schema the server now resolves names
     * in (not while a cursor is open: MariaDB's one channel would first read the rest of its rows), and, when
     * the list may have changed, the list of schemas, which a CREATE SCHEMA, an ATTACH or a rollback changes
     * on this connection first, and another program's CREATE SCHEMA once the user goes there.
     */
    void follow(boolean schemasMayChange, boolean transactionEnded) {
        String before = inEffect.current();
        if (dialect.sessionRules().switchesSchema() && !lock.ended() && !lock.broken() && openResult.empty()
            && !transactions.snapshotPending())
            inEffect.learn(transactionEnded);
        String now = inEffect.current();
        if (!schemasMayChange && (now == null || now.equals(before) || list.contains(now)))
            return;
        try {
            reload();
        } catch (SQLException e) {
            // The list stays as it was until the connection information is reloaded.
        }
    }
}
