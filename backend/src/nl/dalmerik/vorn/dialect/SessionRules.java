package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.SQLNonTransientConnectionException;
import java.sql.SQLRecoverableException;
import java.sql.SQLTimeoutException;
import java.sql.Statement;
import java.util.function.BooleanSupplier;
import nl.dalmerik.vorn.connection.TransactionWork;
import nl.dalmerik.vorn.connection.WriteCount;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * What a session needs to know of its database: its transactions and modes, how a running statement is
 * stopped and a cursor closed, which failures mean the connection is gone, the schema unqualified names
 * resolve to, and how the statements of a script reach the server.
 */
public abstract class SessionRules {
    private final String typeName;

    SessionRules(String typeName) {
        this.typeName = typeName;
    }

    public boolean dedicatedTransactionSupport() {
        return true;
    }

    /** DDL ends the open transaction (implicit commit). */
    public boolean dataDefinitionCommits() {
        return false;
    }

    /** The driver streams rows only inside a transaction (pgjdbc ignores the fetch size otherwise). */
    public boolean cursorNeedsTransaction() {
        return false;
    }

    /**
     * On a connection in auto-commit mode, begins a transaction in which the database refuses every write,
     * sequences' next values too; the connection no longer commits by itself then. False, with nothing
     * changed, where the database cannot be asked to or a transaction is open already.
     */
    public boolean refuseWrites(Connection connection) throws SQLException {
        return false;
    }

    /**
     * Inside an open transaction (the user's), readies the connection for a statement of the user's run again
     * to show its rows once more (see ReadAgainGuard); null where the database cannot be kept from writing,
     * and the statement runs as it did before.
     */
    public ReadAgainGuard readAgainInTransaction(Connection connection, String sql) throws SQLException {
        return null;
    }

    /**
     * Before a statement of the user's runs again to show its rows once more, in any mode: fails, with the
     * state of a refused write (ReadAgainGuard.refusedWrite), where it may call what neither a read-only
     * transaction refuses nor a rollback takes back, so that it is not sent again; nothing where the
     * database's own refusal and rollback cover all a query can do.
     */
    public void refuseLastingCalls(Connection connection, String sql) throws SQLException {}

    /** After a failed statement the open transaction must be ended before anything else runs. */
    public boolean failedStatementAbortsTransaction() {
        return false;
    }

    /**
     * Statement.setMaxRows limits only the rows a query returns. Not so with jTDS, which sends
     * SET ROWCOUNT and would silently cut UPDATE and DELETE short.
     */
    public boolean maxRowsLimitsOnlyResults() {
        return true;
    }

    /**
     * Closing a cursor before its end makes the driver read and drop every row still on the way (MySQL's
     * protocol has no way to stop a result half-way); stopping the query first saves reading them.
     */
    public boolean cancelBeforeClosingCursor() {
        return false;
    }

    /**
     * Sends the running statement's cancel once more: a first one that reached the server before the
     * statement did found nothing to stop, and the server forgot it.
     */
    public void cancelAgain(Connection connection, Statement statement) throws SQLException {
        statement.cancel();
    }

    /** The message of a statement stopped by cancelQuery. */
    public String cancelledMessage(SQLException error) {
        return "CANCELLED";
    }

    /**
     * Whether the failure says that the connection is gone (the network, the server or an administrator
     * ended it), known without a round trip. SQLState class 08 is the standard's word for it.
     */
    public boolean connectionLost(SQLException error) {
        for (Throwable cause = error; cause != null; cause = cause.getCause()) {
            if (cause instanceof SQLNonTransientConnectionException || cause instanceof SQLRecoverableException)
                return true;
            if (cause instanceof SQLException) {
                String state = ((SQLException) cause).getSQLState();
                if (state != null && state.startsWith("08"))
                    return true;
                if (connectionLostCode((SQLException) cause))
                    return true;
            }
        }
        return false;
    }

    /**
     * Whether the failure is the database ending a statement whose query time-out ran out (or cancelling it,
     * where the driver keeps the time-out by a cancel).
     */
    public boolean timedOut(SQLException error) {
        return error instanceof SQLTimeoutException;
    }

    /** The database's own codes for an ended connection, beside the standard's. */
    boolean connectionLostCode(SQLException error) {
        return false;
    }

    /**
     * Whether the connection can still be asked if it is usable after the driver was stopped by a failure
     * no driver reports as a database error (the VM out of memory in the middle of a result).
     */
    public boolean connectionAnswersAfterUnexpectedFailure() {
        return true;
    }

    /**
     * Whether the failure is the driver finding no memory in the VM for a value it hands over: a driver whose
     * native code runs out says so as a database error, though it is the VM's memory that is spent.
     */
    public boolean ranOutOfMemory(SQLException error) {
        return false;
    }

    // The open transaction.

    /**
     * Whether, in manual-commit mode, the driver keeps a transaction of its own open at all times and begins
     * the next one only after its own commit or rollback (SQLite's): a COMMIT, END or ROLLBACK the user
     * sends as text ends the transaction behind its back, and a BEGIN of the user's finds one open.
     */
    public boolean driverHoldsTransaction() {
        return false;
    }


    /**
     * What the server says of the open transaction, asked after each statement in manual-commit mode and in
     * a transaction of the backend's own. The question never fails the transaction. Without mayAsk no
     * statement may be sent (the user's next statement may have to be the transaction's first): only what
     * the driver knows answers.
     */
    public TransactionWork transactionWork(WriteCount writes, Connection connection, boolean mayAsk) {
        return TransactionWork.UNKNOWN;
    }

    /**
     * What a query streaming in a transaction of the backend's own wrote, asked once its first rows are
     * read: what it wrote succeeds only once that transaction commits. A lock it took is none of the user's
     * to keep: the transaction ends with the cursor, as the statement would have without one.
     */
    public TransactionWork streamingQueryWork(WriteCount writes, Connection connection) {
        return transactionWork(writes, connection, true);
    }

    /**
     * Whether the statement makes the open transaction take its snapshot, after which a SET TRANSACTION that
     * must come first is refused; where the database has no such rule, every statement counts.
     */
    public boolean statementTakesSnapshot(String type, String sql) {
        return true;
    }

    /**
     * Asking the server about the transaction would first make the driver read the rest of a result that
     * still streams (MySQL's protocol has one channel), however many rows that is.
     */
    public boolean questionReadsOpenResult() {
        return false;
    }

    /**
     * Whether a transaction may be open on the connection, known without a round trip where the driver
     * keeps track; in doubt, yes.
     */
    public boolean transactionOpen(Connection connection) {
        return true;
    }

    /**
     * Where the server cannot say what the open transaction holds, whether the statements the backend ran
     * tell it: true where every write goes through a statement whose words show it (no stored routines).
     */
    public boolean statementsTellTransactionWork() {
        return false;
    }

    /** After a commit or rollback: where the server's counts of the next transaction start. */
    public void transactionEnded(WriteCount writes, Connection connection) {}

    /**
     * The rows of tables that the open transaction inserted, updated or deleted, as the server counts
     * them; -1 where it does not. Asked only of a transaction that holds changes; the question never
     * fails the transaction.
     */
    public long uncommittedRowChanges(Connection connection) {
        return -1;
    }

    /**
     * The session leaves the open transaction idle, with no cursor reading in it: what its statements still
     * hold on the server beyond the transaction (a finished or closed query's snapshot, which holds back the
     * cleanup of old rows) is let go now rather than with the next statement. Sends nothing that begins a
     * transaction or takes a snapshot.
     */
    public void leaveTransactionIdle(Connection connection) throws SQLException {}

    /**
     * Whether another session waits for a lock this connection's transaction holds, asked beside a cursor
     * still open on it; false where the server cannot say or the connection cannot be asked beside its open
     * cursor (MySQL's one channel).
     */
    public boolean othersWaitForLocks(Connection connection) throws SQLException {
        return false;
    }

    /**
     * A query may change data (a function with side effects, a data-changing WITH, SELECT ... INTO); where the
     * server cannot say whether one did, it counts as uncommitted work.
     */
    public boolean queriesMayWrite() {
        return true;
    }

    /**
     * A transaction reads every row as it was at its first read (REPEATABLE READ): a row read again must be
     * read with a lock to be seen as last committed.
     */
    public boolean transactionsReadSnapshot() {
        return false;
    }

    /**
     * Every commit waits for the database file to reach the disk in this process: an import keeps one
     * transaction for the whole run, with a savepoint per batch, instead of committing each batch.
     */
    public boolean commitsWaitForDisk() {
        return false;
    }

    // The schema unqualified names resolve to.

    public abstract String defaultSchema(Connection connection) throws SQLException;

    /** Whether a session can change it; otherwise it stays the schema the session connected to. */
    public boolean switchesSchema() {
        return false;
    }

    /**
     * Makes the schema the one unqualified names of later statements resolve to, and new objects go to.
     * Answers whether it is in effect now; false where the session cannot take it at the moment.
     */
    public boolean useSchema(Connection connection, String schema) throws SQLException {
        throw new SQLException("A " + typeName + " session cannot change its schema.");
    }

    // The statements of a script.

    /**
     * The text after the first statement of sql when the driver would run only that statement and silently
     * leave out the rest; null when it runs the whole text or refuses it.
     */
    public String textLeftUnrun(String sql) {
        return null;
    }

    /**
     * Whether a backslash escapes the next character in the session's plain string literals now, as the
     * session says; the editor reads a script's statements so. In standard SQL it never does.
     */
    public boolean literalBackslashEscapes(Connection connection) throws SQLException {
        return false;
    }

    /**
     * Whether literalBackslashEscapes answers from what the driver keeps of the session, with no round trip:
     * then it may be asked while a result still reads on the connection.
     */
    public boolean literalBackslashModeKeptByDriver() {
        return true;
    }

    /**
     * Runs a COPY ... FROM STDIN with the data a script holds after it (the lines up to its end marker);
     * answers the rows copied. Once stopped answers true the copy ends without sending more. Databases
     * without such a copy refuse it.
     */
    public long copyFromClient(Connection connection, String sql, String data, BooleanSupplier stopped)
        throws SQLException, BackendException {
        throw new BackendException("This database takes no COPY data from a script.");
    }
}
