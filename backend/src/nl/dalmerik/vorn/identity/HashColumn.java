package nl.dalmerik.vorn.identity;

import java.nio.ByteBuffer;
import java.nio.IntBuffer;

/**
 * The hashes one column leaves in the slots of a block (see IdentityBlock), outside the heap. While the
 * column has left at most 256 different hashes in the block (a flag, a status, a code of a few values), a
 * slot keeps one byte that names its hash among those kept once for the block; the slots after the 257th
 * different hash keep theirs whole. Only how a hash is stored narrows: what is read back is always the very
 * hash written, so a change by another session is found as surely as before.
 *
 * Slots are written in order by one thread. A slot is read only after it was handed over (see
 * IdentityBlock), so what a reader needs of it was written before: the bytes of the narrow slots never
 * change, and the hashes they name are only ever added to.
 */
final class HashColumn {
    private static final int MOST_NAMED = 256;
    /** The lookup from a hash to its byte: open addressing, twice as many places as names. */
    private static final int LOOKUP_SIZE = 2 * MOST_NAMED;

    private final int capacity;
    // The slots before this one keep a byte; this one and those after keep their hash whole.
    private int firstWide;
    private ByteBuffer narrowMemory;
    private ByteBuffer wideMemory;
    private IntBuffer wide;
    // The hashes the bytes name, and per place of the lookup the byte + 1 of the hash found there (0: none).
    private int[] named;
    private int namedCount;
    private short[] lookup;

    /** Hashes for the slots of a block; whole from the first slot on when asked, as a column of many values. */
    HashColumn(int capacity, boolean whole) {
        this.capacity = capacity;
        if (whole) {
            widenFrom(0);
        } else {
            firstWide = capacity;
            narrowMemory = DirectMemory.take(capacity);
            named = new int[MOST_NAMED];
            lookup = new short[LOOKUP_SIZE];
        }
    }

    /** Whether slots came to keep their hashes whole: the column's next block had better start so. */
    boolean widened() {
        return wide != null;
    }

    /** Keeps the hash of the slot (the slot after the last written). */
    void put(int slot, int hash) {
        if (slot >= firstWide) {
            wide.put(slot - firstWide, hash);
            return;
        }
        int name = nameOf(hash);
        if (name >= 0) {
            narrowMemory.put(slot, (byte) name);
            return;
        }
        widenFrom(slot);
        wide.put(0, hash);
    }

    int get(int slot) {
        return slot >= firstWide ? wide.get(slot - firstWide) : named[narrowMemory.get(slot) & 0xFF];
    }

    /** Gives the memory back; once only, when no one reads or writes the slots any more. */
    void free() {
        if (narrowMemory != null)
            DirectMemory.give(narrowMemory);
        if (wideMemory != null)
            DirectMemory.give(wideMemory);
        narrowMemory = null;
        wideMemory = null;
        wide = null;
    }

    /** The byte that names the hash, named now when it was not yet; -1 when all 256 are taken by others. */
    private int nameOf(int hash) {
        int place = (hash * 0x9E3779B9) >>> (32 - Integer.numberOfTrailingZeros(LOOKUP_SIZE));
        for (;; place = (place + 1) & (LOOKUP_SIZE - 1)) {
            int found = lookup[place];
            if (found == 0)
                break;
            if (named[found - 1] == hash)
                return found - 1;
        }
        if (namedCount == MOST_NAMED)
            return -1;
        named[namedCount] = hash;
        lookup[place] = (short) (namedCount + 1);
        return namedCount++;
    }

    private void widenFrom(int slot) {
        wideMemory = DirectMemory.take(Math.toIntExact((long) (capacity - slot) * 4));
        wide = wideMemory.asIntBuffer();
        firstWide = slot;
        // The lookup is needed no more; the names stay, as they are, for the narrow slots.
        lookup = null;
    }
}
