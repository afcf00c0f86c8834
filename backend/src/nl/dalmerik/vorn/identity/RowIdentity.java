package nl.dalmerik.vorn.identity;

/**
 * What a row of an editable table was when it was read (see ExactCells): the exact values of some of its
 * columns, by which it is found again, and a hash of every cell's exact value, by which a later write
 * tells whether the database still holds what the user saw.
 */
public final class RowIdentity {
    private final Object[] values;
    private final int[] cellHashes;

    public RowIdentity(Object[] values, int[] cellHashes) {
        this.values = values;
        this.cellHashes = cellHashes;
    }

    /** The kept values in the order they were asked for; a null entry is SQL NULL. */
    public Object value(int slot) {
        return values[slot];
    }

    /** The kept values as a key; null when a part is NULL, since such a row cannot be found again. */
    public Object[] key() {
        for (Object part : values) {
            if (part == null)
                return null;
        }
        return values;
    }

    public int cellHash(int column) {
        return cellHashes[column];
    }

    Object[] values() {
        return values;
    }

    int[] cellHashes() {
        return cellHashes;
    }
}
