package nl.dalmerik.vorn;

import java.util.ArrayList;
import java.util.Arrays;

/**
 * The identities of a result's rows (see RowIdentity), packed: no object per row. Each identity is a slot
 * holding its cells' hashes in a run of ints and its kept values encoded in a run of characters, in chunks
 * that never need copying as rows arrive; each row names its slot, or none (a row not saved or not found
 * again). A million rows of a table keyed by a number take some thirty megabytes, where an object per row
 * took five times that and kept the collector busy. Values of kinds the encoding does not know (a SQLite
 * key of a rare type) stay objects. Not thread-safe: VornResultset guards it.
 */
final class RowIdentities {
    private static final int SLOTS_PER_CHUNK = 1 << 13;
    private static final int CHARACTERS_PER_CHUNK = 1 << 16;
    private static final int NO_SLOT = -1;
    // Value tags; each is followed by its value (numbers as 16-bit characters, lowest first).
    private static final char NULL = 'N';
    private static final char TEXT = 'S'; // the length (two characters) and the characters
    private static final char DIGITS = 'D'; // a text that is a long's own decimal text: the long
    private static final char LONG = 'L'; // four characters
    private static final char INTEGER = 'I'; // two characters
    private static final char OBJECT = 'O'; // the index of the object kept aside (two characters)

    private final int columns;
    private int[] slotOfRow = new int[16];
    private int rowCount;
    private int slotCount;
    private final ArrayList<int[]> hashChunks = new ArrayList<>();
    // Where each slot's values start: the character chunk in the high half, the offset in the low half.
    private final ArrayList<long[]> startChunks = new ArrayList<>();
    private final ArrayList<char[]> characterChunks = new ArrayList<>();
    private int charactersUsed;
    private final ArrayList<Object> objects = new ArrayList<>();
    private final StringBuilder encoding = new StringBuilder();
    // The long readLong read last.
    private long longRead;
    // What a row is read into before it is packed (see ExactCells): no arrays made per row.
    private final int[] rowHashes;
    private Object[] rowValues = new Object[0];

    RowIdentities(int columns) {
        this.columns = columns;
        this.rowHashes = new int[columns];
    }

    /** The hashes of the row to add next, filled by the caller; add(values, hashes) packs them. */
    int[] rowHashes() {
        return rowHashes;
    }

    /** The values of the row to add next, as many as given, all null. */
    Object[] rowValues(int count) {
        if (rowValues.length != count)
            rowValues = new Object[count];
        else
            Arrays.fill(rowValues, null);
        return rowValues;
    }

    int size() {
        return rowCount;
    }

    /** A row after the others with the values kept of it and the hashes of all its cells. */
    void add(Object[] values, int[] cellHashes) {
        makeRoom(rowCount + 1);
        slotOfRow[rowCount++] = newSlot(values, cellHashes);
    }

    /** A row after the others; null for a row without an identity. */
    void add(RowIdentity identity) {
        makeRoom(rowCount + 1);
        slotOfRow[rowCount++] = identity == null ? NO_SLOT : newSlot(identity.values(), identity.cellHashes());
    }

    /** The rows from one to another (0-based, the end excluded) of the other identities after these. */
    void addAll(RowIdentities other, int from, int to) {
        makeRoom(rowCount + to - from);
        for (int row = from; row < to; row++)
            slotOfRow[rowCount++] = other.slotOfRow[row] == NO_SLOT ? NO_SLOT : copySlot(other, other.slotOfRow[row]);
    }

    void addAll(RowIdentities other) {
        addAll(other, 0, other.rowCount);
    }

    /** The identity of the row (0-based); null for a row without one. */
    RowIdentity get(int row) {
        int slot = slotOfRow[row];
        if (slot == NO_SLOT)
            return null;
        return new RowIdentity(values(slot), hashes(slot));
    }

    /** The row (0-based) takes the identity; null: none. Its former slot is left unused. */
    void set(int row, RowIdentity identity) {
        slotOfRow[row] = identity == null ? NO_SLOT : newSlot(identity.values(), identity.cellHashes());
    }

    /** A row without an identity before the row (0-based); the rows after it move down. */
    void insertEmpty(int row) {
        makeRoom(rowCount + 1);
        System.arraycopy(slotOfRow, row, slotOfRow, row + 1, rowCount - row);
        slotOfRow[row] = NO_SLOT;
        rowCount++;
    }

    /** The row (0-based) goes; the rows after it move up. */
    void remove(int row) {
        System.arraycopy(slotOfRow, row + 1, slotOfRow, row, rowCount - row - 1);
        rowCount--;
    }

    private void makeRoom(int rows) {
        if (rows > slotOfRow.length)
            slotOfRow = Arrays.copyOf(slotOfRow, Math.max(rows, slotOfRow.length * 2));
    }

    private int newSlot(Object[] values, int[] cellHashes) {
        int slot = nextSlot();
        System.arraycopy(cellHashes, 0, hashChunks.get(slot / SLOTS_PER_CHUNK), (slot % SLOTS_PER_CHUNK) * columns,
                         columns);
        encoding.setLength(0);
        encoding.append((char) values.length);
        for (Object value : values)
            encode(value);
        setStart(slot, store());
        return slot;
    }

    private int copySlot(RowIdentities other, int otherSlot) {
        // Objects kept aside are numbered by their store: such values are copied one by one.
        if (!other.objects.isEmpty())
            return newSlot(other.values(otherSlot), other.hashes(otherSlot));
        int slot = nextSlot();
        System.arraycopy(other.hashChunks.get(otherSlot / SLOTS_PER_CHUNK), (otherSlot % SLOTS_PER_CHUNK) * columns,
                         hashChunks.get(slot / SLOTS_PER_CHUNK), (slot % SLOTS_PER_CHUNK) * columns, columns);
        long start = other.start(otherSlot);
        char[] chunk = other.characterChunks.get((int) (start >>> 32));
        int offset = (int) start;
        setStart(slot, store(chunk, offset, encodedEnd(chunk, offset) - offset));
        return slot;
    }

    /** A new slot; the first chunk grows from a few slots, since most identities are of small portions. */
    private int nextSlot() {
        int chunk = slotCount / SLOTS_PER_CHUNK;
        if (chunk == startChunks.size()) {
            int slots = chunk == 0 ? 16 : SLOTS_PER_CHUNK;
            hashChunks.add(new int[slots * columns]);
            startChunks.add(new long[slots]);
        } else if (slotCount % SLOTS_PER_CHUNK == startChunks.get(chunk).length) {
            int slots = Math.min(SLOTS_PER_CHUNK, startChunks.get(chunk).length * 2);
            hashChunks.set(chunk, Arrays.copyOf(hashChunks.get(chunk), slots * columns));
            startChunks.set(chunk, Arrays.copyOf(startChunks.get(chunk), slots));
        }
        return slotCount++;
    }

    private int[] hashes(int slot) {
        int from = (slot % SLOTS_PER_CHUNK) * columns;
        return Arrays.copyOfRange(hashChunks.get(slot / SLOTS_PER_CHUNK), from, from + columns);
    }

    private long start(int slot) {
        return startChunks.get(slot / SLOTS_PER_CHUNK)[slot % SLOTS_PER_CHUNK];
    }

    private void setStart(int slot, long start) {
        startChunks.get(slot / SLOTS_PER_CHUNK)[slot % SLOTS_PER_CHUNK] = start;
    }

    /** Copies the encoding into the last chunk; where it starts. */
    private long store() {
        int length = encoding.length();
        char[] chunk = roomFor(length);
        encoding.getChars(0, length, chunk, charactersUsed);
        return stored(length);
    }

    /** Copies encoded values straight from another chunk; where they start. */
    private long store(char[] from, int offset, int length) {
        char[] chunk = roomFor(length);
        System.arraycopy(from, offset, chunk, charactersUsed, length);
        return stored(length);
    }

    /** The last chunk, a new and larger one when the characters do not fit. */
    private char[] roomFor(int length) {
        char[] chunk = characterChunks.isEmpty() ? null : characterChunks.get(characterChunks.size() - 1);
        if (chunk == null || charactersUsed + length > chunk.length) {
            int size = chunk == null ? 256 : Math.min(CHARACTERS_PER_CHUNK, chunk.length * 2);
            chunk = new char[Math.max(size, length)];
            characterChunks.add(chunk);
            charactersUsed = 0;
        }
        return chunk;
    }

    private long stored(int length) {
        long start = (long) (characterChunks.size() - 1) << 32 | charactersUsed;
        charactersUsed += length;
        return start;
    }

    private void encode(Object value) {
        if (value == null) {
            encoding.append(NULL);
        } else if (value instanceof Long) {
            encoding.append(LONG);
            appendNumber((Long) value, 4);
        } else if (value instanceof Integer) {
            encoding.append(INTEGER);
            appendNumber((Integer) value, 2);
        } else if (value instanceof String) {
            String text = (String) value;
            if (readLong(text)) {
                encoding.append(DIGITS);
                appendNumber(longRead, 4);
            } else {
                encoding.append(TEXT);
                appendNumber(text.length(), 2);
                encoding.append(text);
            }
        } else {
            encoding.append(OBJECT);
            appendNumber(objects.size(), 2);
            objects.add(value);
        }
    }

    private Object[] values(int slot) {
        long start = start(slot);
        char[] chunk = characterChunks.get((int) (start >>> 32));
        int at = (int) start;
        Object[] values = new Object[chunk[at++]];
        for (int i = 0; i < values.length; i++) {
            char tag = chunk[at++];
            switch (tag) {
            case NULL:
                break;
            case LONG:
                values[i] = number(chunk, at, 4);
                at += 4;
                break;
            case DIGITS:
                values[i] = Long.toString(number(chunk, at, 4));
                at += 4;
                break;
            case INTEGER:
                values[i] = (int) number(chunk, at, 2);
                at += 2;
                break;
            case OBJECT:
                values[i] = objects.get((int) number(chunk, at, 2));
                at += 2;
                break;
            default: {
                int length = (int) number(chunk, at, 2);
                values[i] = new String(chunk, at + 2, length);
                at += 2 + length;
            }
            }
        }
        return values;
    }

    /** Where the encoded values that start at the offset end. */
    private static int encodedEnd(char[] chunk, int at) {
        int count = chunk[at++];
        for (int i = 0; i < count; i++) {
            char tag = chunk[at++];
            if (tag == LONG || tag == DIGITS)
                at += 4;
            else if (tag == INTEGER || tag == OBJECT)
                at += 2;
            else if (tag == TEXT)
                at += 2 + (int) number(chunk, at, 2);
        }
        return at;
    }

    private void appendNumber(long number, int characters) {
        for (int i = 0; i < characters; i++)
            encoding.append((char) (number >>> (16 * i)));
    }

    private static long number(char[] chunk, int at, int characters) {
        long number = 0;
        for (int i = 0; i < characters; i++)
            number |= (long) chunk[at + i] << (16 * i);
        // Integers come back with their sign.
        return characters == 2 ? (int) number : number;
    }

    /**
     * Whether the text is a long's own decimal text (not "007", "+1", "-0", "1.0"); the long in longRead.
     * Read without making a text or a boxed number: it runs for every row of a table keyed by a number.
     */
    private boolean readLong(String text) {
        int length = text.length();
        boolean negative = length > 1 && text.charAt(0) == '-';
        int first = negative ? 1 : 0;
        if (length == first || length - first > 19 || (text.charAt(first) == '0' && length - first > 1)
            || (negative && text.charAt(first) == '0'))
            return false;
        long number = 0;
        for (int i = first; i < length; i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9')
                return false;
            // Gathered negative, as Long.MIN_VALUE has no positive twin.
            long next = number * 10 - (c - '0');
            if (number < Long.MIN_VALUE / 10 || next > number)
                return false;
            number = next;
        }
        if (!negative && number == Long.MIN_VALUE)
            return false;
        longRead = negative ? number : -number;
        return true;
    }
}
