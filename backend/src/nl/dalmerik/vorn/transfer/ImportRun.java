package nl.dalmerik.vorn.transfer;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.Vector;
import nl.dalmerik.vorn.dialect.ImportTargetColumn;
import nl.dalmerik.vorn.dialect.ImportWriter;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;

/**
 * One import into one table, from its start to its end: it takes the rows (ImportBatches fills the batches,
 * ImportBatchWriter writes them, in the transaction ImportTransaction keeps) and says how the run ends.
 *
 * The writer takes the session's lock for each batch, so the run is never finished, abandoned or waited
 * for by a thread that holds it: that thread would wait for the writer, and the writer for the lock.
 * A run's callers may be several threads (the import's, and the root's when its session ends): each
 * step is taken whole, one at a time. Whatever ends a step (a database's failure, the memory running
 * out) ends the run with it: the writer is never left waiting for rows or for the lock.
 *
 * The user's stop comes from another thread at any time, also while the writer waits on the network:
 * from then on no batch starts and nothing more commits. A batch still filling is cancelled, and one
 * whose write ends after the stop is undone where the database lets it be (its savepoint, or the run's
 * own transaction); only a batch the database committed by itself stays, and is counted.
 */
public final class ImportRun {
    /** Rows per batch where each batch commits: a caller that watches the writer fills one. */
    public static final int COMMITTED_BATCH_ROWS = ImportBatches.COMMITTED_BATCH_ROWS;

    private final Session session;
    private final List<ImportTargetColumn> columns;
    /** The columns that take a value from the row (not from a sequence), in order. */
    private final List<ImportTargetColumn> valued;
    private final ImportRunState state;
    private final ImportTransaction transaction;
    private final ImportBatchWriter writer;
    private final ImportBatches batches;
    private boolean ended;

    private ImportRun(Session session, List<ImportTargetColumn> columns, List<ImportTargetColumn> valued,
                      ImportWriter bulk, InsertImportWriter single, ImportTransaction transaction,
                      ImportRunState state) {
        this.session = session;
        this.columns = columns;
        this.valued = valued;
        this.state = state;
        this.transaction = transaction;
        ImportRowTexts texts = new ImportRowTexts(valued, session.dialect.transfers().typesBelongToValues(),
                                                  session.dialect.transfers().typedValues().keepsDaysBeforeCommonEra());
        this.writer = new ImportBatchWriter(session, bulk, single, texts, transaction, state);
        this.batches = new ImportBatches(session, writer, texts, transaction, state);
    }

    /**
     * Checks the table and its columns and readies the writers; the caller holds the session's lock. The
     * table is named by its schema and name as the catalogue knows them, and as SQL writes it.
     */
    public static ImportRun start(Session session, Connection connection, String schema, String table,
                                  String qualifiedTable, List<ImportTargetColumn> columns) throws SQLException {
        session.openResult().finish();
        ImportRowTexts.learnTypes(session, connection, schema, table, qualifiedTable, columns);
        List<ImportTargetColumn> valued = new ArrayList<>();
        for (ImportTargetColumn column : columns) {
            if (!column.fromSequence())
                valued.add(column);
        }
        InsertImportWriter single = new InsertImportWriter(session, connection, qualifiedTable, columns);
        ImportWriter bulk = single;
        // A sequence's next value is an expression: only the INSERT can take it.
        if (valued.size() == columns.size()) {
            ImportWriter fast = session.dialect.transfers().bulkImportWriter(connection, qualifiedTable, columns);
            if (fast != null)
                bulk = fast;
        }
        ImportRunState state = new ImportRunState();
        ImportTransaction transaction = ImportTransaction.begin(session, connection, bulk, state);
        return new ImportRun(session, columns, valued, bulk, single, transaction, state);
    }

    public void setStopOnError(boolean stop) {
        state.stopOnError = stop;
    }

    /** Whether the run stopped writing at a refused row. */
    public boolean stopped() {
        return state.stopped;
    }

    /**
     * The user's stop, from any thread, without waiting: no batch starts after it, the batches written as
     * they fill are cancelled, and a write that ends after it is undone where it can be. The run still ends
     * with finish, which then writes nothing more.
     */
    public void stop() {
        state.stopAsked = true;
        batches.cancelUnfinishedFlows();
    }

    /** The rows this run wrote that the database holds (ImportTransaction.rowsImported). */
    public long rowsImported() {
        return transaction.rowsImported();
    }

    /** Whether the rows written wait for the user's commit (the connection does not commit by itself). */
    public boolean awaitsCommit() {
        return !transaction.ownedByRun();
    }

    /** Takes a row keyed by column name; a full batch is written. False once the run stopped at a refused row. */
    public synchronized boolean add(Hashtable<String, Object> row) throws SQLException, BackendException {
        try {
            String[] given = new String[valued.size()];
            for (int i = 0; i < given.length && row != null; i++) {
                Object value = row.get(valued.get(i).name);
                given[i] = value == null ? null : value.toString();
            }
            return addGiven(PackedImportRows.ofRow(given), 0);
        } catch (RuntimeException | Error e) {
            failedBy(e);
            throw e;
        }
    }

    /**
     * Takes rows with one value per prepared column, in their order (those of sequence columns are not
     * used); full batches are written. Answers how many were taken: fewer once the run stopped at a
     * refused row.
     */
    public synchronized int addAll(PackedImportRows rows) throws SQLException, BackendException {
        try {
            int taken = 0;
            boolean allValued = valued.size() == columns.size();
            for (int row = 0; row < rows.size(); row++) {
                boolean added;
                if (allValued) {
                    added = addGiven(rows, row);
                } else {
                    String[] values = rows.row(row);
                    String[] given = new String[valued.size()];
                    for (int i = 0, v = 0; i < columns.size(); i++) {
                        if (!columns.get(i).fromSequence())
                            given[v++] = values[i];
                    }
                    added = addGiven(PackedImportRows.ofRow(given), 0);
                }
                if (!added)
                    break;
                taken++;
            }
            batches.flowWaiting();
            return taken;
        } catch (RuntimeException | Error e) {
            failedBy(e);
            throw e;
        }
    }

    /**
     * A failure that is no database's (the memory ran out making a batch's text) fails the run: the batch
     * being written as it fills is cancelled, so that its writer, which holds the connection while it
     * waits for the batch's rows, lets go of it; finish then only undoes what the run has not committed.
     */
    private void failedBy(Throwable failure) {
        state.failed = true;
        try {
            batches.cancelFlow();
        } catch (SQLException | BackendException | RuntimeException | Error cancelFailed) {
            failure.addSuppressed(cancelFailed);
        }
    }

    public int columnCount() {
        return columns.size();
    }

    /** Takes a row of packed rows, holding a value for each valued column. */
    private boolean addGiven(PackedImportRows rows, int row) throws SQLException, BackendException {
        if (ended)
            throw new BackendException("The import has ended; no more rows are written.");
        if (state.failed) {
            // The batch that failed on the writer tells why, once.
            batches.cancelFlow();
            batches.awaitWriting();
            throw new BackendException("The import has failed; no more rows are written.");
        }
        if (!state.writes())
            return false;
        batches.add(rows, row);
        return true;
    }

    /**
     * Writes the waiting rows and hands the connection back as it was; a run that failed only undoes what
     * it has not committed.
     */
    public synchronized void finish() throws SQLException, BackendException {
        if (ended)
            return;
        try {
            // A batch that failed while it filled is told here, unless it was told already. One still
            // filling when the user stopped is not written.
            if (state.failed || state.stopAsked)
                batches.cancelFlow();
            batches.awaitWriting();
        } catch (SQLException | BackendException | RuntimeException | Error e) {
            abandon();
            throw e;
        }
        if (state.failed) {
            abandon();
            return;
        }
        try {
            // Once stopped, the rows still waiting are not written. SQLite's one transaction for the run
            // holds only batches written before the stop: they are kept, as on a connection where each
            // batch commits.
            if (!state.stopAsked) {
                batches.flush();
                batches.awaitWriting();
            }
            transaction.finishRun();
        } catch (SQLException e) {
            state.failed = true;
            session.noteFailure(e);
            abandon();
            throw e;
        } catch (BackendException | RuntimeException | Error e) {
            state.failed = true;
            abandon();
            throw e;
        } finally {
            end();
        }
    }

    /** Ends a run that will not be finished: what it has not committed is undone. */
    public synchronized void abandon() {
        if (ended)
            return;
        state.abandoned = true;
        try {
            try {
                batches.cancelFlow();
            } finally {
                batches.awaitWriting();
            }
        } catch (SQLException | BackendException | RuntimeException | Error e) {
            // Undone below, with everything else the run has not committed.
        }
        batches.drop();
        transaction.abandon();
        end();
    }

    public boolean hasRefused() {
        return writer.refused().any();
    }

    public Vector<Hashtable<String, Object>> takeRefused() {
        return writer.refused().take();
    }

    private void end() {
        if (ended)
            return;
        ended = true;
        batches.end();
        writer.close();
        transaction.end();
    }
}
