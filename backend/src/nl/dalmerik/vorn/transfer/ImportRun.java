package nl.dalmerik.vorn.transfer;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.Set;
import java.util.Vector;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import nl.dalmerik.vorn.dialect.ImportTargetColumn;
import nl.dalmerik.vorn.dialect.ImportWriter;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.session.Session;

/**
 * One import into one table. Rows wait in a batch; a full batch is written by the bulk writer inside a
 * transaction of its own (on a connection that commits by itself), or inside a savepoint of the user's
 * open transaction otherwise. SQLite, whose every commit waits for the disk, keeps one transaction for the
 * whole run with a savepoint per batch, and commits when the run ends. A refused batch is undone and written
 * again in halves, each inside a savepoint, a refused half halved again, down to rows written one by one,
 * so that only the rows at fault are refused.
 *
 * Where the run has a transaction of its own (each batch committing, or SQLite's one for the run), a batch
 * is written on a thread of the run's own while the next batch fills: the database loads one while the
 * rows of the next cross over and are converted. Where the bulk writer
 * takes a batch's rows as they come (Flow), its write starts with the batch's first rows, and each part
 * is loaded as it crosses: the first rows of a run are not kept waiting for a whole batch. Only one batch
 * is written at a time, and the next waits for it, so that a refused batch still stops a run that stops
 * on errors before any later row is written.
 *
 * Where the bulk writer's batch is one statement the database undoes whole when it fails, each batch is
 * written in auto-commit mode and committed as the database acknowledges it: no transaction is begun
 * and committed around it, two round trips per batch during which the database would take no rows. A
 * refused batch is then written one by one inside a transaction of the run's own, committed as a batch.
 *
 * Rows count as imported once the database acknowledged them, never when they were taken. A write that
 * fails for any other reason than the rows (the connection lost, the session ended by the server) fails
 * the run: what the run had not committed is gone, and only the rows the database keeps still count.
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
    /**
     * Rows per written batch. A waiting batch lives through several young collections; much larger, and
     * its rows are moved to the old generation, which then grows with the length of the import.
     */
    static final int BATCH_ROWS = 5000;
    /**
     * Rows per batch where each batch commits. Each costs a bulk load's start, a commit that waits for
     * the disk and the round trips between them, during which the database takes no rows: at BATCH_ROWS
     * these were a fifth of an import's time. Inside a transaction the run keeps open a batch costs only
     * a savepoint, and SQLite, which writes in this process, took larger batches more slowly. PostgreSQL
     * works as long on a million rows in batches of 20,000, 50,000 or 100,000 rows, but between two
     * batches it waits for the commit and for the next COPY, some 4 ms: in the first import of a session
     * it stood idle a seventh as long as it worked at 20,000 rows, a tenth at 50,000, a twelfth at 100,000.
     * Larger batches leave more rows undone when the connection is lost, take longer to write again around
     * a refused row (some 0.4 s at 20,000 rows, about a second at 50,000) and keep more rows in memory
     * (BATCH_CHARACTERS bounds it).
     */
    public static final int COMMITTED_BATCH_ROWS = 50000;
    /**
     * Characters past which a batch of BATCH_ROWS rows or more is written: the larger batches are for
     * short rows, and a batch of wide rows holds no more text than it did at BATCH_ROWS (or this much).
     */
    static final long BATCH_CHARACTERS = 8_000_000;
    /**
     * Rows of a refused batch written one by one rather than halved again: a bulk load behind a savepoint
     * costs about the round trips of two single rows, and the rows at fault must be written alone anyway.
     */
    private static final int ROWS_WRITTEN_ONE_BY_ONE = 8;

    private final Session session;
    private final List<ImportTargetColumn> columns;
    private final ImportWriter bulk;
    private final InsertImportWriter single;
    /** The connection committed by itself before the run: the run commits, and so it is left again. */
    private final boolean ownsTransaction;
    /** Whether each batch commits (otherwise a savepoint holds it, and the run or the user commits). */
    private final boolean commitsEachBatch;
    /** Whether a bulk batch commits by itself, written in auto-commit mode. */
    private final boolean batchesCommitAlone;
    /** Whether the connection is in the run's own transaction, which commits, or is given up, by the run. */
    private volatile boolean inOwnTransaction;
    private final int batchRows;
    /** The columns that take a value from the row (not from a sequence), in order. */
    private final List<ImportTargetColumn> valued = new ArrayList<>();
    private final ImportRowTexts texts;
    /** Waiting rows: the given text of each valued column, null for NULL. */
    private ImportBatch batch = new ImportBatch();
    private long batchCharacters;
    private final Vector<Hashtable<String, Object>> refused = new Vector<>();
    private int rowsTaken;
    /** Rows the database acknowledged (in its open transaction, or committed). */
    private volatile long written;
    /** Rows committed by the run itself. */
    private volatile long committed;
    private volatile boolean failed;
    private volatile boolean stopOnError;
    private volatile boolean stopped;
    /** The user stopped the run. */
    private volatile boolean stopAsked;
    /** Given up: a batch the writer has not begun is dropped. */
    private volatile boolean abandoned;
    private boolean ended;
    /**
     * Writes the batches of a run in a transaction of its own, one at a time; null where batches are
     * written by the caller, inside the user's transaction.
     */
    private final ExecutorService writer;
    /** The batch being written by the writer, if any. */
    private Future<?> writing;
    /** The waiting batch where it is written while it fills, its rows handed to it so far, and its write. */
    private ImportWriter.Flow flow;
    private int flowed;
    private Future<?> flowing;
    /** The batches written as they fill whose write has not ended: the user's stop cancels them. */
    private final Set<ImportWriter.Flow> unfinishedFlows = ConcurrentHashMap.newKeySet();

    private ImportRun(Session session, List<ImportTargetColumn> columns, ImportWriter bulk,
                      InsertImportWriter single, boolean ownsTransaction, boolean batchesCommitAlone) {
        this.session = session;
        this.columns = columns;
        this.bulk = bulk;
        this.single = single;
        this.ownsTransaction = ownsTransaction;
        this.commitsEachBatch = ownsTransaction && !session.dialect.sessionRules().commitsWaitForDisk();
        this.batchesCommitAlone = batchesCommitAlone;
        this.inOwnTransaction = ownsTransaction && !batchesCommitAlone;
        this.batchRows = commitsEachBatch ? COMMITTED_BATCH_ROWS : BATCH_ROWS;
        this.writer = ownsTransaction ? Executors.newSingleThreadExecutor(ImportRun::writerThread) : null;
        for (ImportTargetColumn column : columns) {
            if (!column.fromSequence())
                valued.add(column);
        }
        texts = new ImportRowTexts(valued, session.dialect.transfers().typesBelongToValues());
    }

    /**
     * Checks the table and its columns and readies the writers; the caller holds the session's lock. The
     * table is named by its schema and name as the catalogue knows them, and as SQL writes it.
     */
    public static ImportRun start(Session session, Connection connection, String schema, String table,
                                  String qualifiedTable, List<ImportTargetColumn> columns) throws SQLException {
        session.finishOpenResult();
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
        // Batches that commit by themselves leave a connection that commits by itself as it is.
        boolean commitAlone = !session.dialect.sessionRules().commitsWaitForDisk() && bulk.undoneWholeOnFailure()
                              && connection.getAutoCommit() && !session.transactionOpen();
        boolean owns = commitAlone || session.beginOwnTransaction();
        return new ImportRun(session, columns, bulk, single, owns, commitAlone);
    }

    public void setStopOnError(boolean stop) {
        stopOnError = stop;
    }

    public boolean stopped() {
        return stopped;
    }

    /**
     * The user's stop, from any thread, without waiting: no batch starts after it, the batches written as
     * they fill are cancelled, and a write that ends after it is undone where it can be. The run still ends
     * with finish, which then writes nothing more.
     */
    public void stop() {
        stopAsked = true;
        for (ImportWriter.Flow unfinished : unfinishedFlows)
            unfinished.cancel();
    }

    /**
     * The rows this run wrote that the database holds: while it runs and once it finished, those it
     * acknowledged; after a failure or once given up, those that outlived it (committed by the run, or
     * still in the user's transaction when the connection survived).
     */
    public long rowsImported() {
        if (!failed && !abandoned)
            return written;
        if (ownsTransaction)
            return committed;
        return session.broken() || session.ended() ? 0 : written;
    }

    /** Whether the rows written wait for the user's commit (the connection does not commit by itself). */
    public boolean awaitsCommit() {
        return !ownsTransaction;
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
            flowWaiting();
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
        failed = true;
        try {
            cancelFlow();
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
        if (failed) {
            // The batch that failed on the writer tells why, once.
            cancelFlow();
            awaitWriting();
            throw new BackendException("The import has failed; no more rows are written.");
        }
        if (stopped || stopAsked)
            return false;
        batch.add(rows, row);
        batchCharacters += rows.characters(row);
        rowsTaken++;
        if (batch.size() >= batchRows || (batch.size() >= BATCH_ROWS && batchCharacters >= BATCH_CHARACTERS))
            flush();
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
            if (failed || stopAsked)
                cancelFlow();
            awaitWriting();
        } catch (SQLException | BackendException | RuntimeException | Error e) {
            abandon();
            throw e;
        }
        if (failed) {
            abandon();
            return;
        }
        try {
            // Once stopped, the rows still waiting are not written. SQLite's one transaction for the run
            // holds only batches written before the stop: they are kept, as on a connection where each
            // batch commits.
            if (!stopAsked) {
                flush();
                awaitWriting();
            }
            if (ownsTransaction && !commitsEachBatch) {
                session.commitOwnTransaction();
                committed = written;
            } else if (stopAsked && inOwnTransaction) {
                // Every batch written before the stop was committed: nothing of the run's waits.
                session.rollbackOwnTransaction();
            }
        } catch (SQLException e) {
            fail(e);
            abandon();
            throw e;
        } catch (BackendException | RuntimeException | Error e) {
            failed = true;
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
        abandoned = true;
        try {
            try {
                cancelFlow();
            } finally {
                awaitWriting();
            }
        } catch (SQLException | BackendException | RuntimeException | Error e) {
            // Undone below, with everything else the run has not committed.
        }
        batch = new ImportBatch();
        batchCharacters = 0;
        if (inOwnTransaction)
            session.abandonOwnTransaction();
        end();
    }

    public boolean hasRefused() {
        return !refused.isEmpty();
    }

    public Vector<Hashtable<String, Object>> takeRefused() {
        synchronized (refused) {
            Vector<Hashtable<String, Object>> taken = new Vector<>(refused);
            refused.clear();
            return taken;
        }
    }

    private void end() {
        if (ended)
            return;
        ended = true;
        if (writer != null)
            writer.shutdown();
        try {
            single.close();
        } catch (SQLException e) {
            // A connection that fails here fails the next action, which reports it.
        }
        if (ownsTransaction)
            session.endOwnTransaction();
    }

    /**
     * Hands the waiting rows to the writer, once the batch before is written; where the run has a writer
     * thread, it writes them while the caller goes on. The rows of a run that stopped at a refused row
     * are not written.
     */
    private void flush() throws SQLException, BackendException {
        if (flow != null) {
            endFlow();
            return;
        }
        if (batch.isEmpty()) {
            awaitWriting();
            return;
        }
        ImportBatch given = batch;
        batch = new ImportBatch();
        int firstRow = rowsTaken - given.size() + 1;
        batchCharacters = 0;
        // Converted, and readied for the bulk writer, while the batch before is still being written. The
        // bulk loads would send half a character as "?": such a batch is written one by one, so that its
        // row is refused.
        List<String[]> values = texts.of(given);
        ImportWriter.Readied readied = bulk != single && given.holdsHalfCharacter() ? null : readied(values, given);
        awaitWriting();
        if (stopped || stopAsked)
            return;
        if (writer == null) {
            writeBatch(values, readied, given, firstRow);
            return;
        }
        writing = writer.submit(() -> {
            writeBatch(values, readied, given, firstRow);
            return null;
        });
    }

    /**
     * Hands the waiting rows not yet handed over to the batch's flow, where the bulk writer writes batches
     * as they fill: the first rows of a batch start its write on the writer's thread.
     */
    private void flowWaiting() {
        if (writer == null || flowed == batch.size() || stopAsked)
            return;
        if (flow == null) {
            flow = bulk.flow();
            if (flow == null)
                return;
            ImportBatch given = batch;
            ImportWriter.Flow started = flow;
            int firstRow = rowsTaken - given.size() + 1;
            // Known to a stop before its write can start: a stop that misses it came before the write
            // looked, which then writes nothing.
            unfinishedFlows.add(started);
            flowing = writer.submit(() -> {
                try {
                    writeBatch(texts.of(given), started, given, firstRow);
                } finally {
                    unfinishedFlows.remove(started);
                }
                return null;
            });
        }
        flow.add(texts.inPassing(batch, flowed));
        flowed = batch.size();
    }

    /**
     * Ends the batch that is written as it fills, once the batch before is written. A batch that holds half
     * a character is cancelled instead: the bulk load would have sent it as "?", and its rows are written
     * one by one, so that its row is refused.
     */
    private void endFlow() throws SQLException, BackendException {
        flowWaiting();
        ImportWriter.Flow ended = flow;
        if (batch.holdsHalfCharacter())
            ended.cancel();
        else
            ended.end();
        awaitWritingBefore(forgetFlow());
    }

    /** Gives up the batch written as it fills, if any; its write is then waited for as the batch's before. */
    private void cancelFlow() throws SQLException, BackendException {
        if (flow == null)
            return;
        flow.cancel();
        awaitWritingBefore(forgetFlow());
    }

    /** Starts the next batch afresh; answers the write of the one that was flowing. */
    private Future<?> forgetFlow() {
        Future<?> started = flowing;
        flow = null;
        flowing = null;
        flowed = 0;
        batch = new ImportBatch();
        batchCharacters = 0;
        return started;
    }

    /** Waits for the batch being written, whatever its end, then makes the write given the one being written. */
    private void awaitWritingBefore(Future<?> next) throws SQLException, BackendException {
        try {
            awaitWriting();
        } finally {
            writing = next;
        }
    }

    private void writeBatch(List<String[]> values, ImportWriter.Readied readied, List<String[]> given,
                            int firstRow) throws SQLException, BackendException {
        session.run(connection -> {
            // A batch that waited behind one that failed, or stopped the run, is not written.
            if (abandoned || failed || stopped || stopAsked)
                return null;
            try {
                int acknowledged = write(connection, values, readied, given, firstRow);
                if (commitsEachBatch) {
                    if (undoneAfterStop())
                        return null;
                    commitBatch();
                    committed += acknowledged;
                } else if (!ownsTransaction && acknowledged > 0) {
                    session.markDirty();
                }
                written += acknowledged;
            } catch (SQLException e) {
                // A run given up, or failed already, keeps what it was told first.
                if (abandoned || failed)
                    return null;
                // A batch the user's stop cancelled is undone, unless the connection went with it.
                if (stopAsked && !lost(e)) {
                    undoneAfterStop();
                    return null;
                }
                fail(e);
                throw e;
            } catch (RuntimeException | Error e) {
                failed = true;
                throw e;
            }
            return null;
        });
    }

    /**
     * Rolls back the batch just written inside the run's own transaction when the user stopped the run
     * meanwhile; answers whether it did. A batch the database committed by itself stays.
     */
    private boolean undoneAfterStop() throws SQLException, BackendException {
        if (!stopAsked || !inOwnTransaction)
            return false;
        session.rollbackOwnTransaction();
        if (batchesCommitAlone) {
            inOwnTransaction = false;
            session.endOwnTransaction();
        }
        return true;
    }

    /**
     * Commits the batch just written, where it was written inside the run's own transaction; a batch that
     * commits by itself was committed as the database acknowledged it, and the connection returns to
     * auto-commit for the next.
     */
    private void commitBatch() throws SQLException, BackendException {
        if (!inOwnTransaction)
            return;
        session.commitOwnTransaction();
        if (batchesCommitAlone) {
            inOwnTransaction = false;
            session.endOwnTransaction();
        }
    }

    /** Waits for the batch being written, if any: its failure is the caller's. */
    private void awaitWriting() throws SQLException, BackendException {
        Future<?> pending = writing;
        if (pending == null)
            return;
        if (session.heldByCurrentThread())
            throw new IllegalStateException("An import waited for its writer while holding the connection the "
                                            + "writer needs.");
        writing = null;
        boolean interrupted = false;
        try {
            while (true) {
                try {
                    pending.get();
                    return;
                } catch (InterruptedException e) {
                    // The writer holds the connection until it is done: waited for all the same.
                    interrupted = true;
                }
            }
        } catch (ExecutionException e) {
            Throwable cause = e.getCause();
            if (cause instanceof SQLException)
                throw (SQLException) cause;
            if (cause instanceof BackendException)
                throw (BackendException) cause;
            if (cause instanceof RuntimeException)
                throw (RuntimeException) cause;
            if (cause instanceof Error)
                throw (Error) cause;
            throw new BackendException(Errors.message(cause));
        } finally {
            if (interrupted)
                Thread.currentThread().interrupt();
        }
    }

    private static Thread writerThread(Runnable work) {
        Thread thread = new Thread(work, "Import writer");
        thread.setDaemon(true);
        return thread;
    }

    /**
     * Writes the batch with the bulk writer, or one by one where it is refused; answers how many rows were
     * written. Inside the transaction the run shares with others (the user's, or SQLite's one for the run),
     * a savepoint takes back the refused batch; a batch that commits by itself is rolled back whole.
     */
    private int write(Connection connection, List<String[]> values, ImportWriter.Readied readied,
                      List<String[]> given, int firstRow) throws SQLException, BackendException {
        if (readied == null) {
            keepRowsApart();
            return writeOneByOne(connection, values, given, firstRow, 0, values.size());
        }
        if (!commitsEachBatch) {
            return session.changes().attempt(lent -> {
                readied.write(lent);
                undoIfStopped();
                return values.size();
            }, failure -> {
                if (stopAsked)
                    return 0;
                renewAfter(connection, failure);
                return writeRefused(connection, values, given, firstRow);
            });
        }
        try {
            readied.write(connection);
            return values.size();
        } catch (SQLException e) {
            if (lost(e) || abandoned || stopAsked)
                throw e;
            try {
                // A batch that commits by itself was undone by the database.
                if (inOwnTransaction)
                    session.rollbackOwnTransaction();
            } catch (SQLException undoFailed) {
                e.addSuppressed(undoFailed);
                throw e;
            }
            renewAfter(connection, e);
            return writeRefused(connection, values, given, firstRow);
        }
    }

    /**
     * Inside a write's savepoint, once the write is done: a write that ended after the user's stop is
     * undone with its savepoint.
     */
    private void undoIfStopped() throws SQLException {
        if (stopAsked)
            throw new SQLException("The import was stopped.");
    }

    /** The failure is no fault of the rows: the connection is gone, and with it what it had not committed. */
    private boolean lost(SQLException e) {
        return session.broken() || session.dialect.sessionRules().connectionLost(e);
    }

    private void fail(SQLException e) {
        failed = true;
        session.noteFailure(e);
    }

    /**
     * After a failed write was undone, the writer starts afresh. When even that fails the connection is
     * unusable: the write's own failure is what the user is told.
     */
    private void renewAfter(Connection connection, SQLException failure) throws SQLException {
        try {
            single.renew(connection);
        } catch (SQLException renewFailed) {
            failure.addSuppressed(renewFailed);
            throw failure;
        }
    }

    /**
     * Writes a batch the bulk writer was refused again, so that only the rows at fault are refused; answers
     * how many rows it wrote. Where the database undoes a refused bulk load whole, the batch is halved, and
     * each half loaded behind a savepoint, a refused one halved again, in order, down to a few rows written
     * one by one: a row at fault in a batch of n rows costs some 2 log2 n loads of fewer and fewer rows, not
     * n single writes of three round trips each (20,000 rows took seconds so, the loads a fraction of one).
     */
    private int writeRefused(Connection connection, List<String[]> values, List<String[]> given, int firstRow)
        throws SQLException, BackendException {
        keepRowsApart();
        if (bulk == single || !bulk.undoneWholeOnFailure())
            return writeOneByOne(connection, values, given, firstRow, 0, values.size());
        // The batch as a whole was refused already.
        int middle = values.size() / 2;
        return writeInParts(connection, values, given, firstRow, 0, middle)
               + writeInParts(connection, values, given, firstRow, middle, values.size());
    }

    /** The savepoints that keep the rows of a refused batch apart live only inside a transaction. */
    private void keepRowsApart() throws SQLException {
        if (batchesCommitAlone && !inOwnTransaction)
            inOwnTransaction = session.beginOwnTransaction();
    }

    /** Writes the rows from one to before the other as one bulk load, or, refused, in halves. */
    private int writeInParts(Connection connection, List<String[]> values, List<String[]> given, int firstRow,
                             int from, int to) throws SQLException, BackendException {
        if (stopped || stopAsked || from == to)
            return 0;
        if (to - from <= ROWS_WRITTEN_ONE_BY_ONE)
            return writeOneByOne(connection, values, given, firstRow, from, to);
        List<String[]> part = values.subList(from, to);
        boolean loaded = session.changes().attempt(lent -> {
            bulk.write(lent, part);
            undoIfStopped();
            return true;
        }, failure -> {
            if (!stopAsked)
                renewAfter(connection, failure);
            return false;
        });
        if (stopAsked)
            return 0;
        if (loaded)
            return to - from;
        int middle = (from + to) >>> 1;
        return writeInParts(connection, values, given, firstRow, from, middle)
               + writeInParts(connection, values, given, firstRow, middle, to);
    }

    /**
     * Writes the rows from one to before the other one at a time, each behind a savepoint, refusing those the
     * database refuses; answers how many it wrote. The caller is inside a transaction.
     */
    private int writeOneByOne(Connection connection, List<String[]> values, List<String[]> given, int firstRow,
                              int from, int to) throws SQLException, BackendException {
        int acknowledged = 0;
        for (int i = from; i < to && !stopped && !stopAsked; i++) {
            int index = i;
            boolean wrote = session.changes().attempt(lent -> {
                single.writeOne(values.get(index));
                undoIfStopped();
                return true;
            }, failure -> {
                if (stopAsked)
                    return false;
                renewAfter(connection, failure);
                refuse(firstRow + index, texts.asGiven(given.get(index)), Errors.message(failure));
                stopped = stopOnError;
                return false;
            });
            if (wrote)
                acknowledged++;
        }
        return acknowledged;
    }

    private void refuse(int row, Hashtable<String, Object> given, String message) {
        Hashtable<String, Object> entry = new Hashtable<>();
        entry.put("row", row);
        entry.put("message", message == null ? "" : message);
        entry.put("values", given);
        refused.add(entry);
    }

    /** The rows readied for the bulk writer, in passing where it reads them so. */
    private ImportWriter.Readied readied(List<String[]> values, ImportBatch given) {
        ImportWriter.Readied inPassing = bulk.readyInPassing(texts.inPassing(given, 0));
        return inPassing != null ? inPassing : bulk.ready(values);
    }
}
