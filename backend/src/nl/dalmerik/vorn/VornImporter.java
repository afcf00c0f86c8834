package nl.dalmerik.vorn;

import java.util.Hashtable;
import java.util.Vector;
import nl.dalmerik.vorn.browse.SessionLiteralMode;
import nl.dalmerik.vorn.dialect.SqlForms;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.transfer.ImportRun;
import nl.dalmerik.vorn.transfer.ImportSequences;
import nl.dalmerik.vorn.transfer.ImportTarget;
import nl.dalmerik.vorn.transfer.ImportValues;
import nl.dalmerik.vorn.transfer.PackedImportRows;

/**
 * Writes imported rows into one table of the root's connection. A run is prepareImport, then addRow for
 * every row, then closeImport; rows are written in batches, each inside a transaction of its own, through
 * the database's bulk path where it has one. A batch the database refuses is written again row by row, so
 * that only the rows at fault are refused; refused rows are handed out by takeRefusedRows. rowsImported
 * tells how many rows the database acknowledged, also once the run is closed.
 *
 * Values arrive as text: numbers with "." as decimal separator, dates and times as
 * "yyyy-MM-dd HH:mm:ss.SSS". Each public method leaves the root's outcome behind instead of throwing.
 */
public class VornImporter {
    private final DocumentState<VornResultset, VornProcedure> document;
    private volatile ImportRun run;
    /** The last run, also once closed: its counts, and its last refused rows until taken. */
    private volatile ImportRun lastRun;

    VornImporter(DocumentState<VornResultset, VornProcedure> document) {
        this.document = document;
    }

    /**
     * The table's columns in table order: maps of "name", "type" ("S", "N" or "D") and "autoNumber" (the
     * database numbers the column by itself).
     */
    public Vector<Hashtable<String, Object>> columnsOfTable(String schema, String table) {
        Vector<Hashtable<String, Object>> columns = new Vector<>();
        Session current = document.session();
        document.perform(current, () -> {
            Session session = requireSession(current);
            ImportTarget target = new ImportTarget(session, schema, table);
            columns.addAll(session.run(target::columns));
        });
        return columns;
    }

    /**
     * Readies the table for rows. Each column map holds "name" (the target column) and, for a column that
     * takes the next value of a sequence, "sequenceName". Answers whether rows may come.
     */
    public boolean prepareImport(String schema, String table, Vector<Hashtable<String, Object>> columns) {
        Session current = document.session();
        boolean[] prepared = {false};
        document.perform(current, () -> {
            Session session = requireSession(current);
            if (columns == null || columns.isEmpty())
                throw new BackendException("No columns were chosen to import into.");
            // A run that was never closed is given up before the new one takes the connection: it hands
            // the connection back to auto-commit as it ends.
            endRun();
            ImportTarget target = new ImportTarget(session, schema, table);
            ImportRun started = session.run(connection -> target.start(connection, columns));
            synchronized (this) {
                run = started;
                lastRun = started;
            }
            prepared[0] = true;
        });
        return prepared[0];
    }

    /** Stop writing at the first refused row (1) or go on with the next (0). */
    public void setStopOnError(Integer stop) {
        ImportRun current = run;
        if (current != null)
            current.setStopOnError(stop != null && stop != 0);
    }

    /**
     * Takes one row: target column name to value text (a column without a value is NULL). Answers whether
     * the row was taken; a row of a batch the database refuses later is handed out by takeRefusedRows.
     */
    public boolean addRow(Hashtable<String, Object> row) {
        Session current = document.session();
        boolean[] taken = {false};
        document.perform(current, () -> {
            ImportRun active = requireRun();
            taken[0] = active.add(row);
        });
        return taken[0];
    }

    /**
     * Takes rows packed as PackedImportRows reads them, one value per column of prepareImport in its
     * order (values of sequence columns are not used). Answers how many were taken: fewer once the run
     * stopped (at a refused row, or by stopImport), -1 when the run failed; rows of a batch the database
     * refuses later are handed out by takeRefusedRows.
     */
    public int addRows(String packed) {
        Session current = document.session();
        int[] taken = {-1};
        document.perform(current, () -> {
            ImportRun active = requireRun();
            taken[0] = active.addAll(PackedImportRows.of(packed == null ? "" : packed, active.columnCount()));
        });
        return taken[0];
    }

    /**
     * Writes what is still waiting and ends the run; its last refused rows stay for takeRefusedRows. A run
     * that failed before ends without writing.
     */
    public boolean closeImport() {
        Session current = document.session();
        boolean[] closed = {false};
        document.perform(current, () -> {
            ImportRun active = takeRun();
            if (active == null)
                throw new BackendException("No import has been prepared.");
            active.finish();
            closed[0] = true;
        });
        return closed[0];
    }

    /**
     * Stops the run for the user: no batch starts after it and nothing more commits; a batch whose write
     * ends after it is undone where the database lets it be. From any thread, at once: it waits neither for
     * the connection nor for the run, which still ends with closeImport (and writes nothing more there).
     */
    public void stopImport() {
        ImportRun current = run;
        if (current != null)
            current.stop();
    }

    /**
     * The most characters one value of an import may have. A value crosses as one text and is made into
     * the loader's text while its batch waits, some ten bytes a character at the most, beside the rest of
     * the batch and the connection's other work: a larger one would exhaust the memory in the middle of
     * the run, so the native side refuses its row before it crosses.
     */
    public long largestValue() {
        return Runtime.getRuntime().maxMemory() / 32;
    }

    /**
     * Gives up the run that was not closed, if any: what it has not committed is undone. For the root when
     * its session ends; like every end of a run, never while holding the session's lock.
     */
    void endRun() {
        ImportRun active = takeRun();
        if (active != null)
            active.abandon();
    }

    private synchronized ImportRun takeRun() {
        ImportRun taken = run;
        run = null;
        return taken;
    }

    /**
     * The rows of the last run the database acknowledged; after a failure only those it still holds
     * (committed, or in the user's open transaction when the connection survived).
     */
    public long rowsImported() {
        ImportRun last = lastRun;
        return last == null ? 0 : last.rowsImported();
    }

    /** Whether the rows of the last run wait for the user's commit (the connection is in manual commit). */
    public boolean awaitsCommit() {
        ImportRun last = lastRun;
        return last != null && last.awaitsCommit();
    }

    /**
     * Rows refused since the last call, in row order: maps of "row" (the row's number in this run, from 1),
     * "message" (the database's reason) and "values" (the row as given).
     */
    public Vector<Hashtable<String, Object>> takeRefusedRows() {
        ImportRun last = lastRun;
        return last == null ? new Vector<>() : last.takeRefused();
    }

    /**
     * Whether the last run holds refused rows not yet taken: answered without a collection, which would
     * cross the bridge as an object to be let go again after every batch of rows.
     */
    public boolean hasRefusedRows() {
        ImportRun last = lastRun;
        return last != null && last.hasRefused();
    }

    /** Whether the run stopped writing at a refused row (stop on error). */
    public boolean stoppedOnError() {
        ImportRun current = run;
        return current != null && current.stopped();
    }

    public String qualifiedTableNameFor(String schema, String name) {
        Session current = document.session();
        return current == null ? name : new ImportTarget(current, schema, name).qualifiedName();
    }

    public String qualifiedColumnName(String name) {
        Session current = document.session();
        return current == null ? name : current.dialect.sqlForms().quoteIdentifier(name, current.metaData.reservedWordSet());
    }

    /**
     * The value as an SQL literal for a column of the type code ("S", "N", "D"): NULL for no value, a number
     * as it is, anything else quoted. The statement runs in this session, which reads a backslash in a
     * literal as its mode says (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings):
     * the mode is asked for a value with a backslash, the only character it changes.
     */
    public String safeColumnValue(String value, String type) {
        if (value == null)
            return "NULL";
        String number = ImportValues.isNumber(type) ? ImportValues.numberLiteral(value) : null;
        if (number != null)
            return number;
        Session current = document.session();
        return current == null ? SqlForms.standardLiteral(value) : SessionLiteralMode.of(current).text(value);
    }

    public boolean supportsSequences() {
        Session current = document.session();
        return current != null && ImportSequences.supported(current.dialect);
    }

    /** The sequences of the schema (the connection's default schema when none is given). */
    public Vector<String> sequences(String schema) {
        Vector<String> names = new Vector<>();
        Session current = document.session();
        document.perform(current, () -> {
            Session session = requireSession(current);
            names.addAll(session.run(connection -> ImportSequences.list(session, connection, schema)));
        });
        return names;
    }

    /** The SQL expression that takes the next value of the sequence. */
    public String nextValueExpression(String schema, String sequence) {
        Session current = document.session();
        return current == null ? null : ImportSequences.nextValue(current, schema, sequence);
    }

    private ImportRun requireRun() throws BackendException {
        ImportRun current = run;
        if (current == null)
            throw new BackendException("No import has been prepared.");
        return current;
    }

    private static Session requireSession(Session current) throws BackendException {
        if (current == null)
            throw new BackendException("Not connected to a database.");
        return current;
    }
}
