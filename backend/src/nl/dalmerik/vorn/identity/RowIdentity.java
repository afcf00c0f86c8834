package nl.dalmerik.vorn.identity;

/**
 * What a row of an editable table was when it was read (see ExactCells): the exact values of some of its
 * columns, by which it is found again, and a hash of every cell's exact value, by which a later write
 * tells whether the database still holds what the user saw.
 */
public final class RowIdentity {
    private static final int NULL_HASH = 0x6b43a9b5;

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

    /** The hash a cell's exact value leaves (the value as compared: a text, a number, an instant; null). */
    public static int hashOf(Object value) {
        return value == null ? NULL_HASH : value.hashCode();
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
