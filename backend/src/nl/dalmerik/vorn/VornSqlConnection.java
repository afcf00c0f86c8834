package nl.dalmerik.vorn;

import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.Vector;
import nl.dalmerik.vorn.browse.TableKey;
import nl.dalmerik.vorn.document.Action;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.AcceptedStatement;
import nl.dalmerik.vorn.session.ChosenSchema;
import nl.dalmerik.vorn.session.ResultOpener;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.session.StatementOutcome;
import nl.dalmerik.vorn.session.StatementRun;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * Runs the user's statements on the root's connection.
 *
 * A statement's action and the opener of its result are classes of their own rather than lambdas: the
 * class-data archive holds a lambda's class, but not the linking of its call site, which runs interpreted
 * in a young process and costs its first statement about a quarter of a millisecond a site.
 */
public class VornSqlConnection {
    private final DocumentState<VornResultset, VornProcedure> document;
    private final ChosenSchema chosenSchema = new ChosenSchema();
    private volatile String statementType = "";
    private volatile int resultCount = -1;

    VornSqlConnection(DocumentState<VornResultset, VornProcedure> document) {
        this.document = document;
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
        Session session = document.session();
        List<Object> values = parameters == null ? new ArrayList<>() : new ArrayList<>(parameters);
        UsersStatement statement = new UsersStatement(session, sql, values);
        document.perform(session, statement);
        return statement.producedRows;
    }

    /** The user's statement as the document's action; remembers whether it produced rows. */
    private final class UsersStatement implements Action {
        private final Session session;
        private final String sql;
        private final List<Object> values;
        private boolean producedRows;

        UsersStatement(Session session, String sql, List<Object> values) {
            this.session = session;
            this.sql = sql;
            this.values = values;
        }

        @Override
        public void run() throws SQLException, BackendException {
            producedRows = VornSqlConnection.this.run(session, sql, values, null, true);
        }
    }

    /**
     * Runs a COPY ... FROM STDIN with the data lines a script holds after it, as the database's own client
     * sends them. The rows copied are the result count; the outcome is on the root.
     */
    public void copyFromClient(String sql, String data) {
        Session session = document.session();
        document.perform(session, () -> copy(session, sql, data == null ? "" : data));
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
        Session session = document.session();
        if (session != null)
            session.runningStatement().cancel();
    }

    /**
     * Makes the schema (chosen in the browser) the one the statements' unqualified names resolve to, at once
     * where the database can; kept for the next connection to the same database. Null or empty: the
     * connection's own schema.
     */
    public void setCurrentSchema(String schema) {
        chosenSchema.choose(document.session(), schema);
    }

    /** The schema unqualified names resolve to in the statements that run next. */
    public String currentSchema() {
        return chosenSchema.current(document.session());
    }

    /** The schema chosen for this connection's database, also by the connection before it; null when none was. */
    public String chosenSchema() {
        return chosenSchema.chosenFor(document.session());
    }

    /** A cursor that streams the query's rows for an export; nothing runs before its begin. */
    public VornExportCursor exportCursorForQuery(String sql, Vector<Object> parameters) {
        return new VornExportCursor(document, document.session(), sql, parameters, null, null, null);
    }

    /**
     * Runs the statement; rows of an element come with its key (looked up before, see TableKey), by which
     * they are read to be edited from their first row on. A statement's rows (no key) are read plainly. A
     * statement of the user's makes the transaction it runs in the user's; the browser's reads do not. The
     * root lets go of what it shows once the text is accepted, and shows the statement's rows, if any.
     */
    boolean run(Session session, String sql, List<Object> parameters, TableKey key, boolean users)
        throws SQLException, BackendException {
        return run(session, sql, parameters, key, users, false);
    }

    /** As run; readsAgain: the statement runs again to show its rows once more, and must change nothing. */
    boolean run(Session session, String sql, List<Object> parameters, TableKey key, boolean users,
                boolean readsAgain) throws SQLException, BackendException {
        StatementRun statements = requireConnection(session).statements();
        AcceptedStatement accepted = statements.accept(sql, parameters, users, document.settings().format);
        AcceptedStatement request = readsAgain ? accepted.readingAgain() : accepted;
        begin(session, request.type());
        StatementOutcome<VornResultset> outcome =
            statements.run(request, document.settings().rowLimit, !document.reserved(),
                           new Opener(session, sql, request.type(), parameters, key));
        resultCount = outcome.count();
        document.showResultset(session, outcome.rows());
        return outcome.rows() != null;
    }

    /** Makes the rows of a statement that produced some the result the root shows. */
    private final class Opener implements ResultOpener<VornResultset> {
        private final Session session;
        private final String sql;
        private final String type;
        private final List<Object> parameters;
        private final TableKey key;

        Opener(Session session, String sql, String type, List<Object> parameters, TableKey key) {
            this.session = session;
            this.sql = sql;
            this.type = type;
            this.parameters = parameters;
            this.key = key;
        }

        @Override
        public VornResultset open(Statement statement, boolean holdsTransaction) throws SQLException {
            return new VornResultset(document, session, statement, sql, type, parameters, key, holdsTransaction);
        }
    }

    private void copy(Session session, String sql, String data) throws SQLException, BackendException {
        StatementRun statements = requireConnection(session).statements();
        AcceptedStatement request = statements.accept(sql, List.of(), true, document.settings().format);
        begin(session, "COPY");
        long copied = statements.copyFromClient(request, data, !document.reserved());
        resultCount = (int) Math.min(Integer.MAX_VALUE, copied);
    }

    private static Session requireConnection(Session session) throws BackendException {
        if (session == null)
            throw new BackendException("Not connected to a database.");
        return session;
    }

    /** A statement starts: what the root showed goes, and the last statement's count with it. */
    private void begin(Session session, String type) {
        statementType = type;
        resultCount = -1;
        document.showResultset(session, null);
    }

    /**
     * Whether a backslash escapes the next character in the session's plain string literals now, as the
     * session says (MySQL's sql_mode, PostgreSQL's standard_conforming_strings): the editor reads the
     * statements after one that may have changed it so, as the session keeps it: learnt after that
     * statement, so nothing is asked. The outcome is on the root.
     */
    public boolean literalBackslashEscapes() {
        Session session = document.session();
        boolean[] escapes = {false};
        document.perform(session, () -> {
            escapes[0] = requireConnection(session).literalEscaping().backslashEscapes();
        });
        return escapes[0];
    }
}
