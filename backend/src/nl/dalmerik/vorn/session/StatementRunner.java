package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.sql.Types;
import java.util.List;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.ReadAgainGuard;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * Sends one statement on the connection the session lends it and hands back what it did: the rows counted,
 * or the result its rows are read by. Keeps the session's view of the open transaction in step with what
 * the statement did. Runs under the session's lock, inside the transaction mode StatementRun chose.
 */
final class StatementRunner {
    private final Dialect dialect;
    private final SessionTransactions transactions;
    private final RunningStatement runningStatement;
    private final OpenResultSlot openResult;

    StatementRunner(Dialect dialect, SessionTransactions transactions, RunningStatement runningStatement,
                    OpenResultSlot openResult) {
        this.dialect = dialect;
        this.transactions = transactions;
        this.runningStatement = runningStatement;
        this.openResult = openResult;
    }

    /**
     * Sends the statement once. Where the driver streams a query's rows only inside a transaction, an
     * auto-commit query gets one of its own that may write (a function it calls may), so that nothing is
     * ever refused and sent again: what a rollback does not undo (a session's advisory lock, a sleep, a
     * call to another server) would happen twice. What it writes commits when its cursor ends.
     */
    <R extends OpenResult> StatementOutcome<R> execute(Connection connection, AcceptedStatement request, int rowLimit,
                                                        ResultOpener<R> opener)
        throws SQLException {
        String sql = request.sql;
        String type = request.type;
        boolean cursorTransaction = false;
        ReadAgainGuard guard = null;
        Statement statement = null;
        try {
            // A statement read again calls nothing whose work outlasts a rollback, and reads in a transaction
            // that refuses writes, or, inside one already open, behind a guard; whether or not the words say
            // it is a query (a SHOW, a VALUES).
            if (request.readsAgain)
                dialect.sessionRules().refuseLastingCalls(connection, sql);
            if (StatementText.isQuery(type) || request.readsAgain)
                cursorTransaction = transactions.beginCursorTransaction(request.readsAgain);
            if (request.readsAgain && !cursorTransaction)
                guard = dialect.sessionRules().readAgainInTransaction(connection, sql);
            statement = prepare(connection, sql, request.parameters, rowLimit);
            runningStatement.describe(sql);
            runningStatement.startStatement(statement);
            boolean hasRows = statement instanceof PreparedStatement ? ((PreparedStatement) statement).execute()
                                                                     : statement.execute(sql);
            int count = hasRows ? -1 : statement.getUpdateCount();
            int firstCount = count;
            while (!hasRows && count != -1) {
                hasRows = statement.getMoreResults();
                count = hasRows ? -1 : statement.getUpdateCount();
            }
            if (!hasRows) {
                runningStatement.endStatement();
                statement.close();
                if (guard != null) {
                    guard.end(connection);
                    guard = null;
                }
                if (cursorTransaction) {
                    cursorTransaction = false;
                    // A commit that fails fails the statement.
                    transactions.endCursorTransaction(true);
                }
                noteTransaction(type, sql);
                return new StatementOutcome<>(firstCount, null);
            }
            boolean ownTransaction = cursorTransaction;
            R result = opener.open(statement, cursorTransaction);
            statement = null;
            cursorTransaction = false;
            try {
                // The statement runs until its first rows are read: Stop reaches it meanwhile, and the silence
                // limit of the backend's own round trips is not lifted again for the read.
                result.readFirst();
                runningStatement.endStatement();
                // Read again inside the user's transaction: its rows are read whole before what it did is
                // taken back, which closes its cursor.
                if (guard != null) {
                    result.finish();
                    ReadAgainGuard done = guard;
                    guard = null;
                    done.end(connection);
                }
                // A query that wrote in a transaction of the backend's own succeeds only once that commits:
                // its rows are read now, and a commit that fails (a deferred constraint) fails it, rows and
                // all. One that writes only further on commits when its cursor ends, read or closed.
                if (ownTransaction && transactions.cursorTransactionMayHaveWritten())
                    result.finish();
                noteTransaction(type, sql);
            } catch (SQLException | RuntimeException | Error e) {
                result.close(false);
                throw e;
            }
            return new StatementOutcome<>(firstCount, result);
        } catch (SQLException | RuntimeException | Error e) {
            runningStatement.endStatement();
            Closing.quietly(statement);
            if (guard != null)
                guard.endQuietly(connection);
            if (cursorTransaction)
                transactions.endCursorTransaction(false);
            if (dialect.sessionRules().failedStatementAbortsTransaction())
                transactions.markDirty();
            throw e;
        }
    }

    private Statement prepare(Connection connection, String sql, List<Object> parameters, int rowLimit)
        throws SQLException {
        Statement statement;
        if (parameters.isEmpty()) {
            statement = connection.createStatement(ResultSet.TYPE_FORWARD_ONLY, ResultSet.CONCUR_READ_ONLY);
        } else {
            PreparedStatement prepared = connection.prepareStatement(sql, ResultSet.TYPE_FORWARD_ONLY,
                                                                     ResultSet.CONCUR_READ_ONLY);
            for (int i = 0; i < parameters.size(); i++)
                bind(prepared, i + 1, parameters.get(i));
            statement = prepared;
        }
        statement.setFetchSize(OpenResult.FIRST_PORTION);
        // One row beyond the limit tells the result set whether the limit cut the result short.
        if (rowLimit > 0 && rowLimit < Integer.MAX_VALUE && dialect.sessionRules().maxRowsLimitsOnlyResults())
            statement.setMaxRows(rowLimit + 1);
        return statement;
    }

    private static void bind(PreparedStatement statement, int index, Object value) throws SQLException {
        if (value == null)
            statement.setNull(index, Types.VARCHAR);
        else if (value instanceof String)
            statement.setString(index, (String) value);
        else
            statement.setObject(index, value);
    }

    /**
     * Copies the data lines into the table as the database's own client sends them; answers the rows copied.
     * The copy is the session's running statement while it lasts, so that Stop reaches it as any statement:
     * an idle statement stands for it, whose cancel reaches nothing, and the session's repeated cancel (the
     * connection's own) stops the server's part; the data still to send is not sent.
     */
    long copy(Connection connection, String sql, String data) throws SQLException, BackendException {
        try (Statement stopHandle = connection.createStatement()) {
            runningStatement.startStatement(stopHandle);
            try {
                return dialect.sessionRules().copyFromClient(connection, sql, data, runningStatement::cancelRequested);
            } finally {
                runningStatement.endStatement();
            }
        }
    }

    /**
     * Keeps the session's idea of uncommitted changes in step with what the statement did, while the session
     * follows the transaction: as the server says where it can. Otherwise the statement's words decide, and
     * in doubt (a query that may have written) it counts.
     */
    void noteTransaction(String type, String sql) {
        if (!transactions.followed())
            return;
        // Rows still streaming are not read whole to ask: the server is asked after the action that reads the
        // last of them (learnAfterAction), or when the idle result closes.
        if (!openResult.empty() && dialect.sessionRules().questionReadsOpenResult())
            return;
        if (transactions.learnWork())
            return;
        if (StatementText.endsTransaction(type, sql))
            transactions.markClean();
        else if (StatementText.isDataDefinition(type) && dialect.sessionRules().dataDefinitionCommits())
            transactions.markClean();
        else if (!StatementText.isReadOnly(type, sql)
                 || StatementText.isQuery(type) && dialect.sessionRules().queriesMayWrite())
            transactions.markDirty();
        else
            transactions.noteNothingWritten(); // a query that cannot write, an ATTACH or a PRAGMA
    }
}
