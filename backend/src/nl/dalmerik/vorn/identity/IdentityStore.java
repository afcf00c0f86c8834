package nl.dalmerik.vorn.identity;

import java.lang.ref.Cleaner;
import java.util.ArrayList;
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
 *
 * The first slots of a store may be kept on the heap instead, as plain identities (see addLoose): those of
 * a table's first portion, which the user waits for. A young process pays milliseconds for its first block
 * (the classes that pack it, its memory outside the heap, the thread that frees what the collector finds
 * unreachable), which the next portion's read pays instead, once the first rows are shown.
 * A loose slot keeps the very values and hashes given, so it tells a changed row as surely as a packed one.
 */
public final class IdentityStore {
    private final int columns;
    // The blocks and the store's lock, apart from the store: they give the memory back once it is gone.
    private final Blocks blocks = new Blocks();
    // The slots kept loose at most, before any block is made.
    private final int looseMost;
    private int nextBase;
    // Whether a block made for keys that are numbers within an int's range refused a row: no more are made.
    private boolean keysOfOtherKinds;
    // Whether the kept values are texts, of which those that are an int's own decimal text may be given as
    // that Integer (see RowIdentities.keptText).
    private final boolean numbersForTexts;

    /** A store that packs every slot into blocks. */
    public IdentityStore(int columns) {
        this(columns, 0, false);
    }

    /**
     * A store whose first slots, up to the number given, are kept loose on the heap (see addLoose); whether
     * an Integer among the kept values stands for its own decimal text, as read by a reader that keeps
     * texts (see RowIdentities.keptText).
     */
    public IdentityStore(int columns, int looseMost, boolean numbersForTexts) {
        this.columns = columns;
        this.looseMost = looseMost;
        this.numbersForTexts = numbersForTexts;
    }

    boolean numbersForTexts() {
        return numbersForTexts;
    }

    /**
     * Keeps a copy of the values (the texts of numbers that stand for them) and hashes as the next slot,
     * loose on the heap, while no block was made and fewer than the loose slots allowed are kept; answers
     * its number, or -1 when the slot is to be packed.
     */
    int addLoose(Object[] values, int[] cellHashes) {
        synchronized (blocks) {
            if (blocks.last() != null || blocks.released || nextBase >= looseMost)
                return -1;
            Object[] kept = values.clone();
            for (int slot = 0; numbersForTexts && slot < kept.length; slot++) {
                if (kept[slot] instanceof Integer)
                    kept[slot] = kept[slot].toString();
            }
            blocks.loose.add(new RowIdentity(kept, cellHashes.clone()));
            return nextBase++;
        }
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
            if (last == null && !blocks.released)
                Unreachable.STORES.register(this, blocks);
            keysOfOtherKinds |= last != null && last.refusedKind();
            int capacity = last == null ? wanted : Math.max(wanted, Math.min(most, 2 * last.capacity()));
            if (capacity > Integer.MAX_VALUE - nextBase)
                throw new OutOfMemoryError("Too many row identities to number");
            IdentityBlock block = new IdentityBlock(nextBase, capacity, columns, hashedValueSlots,
                                                    keysOfOtherKinds ? null : values, last, numbersForTexts);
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
            if (blocks.released)
                return null;
            return slot < blocks.loose.size() ? blocks.loose.get(slot) : blocks.of(slot).identity(slot);
        }
    }

    /**
     * What gives the blocks of stores no one reaches back, started with a store's first block: its thread
     * costs a young process milliseconds, which a store of loose slots only never needs.
     */
    private static final class Unreachable {
        static final Cleaner STORES = Cleaner.create();
    }

    private static final class Blocks implements Runnable {
        private IdentityBlock[] kept = new IdentityBlock[8];
        private int count;
        private boolean released;
        // The slots kept loose, numbered from 0 (see addLoose).
        private final ArrayList<RowIdentity> loose = new ArrayList<>();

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
            loose.clear();
        }
    }
}
