package nl.dalmerik.vorn.identity;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.IntBuffer;
import java.util.ArrayList;
import java.util.Arrays;

/**
 * A run of row identities (see RowIdentity) packed outside the Java heap (see DirectMemory), in memory made
 * for as many as it holds: each slot keeps its cells' hashes, a column at a time (see HashColumn), and its
 * kept values encoded in a run of characters, right after the slot before's. The hash of a column hashed
 * from a kept value (a key column, mostly) is not kept but made again from that value, which decodes to an
 * equal one: a block is made for the columns its slots hash so, and takes only rows whose hashes are those
 * of their values. Where a slot's characters start is kept for every sixteenth slot only, and found for the
 * others by stepping over the slots before it: in a young process every byte a row keeps here is memory the
 * system must first fault in, which costs more than reading the row, while a slot is looked up only when
 * its row is edited. One thread fills a block before any of its slots is shown to another (ResultRows hands
 * rows over under its lock), so a block needs no lock of its own for that; whether its writer may still add
 * to it, and whether its memory is freed, its store decides under the store's lock. Values of kinds the
 * encoding does not know (a SQLite key of a rare type) stay objects. A block whose rows are keyed by one
 * number within an int's range (or its text), as most tables' are, keeps those keys as numbers instead of
 * characters (see KeyNumbers): none at all while they run one after another.
 */
final class IdentityBlock {
    private static final int CHARACTERS_PER_CHUNK = 1 << 16;
    /** A slot's start names its chunk in 15 bits: a block with this many chunks takes no more slots. */
    private static final int MOST_CHUNKS = 1 << 15;
    // Value tags; each is followed by its value (numbers as 16-bit characters, lowest first).
    private static final char NULL = 'N';
    private static final char TEXT = 'S'; // the length (two characters) and the characters
    private static final char DIGITS = 'D'; // a text that is a long's own decimal text: the long
    private static final char SHORT_DIGITS = 'd'; // as DIGITS, of a long within an int's range: two characters
    private static final char LONG = 'L'; // four characters
    private static final char SHORT_LONG = 'l'; // a Long within an int's range: two characters
    private static final char INTEGER = 'I'; // two characters
    private static final char OBJECT = 'O'; // the index of the object kept aside (two characters)
    /**
     * A slot's characters start with its number of values; a slot of one value (most keys are one column)
     * starts with that value's tag instead, marked with this bit, which no tag and no count of columns has.
     */
    private static final char SOLE = 0x8000;
    /** No tag: the block's values are encoded in characters. */
    private static final char NO_TAG = 0;
    /** What intOfDigits answers for a text that is no int's own decimal text. */
    static final long NOT_AN_INT = Long.MIN_VALUE;
    /**
     * Added to the slot of a kept value a column's hash is made from (see hashedValueSlots): the hash is
     * that of the decimal text of the kept number (a key the driver gives as a number, shown as its text).
     */
    static final int FROM_NUMBER_TEXT = 1 << 16;
    /** Every slot whose number is a multiple of 1 << START_SHIFT has its start kept. */
    private static final int START_SHIFT = 4;

    /** The hash of the text of two digits, "00" to "99", by their number. */
    private static final int[] PAIR_HASHES = new int[100];
    static {
        for (int pair = 0; pair < 100; pair++)
            PAIR_HASHES[pair] = 31 * ('0' + pair / 10) + '0' + pair % 10;
    }

    /** The store's number of the first slot; the others follow it. */
    final int base;
    private final int columns;
    private final int capacity;
    // Per column, the slot of the kept value its hash is made from (with FROM_NUMBER_TEXT added where it is
    // made from the number's text; -1: none); null when every hash is kept.
    private final int[] hashedValueSlots;
    // The hashes a block keeps, a column each (see HashColumn), for the columns not hashed from a kept value.
    private final HashColumn[] hashColumns;
    // A block whose first row's key is one number within an int's range (most tables' key), or the number's
    // own decimal text (a key read as the database's text), keeps the keys of its slots as ints, of this tag
    // (SHORT_LONG, INTEGER or SHORT_DIGITS), and takes only rows keyed alike: no tag, no start and no
    // stepping over slots. NO_TAG: the values are encoded in characters.
    private final char numberTag;
    // Whether the block refused a row for its kept values' kind: the store then makes no more such blocks.
    private boolean refusedKind;
    // Whether an Integer among the kept values stands for its own decimal text (see IdentityStore).
    private final boolean numbersForTexts;
    // The keys of a block of number keys (see KeyNumbers); null for a block of characters.
    private KeyNumbers numbers;
    // Where the values of every 1 << START_SHIFT slot start: the character chunk above the lowest 16 bits,
    // the offset in it. A chunk holds at most CHARACTERS_PER_CHUNK characters, or one longer value alone at
    // its start.
    private ByteBuffer startMemory;
    private IntBuffer starts;
    private final ArrayList<ByteBuffer> chunkMemory = new ArrayList<>();
    private final ArrayList<CharBuffer> characterChunks = new ArrayList<>();
    // The characters written to each chunk before the next was begun: a slot that ends there is the last
    // in its chunk, and the next starts the next chunk.
    private int[] chunkEnds = new int[4];
    private CharBuffer chunk;
    // The characters of the chunk in use (its buffer may be larger), and those written to it.
    private int chunkCharacters;
    private int charactersUsed;
    private final ArrayList<Object> objects = new ArrayList<>();
    private int count;
    // The characters the last slot's values took.
    private int lastEncoded;
    // The long readLong read last.
    private long longRead;
    // The number whose decimal text's hash takes made last, and that hash (see textHashOfNext).
    private long lastHashedNumber = Long.MIN_VALUE;
    private int lastTextHash;
    // Under the store's lock: whether the writer may still add slots, and whether the memory is freed.
    boolean open = true;
    private boolean freed;

    /**
     * A block of slots numbered from the base, made for the first row's kept values (null: to encode any in
     * characters); the columns whose hashes the block before kept whole start so here too (none: every column
     * starts narrow).
     */
    IdentityBlock(int base, int capacity, int columns, int[] hashedValueSlots, Object[] firstValues,
                  IdentityBlock before, boolean numbersForTexts) {
        this.base = base;
        this.numbersForTexts = numbersForTexts;
        this.columns = columns;
        this.capacity = capacity;
        this.hashedValueSlots = hashedValueSlots;
        this.hashColumns = new HashColumn[columns];
        for (int column = 0; column < columns; column++) {
            if (hashedValueSlots == null || hashedValueSlots[column] < 0)
                hashColumns[column] = new HashColumn(capacity, before != null && before.keptWhole(column));
        }
        this.numberTag = firstValues == null ? NO_TAG : numberTag(firstValues, numbersForTexts);
        if (numberTag != NO_TAG) {
            this.numbers = new KeyNumbers(capacity, before != null && before.numbers != null
                                                        && before.numbers.offsetsRanOut());
        } else {
            long startCount = ((long) capacity + (1 << START_SHIFT) - 1) >>> START_SHIFT;
            this.startMemory = DirectMemory.take(Math.toIntExact(startCount * 4));
            this.starts = startMemory.asIntBuffer();
        }
    }

    /**
     * Whether a row was refused for the kind of its kept values: the result's keys are not all numbers within
     * an int's range, and a block made for them might hold few rows before the next is refused.
     */
    boolean refusedKind() {
        return refusedKind;
    }

    /**
     * The tag of kept values that are one number within an int's range, or its own decimal text (or an
     * Integer that stands for it), kept as an int; NO_TAG otherwise.
     */
    private static char numberTag(Object[] values, boolean numbersForTexts) {
        if (values.length != 1)
            return NO_TAG;
        Object value = values[0];
        if (value instanceof Integer)
            return numbersForTexts ? SHORT_DIGITS : INTEGER;
        if (value instanceof Long && (Long) value == ((Long) value).intValue())
            return SHORT_LONG;
        if (value instanceof String && intOfDigits((String) value) != NOT_AN_INT)
            return SHORT_DIGITS;
        return NO_TAG;
    }

    /**
     * The int the text is the own decimal text of (not "007", "+1", "-0", "1.0"), which Integer.toString
     * writes again alike; NOT_AN_INT for any other text.
     */
    static long intOfDigits(String text) {
        int length = text.length();
        boolean negative = length > 1 && text.charAt(0) == '-';
        int first = negative ? 1 : 0;
        if (length == first || length - first > 10 || (text.charAt(first) == '0' && (negative || length > 1)))
            return NOT_AN_INT;
        long number = 0;
        for (int i = first; i < length; i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9')
                return NOT_AN_INT;
            number = number * 10 + (c - '0');
        }
        number = negative ? -number : number;
        return number == (int) number ? number : NOT_AN_INT;
    }

    /** As intOfDigits, of a text of one byte a character (ASCII). */
    static long intOfDigits(byte[] text) {
        int length = text.length;
        boolean negative = length > 1 && text[0] == '-';
        int first = negative ? 1 : 0;
        if (length == first || length - first > 10 || (text[first] == '0' && (negative || length > 1)))
            return NOT_AN_INT;
        long number = 0;
        for (int i = first; i < length; i++) {
            int c = text[i];
            if (c < '0' || c > '9')
                return NOT_AN_INT;
            number = number * 10 + (c - '0');
        }
        number = negative ? -number : number;
        return number == (int) number ? number : NOT_AN_INT;
    }

    /**
     * Whether the column's hashes came to be kept whole here. Asked of the block made before by the writer of
     * the next, perhaps while another writer still adds to this one: it only chooses how the next starts.
     */
    private boolean keptWhole(int column) {
        return hashColumns[column] != null && hashColumns[column].widened();
    }

    int capacity() {
        return capacity;
    }

    boolean full() {
        return count == capacity || characterChunks.size() == MOST_CHUNKS;
    }

    /**
     * Whether the row's hashes of the columns this block hashes from kept values are those values', and its
     * kept values are of the block's kind.
     */
    boolean takes(Object[] values, int[] cellHashes) {
        if (numberTag != NO_TAG && numberTag != numberTag(values, numbersForTexts)) {
            refusedKind = true;
            return false;
        }
        for (int column = 0; hashedValueSlots != null && column < columns; column++) {
            int hashed = hashedValueSlots[column];
            if (hashed >= 0 && !hashedAlike(values, hashed, cellHashes[column]))
                return false;
        }
        return true;
    }

    /** Whether the hash is the one made from the row's kept values as the hashed slot says (see hashedForm). */
    private boolean hashedAlike(Object[] values, int hashed, int hash) {
        int slot = hashed & (FROM_NUMBER_TEXT - 1);
        if (hashed < FROM_NUMBER_TEXT || slot >= values.length
            || !(values[slot] instanceof Long || values[slot] instanceof Integer))
            return hashedForm(values, slot, hash) == hashed;
        return textHashOfNext(((Number) values[slot]).longValue()) == hash;
    }

    /**
     * The hash of the number's decimal text, made for the rows' keys one after another: a key one above the
     * last, both positive, whose last digit is not 0 differs from it in its text's last character only, one
     * above the last's, so its hash is one above the last's too. Keys in a run (most tables read in their
     * key's order) are so checked without making each text's hash anew.
     */
    private int textHashOfNext(long number) {
        boolean next = number > 0 && number - 1 == lastHashedNumber && number % 10 != 0;
        lastTextHash = next ? lastTextHash + 1 : decimalTextHash(number);
        lastHashedNumber = number;
        return lastTextHash;
    }

    /**
     * How the row's hash of a column is made from the kept value of the slot: the slot where it is the
     * value's own hash, the slot with FROM_NUMBER_TEXT added where it is that of the kept number's decimal
     * text; -1 where it is neither (or the row has no such slot).
     */
    static int hashedForm(Object[] values, int slot, int hash) {
        if (slot < 0 || slot >= values.length)
            return -1;
        Object value = values[slot];
        if (RowIdentity.hashOf(value) == hash)
            return slot;
        boolean number = value instanceof Long || value instanceof Integer;
        return number && decimalTextHash(((Number) value).longValue()) == hash ? slot | FROM_NUMBER_TEXT : -1;
    }

    /**
     * The hash a column's cell leaves, made from the kept values as the hashed slot says (see hashedForm). A
     * number that stood for its text was kept as that text, whose hash is its number's text's.
     */
    private static int hashFrom(Object[] values, int hashed) {
        Object value = values[hashed & (FROM_NUMBER_TEXT - 1)];
        return hashed < FROM_NUMBER_TEXT || value instanceof String
            ? RowIdentity.hashOf(value)
            : decimalTextHash(((Number) value).longValue());
    }

    /**
     * The hash of the number's decimal text (Long.toString's), made without the text: String.hashCode's sum
     * of each character times 31 to the power of the characters after it, gathered from the last digits on,
     * two at a time, so that every division is by a hundred (which the compiler makes a multiplication); it
     * runs for every row whose key is so hashed.
     */
    static int decimalTextHash(long number) {
        if (number == Long.MIN_VALUE)
            return Long.toString(number).hashCode();
        long rest = Math.abs(number);
        int hash = 0;
        int power = 1;
        for (; rest >= Integer.MAX_VALUE; rest /= 100, power *= 31 * 31)
            hash += PAIR_HASHES[(int) (rest % 100)] * power;
        int small = (int) rest;
        for (; small >= 100; small /= 100, power *= 31 * 31)
            hash += PAIR_HASHES[small % 100] * power;
        if (small >= 10) {
            hash += PAIR_HASHES[small] * power;
            power *= 31 * 31;
        } else {
            hash += ('0' + small) * power;
            power *= 31;
        }
        return number < 0 ? hash + '-' * power : hash;
    }

    /**
     * Keeps a row's kept values and the hashes of all its cells (a row the block takes); the store's number
     * of its slot.
     */
    int add(Object[] values, int[] cellHashes) {
        int slot = count++;
        for (int column = 0; column < columns; column++) {
            if (hashColumns[column] != null)
                hashColumns[column].put(slot, cellHashes[column]);
        }
        if (numberTag != NO_TAG) {
            Object value = values[0];
            numbers.put(slot,
                        value instanceof String ? (int) intOfDigits((String) value) : ((Number) value).intValue());
            return base + slot;
        }
        // Written straight into the chunk: room for the longest encoding first, then what it takes.
        int longest = values.length == 1 ? 0 : 1;
        for (Object value : values)
            longest += value instanceof String ? Math.max(5, 3 + ((String) value).length()) : 5;
        roomFor(longest, slot);
        if ((slot & ((1 << START_SHIFT) - 1)) == 0) {
            int start = (characterChunks.size() - 1) << 16 | charactersUsed;
            starts.put(slot >>> START_SHIFT, start);
        }
        int at = charactersUsed;
        if (values.length == 1) {
            at = encode(values[0], at);
            chunk.put(charactersUsed, (char) (chunk.get(charactersUsed) | SOLE));
        } else {
            chunk.put(at++, (char) values.length);
            for (Object value : values)
                at = encode(value, at);
        }
        lastEncoded = at - charactersUsed;
        charactersUsed = at;
        return base + slot;
    }

    /** The identity of the slot (the store's number); null once the memory is freed. */
    RowIdentity identity(int slot) {
        if (freed)
            return null;
        int local = slot - base;
        Object[] values = numberTag == INTEGER        ? new Object[] {numbers.get(local)}
                          : numberTag == SHORT_LONG   ? new Object[] {(long) numbers.get(local)}
                          : numberTag == SHORT_DIGITS ? new Object[] {Integer.toString(numbers.get(local))}
                                                      : values(local);
        int[] hashes = new int[columns];
        for (int column = 0; column < columns; column++) {
            HashColumn kept = hashColumns[column];
            hashes[column] =
                kept != null ? kept.get(local) : hashFrom(values, hashedValueSlots[column]);
        }
        return new RowIdentity(values, hashes);
    }

    /** Gives the memory back (under the store's lock, once no writer adds to it); once only. */
    void free() {
        if (freed)
            return;
        freed = true;
        for (HashColumn kept : hashColumns) {
            if (kept != null)
                kept.free();
        }
        starts = null;
        chunk = null;
        characterChunks.clear();
        if (startMemory != null)
            DirectMemory.give(startMemory);
        if (numbers != null)
            numbers.free();
        startMemory = null;
        for (ByteBuffer memory : chunkMemory)
            DirectMemory.give(memory);
        chunkMemory.clear();
        objects.clear();
    }

    /**
     * A chunk with room for the characters. Its size is guessed from the slots still free, each as long as
     * the last one's values: a block of numeric keys fills its chunks exactly, and a block's last chunk
     * wastes little.
     */
    private void roomFor(int length, int slot) {
        if (chunk != null && charactersUsed + length <= chunkCharacters)
            return;
        long guess = (long) (capacity - slot) * (lastEncoded > 0 ? lastEncoded : length);
        chunkCharacters = (int) Math.max(length, Math.min(guess, CHARACTERS_PER_CHUNK));
        if (chunk != null) {
            if (characterChunks.size() == chunkEnds.length)
                chunkEnds = Arrays.copyOf(chunkEnds, chunkEnds.length * 2);
            chunkEnds[characterChunks.size() - 1] = charactersUsed;
        }
        ByteBuffer memory = DirectMemory.take(Math.multiplyExact(chunkCharacters, 2));
        chunkMemory.add(memory);
        chunk = memory.asCharBuffer();
        characterChunks.add(chunk);
        charactersUsed = 0;
    }

    private int encode(Object value, int at) {
        if (value == null) {
            chunk.put(at++, NULL);
        } else if (value instanceof Long) {
            long number = (Long) value;
            boolean fitsInt = number == (int) number;
            chunk.put(at++, fitsInt ? SHORT_LONG : LONG);
            at = putNumber(number, fitsInt ? 2 : 4, at);
        } else if (value instanceof Integer) {
            chunk.put(at++, numbersForTexts ? SHORT_DIGITS : INTEGER);
            at = putNumber((Integer) value, 2, at);
        } else if (value instanceof String) {
            String text = (String) value;
            if (readLong(text)) {
                // Most keys are numbered below two billion: half the characters, and the memory they touch.
                boolean fitsInt = longRead == (int) longRead;
                chunk.put(at++, fitsInt ? SHORT_DIGITS : DIGITS);
                at = putNumber(longRead, fitsInt ? 2 : 4, at);
            } else {
                chunk.put(at++, TEXT);
                at = putNumber(text.length(), 2, at);
                for (int i = 0; i < text.length(); i++)
                    chunk.put(at++, text.charAt(i));
            }
        } else {
            chunk.put(at++, OBJECT);
            at = putNumber(objects.size(), 2, at);
            objects.add(value);
        }
        return at;
    }

    private int putNumber(long number, int characters, int at) {
        for (int i = 0; i < characters; i++)
            chunk.put(at + i, (char) (number >>> (16 * i)));
        return at + characters;
    }

    /**
     * The values of the slot (its number in this block): found from the start kept for the slot that opens
     * its run, stepping over the slots between.
     */
    private Object[] values(int local) {
        int start = starts.get(local >>> START_SHIFT);
        int chunkIndex = start >>> 16;
        int at = start & 0xFFFF;
        for (int before = local & ~((1 << START_SHIFT) - 1); before < local; before++) {
            at = afterSlot(characterChunks.get(chunkIndex), at);
            if (at == chunkEnd(chunkIndex)) {
                chunkIndex++;
                at = 0;
            }
        }
        CharBuffer in = characterChunks.get(chunkIndex);
        char first = in.get(at);
        if ((first & SOLE) == 0)
            at++;
        Object[] values = new Object[(first & SOLE) != 0 ? 1 : first];
        for (int i = 0; i < values.length; i++) {
            char tag = (char) (in.get(at++) & ~SOLE);
            switch (tag) {
            case NULL:
                break;
            case LONG:
                values[i] = number(in, at, 4);
                at += 4;
                break;
            case SHORT_LONG:
                values[i] = number(in, at, 2);
                at += 2;
                break;
            case DIGITS:
                values[i] = Long.toString(number(in, at, 4));
                at += 4;
                break;
            case SHORT_DIGITS:
                values[i] = Long.toString(number(in, at, 2));
                at += 2;
                break;
            case INTEGER:
                values[i] = (int) number(in, at, 2);
                at += 2;
                break;
            case OBJECT:
                values[i] = objects.get((int) number(in, at, 2));
                at += 2;
                break;
            default: {
                char[] text = new char[(int) number(in, at, 2)];
                in.get(at + 2, text);
                values[i] = new String(text);
                at += 2 + text.length;
            }
            }
        }
        return values;
    }

    /** Where the characters of the slot that starts at the position end. */
    private static int afterSlot(CharBuffer in, int at) {
        char first = in.get(at);
        if ((first & SOLE) == 0)
            at++;
        int count = (first & SOLE) != 0 ? 1 : first;
        for (int i = 0; i < count; i++) {
            switch (in.get(at++) & ~SOLE) {
            case NULL:
                break;
            case LONG:
            case DIGITS:
                at += 4;
                break;
            case SHORT_LONG:
            case SHORT_DIGITS:
            case INTEGER:
            case OBJECT:
                at += 2;
                break;
            default:
                at += 2 + (int) number(in, at, 2);
            }
        }
        return at;
    }

    /** The characters written to the chunk: all it will hold unless it is the one written now. */
    private int chunkEnd(int chunkIndex) {
        return chunkIndex == characterChunks.size() - 1 ? charactersUsed : chunkEnds[chunkIndex];
    }

    private static long number(CharBuffer in, int at, int characters) {
        long number = 0;
        for (int i = 0; i < characters; i++)
            number |= (long) in.get(at + i) << (16 * i);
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
