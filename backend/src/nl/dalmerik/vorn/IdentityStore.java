package nl.dalmerik.vorn;

import java.util.Arrays;

/**
 * Numbers the identity slots of one result's rows across its blocks (see IdentityBlock), so that a row's
 * identity passes from the rows read to those waiting and those taken (each a RowIdentities) by its number
 * alone, never copied. Blocks are made by the thread reading rows and looked up by others: both under this
 * store's lock, which is taken once a block and once a lookup, never once a row.
 */
final class IdentityStore {
    private final int columns;
    private IdentityBlock[] blocks = new IdentityBlock[8];
    private int blockCount;
    private int nextBase;

    IdentityStore(int columns) {
        this.columns = columns;
    }

    /** A new block of slots numbered after all others. */
    synchronized IdentityBlock newBlock(int capacity) {
        if (capacity > Integer.MAX_VALUE - nextBase)
            throw new OutOfMemoryError("Too many row identities to number");
        IdentityBlock block = new IdentityBlock(nextBase, capacity, columns);
        nextBase += capacity;
        if (blockCount == blocks.length)
            blocks = Arrays.copyOf(blocks, blockCount * 2);
        blocks[blockCount++] = block;
        return block;
    }

    /** The identity kept in the slot of the number. */
    RowIdentity identity(int slot) {
        return blockOf(slot).identity(slot);
    }

    private synchronized IdentityBlock blockOf(int slot) {
        int low = 0;
        int high = blockCount - 1;
        // The last block whose base is at most the slot's number.
        while (low < high) {
            int middle = (low + high + 1) >>> 1;
            if (blocks[middle].base <= slot)
                low = middle;
            else
                high = middle - 1;
        }
        return blocks[low];
    }
}
