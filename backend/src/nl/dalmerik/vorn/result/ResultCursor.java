package nl.dalmerik.vorn.result;

import java.sql.Connection;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import nl.dalmerik.vorn.dialect.RowReader;
import nl.dalmerik.vorn.dialect.WholeRows;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.identity.RowIdentities;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.BackendThreads;
import nl.dalmerik.vorn.session.Closing;
import nl.dalmerik.vorn.session.IdleTimer;
import nl.dalmerik.vorn.session.OpenResult;
import nl.dalmerik.vorn.session.RunningStatement;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Reads a result's rows from its cursor in portions, never past the root's row limit, packed in their
 * display shape into the result's rows (ResultRows). The cursor is used only under the session's lock. Once
 * the native side preloads, the next portion is read ahead on a thread of its own while the native side
 * takes and shows the last one: rows read ahead (or the failure of that read) wait unseen until the next
 * preload hands them over, so the rows the native side counts change only when it preloads.
 */
public final class ResultCursor {
    static final int FIRST_PORTION = OpenResult.FIRST_PORTION;
    /** Portions grow to this many cells (and at least 1,000 rows), which bounds the memory one takes. */
    static final int LARGEST_PORTION_CELLS = 100000;
    /**
     * The driver is asked for at most this many cells a round trip (and at least FIRST_PORTION rows),
     * however large the portion: the rows it holds of a round trip live until they are read, and rows that
     * outlive a collection of the young generation are copied and then kept until a full one. Rows of a
     * smaller round trip die young; a round trip costs little beside that many cells.
     */
    static final int DRIVER_BATCH_CELLS = 10000;
    private static final ExecutorService READ_AHEAD = Executors.newCachedThreadPool(BackendThreads.daemonThreads("Vorn result reader"));
    /**
     * In auto-commit mode an open cursor holds what its statement took on the server (PostgreSQL's
     * transaction for streaming, SQLite's read lock): left this long after its last read, the rest up to
     * the row limit is read ahead and the cursor closes, so a result the user only looks at keeps no other
     * session waiting.
     */
    static final long IDLE_CURSOR_MILLISECONDS = 1000;
    /**
     * Rows the read ahead leaves to the cursor, as they would not fit, are held there this long after its
     * last read, or until another session waits for what the cursor's transaction holds (asked every
     * WAITERS_CHECK_MILLISECONDS); then the cursor closes without them, so that what it holds ends all the
     * same.
     */
    static final long HELD_CURSOR_MILLISECONDS = 30000;
    static final long WAITERS_CHECK_MILLISECONDS = 1000;
    /** What became of the rows the cursor has not read (see unreadRest). */
    static final int REST_NONE = 0;
    static final int REST_HELD = 1;
    static final int REST_GONE = 2;
    static final String REST_LET_GO = "The rest of the rows was let go when the cursor that held it was left "
                                      + "idle or another session waited for it, so that its transaction "
                                      + "ended. Execute the statement again to read them.";

    private final OpenResult result;
    private final Session session;
    private final ResultRows rows;
    private final ResultColumn[] columns;
    private final TimestampFormat format;
    // Per column: the tag its cells cross with as the database's text of a date or time, shown by the native
    // side (EncodedRows.MOMENT); 0 for a column whose cells are shown here.
    private final char[] momentTags;
    private final int rowLimit;
    // Per column, decided at its first row: whether its cells are read as the driver's text in bytes (see
    // Transfers.readsTextBytes); null until then. Touched only under the session lock.
    private boolean[] textBytes;
    // Decided at the first row: the dialect's reader of whole rows, or null to read them cell by cell.
    // Touched only under the session lock.
    private RowReader rowReader;
    private boolean rowReaderAsked;
    private final int largestPortion;
    private final int driverBatch;
    // The cursor is closed: no more rows come from the database (some may still wait read ahead).
    private volatile boolean cursorClosed;
    // The cursor was closed before its end, idle with rows left that would not fit: they can no longer come.
    private volatile boolean restLetGo;
    // The cursor is held open, idle with rows left that would not fit, until it is read from again or closes.
    private volatile boolean holding;
    // Rows read from the cursor so far, taken or read ahead.
    private volatile int rowsRead;
    private volatile boolean stoppedAtRowLimit;

    // Touched only under the session lock.
    private Statement statement;
    private ResultSet cursor;
    private boolean holdsTransaction;
    private boolean readToEnd;
    // The portion read ahead (with its identities, when read with them), or the failure of that read,
    // until the next preload hands it over.
    private EncodedRows aheadRows;
    private RowIdentities aheadIdentities;
    // The identities of the portion just read, until they join those of other rows; null when rows are
    // read plainly. Every identity of the result is numbered in one store, which any of them holds: so they
    // are let go as soon as they are passed on, and never kept after a failed read.
    private RowIdentities readIdentities;
    private Throwable aheadFailure;
    // The reads from the cursor so far, and the pending close of the cursor once it has been left idle.
    private int reads;
    private IdleTimer.Pending idleClose;
    // Read without the session lock: whether rows or a failure wait read ahead, and whether a read ahead
    // is on its way.
    private volatile boolean aheadWaiting;
    private volatile boolean aheadScheduled;

    public ResultCursor(OpenResult result, Session session, Statement statement, ResultSet cursor,
                 boolean holdsTransaction, ResultRows rows, ResultColumn[] columns, TimestampFormat format,
                 int rowLimit) {
        this.result = result;
        this.session = session;
        this.statement = statement;
        this.cursor = cursor;
        this.holdsTransaction = holdsTransaction;
        this.rows = rows;
        this.columns = columns;
        this.format = format;
        this.momentTags = EncodedRows.momentTags(columns, format);
        this.rowLimit = rowLimit;
        this.largestPortion = Math.max(1000, LARGEST_PORTION_CELLS / Math.max(1, columns.length));
        this.driverBatch = Math.max(FIRST_PORTION, DRIVER_BATCH_CELLS / Math.max(1, columns.length));
    }

    public char[] momentTags() {
        return momentTags;
    }

    /** No more rows will come: the cursor is closed and nothing waits read ahead. */
    public boolean fullyLoaded() {
        return cursorClosed && !aheadWaiting && !restLetGo;
    }

    /** The row limit ended the result while the database had more rows (known once it is fully loaded). */
    public boolean stoppedAtRowLimit() {
        return stoppedAtRowLimit && fullyLoaded();
    }

    /**
     * REST_HELD while the cursor is held open, left idle with rows that would not fit, REST_GONE once it
     * closed without them; REST_NONE otherwise.
     */
    public int unreadRest() {
        if (restLetGo)
            return REST_GONE;
        return holding && !cursorClosed ? REST_HELD : REST_NONE;
    }

    /** Rows read from the database so far, including those that wait read ahead. */
    public int rowsRead() {
        return rowsRead;
    }

    /** Whether the key column is one the database numbers itself, as the cursor describes it. */
    public boolean autoNumbered(int column) {
        return ResultColumn.autoNumbered(cursor, column + 1);
    }

    /** Hands over the portion read ahead, or fetches the next one (under the session lock). */
    public void fetchNext() throws SQLException {
        if (takeAhead())
            return;
        if (restLetGo)
            throw new SQLException(REST_LET_GO);
        fetch(portionSize());
    }

    /** Under the session lock. */
    private int portionSize() {
        return Math.max(FIRST_PORTION, Math.min(rows.rowCount() + aheadRowCount(), largestPortion));
    }

    private int aheadRowCount() {
        return aheadRows == null ? 0 : aheadRows.rowCount();
    }

    /** Reads the next portion on a thread of its own, unless one is on its way or the cursor is closed. */
    public void readAhead() {
        if (cursorClosed || aheadScheduled)
            return;
        aheadScheduled = true;
        READ_AHEAD.execute(() -> {
            try {
                session.run(connection -> {
                    try {
                        if (aheadRows == null && aheadFailure == null)
                            readAheadUnderLock();
                    } finally {
                        aheadScheduled = false;
                    }
                    return null;
                });
            } catch (SQLException | BackendException e) {
                aheadScheduled = false; // the session has ended, and the result with it
            }
        });
    }

    private void readAheadUnderLock() {
        try {
            EncodedRows batch = read(portionSize());
            if (batch == null)
                return;
            keepAhead(batch);
            closeIfReadToEnd();
            closeWhenIdle();
        } catch (SQLException | RuntimeException | Error e) {
            keepAheadFailure(e);
        }
    }

    /** Rows read ahead wait, after any read ahead before them, until the next preload hands them over. */
    private void keepAhead(EncodedRows batch) {
        if (aheadRows == null) {
            aheadRows = batch;
            aheadIdentities = readIdentities;
        } else {
            aheadRows.append(batch);
            if (aheadIdentities != null && readIdentities != null)
                aheadIdentities.addAll(readIdentities);
        }
        readIdentities = null;
        aheadWaiting = true;
    }

    /**
     * Kept for the next preload, which reports it: rows lost on the way must not pass unseen. A lost
     * connection is noted at once.
     */
    private void keepAheadFailure(Throwable failure) {
        aheadFailure = failure;
        aheadWaiting = true;
        if (failure instanceof SQLException && session.dialect.sessionRules().connectionLost((SQLException) failure))
            session.noteFailure((SQLException) failure);
        close(false);
    }

    /**
     * After a read (under the session lock): the cursor closes once left idle, so that the transaction it
     * reads in ends. In manual-commit mode only while the transaction holds no change: one that does stays
     * open for the user to end anyway.
     */
    private void closeWhenIdle() {
        if (cursor == null || !session.autoCommit && session.transactionState().dirty())
            return;
        int readsNow = reads;
        idleClose = session.runWhenIdleAfter(IDLE_CURSOR_MILLISECONDS, connection -> closeIdleCursor(readsNow));
    }

    /**
     * Reads the rest up to the row limit ahead and closes the cursor, unless it was read from again since
     * (under the session lock). Rows beyond a share of the VM's memory are left to the cursor, as they would
     * not fit, for HELD_CURSOR_MILLISECONDS at most: read from again meanwhile, it goes on as before; left
     * idle, it closes without them, and sooner once another session waits for it.
     */
    private void closeIdleCursor(int readsThen) {
        if (cursor == null || reads != readsThen || aheadFailure != null)
            return;
        long largestAhead = Runtime.getRuntime().maxMemory() / 8;
        try {
            while (cursor != null && (aheadRows == null || aheadRows.characterCount() < largestAhead)) {
                EncodedRows batch = read(largestPortion);
                if (batch == null)
                    return;
                keepAhead(batch);
                closeIfReadToEnd();
            }
        } catch (SQLException | RuntimeException | Error e) {
            keepAheadFailure(e);
            return;
        }
        if (cursor == null)
            return;
        holding = true;
        holdUntil(reads, System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(HELD_CURSOR_MILLISECONDS));
    }

    /** Under the session lock: the held cursor is looked at again in a while. */
    private void holdUntil(int readsThen, long letGoAt) {
        long left = TimeUnit.NANOSECONDS.toMillis(letGoAt - System.nanoTime());
        idleClose = session.runWhenIdleAfter(Math.max(0, Math.min(WAITERS_CHECK_MILLISECONDS, left)),
                                             connection -> checkHeld(readsThen, letGoAt, connection));
    }

    /**
     * Lets the rest go once the held time is over or another session waits for the cursor's transaction,
     * unless it was read from again since (under the session lock); else looks again in a while.
     */
    private void checkHeld(int readsThen, long letGoAt, Connection connection) {
        if (cursor == null || reads != readsThen)
            return;
        if (letGoAt - System.nanoTime() <= 0 || othersWait(connection))
            letRestGo();
        else
            holdUntil(readsThen, letGoAt);
    }

    /**
     * Under the session lock. A question that fails leaves the transaction in doubt: the cursor goes too. A
     * lost connection is noted at once, as the read ahead notes it.
     */
    private boolean othersWait(Connection connection) {
        try {
            return session.dialect.sessionRules().othersWaitForLocks(connection);
        } catch (SQLException e) {
            if (session.dialect.sessionRules().connectionLost(e))
                session.noteFailure(e);
            return true;
        } catch (RuntimeException e) {
            return true;
        }
    }

    /**
     * Closes the cursor left idle with rows that would not fit (under the session lock); its statement, not
     * read to its end, is undone with its transaction. The rows read stay; asking for more says how to read
     * the rest.
     */
    private void letRestGo() {
        restLetGo = true;
        close(false);
    }

    /**
     * Hands the rows read ahead over to those waiting to be taken (under the session lock); false when none
     * were read ahead. A failure of the read ahead is thrown instead.
     */
    private boolean takeAhead() throws SQLException {
        EncodedRows batch = aheadRows;
        RowIdentities batchIdentities = aheadIdentities;
        Throwable failure = aheadFailure;
        dropAhead();
        if (failure instanceof SQLException)
            throw (SQLException) failure;
        if (failure instanceof RuntimeException)
            throw (RuntimeException) failure;
        if (failure instanceof Error)
            throw (Error) failure;
        if (batch == null)
            return false;
        rows.deliver(batch, batchIdentities);
        return true;
    }

    /** Forgets what was read ahead, rows or a failure (under the session lock). */
    public void dropAhead() {
        aheadRows = null;
        aheadIdentities = null;
        aheadFailure = null;
        aheadWaiting = false;
    }

    /** Reads up to portion rows (fewer at the row limit); the cursor closes when nothing more can come. */
    public void fetch(int portion) throws SQLException {
        EncodedRows batch = read(portion);
        if (batch == null)
            return;
        rows.deliver(batch, readIdentities);
        readIdentities = null;
        closeIfReadToEnd();
        closeWhenIdle();
    }

    /**
     * Up to portion rows from the cursor, their identities in readIdentities (once all are read); null when
     * it is closed. Under the session lock.
     */
    private EncodedRows read(int portion) throws SQLException {
        readIdentities = null;
        if (cursor == null)
            return null;
        reads++;
        holding = false;
        int wanted = rowLimit > 0 ? Math.min(portion, rowLimit - rows.rowCount() - aheadRowCount()) : portion;
        EncodedRows batch = rows.spareOrNew(wanted);
        RowIdentities identities = rows.identitiesToRead(wanted);
        boolean exhausted = false;
        boolean atLimit = false;
        session.runningStatement().startStatement(statement, RunningStatement.LOADING_RESULTSET);
        try {
            setFetchSize(wanted);
            while (batch.rowCount() < wanted) {
                if (!cursor.next()) {
                    exhausted = true;
                    break;
                }
                readRow(batch, identities);
            }
            atLimit = !exhausted && rowLimit > 0 && rows.rowCount() + aheadRowCount() + batch.rowCount() >= rowLimit;
            // The statement asks for one row beyond the limit: it tells whether the limit cut the result.
            if (atLimit)
                stoppedAtRowLimit = cursor.next();
            else if (!exhausted && closingEarlyStopsTheStatement())
                exhausted = lastRowRead();
        } catch (SQLException e) {
            if (!session.dialect.sessionRules().ranOutOfMemory(e))
                throw e;
            // Spent memory is handled as such whoever noticed it: what the result holds is let go.
            throw (OutOfMemoryError) new OutOfMemoryError(e.getMessage()).initCause(e);
        } finally {
            session.runningStatement().endStatement();
            if (identities != null)
                identities.finishWriting();
        }
        readToEnd = exhausted || atLimit;
        readIdentities = identities;
        rowsRead += batch.rowCount();
        return batch;
    }

    /** Closes the cursor once its last row (or the row limit) has been read. */
    private void closeIfReadToEnd() throws SQLException {
        if (readToEnd)
            closeCursor(true);
    }

    private void setFetchSize(int wanted) {
        try {
            cursor.setFetchSize(Math.max(1, Math.min(wanted, driverBatch)));
        } catch (SQLException e) {
            // Drivers that cannot change it mid-way keep the statement's fetch size.
        }
    }

    /**
     * Whether the row just read was the last. A driver learns that a result ended only by reading past its
     * last row, so a result that ends exactly with a portion would look unfinished and be stopped needlessly
     * when closed. One packet more settles it: the end, or a row the driver keeps for the next portion.
     */
    private boolean lastRowRead() throws SQLException {
        setFetchSize(1);
        return cursor.isLast();
    }

    /** Without a row limit the rows still on the way may be unbounded: closing early stops the statement. */
    private boolean closingEarlyStopsTheStatement() {
        return rowLimit == 0 && session.dialect.sessionRules().cancelBeforeClosingCursor();
    }

    private void readRow(EncodedRows batch, RowIdentities identities) throws SQLException {
        ExactCells cells = rows.exactCells();
        int[] kept = rows.keptColumns();
        if (cells == null || kept == null || identities == null) {
            batch.beginRow();
            if (readsWholeRows()) {
                rowReader.read(batch);
                return;
            }
            boolean[] bytes = textBytes();
            for (int i = 0; i < columns.length; i++) {
                if (bytes[i] && appendTextBytes(batch, i))
                    continue;
                if (momentTags[i] == 0)
                    batch.appendCell(session.dialect.transfers().readValue(cursor, i + 1, columns[i], format));
                else
                    appendMoment(batch, i);
            }
            return;
        }
        cells.read(cursor, batch, kept, identities);
    }

    /** Whether the dialect reads the rows whole (see WholeRows): asked at the first row. */
    private boolean readsWholeRows() throws SQLException {
        if (!rowReaderAsked) {
            if (session.dialect.transfers() instanceof WholeRows)
                rowReader = ((WholeRows) session.dialect.transfers()).rowReader(cursor, columns, momentTags);
            rowReaderAsked = true;
        }
        return rowReader != null;
    }

    /**
     * Which columns are read as the driver's text in bytes: those the dialect reads so whose cells are that
     * text as it stands (a date or time the native side shows, not one shown here).
     */
    private boolean[] textBytes() {
        if (textBytes == null) {
            boolean[] bytes = new boolean[columns.length];
            for (int i = 0; i < columns.length; i++) {
                ValueKind kind = columns[i].kind;
                bytes[i] = (momentTags[i] != 0 || !ValueReader.shownLater(kind))
                           && session.dialect.transfers().readsTextBytes(cursor, i + 1, kind);
            }
            textBytes = bytes;
        }
        return textBytes;
    }

    /** The cell as the driver's text in bytes; false, and nothing appended, for text not all ASCII. */
    private boolean appendTextBytes(EncodedRows batch, int column) throws SQLException {
        byte[] text = cursor.getBytes(column + 1);
        if (text == null) {
            batch.appendCell(null);
            return true;
        }
        return momentTags[column] == 0 ? batch.appendAsciiText(text)
                                       : batch.appendAsciiMoment(momentTags[column], text);
    }

    /** The database's text of the column's date or time as it stands: the native side shows it. */
    private void appendMoment(EncodedRows batch, int column) throws SQLException {
        ResultColumn described = columns[column];
        Object text = session.dialect.transfers().readRawValue(cursor, column + 1, described, format);
        if (text instanceof String)
            batch.appendMoment(momentTags[column], (String) text);
        else
            batch.appendCell(text == null ? null : session.dialect.transfers().readValue(cursor, column + 1, described, format));
    }

    /** Reads every remaining row up to the row limit, so the result survives the end of its transaction. */
    public void finish() throws SQLException {
        takeAhead();
        while (cursor != null)
            fetch(largestPortion);
    }

    /**
     * Closes the cursor (under the session lock). A transaction held only for the cursor ends with it:
     * committed after a complete read, so statements with side effects keep them, rolled back after a failure.
     */
    public void close(boolean complete) {
        try {
            closeCursor(complete);
        } catch (SQLException e) {
            // Only the read-to-the-end close of fetch commits a transaction that may hold changes.
        }
    }

    /** As close; a transaction held for the cursor that fails to commit is thrown. */
    private void closeCursor(boolean complete) throws SQLException {
        cursorClosed = true;
        if (idleClose != null) {
            idleClose.cancel();
            idleClose = null;
        }
        rows.portionsEnded();
        ResultSet closingCursor = cursor;
        Statement closingStatement = statement;
        boolean stopFirst = closingCursor != null && !readToEnd && closingEarlyStopsTheStatement();
        // Let go of the driver's objects first: a close that fails on the way (the VM out of memory) must
        // not leave the rows they hold in memory.
        cursor = null;
        statement = null;
        session.openResult().closed(result);
        try {
            if (stopFirst)
                session.runningStatement().cancelBeforeClose(closingStatement);
            Closing.quietly(closingCursor);
            Closing.quietly(closingStatement);
        } finally {
            if (holdsTransaction) {
                holdsTransaction = false;
                session.cursors().end(complete);
            }
        }
    }
}
