package nl.dalmerik.vorn.identity;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * The identities of a run of a result's rows (see RowIdentity), packed: no object per row. The identities
 * themselves live in the blocks of the result's IdentityStore; each row here names its identity's number
 * there, or none (a row not saved or not found again). So rows pass from the portion read to those waiting
 * and on to those taken as numbers, whole runs at a time, and a portion's identities are never copied. A
 * million rows of five columns keyed by numbers in order take some thirteen megabytes outside the heap, where an
 * object per row took over three times that and kept the collector busy. Not thread-safe: ResultRows guards it;
 * a writer closes its block when a read ends (finishWriting), so that the store may give its memory back.
 */
public final class RowIdentities {
    private static final int NO_SLOT = -1;
    /**
     * New blocks double up to this many slots; a first block holds the rows expected, up to this too. A
     * block's memory is made whole when it is begun, so the last block of a result is mostly empty: small
     * enough that this costs a large result little.
     */
    private static final int LARGEST_BLOCK = 1 << 15;
    private static final int SMALLEST_BLOCK = 16;

    private final IdentityStore store;
    private final SlotNumbers slotOfRow;
    private int rowCount;
    // The block new identities are added to while open to this writer, and the size of the next.
    private IdentityBlock writing;
    private int nextBlockSize;
    // What a row is read into before it is packed (see ExactCells): no arrays made per row.
    private final int[] rowHashes;
    private Object[] rowValues = new Object[0];
    // Per column, the slot of the kept value its hash was made of (-1: none), as the reader declares it.
    private int[] hashedKeptSlots;

    /** Identities numbered in the store, the first block made for as many rows as expected. */
    public RowIdentities(IdentityStore store, int columns, int expectedRows) {
        this.store = store;
        this.rowHashes = new int[columns];
        // Numbers for the rows expected (a page at most) at once: a portion read copies none on the way.
        this.slotOfRow = new SlotNumbers(Math.max(SMALLEST_BLOCK, expectedRows));
        this.nextBlockSize = Math.max(SMALLEST_BLOCK, Math.min(expectedRows, LARGEST_BLOCK));
    }

    /** The hashes of the row to add next, filled by the caller; add(values, hashes) packs them. */
    public int[] rowHashes() {
        return rowHashes;
    }

    /** The values of the row to add next, as many as given, all null. */
    public Object[] rowValues(int count) {
        if (rowValues.length != count)
            rowValues = new Object[count];
        else
            Arrays.fill(rowValues, null);
        return rowValues;
    }

    /**
     * The rows added next may hash some columns from the very values kept of them, or from the decimal text
     * of a number kept (a key the driver gives as a number and shows as its text): per column, the slot of
     * that value (-1: none). Where the first row's hash is so made, the hashes are made again from the value
     * when asked for, not kept; a row whose hash turns out otherwise keeps it all the same.
     */
    public void hashesOfKeptValues(int[] slots) {
        hashedKeptSlots = slots;
    }

    /**
     * A kept value that is a text of one byte a character (ASCII), as these identities take it: where the
     * store takes numbers for texts (see IdentityStore) and the text is an int's own decimal text, as most
     * keys read as text are, that Integer, which a block keeps as the number it is, with no text made for
     * a row; the text otherwise. Either reads back as the text.
     */
    public Object keptText(byte[] text) {
        if (store.numbersForTexts()) {
            long number = IdentityBlock.intOfDigits(text);
            if (number != IdentityBlock.NOT_AN_INT)
                return (int) number;
        }
        return new String(text, StandardCharsets.ISO_8859_1);
    }

    public int size() {
        return rowCount;
    }

    /**
     * A row after the others with the values kept of it (where the store takes numbers for texts, an Integer
     * stands for its own decimal text) and the hashes of all its cells.
     */
    public void add(Object[] values, int[] cellHashes) {
        slotOfRow.makeRoom(rowCount + 1);
        slotOfRow.set(rowCount, newSlot(values, cellHashes));
        rowCount++;
    }

    /**
     * The rows from one to another (0-based, the end excluded) of the other identities, of the same store,
     * after these: their numbers alone.
     */
    public void addAll(RowIdentities other, int from, int to) {
        if (other.store != store)
            throw new IllegalArgumentException("Row identities of another result");
        slotOfRow.makeRoom(rowCount + to - from);
        slotOfRow.copy(other.slotOfRow, from, rowCount, to - from);
        rowCount += to - from;
    }

    public void addAll(RowIdentities other) {
        addAll(other, 0, other.rowCount);
    }

    /** The identity of the row (0-based); null for a row without one. */
    public RowIdentity get(int row) {
        int slot = slotOfRow.get(row);
        return slot == NO_SLOT ? null : store.identity(slot);
    }

    /**
     * The row (0-based) takes the identity; null: none. Its former slot is left unused. Written and closed
     * at once: the store may free its memory whenever the result lets go of its identities.
     */
    public void set(int row, RowIdentity identity) {
        slotOfRow.set(row, identity == null ? NO_SLOT : newSlot(identity.values(), identity.cellHashes()));
        finishWriting();
    }

    /**
     * No identity is added for now: the block written is closed to this writer, so that the store may free
     * it. The one after a read of rows, also a failed one; a later add opens it again while it has room.
     */
    public void finishWriting() {
        if (writing == null)
            return;
        store.close(writing);
        writing = null;
    }

    /** A row without an identity before the row (0-based); the rows after it move down. */
    public void insertEmpty(int row) {
        slotOfRow.makeRoom(rowCount + 1);
        slotOfRow.shiftUp(row, rowCount);
        slotOfRow.set(row, NO_SLOT);
        rowCount++;
    }

    /** The row (0-based) goes; the rows after it move up. */
    public void remove(int row) {
        slotOfRow.shiftDown(row, rowCount);
        rowCount--;
    }

    private int newSlot(Object[] values, int[] cellHashes) {
        if (writing != null && (writing.full() || !writing.takes(values, cellHashes)))
            finishWriting();
        if (writing == null) {
            int loose = store.addLoose(values, cellHashes);
            if (loose >= 0)
                return loose;
            writing = store.reopenLast(values, cellHashes);
        }
        if (writing == null) {
            writing = store.newBlock(nextBlockSize, LARGEST_BLOCK, hashedValueSlots(values, cellHashes), values);
            nextBlockSize = Math.min(LARGEST_BLOCK, nextBlockSize * 2);
        }
        return writing.add(values, cellHashes);
    }

    /**
     * The declared slots of the values whose hash, or whose number's text's, is the row's for their column
     * (see IdentityBlock.hashedForm); null when there are none.
     */
    private int[] hashedValueSlots(Object[] values, int[] cellHashes) {
        if (hashedKeptSlots == null)
            return null;
        int[] slots = hashedKeptSlots.clone();
        boolean any = false;
        for (int column = 0; column < slots.length; column++) {
            slots[column] = IdentityBlock.hashedForm(values, slots[column], cellHashes[column]);
            any |= slots[column] >= 0;
        }
        return any ? slots : null;
    }
}
