package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.List;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.TypedValues;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.DateInput;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * The session's kind of work for a statement the user or the browser runs: text the database would not run
 * as written is refused before anything runs (accept); an accepted statement runs under the session's lock,
 * as the user's work (behind a savepoint where a failure would end the open transaction, bare where it acts
 * on the transaction itself) or as a read of the program's own (the browser's rows), and hands back what it
 * did. The result still open on the connection closes first; the schema in effect and the list of schemas
 * follow what the statement did, and how the session's literals read a backslash what the user's did.
 *
 * A statement's work under the lock is made of classes of their own rather than lambdas: the class-data
 * archive holds a lambda's class, but not the linking of its call site, which runs interpreted in a young
 * process and costs its first statement about a quarter of a millisecond a site.
 */
public final class StatementRun {
    private final Dialect dialect;
    private final ConnectionLock lock;
    private final GuardedWork guarded;
    private final SessionTransactions transactions;
    private final RunningStatement runningStatement;
    private final OpenResultSlot openResult;
    private final SessionSchemas schemas;
    private final LiteralEscaping literalEscaping;
    private final StatementRunner runner;

    StatementRun(Dialect dialect, ConnectionLock lock, GuardedWork guarded, SessionTransactions transactions,
                 RunningStatement runningStatement, OpenResultSlot openResult, SessionSchemas schemas,
                 LiteralEscaping literalEscaping) {
        this.dialect = dialect;
        this.lock = lock;
        this.guarded = guarded;
        this.transactions = transactions;
        this.runningStatement = runningStatement;
        this.openResult = openResult;
        this.schemas = schemas;
        this.literalEscaping = literalEscaping;
        this.runner = new StatementRunner(dialect, transactions, runningStatement, openResult);
    }

    /**
     * Accepts the statement whose "?" markers take the values in order, one per occurrence; a statement of
     * the user's makes the transaction it runs in the user's, the browser's reads do not. Text the database
     * would not run as written is refused: a NUL character ends the text early for some drivers and breaks
     * PostgreSQL's connection, and a driver that runs only the first of several statements would report
     * success for the whole text. So are the user's values that name a day the database keeps none of
     * (dates in the user's pattern, see refuseDaysNotHeld).
     */
    public AcceptedStatement accept(String sql, List<Object> parameters, boolean users, TimestampFormat format)
        throws BackendException {
        if (!StatementText.hasContent(sql))
            throw new BackendException("There is no SQL statement to execute.");
        int nul = sql.indexOf('\0');
        if (nul >= 0)
            throw new BackendException("The statement holds a NUL character (code 0) at position " + (nul + 1)
                                       + ". Nothing was sent: the database would have received other text than "
                                       + "the statement's, or dropped the connection.");
        String rest = dialect.sessionRules().textLeftUnrun(sql);
        if (rest != null)
            throw new BackendException("The text holds more than one statement, and the database would run only "
                                       + "the first and leave out the rest without a word. Nothing was run. "
                                       + "Run the statements one by one. The text after the first statement: "
                                       + excerpt(rest));
        if (users)
            refuseDaysNotHeld(parameters, format);
        return new AcceptedStatement(sql, parameters, users, false);
    }

    /**
     * Refuses the user's values of a statement's "?" markers where one names a day before the common era
     * and the database keeps none (TypedValues.namesDayNotHeld, dates in the user's pattern): a server out of
     * strict mode would store a day of the common era, or a zero date, with no more than a warning. Without a
     * format, only days in ISO order are known.
     */
    private void refuseDaysNotHeld(List<Object> parameters, TimestampFormat format) throws BackendException {
        // Most statements have no values: the dialect's typed values, whose classes compile their patterns
        // as they start, are not asked then.
        if (parameters.isEmpty())
            return;
        TypedValues typed = dialect.transfers().typedValues();
        if (typed.keepsDaysBeforeCommonEra())
            return;
        // The pattern's readers are made for the first text: most statements have none, and making them
        // costs a young process's first statement some milliseconds.
        DateInput dates = null;
        boolean made = false;
        for (int i = 0; i < parameters.size(); i++) {
            if (!(parameters.get(i) instanceof String text))
                continue;
            if (!made) {
                dates = format == null ? null : format.input();
                made = true;
            }
            if (typed.namesDayNotHeld(text, dates))
                throw new BackendException("Parameter " + (i + 1) + ": \u201c" + text + "\u201d "
                                           + TypedValues.BEFORE_FIRST_YEAR + " Nothing was run.");
        }
    }

    private static String excerpt(String text) {
        int limit = 200;
        return text.length() <= limit ? text : text.substring(0, limit) + "…";
    }

    /**
     * Runs the statement, reading no more than rowLimit rows (0: no limit); its rows become the result the
     * opener makes, whose first portion is read at once. forgetStop: a Stop that came for an earlier action
     * is forgotten (false while a reservation made for this action holds it).
     */
    public <R extends OpenResult> StatementOutcome<R> run(AcceptedStatement request, int rowLimit,
                                                          boolean forgetStop, ResultOpener<R> opener)
        throws SQLException, BackendException {
        return lock.run(new LockedRun<>(request, forgetStop, new Execution<>(request, rowLimit, opener)));
    }

    /** The statement under the session's lock: sent in the transaction mode its kind asks for. */
    private final class LockedRun<R extends OpenResult>
        implements ConnectionWork<StatementOutcome<R>, RuntimeException> {
        private final AcceptedStatement request;
        private final boolean forgetStop;
        private final Execution<R> statement;

        LockedRun(AcceptedStatement request, boolean forgetStop, Execution<R> statement) {
            this.request = request;
            this.forgetStop = forgetStop;
            this.statement = statement;
        }

        @Override
        public StatementOutcome<R> run(Connection connection) throws SQLException, BackendException {
            begin(forgetStop);
            if (request.users)
                transactions.noteUserStatement(request.type, request.sql);
            try {
                StatementOutcome<R> outcome;
                if (!request.users)
                    outcome = guarded.inTransaction(connection, statement);
                else if (TransactionControl.controls(request.type, request.sql))
                    outcome = guarded.asControl(connection, request.type, request.sql, statement);
                else
                    outcome = guarded.asUsers(connection, statement);
                schemas.follow(StatementText.mayChangeSchemas(request.type, request.sql),
                               StatementText.endsTransaction(request.type, request.sql));
                return outcome;
            } finally {
                if (request.users)
                    literalEscaping.follow();
            }
        }
    }

    /** The statement sent once on the connection lent, its result made by the opener. */
    private final class Execution<R extends OpenResult>
        implements ConnectionWork<StatementOutcome<R>, RuntimeException> {
        private final AcceptedStatement request;
        private final int rowLimit;
        private final ResultOpener<R> opener;

        Execution(AcceptedStatement request, int rowLimit, ResultOpener<R> opener) {
            this.request = request;
            this.rowLimit = rowLimit;
            this.opener = opener;
        }

        @Override
        public StatementOutcome<R> run(Connection lent) throws SQLException {
            return runner.execute(lent, request, rowLimit, opener);
        }
    }

    /**
     * Runs a COPY ... FROM STDIN with the data lines a script holds after it, as the database's own client
     * sends them; answers the rows copied.
     */
    public long copyFromClient(AcceptedStatement request, String data, boolean forgetStop)
        throws SQLException, BackendException {
        return lock.run(connection -> {
            begin(forgetStop);
            runningStatement.describe(request.sql);
            long copied;
            try {
                copied = guarded.asUsers(connection, lent -> runner.copy(lent, request.sql, data));
            } catch (SQLException e) {
                if (dialect.sessionRules().failedStatementAbortsTransaction())
                    transactions.markDirty();
                throw e;
            }
            runner.noteTransaction("COPY", request.sql);
            return copied;
        });
    }

    /** Under the lock, before the statement: the result still reading on the connection would be in its way. */
    private void begin(boolean forgetStop) {
        if (forgetStop)
            runningStatement.resetCancel();
        openResult.close();
    }
}
