package nl.dalmerik.vorn.result;

import java.util.Hashtable;

import nl.dalmerik.vorn.identity.IdentityStore;
import nl.dalmerik.vorn.identity.RowIdentities;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.OpenResult;
import nl.dalmerik.vorn.values.ResultColumn;

/**
 * The rows of a result fetched and not yet taken by the native side, and, while the rows can be edited, the
 * identity of every row read. The rows have their own short lock, so taking rows never waits for a fetch.
 * Rows are 1-based.
 */
public final class ResultRows {
    /** Characters of rows handed over in one piece: small enough to pass through ordinary memory. */
    static final int SLICE_CHARACTERS = 60000;
    /**
     * The first character of rows taken: whether more rows wait after them, or none did when they were
     * taken (the taker need not ask again).
     */
    static final char MORE_WAITING = '+';
    static final char NONE_WAITING = '.';
    /**
     * The buffers of results' first portions once the results let go of them, the newest first, kept for
     * later results' first portions: a new one in a young process costs tens of microseconds (fresh memory
     * the VM clears), much of what a statement's first rows cost here. Kept only when made for at most
     * KEPT_BUFFER_CELLS cells and never asked to hold more than SLICE_CHARACTERS, so what the process keeps
     * for good stays small. A result takes only a buffer that suits its columns: a narrow one (a count, a
     * check) whose rows may never be taken does not take away the buffer the wider results use.
     */
    private static final EncodedRows[] KEPT_BUFFERS = new EncodedRows[2];
    private static final int KEPT_BUFFER_CELLS = 2000;

    private final int columnCount;
    private final Object lock = new Object();
    // Under lock: the rows fetched, of which the first pendingTaken have been taken already, and how many
    // were taken in all.
    private EncodedRows pending;
    private int pendingTaken;
    private int takenRows;
    // A portion's buffer once its rows have crossed, for the next portion: portions are large, and a
    // fresh buffer each time is memory the VM must clear and often collect.
    private EncodedRows spare;
    // Under lock: whether a portion was read yet, whether no more will be, and the first portion's buffer
    // while it may be kept for the next result (see KEPT_BUFFERS).
    private boolean portionRead;
    private boolean portionsEnded;
    private EncodedRows firstBuffer;
    private volatile int rowCount;
    // The rows of an editable result are read with their identities (see ExactCells), keeping the exact
    // values of the key's columns; null while rows are read plainly.
    private volatile ExactCells exactCells;
    private volatile int[] keptColumns;
    // Under lock: the store all identities of the rows read are numbered in; the identities of the rows
    // fetched and not yet taken, in step with pending; and while editable, the identity of each row taken
    // (null for a row not saved or not found again). Each is made when first needed: the rows of most
    // results are never edited, and a store costs the memory of its own outside the heap.
    private IdentityStore identityStore;
    private RowIdentities pendingIdentities;
    private RowIdentities identities;

    public ResultRows(int columnCount) {
        this.columnCount = columnCount;
        this.pending = new EncodedRows(0, columnCount);
    }

    /** The rows taken and those waiting to be taken. */
    public int rowCount() {
        return rowCount;
    }

    /** From now on rows are read with their identities, the cells given kept exactly (before any is read). */
    public void readWithIdentities(ExactCells cells, int[] kept) {
        synchronized (lock) {
            exactCells = cells;
            keptColumns = kept;
        }
    }

    /** How rows are read with their identities; null while they are read plainly. */
    public ExactCells exactCells() {
        return exactCells;
    }

    int[] keptColumns() {
        return keptColumns;
    }

    /**
     * An empty buffer for the next portion: that of the last portion taken, when there is one; for a small
     * first portion, that of an earlier result's, when one is kept.
     */
    EncodedRows spareOrNew(int expectedRows) {
        synchronized (lock) {
            boolean first = !portionRead;
            portionRead = true;
            EncodedRows reused = spare;
            spare = null;
            if (reused != null) {
                firstBuffer = null; // it may grow past a first portion now
                return reused;
            }
            if (!first || (long) expectedRows * columnCount > KEPT_BUFFER_CELLS)
                return new EncodedRows(expectedRows, columnCount);
            EncodedRows kept = takeKeptBuffer(expectedRows, columnCount);
            firstBuffer = kept != null ? kept : new EncodedRows(expectedRows, columnCount);
            return firstBuffer;
        }
    }

    /** A kept buffer that suits a first portion of the rows, kept no more; null when none does. */
    private static EncodedRows takeKeptBuffer(int expectedRows, int columns) {
        synchronized (KEPT_BUFFERS) {
            for (int i = 0; i < KEPT_BUFFERS.length; i++) {
                EncodedRows kept = KEPT_BUFFERS[i];
                if (kept != null && kept.suits(expectedRows, columns)) {
                    KEPT_BUFFERS[i] = null;
                    return kept;
                }
            }
            return null;
        }
    }

    /** Keeps a first portion's buffer for later results, in place of the one kept longest. */
    private static void keepBuffer(EncodedRows buffer) {
        synchronized (KEPT_BUFFERS) {
            if (KEPT_BUFFERS[0] != null)
                KEPT_BUFFERS[1] = KEPT_BUFFERS[0];
            KEPT_BUFFERS[0] = buffer;
        }
    }

    /** No more portions will be read: the spare goes, now or once the rows waiting are taken. */
    void portionsEnded() {
        synchronized (lock) {
            portionsEnded = true;
            letGoOfSpareUnderLock();
        }
    }

    /**
     * Under lock: the spare goes, kept for the next result when it is a small first portion's. So does a
     * first portion's buffer whose rows still wait, once they are taken (see take): a small result is most
     * often read to its end before its rows cross.
     */
    private void letGoOfSpareUnderLock() {
        if (spare != null && spare == firstBuffer)
            keepBuffer(spare);
        spare = null;
        if (firstBuffer != pending)
            firstBuffer = null;
    }

    /** Identities of the rows about to be read, numbered in the result's store; null when read plainly. */
    RowIdentities identitiesToRead(int expectedRows) {
        if (exactCells == null)
            return null;
        synchronized (lock) {
            return newIdentities(expectedRows);
        }
    }

    /**
     * Under lock. The first portion's identities stay loose on the heap (see IdentityStore): its rows are
     * those the user waits for, and the first block's cost falls to the next portion's read.
     */
    private RowIdentities newIdentities(int expectedRows) {
        if (identityStore == null)
            identityStore = new IdentityStore(columnCount, OpenResult.FIRST_PORTION,
                                              exactCells != null && exactCells.keepsTexts());
        return new RowIdentities(identityStore, columnCount, expectedRows);
    }

    /** Under lock. */
    private RowIdentities pendingIdentities() {
        if (pendingIdentities == null)
            pendingIdentities = newIdentities(0);
        return pendingIdentities;
    }

    /** Under lock. */
    private RowIdentities identities() {
        if (identities == null)
            identities = newIdentities(0);
        return identities;
    }

    /** Under lock: how many rows taken have their place among the identities. */
    private int identitiesTaken() {
        return identities == null ? 0 : identities.size();
    }

    /** The rows, with their identities when read with them, join those waiting to be taken. */
    void deliver(EncodedRows batch, RowIdentities batchIdentities) {
        synchronized (lock) {
            if (pending.rowCount() == 0)
                pending = batch;
            else
                pending.append(batch);
            // The batch's own identities are taken over when none wait: no copy of every row's.
            if (batchIdentities != null && exactCells != null) {
                if (pendingIdentities == null || pendingIdentities.size() == 0)
                    pendingIdentities = batchIdentities;
                else
                    pendingIdentities.addAll(batchIdentities);
            }
            rowCount = takenRows + pending.rowCount() - pendingTaken;
        }
    }

    /**
     * The next of the rows waiting, as many as fit SLICE_CHARACTERS (at least one), packed as EncodedRows
     * writes them after MORE_WAITING or NONE_WAITING; empty when none wait. From then on they are the native
     * side's, and only their identities stay here.
     */
    public String take() {
        synchronized (lock) {
            if (pendingTaken == pending.rowCount())
                return "";
            int end = pending.sliceEnd(pendingTaken, SLICE_CHARACTERS);
            String text = pending.text(end < pending.rowCount() ? MORE_WAITING : NONE_WAITING, pendingTaken, end);
            if (exactCells != null)
                identities().addAll(pendingIdentities(), pendingTaken, end);
            takenRows += end - pendingTaken;
            pendingTaken = end;
            if (pendingTaken == pending.rowCount()) {
                if (pending == firstBuffer && pending.characterCount() > SLICE_CHARACTERS)
                    firstBuffer = null;
                spare = pending;
                spare.clear();
                pending = new EncodedRows(0, columnCount);
                pendingTaken = 0;
                pendingIdentities = null;
                if (portionsEnded)
                    letGoOfSpareUnderLock();
            }
            return text;
        }
    }

    /** The rows waiting go unseen: only those taken count. */
    public void dropWaiting() {
        synchronized (lock) {
            pending = new EncodedRows(0, columnCount);
            pendingTaken = 0;
            pendingIdentities = null;
            letGoOfSpareUnderLock();
            rowCount = takenRows;
        }
    }

    /**
     * The row keyed by unique column name; SQL NULL is an absent key. Null when not fetched, and for rows
     * already taken: those live on the native side only.
     */
    public Hashtable<String, Object> row(int row, ResultColumn[] columns, TimestampFormat format) {
        synchronized (lock) {
            if (row <= takenRows || row > rowCount)
                return null;
            return pending.row(row - takenRows - 1 + pendingTaken, columns, format);
        }
    }

    /** The identity of a row taken; null for a row not saved, not found again, not there. */
    public RowIdentity identity(int row) {
        synchronized (lock) {
            return row >= 1 && row <= identitiesTaken() ? identities.get(row - 1) : null;
        }
    }

    public int identityCount() {
        synchronized (lock) {
            return identitiesTaken();
        }
    }

    public void setIdentity(int row, RowIdentity identity) {
        synchronized (lock) {
            if (row >= 1 && row <= identitiesTaken())
                identities.set(row - 1, identity);
        }
    }

    /** A new row before the row: the rows after it, here and natively, move down by one. */
    public void insertRow(int row) {
        synchronized (lock) {
            identities().insertEmpty(row - 1);
            takenRows++;
            rowCount++;
        }
    }

    /** The row went: the rows after it move up by one. */
    public void removeRow(int row) {
        synchronized (lock) {
            if (row < 1 || row > identitiesTaken())
                return;
            identities.remove(row - 1);
            takenRows--;
            rowCount--;
        }
    }

    /** Rows are read plainly from now on, and the memory of every identity kept goes. */
    public void forgetIdentities() {
        synchronized (lock) {
            exactCells = null;
            keptColumns = null;
            releaseIdentities();
        }
    }

    /** What is kept goes: identities, and rows not taken. */
    public void release() {
        synchronized (lock) {
            exactCells = null;
            keptColumns = null;
            pending = new EncodedRows(0, columnCount);
            pendingTaken = 0;
            releaseIdentities();
            letGoOfSpareUnderLock();
        }
    }

    /** Under lock. */
    private void releaseIdentities() {
        if (identityStore != null)
            identityStore.release();
        identityStore = null;
        pendingIdentities = null;
        identities = null;
    }
}
