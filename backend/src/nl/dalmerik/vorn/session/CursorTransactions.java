package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.ReadAgainGuard;

/**
 * The session's kind of work for a cursor that reads across actions (a result's, an export's), called by the
 * work that opens or closes it, under the session's lock: the transaction of its own where the driver
 * streams rows only inside one, the guard of a statement read again inside the user's transaction, and the
 * note that a cursor reads inside the open transaction, which then stays open while it reads.
 */
public final class CursorTransactions {
    private final Dialect dialect;
    private final Connection connection;
    private final SessionTransactions transactions;

    CursorTransactions(Dialect dialect, Connection connection, SessionTransactions transactions) {
        this.dialect = dialect;
        this.connection = connection;
        this.transactions = transactions;
    }

    /**
     * Where the driver streams rows only inside a transaction, a query in auto-commit mode gets one of its
     * own for as long as its cursor is open; answers whether it began one. readOnly: one in which the
     * database refuses every write, for a query that must change nothing.
     */
    public boolean begin(boolean readOnly) throws SQLException {
        return transactions.beginCursorTransaction(readOnly);
    }

    /** Ends a transaction that was opened only to stream a cursor, and returns to auto-commit. */
    public void end(boolean commit) throws SQLException {
        transactions.endCursorTransaction(commit);
    }

    /**
     * Fails, as a refused write, where a statement of the user's run again may call what a rollback does not
     * take back (see SessionRules.refuseLastingCalls).
     */
    public void refuseLastingCalls(String sql) throws SQLException {
        dialect.sessionRules().refuseLastingCalls(connection, sql);
    }

    /**
     * Inside the open transaction, readies the connection for a statement of the user's run again to show
     * its rows once more (ReadAgainGuard); null where the database cannot be kept from writing.
     */
    public ReadAgainGuard guardReadAgain(String sql) throws SQLException {
        return dialect.sessionRules().readAgainInTransaction(connection, sql);
    }

    /** A cursor reads inside the open transaction across actions: the transaction stays while it reads. */
    public void opened(Object cursor) {
        transactions.cursorOpened(cursor);
    }

    public void closed(Object cursor) {
        transactions.cursorClosed(cursor);
    }
}
