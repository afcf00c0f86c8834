package nl.dalmerik.vorn;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.sql.Types;
import java.util.ArrayList;
import java.util.List;
import java.util.Vector;
import nl.dalmerik.vorn.browse.TableKey;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.ChosenSchema;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.session.TransactionControl;
import nl.dalmerik.vorn.sql.StatementText;

/** Runs the user's statements on the root's connection. */
public class VornSqlConnection {
    private final VornRoot root;
    private final ChosenSchema chosenSchema = new ChosenSchema();
    private volatile String statementType = "";
    private volatile int resultCount = -1;

    VornSqlConnection(VornRoot root) {
        this.root = root;
    }

    /** Whether the text holds a statement at all (not only white space and comments). */
    public boolean executable(String sql) {
        return StatementText.hasContent(sql);
    }

    /**
     * Runs a statement whose "?" markers take the values in order, one per occurrence. Answers whether it
     * produced rows; those become the root's result set. The outcome is on the root.
     */
    public boolean executeQuery(String sql, Vector<Object> parameters) {
        Session session = root.session();
        List<Object> values = parameters == null ? new ArrayList<>() : new ArrayList<>(parameters);
        boolean[] producedRows = {false};
        root.perform(session, () -> producedRows[0] = run(session, sql, values, null, true));
        return producedRows[0];
    }

    /**
     * Runs a COPY ... FROM STDIN with the data lines a script holds after it, as the database's own client
     * sends them. The rows copied are the result count; the outcome is on the root.
     */
    public void copyFromClient(String sql, String data) {
        Session session = root.session();
        root.perform(session, () -> copy(session, sql, data == null ? "" : data));
    }

    /** Rows affected by the last statement that produced no rows; -1 when it reports none. */
    public int resultCount() {
        return resultCount;
    }

    /** The verb of the last statement in upper case, e.g. "INSERT". */
    public String statementType() {
        return statementType;
    }

    /**
     * Stops the running statement from another thread; it then fails with "CANCELLED". While the root is
     * reserved the Stop holds for the reserved action: a statement that has not reached the server yet is
     * stopped as it starts. Asking again sends the cancel again.
     */
    public void cancelQuery() {
        Session session = root.session();
        if (session != null)
            session.cancel();
    }

    /**
     * Makes the schema (chosen in the browser) the one the statements' unqualified names resolve to, at once
     * where the database can; kept for the next connection to the same database. Null or empty: the
     * connection's own schema.
     */
    public void setCurrentSchema(String schema) {
        chosenSchema.choose(root.session(), schema);
    }

    /** The schema unqualified names resolve to in the statements that run next. */
    public String currentSchema() {
        return chosenSchema.current(root.session());
    }

    /** The schema chosen for this connection's database, also by the connection before it; null when none was. */
    public String chosenSchema() {
        return chosenSchema.chosenFor(root.session());
    }

    /** A cursor that streams the query's rows for an export; nothing runs before its begin. */
    public VornExportCursor exportCursorForQuery(String sql, Vector<Object> parameters) {
        return new VornExportCursor(root, root.session(), sql, parameters, null, null);
    }

    /**
     * Runs the statement; rows of an element come with its key (looked up before, see TableKey), by which
     * they are read to be edited from their first row on. A statement's rows (no key) are read plainly. A
     * statement of the user's makes the transaction it runs in the user's; the browser's reads do not.
     */
    boolean run(Session session, String sql, List<Object> parameters, TableKey key, boolean users)
        throws SQLException, BackendException {
        if (session == null)
            throw new BackendException("Not connected to a database.");
        if (!StatementText.hasContent(sql))
            throw new BackendException("There is no SQL statement to execute.");
        refuseUnsendable(session, sql);
        String type = StatementText.type(sql);
        return session.run(connection -> {
            root.startAction(session);
            statementType = type;
            resultCount = -1;
            root.replaceResultset(session, null);
            if (users)
                session.noteUserStatement(type, sql);
            Session.Work<Boolean, RuntimeException> statement =
                same -> execute(session, same, sql, type, parameters, key);
            boolean rows = !users                                      ? session.readInTransaction(statement)
                           : TransactionControl.controls(type, sql) ? session.runControl(statement)
                                                                    : session.runStatement(statement);
            root.followSession(session, ChosenSchema.mayChangeSchemas(type, sql),
                               StatementText.endsTransaction(type, sql));
            return rows;
        });
    }

    private void copy(Session session, String sql, String data) throws SQLException, BackendException {
        if (session == null)
            throw new BackendException("Not connected to a database.");
        refuseUnsendable(session, sql);
        session.run(ignored -> {
            root.startAction(session);
            statementType = "COPY";
            resultCount = -1;
            root.replaceResultset(session, null);
            session.describeActivity(sql);
            try {
                long copied = session.runStatement(connection -> copyStoppably(session, connection, sql, data));
                resultCount = (int) Math.min(Integer.MAX_VALUE, copied);
            } catch (SQLException e) {
                if (session.dialect.sessionRules().failedStatementAbortsTransaction())
                    session.markDirty();
                throw e;
            }
            noteTransaction(session, "COPY", sql);
            return null;
        });
    }

    /**
     * The copy is the session's running statement while it lasts, so that Stop reaches it as any statement:
     * an idle statement stands for it, whose cancel reaches nothing, and the session's repeated cancel (the
     * connection's own) stops the server's part; the data still to send is not sent.
     */
    private static long copyStoppably(Session session, Connection connection, String sql, String data)
        throws SQLException, BackendException {
        try (Statement stopHandle = connection.createStatement()) {
            session.startStatement(stopHandle);
            try {
                return session.dialect.sessionRules().copyFromClient(connection, sql, data, session::cancelRequested);
            } finally {
                session.endStatement();
            }
        }
    }

    /**
     * Text the database would not run as written is refused before anything runs: a NUL character ends the
     * text early for some drivers and breaks PostgreSQL's connection, and a driver that runs only the first
     * of several statements would report success for the whole text.
     */
    private static void refuseUnsendable(Session session, String sql) throws BackendException {
        int nul = sql.indexOf('\0');
        if (nul >= 0)
            throw new BackendException("The statement holds a NUL character (code 0) at position " + (nul + 1)
                                       + ". Nothing was sent: the database would have received other text than "
                                       + "the statement's, or dropped the connection.");
        String rest = session.dialect.sessionRules().textLeftUnrun(sql);
        if (rest != null)
            throw new BackendException("The text holds more than one statement, and the database would run only "
                                       + "the first and leave out the rest without a word. Nothing was run. "
                                       + "Run the statements one by one. The text after the first statement: "
                                       + excerpt(rest));
    }

    private static String excerpt(String text) {
        int limit = 200;
        return text.length() <= limit ? text : text.substring(0, limit) + "…";
    }

    /**
     * Sends the statement once. Where the driver streams a query's rows only inside a transaction, an
     * auto-commit query gets one of its own that may write (a function it calls may), so that nothing is
     * ever refused and sent again: what a rollback does not undo (a session's advisory lock, a sleep, a
     * call to another server) would happen twice. What it writes commits when its cursor ends.
     */
    private boolean execute(Session session, Connection connection, String sql, String type,
                            List<Object> parameters, TableKey key) throws SQLException {
        boolean cursorTransaction = false;
        Statement statement = null;
        try {
            if (StatementText.isQuery(type))
                cursorTransaction = session.beginCursorTransaction();
            statement = prepare(session, connection, sql, parameters);
            session.describeActivity(sql);
            session.startStatement(statement);
            boolean hasRows = statement instanceof PreparedStatement ? ((PreparedStatement) statement).execute()
                                                                     : statement.execute(sql);
            int count = hasRows ? -1 : statement.getUpdateCount();
            resultCount = count;
            while (!hasRows && count != -1) {
                hasRows = statement.getMoreResults();
                count = hasRows ? -1 : statement.getUpdateCount();
            }
            if (!hasRows) {
                session.endStatement();
                statement.close();
                if (cursorTransaction) {
                    cursorTransaction = false;
                    // A commit that fails fails the statement.
                    session.endCursorTransaction(true);
                }
                noteTransaction(session, type, sql);
                return false;
            }
            boolean ownTransaction = cursorTransaction;
            VornResultset result =
                new VornResultset(root, session, statement, sql, type, parameters, cursorTransaction);
            statement = null;
            cursorTransaction = false;
            try {
                if (key != null)
                    result.editAs(key);
                // The statement runs until its first rows are read: Stop reaches it meanwhile, and the silence
                // limit of the backend's own round trips is not lifted again for the read.
                result.fetch(ResultCursor.FIRST_PORTION);
                session.endStatement();
                // A query that wrote in a transaction of the backend's own succeeds only once that commits:
                // its rows are read now, and a commit that fails (a deferred constraint) fails it, rows and
                // all. One that writes only further on commits when its cursor ends, read or closed.
                if (ownTransaction && session.cursorTransactionMayHaveWritten())
                    result.finish();
                noteTransaction(session, type, sql);
            } catch (SQLException | RuntimeException | Error e) {
                result.close(false);
                throw e;
            }
            root.replaceResultset(session, result);
            return true;
        } catch (SQLException | RuntimeException | Error e) {
            session.endStatement();
            Session.closeQuietly(statement);
            if (cursorTransaction)
                session.endCursorTransaction(false);
            if (session.dialect.sessionRules().failedStatementAbortsTransaction())
                session.markDirty();
            throw e;
        }
    }

    private Statement prepare(Session session, Connection connection, String sql, List<Object> parameters)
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
        statement.setFetchSize(ResultCursor.FIRST_PORTION);
        // One row beyond the limit tells the result set whether the limit cut the result short.
        int rowLimit = root.settings().rowLimit;
        if (rowLimit > 0 && rowLimit < Integer.MAX_VALUE && session.dialect.sessionRules().maxRowsLimitsOnlyResults())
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
     * Keeps the root's idea of uncommitted changes in step with what the statement did, while the session
     * follows the transaction: as the server says where it can. Otherwise the statement's words decide, and
     * in doubt (a query that may have written) it counts.
     */
    private void noteTransaction(Session session, String type, String sql) {
        if (!session.followsTransaction())
            return;
        // Rows still streaming are not read whole to ask: the server is asked after the action that reads the
        // last of them (learnAfterAction), or when the idle result closes.
        if (session.openResult != null && session.dialect.sessionRules().questionReadsOpenResult())
            return;
        if (session.learnTransactionWork())
            return;
        if (StatementText.endsTransaction(type, sql))
            session.markClean();
        else if (StatementText.isDataDefinition(type) && session.dialect.sessionRules().dataDefinitionCommits())
            session.markClean();
        else if (!StatementText.isReadOnly(type, sql)
                 || StatementText.isQuery(type) && session.dialect.sessionRules().queriesMayWrite())
            session.markDirty();
        else if (!StatementText.isQuery(type) && !session.dirty() && session.dialect.sessionRules().statementsTellTransactionWork())
            session.markClean(); // an ATTACH or a PRAGMA leaves nothing of the user's in the transaction
    }

    /**
     * Whether a backslash escapes the next character in the session's plain string literals now, as the
     * session says (MySQL's sql_mode, PostgreSQL's standard_conforming_strings): the editor reads the
     * statements after one that may have changed it so. The outcome is on the root.
     */
    public boolean literalBackslashEscapes() {
        Session session = root.session();
        boolean[] escapes = {false};
        root.perform(session, () -> {
            if (session == null)
                throw new BackendException("Not connected to a database.");
            escapes[0] = session.run(connection -> session.dialect.sessionRules().literalBackslashEscapes(connection));
        });
        return escapes[0];
    }
}
