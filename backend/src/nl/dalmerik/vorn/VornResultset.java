package nl.dalmerik.vorn;

import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.Vector;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledFuture;
import nl.dalmerik.vorn.browse.FilterConditions;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.identity.IdentityStore;
import nl.dalmerik.vorn.identity.RowIdentities;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.OpenResult;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.sql.StatementText;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * The rows of one statement's result. Rows are fetched in portions as the native side preloads, never past
 * the root's row limit, and packed in their display shape until the native side takes them with takeRows:
 * from then on it keeps them, and nothing here holds them any more. The cursor is used only under the
 * session's lock; the rows not yet taken have their own short lock, so taking rows never waits for a fetch.
 * Once the native side preloads, the next portion is read ahead on a thread of its own while the native
 * side takes and shows the last one: rows read ahead (or the failure of that read) wait unseen until the
 * next preload hands them over, so the rows the native side counts change only when it preloads.
 */
public class VornResultset implements OpenResult {
    static final int FIRST_PORTION = 100;
    /** Portions grow to this many cells (and at least 1,000 rows), which bounds the memory one takes. */
    static final int LARGEST_PORTION_CELLS = 100000;
    /**
     * The driver is asked for at most this many cells a round trip (and at least FIRST_PORTION rows),
     * however large the portion: the rows it holds of a round trip live until they are read, and rows that
     * outlive a collection of the young generation are copied and then kept until a full one. Rows of a
     * smaller round trip die young; a round trip costs little beside that many cells.
     */
    static final int DRIVER_BATCH_CELLS = 10000;
    /** Characters of rows handed over in one piece: small enough to pass through ordinary memory. */
    static final int SLICE_CHARACTERS = 60000;
    private static final ExecutorService READ_AHEAD = Executors.newCachedThreadPool(Session.daemonThreads("Vorn result reader"));
    /**
     * In auto-commit mode an open cursor holds what its statement took on the server (PostgreSQL's
     * transaction for streaming, SQLite's read lock): left this long after its last read, the rest up to
     * the row limit is read ahead and the cursor closes, so a result the user only looks at keeps no other
     * session waiting.
     */
    static final long IDLE_CURSOR_MILLISECONDS = 1000;

    private final VornRoot root;
    private final Session session;
    private final String selectStatement;
    private final List<Object> parameters;
    private final String statementType;
    private final ResultColumn[] columns;
    private final TimestampFormat format;
    // Per column: the tag its cells cross with as the database's text of a date or time, shown by the native
    // side (EncodedRows.MOMENT); 0 for a column whose cells are shown here.
    private final char[] momentTags;
    private final int rowLimit;
    private final int largestPortion;
    private final int driverBatch;
    private final Object pendingLock = new Object();
    // Under pendingLock: the rows fetched, of which the first pendingTaken have been taken already, and how
    // many were taken in all.
    private EncodedRows pending;
    private int pendingTaken;
    private int takenRows;
    // A portion's buffer once its rows have crossed, for the next portion: portions are large, and a
    // fresh buffer each time is memory the VM must clear and often collect.
    private EncodedRows spare;
    private volatile int rowCount;
    // The cursor is closed: no more rows come from the database (some may still wait read ahead).
    private volatile boolean cursorClosed;
    private volatile boolean stoppedAtRowLimit;
    // The rows of a table with a primary key are edited by it; null for every other result.
    private volatile RowEditor editor;
    private volatile String tableName;
    private volatile String readOnlyReason = "NOSTATE";
    // The rows of an editable result are read with their identities (see ExactCells), keeping the exact
    // values of the key's columns; null while rows are read plainly.
    private volatile ExactCells exactCells;
    private volatile int[] keptColumns;
    // Under pendingLock: the store all identities of the rows read are numbered in; the identities of the
    // rows fetched and not yet taken, in step with pending; and while editable, the identity of each row
    // taken (null for a row not saved or not found again).
    private IdentityStore identityStore;
    private RowIdentities pendingIdentities;
    private RowIdentities identities;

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
    private ScheduledFuture<?> idleClose;
    // Read without the session lock: whether rows or a failure wait read ahead, and whether a read ahead
    // is on its way.
    private volatile boolean aheadWaiting;
    private volatile boolean aheadScheduled;

    VornResultset(VornRoot root, Session session, Statement statement, String selectStatement,
                  List<Object> parameters, boolean holdsTransaction) throws SQLException {
        this.root = root;
        this.session = session;
        this.statement = statement;
        this.cursor = statement.getResultSet();
        this.selectStatement = selectStatement;
        this.parameters = parameters;
        this.statementType = StatementText.type(selectStatement);
        this.holdsTransaction = holdsTransaction;
        this.format = root.settings().format;
        this.rowLimit = root.settings().rowLimit;
        this.columns = ResultColumn.describe(cursor.getMetaData(), session.dialect);
        this.momentTags = EncodedRows.momentTags(columns, format);
        this.largestPortion = Math.max(1000, LARGEST_PORTION_CELLS / Math.max(1, columns.length));
        this.driverBatch = Math.max(FIRST_PORTION, DRIVER_BATCH_CELLS / Math.max(1, columns.length));
        this.pending = new EncodedRows(0, columns.length);
        this.identityStore = new IdentityStore(columns.length);
        this.pendingIdentities = newIdentities(0);
        this.identities = newIdentities(0);
        session.openResult = this;
    }

    /**
     * The patterns the native side shows the dates and times of takeRows with (TimestampFormat.nativeCode),
     * for the lifetime of this result.
     */
    public String momentPatterns() {
        return format.nativeCode();
    }

    public int rowCount() {
        return rowCount;
    }

    /** No more rows will come: the cursor is closed and nothing waits read ahead. */
    public boolean fullyLoaded() {
        return cursorClosed && !aheadWaiting;
    }

    /** The row limit ended the result while the database had more rows (known once it is fully loaded). */
    public boolean stoppedAtRowLimit() {
        return stoppedAtRowLimit && fullyLoaded();
    }

    /**
     * Fetches the next portion of rows (or hands over the one read ahead), then reads the one after it
     * ahead; portions grow with the rows already read.
     */
    public void preload() {
        root.perform(session, () -> {
            if (fullyLoaded())
                return;
            session.run(connection -> {
                try {
                    root.startAction(session);
                    if (!takeAhead())
                        fetch(portionSize());
                } catch (SQLException | RuntimeException | Error e) {
                    if (e instanceof OutOfMemoryError)
                        forgetIdentities();
                    close(false);
                    throw e;
                }
                return null;
            });
            readAhead();
        });
    }

    /** Under the session lock. */
    private int portionSize() {
        return Math.max(FIRST_PORTION, Math.min(rowCount + aheadRowCount(), largestPortion));
    }

    private int aheadRowCount() {
        return aheadRows == null ? 0 : aheadRows.rowCount();
    }

    /** Reads the next portion on a thread of its own, unless one is on its way or the cursor is closed. */
    private void readAhead() {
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

    /** Kept for the next preload, which reports it: rows lost on the way must not pass unseen. */
    private void keepAheadFailure(Throwable failure) {
        aheadFailure = failure;
        aheadWaiting = true;
        close(false);
    }

    /**
     * After a read (under the session lock): the cursor closes once left idle, so that the transaction it
     * reads in ends. In manual-commit mode only while the transaction holds no change: one that does stays
     * open for the user to end anyway.
     */
    private void closeWhenIdle() {
        if (cursor == null || !session.autoCommit && session.dirty())
            return;
        if (idleClose != null)
            idleClose.cancel(false);
        int readsNow = reads;
        idleClose = session.runWhenIdleAfter(IDLE_CURSOR_MILLISECONDS, () -> closeIdleCursor(readsNow));
    }

    /**
     * Reads the rest up to the row limit ahead and closes the cursor, unless it was read from again since
     * (under the session lock). Rows beyond a share of the VM's memory are left to the cursor: they would
     * not fit.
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
        }
    }

    /**
     * Hands the rows read ahead over to those waiting to be taken (under the session lock); false when none
     * were read ahead. A failure of the read ahead is thrown instead.
     */
    private boolean takeAhead() throws SQLException {
        EncodedRows rows = aheadRows;
        RowIdentities rowIdentities = aheadIdentities;
        Throwable failure = aheadFailure;
        aheadRows = null;
        aheadIdentities = null;
        aheadFailure = null;
        aheadWaiting = false;
        if (failure instanceof SQLException)
            throw (SQLException) failure;
        if (failure instanceof RuntimeException)
            throw (RuntimeException) failure;
        if (failure instanceof Error)
            throw (Error) failure;
        if (rows == null)
            return false;
        deliver(rows, rowIdentities);
        return true;
    }

    /** Reads up to portion rows (fewer at the row limit); the cursor closes when nothing more can come. */
    void fetch(int portion) throws SQLException {
        EncodedRows batch = read(portion);
        if (batch == null)
            return;
        deliver(batch, readIdentities);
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
        int wanted = rowLimit > 0 ? Math.min(portion, rowLimit - rowCount - aheadRowCount()) : portion;
        EncodedRows batch = spareOrNew(wanted);
        RowIdentities identities = exactCells == null ? null : readIdentities(wanted);
        boolean exhausted = false;
        boolean atLimit = false;
        session.startStatement(statement, Session.LOADING_RESULTSET);
        try {
            setFetchSize(wanted);
            while (batch.rowCount() < wanted) {
                if (!cursor.next()) {
                    exhausted = true;
                    break;
                }
                readRow(batch, identities);
            }
            atLimit = !exhausted && rowLimit > 0 && rowCount + aheadRowCount() + batch.rowCount() >= rowLimit;
            // The statement asks for one row beyond the limit: it tells whether the limit cut the result.
            if (atLimit)
                stoppedAtRowLimit = cursor.next();
            else if (!exhausted && closingEarlyStopsTheStatement())
                exhausted = lastRowRead();
        } catch (SQLException e) {
            if (!session.dialect.ranOutOfMemory(e))
                throw e;
            // Spent memory is handled as such whoever noticed it: what the result holds is let go.
            throw (OutOfMemoryError) new OutOfMemoryError(e.getMessage()).initCause(e);
        } finally {
            session.endStatement();
            if (identities != null)
                identities.finishWriting();
        }
        readToEnd = exhausted || atLimit;
        readIdentities = identities;
        return batch;
    }

    /** The rows, with their identities when read with them, join those waiting to be taken. */
    private void deliver(EncodedRows batch, RowIdentities batchIdentities) {
        synchronized (pendingLock) {
            if (pending.rowCount() == 0)
                pending = batch;
            else
                pending.append(batch);
            // The batch's own identities are taken over when none wait: no copy of every row's.
            if (batchIdentities != null && exactCells != null) {
                if (pendingIdentities.size() == 0)
                    pendingIdentities = batchIdentities;
                else
                    pendingIdentities.addAll(batchIdentities);
            }
            rowCount = takenRows + pending.rowCount() - pendingTaken;
        }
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
        return rowLimit == 0 && session.dialect.cancelBeforeClosingCursor();
    }

    private EncodedRows spareOrNew(int expectedRows) {
        synchronized (pendingLock) {
            EncodedRows reused = spare;
            spare = null;
            return reused != null ? reused : new EncodedRows(expectedRows, columns.length);
        }
    }

    /** Identities of the rows about to be read, numbered in the result's store. */
    private RowIdentities readIdentities(int expectedRows) {
        synchronized (pendingLock) {
            return newIdentities(expectedRows);
        }
    }

    /** Under pendingLock (or before the result is shared). */
    private RowIdentities newIdentities(int expectedRows) {
        return new RowIdentities(identityStore, columns.length, expectedRows);
    }

    private void readRow(EncodedRows batch, RowIdentities identities) throws SQLException {
        ExactCells cells = exactCells;
        if (cells == null || identities == null) {
            batch.beginRow();
            for (int i = 0; i < columns.length; i++) {
                if (momentTags[i] == 0)
                    batch.appendCell(session.dialect.readValue(cursor, i + 1, columns[i], format));
                else
                    appendMoment(batch, i);
            }
            return;
        }
        cells.read(cursor, batch, keptColumns, identities);
    }

    /** The database's text of the column's date or time as it stands: the native side shows it. */
    private void appendMoment(EncodedRows batch, int column) throws SQLException {
        ResultColumn described = columns[column];
        Object text = session.dialect.readRawValue(cursor, column + 1, described, format);
        if (text instanceof String)
            batch.appendMoment(momentTags[column], (String) text);
        else
            batch.appendCell(text == null ? null : session.dialect.readValue(cursor, column + 1, described, format));
    }

    /**
     * The rows filled the VM's memory: the identities they are edited by, which take most of what the rows
     * leave here, go, so that the VM has memory for other work again; the rows stay, read-only. An edit on
     * its way keeps them: it would be lost.
     */
    private void forgetIdentities() {
        forgetIdentities("MEMORY");
    }

    /**
     * The rows were cleared from the document, which no longer shows them: the identities kept to edit
     * them, and their memory, go now rather than once the native side lets go of this object, so the next
     * result reuses that memory. An edit on its way keeps them. (A statement that merely takes the root's
     * result away leaves them: the grid may still show and edit these rows.)
     */
    void letGoOfIdentities() {
        if (exactCells != null || editor != null)
            forgetIdentities("NORESULTSET");
    }

    /** Lets go of the identities unless an edit is on its way; the rows stay, read-only for the reason. */
    private void forgetIdentities(String reason) {
        RowEditor rows = editor;
        if (rows != null && rows.editing())
            return;
        synchronized (pendingLock) {
            editor = null;
            readOnlyReason = reason;
            exactCells = null;
            keptColumns = null;
            identityStore.release();
            identityStore = new IdentityStore(columns.length);
            pendingIdentities = newIdentities(0);
            identities = newIdentities(0);
        }
    }

    /**
     * The session of these rows has ended: no row can be edited or read any more, so what is kept for that
     * (identities, rows not taken) goes now rather than when the native side lets go of this object, which
     * may be much later, and the VM has its memory back for the next connection's work.
     */
    void releaseForEndedSession() {
        synchronized (pendingLock) {
            editor = null;
            readOnlyReason = "NOPRIMARY";
            exactCells = null;
            keptColumns = null;
            pending = new EncodedRows(0, columns.length);
            pendingTaken = 0;
            identityStore.release();
            identityStore = new IdentityStore(columns.length);
            pendingIdentities = newIdentities(0);
            identities = newIdentities(0);
            spare = null;
        }
    }

    @Override
    public void finish() throws SQLException {
        takeAhead();
        while (cursor != null)
            fetch(largestPortion);
    }

    @Override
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
            idleClose.cancel(false);
            idleClose = null;
        }
        synchronized (pendingLock) {
            spare = null;
        }
        ResultSet closingCursor = cursor;
        Statement closingStatement = statement;
        boolean stopFirst = closingCursor != null && !readToEnd && closingEarlyStopsTheStatement();
        // Let go of the driver's objects first: a close that fails on the way (the VM out of memory) must
        // not leave the rows they hold in memory.
        cursor = null;
        statement = null;
        if (session.openResult == this)
            session.openResult = null;
        try {
            if (stopFirst) {
                try {
                    closingStatement.cancel();
                } catch (SQLException e) {
                    // Then the close reads the rest.
                }
            }
            Session.closeQuietly(closingCursor);
            Session.closeQuietly(closingStatement);
        } finally {
            if (holdsTransaction) {
                holdsTransaction = false;
                session.endCursorTransaction(complete);
            }
        }
    }

    /** Closes the cursor as soon as the connection is free; callable from any thread. */
    void discard() {
        session.runWhenIdle(() -> close(true));
    }

    Session session() {
        return session;
    }

    /** Rows of statements that change nothing can be fetched again by re-running the statement. */
    boolean refreshable() {
        return StatementText.isReadOnly(statementType, selectStatement);
    }

    List<Object> parameters() {
        return parameters;
    }

    /**
     * Hands the next of the rows fetched and not yet taken to the native side, which keeps them from then on:
     * as many rows as fit SLICE_CHARACTERS (at least one), in the order fetched, one cell per column, packed
     * as EncodedRows writes them (dates and times as the database's text, see momentPatterns); empty when none are waiting. The native side takes until it gets nothing.
     * The VM out of memory meanwhile (the next portion being read ahead) fails the result as a failed
     * preload does, and answers empty.
     */
    public String takeRows() {
        try {
            return takePendingRows();
        } catch (OutOfMemoryError e) {
            failTaking(e);
            return "";
        }
    }

    private String takePendingRows() {
        synchronized (pendingLock) {
            if (pendingTaken == pending.rowCount())
                return "";
            int end = pending.sliceEnd(pendingTaken, SLICE_CHARACTERS);
            String text = pending.text(pendingTaken, end);
            if (editor != null)
                identities.addAll(pendingIdentities, pendingTaken, end);
            takenRows += end - pendingTaken;
            pendingTaken = end;
            if (pendingTaken == pending.rowCount()) {
                spare = pending;
                spare.clear();
                pending = new EncodedRows(0, columns.length);
                pendingTaken = 0;
                pendingIdentities = newIdentities(0);
            }
            return text;
        }
    }

    /**
     * The native side's call of takeRows failed on its way (the bridge itself ran out of memory while the
     * next portion was read ahead): the rows it did not get are lost to it, as when takeRows fails here.
     */
    public void takeRowsFailed() {
        failTaking(new OutOfMemoryError("The rows could not be handed over"));
    }

    /**
     * Rows that cannot cross to the native side are lost to it: what is still held, here and read ahead,
     * goes (which also gives the VM its memory back), the cursor closes, and the root reports the failure
     * and whether the connection survived it, as for any unexpected failure.
     */
    private void failTaking(OutOfMemoryError error) {
        forgetIdentities();
        synchronized (pendingLock) {
            pending = new EncodedRows(0, columns.length);
            pendingTaken = 0;
            pendingIdentities = newIdentities(0);
            spare = null;
            rowCount = takenRows;
        }
        root.perform(session, () -> {
            // Waits for a read ahead on its way: the connection is checked only once no one uses it.
            session.run(connection -> {
                aheadRows = null;
                aheadIdentities = null;
                aheadFailure = null;
                aheadWaiting = false;
                close(false);
                return null;
            });
            throw error;
        });
    }

    /**
     * The row (1-based) keyed by unique column name; SQL NULL is an absent key. Null when not fetched, and
     * for rows already handed over with takeRows: those live on the native side only.
     */
    public Hashtable<String, Object> getRow(int row) {
        synchronized (pendingLock) {
            if (row <= takenRows || row > rowCount)
                return null;
            return pending.row(row - takenRows - 1 + pendingTaken, columns, format);
        }
    }

    public Vector<String> columnNames() {
        Vector<String> names = new Vector<>(columns.length);
        for (ResultColumn column : columns)
            names.add(column.name);
        return names;
    }

    public Vector<String> columnLabels() {
        Vector<String> labels = new Vector<>(columns.length);
        for (ResultColumn column : columns)
            labels.add(column.label);
        return labels;
    }

    /** The table a result comes from; a statement's result has none. */
    public String tableName() {
        return tableName;
    }

    /** Identifies results of the same shape (the grid remembers column widths by it). */
    public String resultSetDescription() {
        return "SQL statement result (" + String.join(", ", columnNames()) + ")";
    }

    public String selectStatement() {
        return selectStatement;
    }

    public boolean readOnly() {
        return editor == null;
    }

    /**
     * A code the native side turns into its own text: "NOSTATE" for a statement's result, "VIEW", "NOPRIMARY"
     * for a table without a primary key; null when the rows can be edited.
     */
    public String readOnlyReason() {
        return editor == null ? readOnlyReason : null;
    }

    // Editing a table's rows, found by primary key (see RowEditor). Rows are 1-based.

    /**
     * The rows are those of the element, whose key was looked up before the statement ran: a table whose
     * primary key columns are all in the result, of types whose values find their row again exactly, becomes
     * editable, and its rows are read with their identities from the first on. Called before any row is
     * read, under the session lock.
     */
    void editAs(TableKey key) {
        tableName = key.name;
        int[] keyColumns = key.refusal == null ? keyColumns(key.columnNames) : null;
        String refusal = key.refusal != null ? key.refusal : keyColumns == null ? "NOPRIMARY" : null;
        // Edits bind values by the types the table declares; the rows are read as the driver describes them.
        ResultColumn[] edited = ResultColumn.declaredAs(columns, key.declaredTypes);
        ExactCells cells = new ExactCells(session.dialect, edited, format, momentTags);
        for (int k = 0; refusal == null && k < keyColumns.length; k++) {
            if (!cells.findsExactly(columns[keyColumns[k]]))
                refusal = "UNSUPPORTEDCOLUMNTYPE";
        }
        if (refusal != null) {
            readOnlyReason = refusal;
            return;
        }
        String table = session.dialect.qualifiedName(key.schema, key.name, session.metaData.reservedWordSet());
        RowEditor rows = new RowEditor(this, session, table, edited, keyColumns, generatedKey(keyColumns), format,
                                       cells);
        synchronized (pendingLock) {
            exactCells = cells;
            keptColumns = keyColumns;
            editor = rows;
        }
    }

    /** The key is one column the database numbers itself: a new row without it takes the number given. */
    private boolean generatedKey(int[] keyColumns) {
        if (keyColumns.length != 1)
            return false;
        ResultColumn key = columns[keyColumns[0]];
        return session.dialect.soleKeyNumbersItself(key.typeName)
            || ResultColumn.autoNumbered(cursor, keyColumns[0] + 1);
    }

    /** The result's columns of the key's columns, in key order; null when one is missing or binary. */
    private int[] keyColumns(List<String> names) {
        int[] indexes = new int[names.size()];
        for (int k = 0; k < indexes.length; k++) {
            indexes[k] = -1;
            for (int i = 0; i < columns.length; i++) {
                if (columns[i].label.equals(names.get(k)))
                    indexes[k] = i;
            }
            if (indexes[k] < 0 || columns[indexes[k]].kind == ValueKind.BINARY)
                return null;
        }
        return indexes;
    }

    int columnIndex(String name) {
        for (int i = 0; i < columns.length; i++) {
            if (columns[i].name.equals(name))
                return i;
        }
        return -1;
    }

    /** The identity of a row the native side holds; null for a row not saved, not found again, not there. */
    RowIdentity identity(int row) {
        synchronized (pendingLock) {
            return row >= 1 && row <= identities.size() ? identities.get(row - 1) : null;
        }
    }

    int identityCount() {
        synchronized (pendingLock) {
            return identities.size();
        }
    }

    void setIdentity(int row, RowIdentity identity) {
        synchronized (pendingLock) {
            if (row >= 1 && row <= identities.size())
                identities.set(row - 1, identity);
        }
    }

    /** A new row before the row: the rows after it, here and natively, move down by one. */
    void insertRow(int row) {
        synchronized (pendingLock) {
            identities.insertEmpty(row - 1);
            takenRows++;
            rowCount++;
        }
    }

    /** The row went: the rows after it move up by one. */
    void removeIdentity(int row) {
        synchronized (pendingLock) {
            if (row < 1 || row > identities.size())
                return;
            identities.remove(row - 1);
            takenRows--;
            rowCount--;
        }
    }

    private interface EditAction {
        void run(RowEditor rows) throws SQLException, BackendException;
    }

    private void edit(EditAction action) {
        root.perform(session, () -> {
            RowEditor rows = editor;
            if (rows == null)
                throw new BackendException(readOnlyReason);
            root.startAction(session);
            action.run(rows);
        });
    }

    /** The result's columns of the table's primary key; empty when the rows cannot be edited. */
    public Vector<String> primaryKeyColumnNames() {
        Vector<String> names = new Vector<>();
        RowEditor rows = editor;
        if (rows != null) {
            for (int index : rows.keyColumns())
                names.add(columns[index].name);
        }
        return names;
    }

    public boolean editing() {
        RowEditor rows = editor;
        return rows != null && rows.editing();
    }

    public boolean adding() {
        RowEditor rows = editor;
        return rows != null && rows.adding();
    }

    public boolean hasADirtyEdit() {
        RowEditor rows = editor;
        return rows != null && rows.dirty();
    }

    /** The row being edited, -1 when none. */
    public int editingOnRow() {
        RowEditor rows = editor;
        return rows == null ? -1 : rows.editingRow();
    }

    /** Starts editing the row's column (or allows it, on the row being edited). */
    public boolean canStartEditing(String column, Integer row) {
        RowEditor rows = editor;
        return rows != null && row != null && rows.start(column, row);
    }

    /** Why the column of the row cannot be edited (a statement's result, a row not found again); null: it can. */
    public String editRefusalReason(String column, Integer row) {
        RowEditor rows = editor;
        if (rows == null)
            return "The rows of this result cannot be edited.";
        return rows.refusal(column, row == null ? -1 : row);
    }

    public boolean canStartEditingRow(Integer row) {
        RowEditor rows = editor;
        return rows != null && row != null && rows.start(row);
    }

    /** Keeps a value of the row being edited; null is SQL NULL. */
    public void setValueForColumnOnRow(String column, Integer row, String value) {
        RowEditor rows = editor;
        if (rows != null && row != null)
            rows.set(column, row, value);
    }

    /**
     * Writes the row being edited; the edit stays open on failure. "INVALID_INPUT" for a value refused
     * (refusalReason says why), RowEditor.CHANGED when the row changed since it was read, else the database's
     * own message.
     */
    public void canEndEditing(Integer row) {
        edit(rows -> rows.end(row == null ? -1 : row));
    }

    /** The row read back after the last write, packed as takeRows packs rows; empty when none waits. */
    public String takeWrittenRow() {
        RowEditor rows = editor;
        return rows == null ? "" : rows.takeWrittenRow();
    }

    /**
     * The column of the edited row's last refused write (the one typed into last where the database does not
     * say), so that its cell can be marked; null when the edit was not refused.
     */
    public String refusedColumnName() {
        RowEditor rows = editor;
        return rows == null ? null : rows.refusedColumn();
    }

    /** Why the last refused write's typed value cannot be taken ("INVALID_INPUT"); null otherwise. */
    public String refusalReason() {
        RowEditor rows = editor;
        return rows == null ? null : rows.refusalReason();
    }

    /**
     * Drops the edit and a new row; whether a row was being edited. A row whose write was refused is read
     * again (takeWrittenRow).
     */
    public boolean cancel() {
        RowEditor rows = editor;
        return rows != null && rows.cancel();
    }

    /** Adds an empty row before the row and edits it; nothing is written until the edit ends. */
    public void addRow(Integer row) {
        edit(rows -> rows.add(row == null ? 1 : row));
    }

    /**
     * Adds a copy of the row before it and edits it: the values as the database holds them, binary ones too,
     * without the key; nothing is written until the edit ends.
     */
    public void duplicateRow(Integer row) {
        edit(rows -> rows.duplicate(row == null ? -1 : row));
    }

    /** Which values the last copied row left out, and why; null when it left out none. */
    public String copyNotice() {
        RowEditor rows = editor;
        return rows == null ? null : rows.copyNotice();
    }

    /** Deletes the row in the database, then from the result. */
    public void removeRow(Integer row) {
        edit(rows -> rows.remove(row == null ? -1 : row));
    }

    public void uploadBlobForColumnOnRowFrom(String column, Integer row, String path) {
        edit(rows -> rows.writeBinary(column, row == null ? -1 : row, requirePath(path)));
    }

    public void downloadBlobForColumnOnRowTo(String column, Integer row, String path) {
        edit(rows -> rows.readBinary(column, row == null ? -1 : row, requirePath(path)));
    }

    public void clearBlobForColumnOnRow(String column, Integer row) {
        edit(rows -> rows.writeBinary(column, row == null ? -1 : row, null));
    }

    private static String requirePath(String path) throws BackendException {
        if (path == null || path.isEmpty())
            throw new BackendException("No file was given.");
        return path;
    }

    public Vector<String> searchableColumnNames() {
        Vector<String> names = new Vector<>();
        for (ResultColumn column : columns) {
            if (column.kind.searchable())
                names.add(column.name);
        }
        return names;
    }

    /** "S", "N", "D", "B", "C" or "O" (see ValueKind); null for a name the result does not have. */
    public String primaryColumnTypeForColumn(String name) {
        for (ResultColumn column : columns) {
            if (column.name.equals(name))
                return column.kind.code;
        }
        return null;
    }

    ResultColumn[] columns() {
        return columns;
    }

    // Conditions on this result's columns as SQL text with literals, for drags and the filter sheet; null
    // when the condition cannot be written (an unknown operator, no column).

    public String queryPartForColumnValueAndOperator(String column, String value, String operator) {
        return conditionText(conditions -> conditions.quick(column, operator, value));
    }

    /** Equal to the value, or null for no value; negated when asked. */
    public String queryPartForColumnAndValue(String column, String value, boolean negative) {
        return conditionText(conditions -> conditions.equalsOrIn(column, value, negative));
    }

    public String inQueryForColumnAndValues(String column, Vector<Object> values, boolean negative) {
        return conditionText(conditions -> conditions.equalsOrIn(column, values == null ? new Vector<>() : values,
                                                                 negative));
    }

    private interface ConditionWriter {
        FilterConditions.Condition write(FilterConditions conditions) throws BackendException;
    }

    private String conditionText(ConditionWriter writer) {
        java.util.Map<String, ResultColumn> byName = new java.util.HashMap<>();
        for (ResultColumn column : columns)
            byName.put(column.name, column);
        try {
            FilterConditions.Condition condition = writer.write(
                new FilterConditions(session.dialect, session.metaData.reservedWordSet(), byName, format.input()));
            return condition == null ? null : condition.text;
        } catch (BackendException | RuntimeException e) {
            return null;
        }
    }

    public VornResultsetMetaData resultsetMetaData() {
        return new VornResultsetMetaData(columns);
    }

    /**
     * A cursor over all rows of this result for an export: its statement runs again, so a statement that
     * changes data is refused rather than repeated.
     */
    public VornExportCursor exportCursor() {
        String refused = refreshable() ? null : "This result comes from a statement that changes data; "
                                                    + "export the rows of a query instead.";
        return new VornExportCursor(root, session, selectStatement, parameters, columns, refused);
    }

    public VornRoot root() {
        return root;
    }
}
