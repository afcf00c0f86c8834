package nl.dalmerik.vorn.identity;

import java.lang.ref.Cleaner;
import java.util.Arrays;

/**
 * Numbers the identity slots of one result's rows across its blocks (see IdentityBlock), so that a row's
 * identity passes from the rows read to those waiting and those taken (each a RowIdentities) by its number
 * alone, never copied. Blocks are made by the thread reading rows and looked up by others: both under this
 * store's lock, which is taken once a block and once a lookup, never once a row.
 *
 * The store owns its blocks' memory outside the heap and gives it back when released, or once the store
 * itself is unreachable (no one can read or write its identities then). A block's writer adds to it without
 * the lock, so a block still open to its writer goes only when the writer closes it: a read on its way when
 * the result lets go of its identities never writes to memory given back.
 */
public final class IdentityStore {
    private static final Cleaner UNREACHABLE_STORES = Cleaner.create();

    private final int columns;
    // The blocks and the store's lock, apart from the store: they give the memory back once it is gone.
    private final Blocks blocks = new Blocks();
    private int nextBase;
    // Whether a block made for keys that are numbers within an int's range refused a row: no more are made.
    private boolean keysOfOtherKinds;

    public IdentityStore(int columns) {
        this.columns = columns;
        UNREACHABLE_STORES.register(this, blocks);
    }

    /**
     * A new block of slots numbered after all others, open to the caller until it closes it; the columns
     * whose hash it makes from a kept value, per column the value's slot (null: none, see IdentityBlock), and
     * the kept values of the row it is made for, whose kind its others share (see IdentityBlock.takes) until
     * a block refused a row for its kind. It holds the slots wanted, or twice as many as the block made last
     * up to the most given: the portions a result reads one after another fill blocks that grow with the
     * result. The columns whose hashes the block made last came to keep whole start so in the new one.
     */
    IdentityBlock newBlock(int wanted, int most, int[] hashedValueSlots, Object[] values) {
        synchronized (blocks) {
            IdentityBlock last = blocks.last();
            keysOfOtherKinds |= last != null && last.refusedKind();
            int capacity = last == null ? wanted : Math.max(wanted, Math.min(most, 2 * last.capacity()));
            if (capacity > Integer.MAX_VALUE - nextBase)
                throw new OutOfMemoryError("Too many row identities to number");
            IdentityBlock block = new IdentityBlock(nextBase, capacity, columns, hashedValueSlots,
                                                    keysOfOtherKinds ? null : values, last);
            nextBase += capacity;
            blocks.add(block);
            return block;
        }
    }

    /** The writer adds no more to the block; its memory goes now if the store has been released. */
    void close(IdentityBlock block) {
        synchronized (blocks) {
            block.open = false;
            if (blocks.released)
                block.free();
        }
    }

    /**
     * The block made last, open to the caller to add the row to, when no other writer has it open, it has
     * room and takes the row (see IdentityBlock.takes); null otherwise, and once the store is released. The
     * portions of a result, read one after another, so fill one block after another, and their rows are
     * numbered in one run (see SlotNumbers).
     */
    IdentityBlock reopenLast(Object[] values, int[] cellHashes) {
        synchronized (blocks) {
            IdentityBlock last = blocks.last();
            if (blocks.released || last == null || last.open || last.full() || !last.takes(values, cellHashes))
                return null;
            last.open = true;
            return last;
        }
    }

    /**
     * The identities are no longer needed: the memory of every block goes now, that of a block still open
     * when its writer closes it. Identities asked for afterwards are none.
     */
    public void release() {
        blocks.release(false);
    }

    /** The identity kept in the slot of the number; null once the store is released. */
    RowIdentity identity(int slot) {
        synchronized (blocks) {
            return blocks.released ? null : blocks.of(slot).identity(slot);
        }
    }

    private static final class Blocks implements Runnable {
        private IdentityBlock[] kept = new IdentityBlock[8];
        private int count;
        private boolean released;

        void add(IdentityBlock block) {
            if (released)
                return; // freed when its writer closes it
            if (count == kept.length)
                kept = Arrays.copyOf(kept, count * 2);
            kept[count++] = block;
        }

        /** The block made last; null before the first (or once released). */
        IdentityBlock last() {
            return count == 0 ? null : kept[count - 1];
        }

        /** The last block whose base is at most the slot's number. */
        IdentityBlock of(int slot) {
            int low = 0;
            int high = count - 1;
            while (low < high) {
                int middle = (low + high + 1) >>> 1;
                if (kept[middle].base <= slot)
                    low = middle;
                else
                    high = middle - 1;
            }
            return kept[low];
        }

        /** The store is unreachable, and so is every writer of its blocks. */
        @Override
        public void run() {
            release(true);
        }

        /** Frees the blocks closed, or all when none has a writer any more. */
        synchronized void release(boolean all) {
            released = true;
            for (int i = 0; i < count; i++) {
                if (all || !kept[i].open)
                    kept[i].free();
            }
            kept = new IdentityBlock[0];
            count = 0;
        }
    }
}
