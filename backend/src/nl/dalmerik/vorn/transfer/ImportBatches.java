package nl.dalmerik.vorn.transfer;

import java.sql.SQLException;
import java.util.List;
import java.util.Set;
import java.util.concurrent.Callable;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import nl.dalmerik.vorn.dialect.ImportWriter;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.session.Session;

/**
 * An import's rows waiting in a batch, and each full batch handed to the batch writer. Where the run has a
 * transaction of its own (each batch committing, or SQLite's one for the run), a batch is written on a
 * thread of the run's own while the next batch fills: the database loads one while the rows of the next
 * cross over and are converted. Where the bulk writer takes a batch's rows as they come (Flow), its write
 * starts with the batch's first rows, and each part is loaded as it crosses: the first rows of a run are
 * not kept waiting for a whole batch. Only one batch is written at a time, and the next waits for it, so
 * that a refused batch still stops a run that stops on errors before any later row is written.
 *
 * The writer takes the session's lock for each batch, so a batch is never waited for by a thread that holds
 * it: that thread would wait for the writer, and the writer for the lock. One thread at a time fills the
 * batches (the run's steps are taken whole); the user's stop cancels the batches written as they fill from
 * any thread.
 */
final class ImportBatches {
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
    static final int COMMITTED_BATCH_ROWS = 50000;
    /**
     * Characters past which a batch of BATCH_ROWS rows or more is written: the larger batches are for
     * short rows, and a batch of wide rows holds no more text than it did at BATCH_ROWS (or this much).
     */
    static final long BATCH_CHARACTERS = 8_000_000;

    private final Session session;
    private final ImportBatchWriter writer;
    private final ImportRowTexts texts;
    private final ImportRunState state;
    private final int batchRows;
    /** Waiting rows: the given text of each valued column, null for NULL. */
    private ImportBatch batch = new ImportBatch();
    private long batchCharacters;
    private int rowsTaken;
    /**
     * Writes the batches of a run in a transaction of its own, one at a time; null where batches are
     * written by the caller, inside the user's transaction.
     */
    private final ExecutorService writerThread;
    /** The batch being written by the writer, if any. */
    private Future<?> writing;
    /** The waiting batch where it is written while it fills, its rows handed to it so far, and its write. */
    private ImportWriter.Flow flow;
    private int flowed;
    private Future<?> flowing;
    /** The batches written as they fill whose write has not ended: the user's stop cancels them. */
    private final Set<ImportWriter.Flow> unfinishedFlows = ConcurrentHashMap.newKeySet();

    ImportBatches(Session session, ImportBatchWriter writer, ImportRowTexts texts, ImportTransaction transaction,
                  ImportRunState state) {
        this.session = session;
        this.writer = writer;
        this.texts = texts;
        this.state = state;
        this.batchRows = transaction.commitsEachBatch() ? COMMITTED_BATCH_ROWS : BATCH_ROWS;
        this.writerThread = transaction.ownedByRun() ? Executors.newSingleThreadExecutor(ImportBatches::writerThread)
                                                     : null;
    }

    /** Takes a row of packed rows, holding a value for each valued column; a full batch is written. */
    void add(PackedImportRows rows, int row) throws SQLException, BackendException {
        batch.add(rows, row);
        batchCharacters += rows.characters(row);
        rowsTaken++;
        if (batch.size() >= batchRows || (batch.size() >= BATCH_ROWS && batchCharacters >= BATCH_CHARACTERS))
            flush();
    }

    /**
     * Hands the waiting rows to the writer, once the batch before is written; where the run has a writer
     * thread, it writes them while the caller goes on. The rows of a run that stopped at a refused row
     * are not written.
     */
    void flush() throws SQLException, BackendException {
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
        // Converted, and readied for the bulk writer, while the batch before is still being written.
        List<String[]> values = texts.of(given);
        ImportWriter.Readied readied = writer.readied(values, given);
        awaitWriting();
        if (!state.writes())
            return;
        if (writerThread == null) {
            writer.writeBatch(values, readied, given, firstRow);
            return;
        }
        writing = writerThread.submit(() -> {
            writer.writeBatch(values, readied, given, firstRow);
            return null;
        });
    }

    /**
     * Hands the waiting rows not yet handed over to the batch's flow, where the bulk writer writes batches
     * as they fill: the first rows of a batch start its write on the writer's thread.
     */
    void flowWaiting() {
        if (writerThread == null || flowed == batch.size() || state.stopAsked)
            return;
        if (flow == null) {
            flow = writer.flow();
            if (flow == null)
                return;
            ImportBatch given = batch;
            ImportWriter.Flow started = flow;
            int firstRow = rowsTaken - given.size() + 1;
            // Known to a stop before its write can start: a stop that misses it came before the write
            // looked, which then writes nothing.
            unfinishedFlows.add(started);
            flowing = writerThread.submit(new FlowWrite(given, started, firstRow));
        }
        flow.add(texts.inPassing(batch, flowed));
        flowed = batch.size();
    }

    /**
     * The write of a batch as it fills, on the writer's thread. A class of its own rather than a lambda: the
     * class-data archive holds it, where a lambda's class would be spun while a young process's first rows
     * wait for their write to start.
     */
    private final class FlowWrite implements Callable<Object> {
        private final ImportBatch given;
        private final ImportWriter.Flow started;
        private final int firstRow;

        FlowWrite(ImportBatch given, ImportWriter.Flow started, int firstRow) {
            this.given = given;
            this.started = started;
            this.firstRow = firstRow;
        }

        @Override
        public Object call() throws SQLException, BackendException {
            try {
                writer.writeBatch(texts.of(given), started, given, firstRow);
            } finally {
                unfinishedFlows.remove(started);
            }
            return null;
        }
    }

    /** The user's stop, from any thread: the batches written as they fill are cancelled. */
    void cancelUnfinishedFlows() {
        for (ImportWriter.Flow unfinished : unfinishedFlows)
            unfinished.cancel();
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
    void cancelFlow() throws SQLException, BackendException {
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
        drop();
        return started;
    }

    /** Drops the waiting rows. */
    void drop() {
        batch = new ImportBatch();
        batchCharacters = 0;
    }

    /** Waits for the batch being written, whatever its end, then makes the write given the one being written. */
    private void awaitWritingBefore(Future<?> next) throws SQLException, BackendException {
        try {
            awaitWriting();
        } finally {
            writing = next;
        }
    }

    /** Waits for the batch being written, if any: its failure is the caller's. */
    void awaitWriting() throws SQLException, BackendException {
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

    /** No batch is written after this one: the writer's thread ends once it is idle. */
    void end() {
        if (writerThread != null)
            writerThread.shutdown();
    }

    private static Thread writerThread(Runnable work) {
        Thread thread = new Thread(work, "Import writer");
        thread.setDaemon(true);
        return thread;
    }
}
