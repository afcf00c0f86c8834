package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * Runs a piece of work under the session's lock inside the open transaction, guarded so that its failure
 * leaves that transaction usable: a statement of the user's, and a read of the program's own, behind a
 * savepoint that a failure rolls back to where a failure would end the transaction (PostgreSQL); a statement
 * of the user's that acts on the transaction itself bare, as no savepoint may surround it.
 */
final class GuardedWork {
    private final Dialect dialect;
    private final ConnectionLock lock;
    private final SessionTransactions transactions;

    GuardedWork(Dialect dialect, ConnectionLock lock, SessionTransactions transactions) {
        this.dialect = dialect;
        this.lock = lock;
        this.transactions = transactions;
    }

    /**
     * A statement the user asked for, inside work that holds the lock: the transaction and the changes made
     * before it stay, ready to commit, when it fails.
     */
    <T, E extends Exception> T asUsers(Connection connection, ConnectionWork<T, E> work)
        throws SQLException, BackendException, E {
        transactions.userWorkStarts();
        return StatementSavepoint.aroundIf(transactions.failureWouldEnd(), connection, work);
    }

    /**
     * A statement of the user's that acts on the transaction itself (BEGIN, COMMIT, SET TRANSACTION), inside
     * work that holds the lock already; the driver is kept in step with what it did to the transaction.
     */
    <T, E extends Exception> T asControl(Connection connection, String type, String sql, ConnectionWork<T, E> work)
        throws SQLException, BackendException, E {
        transactions.beforeUsersControl(type);
        transactions.userWorkStarts();
        T done = work.run(connection);
        transactions.afterUsersControl(type, sql);
        return done;
    }

    /**
     * A read of the program's own inside whatever transaction the connection has open (the user's, or one a
     * cursor streams in).
     */
    <T, E extends Exception> T readInTransaction(ConnectionWork<T, E> work) throws SQLException, BackendException, E {
        return lock.run(connection -> inTransaction(connection, work));
    }

    /** As readInTransaction, inside work that holds the lock already. */
    <T, E extends Exception> T inTransaction(Connection connection, ConnectionWork<T, E> work)
        throws SQLException, BackendException, E {
        boolean inTransaction = !connection.getAutoCommit() || transactions.open();
        boolean needed = inTransaction && dialect.sessionRules().failedStatementAbortsTransaction();
        return StatementSavepoint.aroundIf(needed, connection, work);
    }
}
