package nl.dalmerik.vorn.identity;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Row identities passed on as a result passes its rows on, built without a server: read a portion at a
 * time, joined to those waiting, taken in slices, then edited, inserted and removed. Every row must still
 * name its own key and hashes, across the blocks identities are kept in and the character chunks their
 * values are packed in; a row edited by an identity of another row would write to the wrong record. Their
 * memory lies outside the heap and is reused from result to result: a result's identities are read back
 * from memory another result wrote before, and a result that lets go of them while a read is on its way
 * must not have that read write to memory already given to the next.
 */
public final class RowIdentitiesTest {
    private static final List<String> failures = new ArrayList<>();
    private static final int COLUMNS = 3;
    /** The characters of a packed chunk (see IdentityBlock). */
    private static final int CHUNK = 1 << 16;

    public static void main(String[] args) throws Exception {
        for (Object[] c : new Object[][] {
                 // What, the rows of each portion read, the rows of each slice taken, the first slots kept
                 // loose on the heap (see IdentityStore).
                 {"small portions, slices of one row", new int[] {100, 100, 200, 400}, new int[] {1}, 0},
                 {"slices across portions", new int[] {100, 100, 200, 400, 800}, new int[] {99, 101, 1, 250}, 0},
                 {"a portion larger than a block", new int[] {100, 140000, 7}, new int[] {60000, 3, 80001}, 0},
                 {"portions read ahead joined", new int[] {3, 5, 8, 13}, new int[] {7, 11, 100}, 0},
                 // Rows numbered in one run, broken by a portion that leaves its block part empty.
                 {"a short portion among full ones", new int[] {100, 100, 7, 200, 400}, new int[] {150, 1, 300}, 0},
                 // The first portion loose, then blocks numbered on after it.
                 {"a first portion kept loose", new int[] {100, 100, 200, 40000}, new int[] {1, 99, 250}, 100},
                 {"loose slots across portions", new int[] {3, 5, 8, 13, 400}, new int[] {7, 11, 100}, 20},
                 {"a result of loose slots only", new int[] {40, 30}, new int[] {9}, 100},
             })
            passedOn((String) c[0], (int[]) c[1], (int[]) c[2], (int) c[3]);
        keysAroundTheChunkSize();
        for (Object[] c : new Object[][] {
                 // What, the row whose key is first not a number within an int's range (-1: none), whether
                 // the keys are the numbers' texts (as a key read as the database's text is kept).
                 {"number keys", -1, false},
                 {"number keys, then one beyond an int's range", 70001, false},
                 {"number keys, then a text key", 250, false},
                 {"texts of numbers", -1, true},
                 {"texts of numbers, then one beyond an int's range", 70001, true},
                 {"texts of numbers, then texts that only look like one", 250, true},
             })
            numberKeysAndHashesOfFewValues((String) c[0], (int) c[1], (boolean) c[2]);
        textsThatOnlyLookLikeNumbers();
        hashesMadeFromKeptValues();
        keysInRunsWithGapsAndOutOfOrder();
        hashesOfNumbersShownAsText();
        for (Object[] c : new Object[][] {
                 // What, the values a key has, the first slots kept loose, whether the store takes numbers
                 // for texts.
                 {"number texts taken as numbers", 1, 0, true},
                 {"number texts taken as numbers, the first loose", 1, 40, true},
                 {"number texts of a key of two columns", 2, 0, true},
                 {"number texts kept as texts", 1, 40, false},
             })
            numberTextsReadBackAsTexts((String) c[0], (int) c[1], (int) c[2], (boolean) c[3]);
        chunksEndingAnywhereAmongTheRows();
        numbersAroundAnIntsRange();
        keptMemoryServesLaterRequests();
        largeRequestsHaveTheirNextBufferMadeAhead();
        // None loose; the rows read loose, the edits packed; rows and edits loose, the later rows packed.
        for (int loose : new int[] {0, 50, 52})
            editsInsertsAndRemovals(loose);
        insertsAndRemovalsWherePagesMeet();
        identitiesOfAnotherResultAreRefused();
        releasedWhileARowIsRead();
        unreachableStoresGiveTheirMemoryBack();
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "row identities as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    /** The key of row n: a number, a text, a composite with NULL, a rare object, by turns. */
    private static Object[] key(int n) {
        switch (n % 5) {
        case 0:
            return new Object[] {Integer.toString(n)};
        case 1:
            return new Object[] {"k" + n, (long) n * 1000003L};
        case 2:
            return new Object[] {n % 7 == 0 ? null : "007-" + n, -n};
        case 3:
            return new Object[] {new java.math.BigDecimal(n + ".5")};
        default:
            return new Object[] {Long.toString(-(long) n * 7919L), "\u00e9\ud83d\ude00" + n};
        }
    }

    private static int[] hashes(int n) {
        return new int[] {n, ~n, n * 31};
    }

    private static void add(RowIdentities into, int n) {
        Object[] key = key(n);
        Object[] values = into.rowValues(key.length);
        System.arraycopy(key, 0, values, 0, key.length);
        System.arraycopy(hashes(n), 0, into.rowHashes(), 0, COLUMNS);
        into.add(values, into.rowHashes());
    }

    /** Reads portions, keeps them waiting and takes them in slices, as VornResultset does. */
    private static void passedOn(String what, int[] portions, int[] slices, int loose) {
        IdentityStore store = new IdentityStore(COLUMNS, loose, false);
        RowIdentities pending = new RowIdentities(store, COLUMNS, 0);
        RowIdentities taken = new RowIdentities(store, COLUMNS, 0);
        int read = 0;
        int pendingTaken = 0;
        int slice = 0;
        for (int portion : portions) {
            RowIdentities identities = new RowIdentities(store, COLUMNS, portion);
            for (int i = 0; i < portion; i++)
                add(identities, read++);
            identities.finishWriting();
            // Rows kept loose take no memory outside the heap.
            if (read <= loose && DirectMemory.taken() != 0)
                failures.add(what + ": the first " + read + " rows, kept loose, took memory outside the heap");
            if (pending.size() == 0)
                pending = identities;
            else
                pending.addAll(identities);
            // Some of the rows waiting are taken before the next portion comes.
            int end = Math.min(pending.size(), pendingTaken + slices[slice++ % slices.length]);
            taken.addAll(pending, pendingTaken, end);
            pendingTaken = end;
        }
        taken.addAll(pending, pendingTaken, pending.size());
        expectRows(what, taken, read, n -> n);
        store.release();
        expectAllGivenBack(what);
        if (taken.get(0) != null || taken.get(read - 1) != null)
            failures.add(what + ": a released store still answers an identity");
    }

    private static void expectAllGivenBack(String what) {
        if (DirectMemory.taken() != 0)
            failures.add(what + ": " + DirectMemory.taken() + " bytes of identities not given back");
    }

    /**
     * The result lets go of its identities (the VM out of memory, the session ended) while the next portion
     * is read on another thread: the read goes on into the block open to it, which is given back only once
     * the read closes it; lookups answer none from then on.
     */
    private static void releasedWhileARowIsRead() {
        IdentityStore store = new IdentityStore(COLUMNS);
        RowIdentities taken = new RowIdentities(store, COLUMNS, 0);
        RowIdentities first = new RowIdentities(store, COLUMNS, 10);
        for (int n = 0; n < 10; n++)
            add(first, n);
        first.finishWriting();
        taken.addAll(first);
        // A portion half read, the rows after it in blocks made once the store was released.
        RowIdentities reading = new RowIdentities(store, COLUMNS, 40);
        for (int n = 10; n < 30; n++)
            add(reading, n);
        store.release();
        for (int n = 30; n < 100; n++)
            add(reading, n);
        if (DirectMemory.taken() == 0)
            failures.add("released while read: the block being written was given back before its read ended");
        reading.finishWriting();
        expectAllGivenBack("released while read");
        if (taken.get(3) != null)
            failures.add("released while read: a released store still answers an identity");
        // Identities written afterwards, in memory given back, read back as written.
        passedOn("after a release", new int[] {100, 300}, new int[] {50}, 0);
    }

    /** A result the native side let go of, never released, gives its identities' memory back all the same. */
    private static void unreachableStoresGiveTheirMemoryBack() {
        RowIdentities rows = new RowIdentities(new IdentityStore(COLUMNS), COLUMNS, 1000);
        for (int n = 0; n < 1000; n++)
            add(rows, n);
        rows.finishWriting();
        rows = null;
        long deadline = System.nanoTime() + 10_000_000_000L;
        while (DirectMemory.taken() != 0 && System.nanoTime() < deadline) {
            System.gc();
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                break;
            }
        }
        expectAllGivenBack("an unreachable store");
    }

    private interface RowOfKey {
        int keyOf(int row);
    }

    private static void expectRows(String what, RowIdentities rows, int count, RowOfKey keyOf) {
        if (rows.size() != count) {
            failures.add(what + ": " + rows.size() + " rows, expected " + count);
            return;
        }
        for (int row = 0; row < count; row++) {
            int n = keyOf.keyOf(row);
            RowIdentity identity = rows.get(row);
            if (n < 0 ? identity != null : !sameIdentity(identity, n)) {
                failures.add(what + ": row " + row + " has " + describe(identity) + ", expected "
                             + (n < 0 ? "none" : Arrays.toString(key(n))));
                return;
            }
        }
    }

    private static boolean sameIdentity(RowIdentity identity, int n) {
        return identity != null && Arrays.equals(identity.values(), key(n))
            && Arrays.equals(identity.cellHashes(), hashes(n));
    }

    private static String describe(RowIdentity identity) {
        return identity == null ? "no identity" : Arrays.toString(identity.values());
    }

    /**
     * Columns hashed from the values kept of them (a key read as the database's text) keep no hash of their
     * own: each row still reads back its own hashes, for keys of every kind, also for the rows whose hash is
     * not their value's after all (a row edited in between), in portions closed and reopened, across blocks.
     */
    private static void hashesMadeFromKeptValues() {
        IdentityStore store = new IdentityStore(COLUMNS);
        RowIdentities rows = new RowIdentities(store, COLUMNS, 0);
        // The first column hashed from the first value, the last from the second (which one key lacks).
        rows.hashesOfKeptValues(new int[] {0, -1, 1});
        int count = 5000;
        int[][] expected = new int[count][];
        for (int n = 0; n < count; n++) {
            Object[] key = key(n);
            int[] hashes = hashes(n);
            if (n % 11 != 0)
                hashes[0] = RowIdentity.hashOf(key[0]);
            if (key.length > 1 && n % 13 != 0)
                hashes[2] = RowIdentity.hashOf(key[1]);
            expected[n] = hashes.clone();
            Object[] values = rows.rowValues(key.length);
            System.arraycopy(key, 0, values, 0, key.length);
            System.arraycopy(hashes, 0, rows.rowHashes(), 0, COLUMNS);
            rows.add(values, rows.rowHashes());
            if (n % 700 == 699)
                rows.finishWriting();
        }
        rows.finishWriting();
        for (int n = 0; n < count; n++) {
            RowIdentity identity = rows.get(n);
            if (identity == null || !Arrays.equals(identity.values(), key(n))
                || !Arrays.equals(identity.cellHashes(), expected[n])) {
                failures.add("hashes made from kept values: row " + n + " has " + describe(identity) + " "
                             + (identity == null ? "" : Arrays.toString(identity.cellHashes())) + ", expected "
                             + Arrays.toString(key(n)) + " " + Arrays.toString(expected[n]));
                break;
            }
        }
        store.release();
    }

    private interface KeyOfRow {
        long keyOf(int row);
    }

    /**
     * Keys of one number, as most tables have, read in every order a table comes in: each row reads back its
     * own key, of its own type, and the keys take the memory their order needs: none while they run one
     * after another, two bytes a row from a gap on, four from keys too far apart. Every column's hash is
     * that of the key, so the memory counted is the keys' alone, with nothing kept from before (as in a
     * young process, where each byte is fresh memory).
     */
    private static void keysInRunsWithGapsAndOutOfOrder() throws Exception {
        java.util.Random random = new java.util.Random(7);
        int count = 100000;
        for (Object[] c : new Object[][] {
                 // What, the key of each row, the most bytes a row the keys may take. The blocks hold some 1.3
                 // slots a row (the last, made whole, mostly empty): keys kept whole take 5.3 bytes a row.
                 {"keys one after another", (KeyOfRow) n -> n + 1, 0.0},
                 {"keys one after another from the least int", (KeyOfRow) n -> Integer.MIN_VALUE + n, 0.0},
                 {"keys up to the largest int", (KeyOfRow) n -> Integer.MAX_VALUE - count + 1 + n, 0.0},
                 {"keys with a gap now and then", (KeyOfRow) n -> n + n / 1000 + 1, 2.7},
                 {"keys of one far jump", (KeyOfRow) n -> n < 5000 ? n : n + 40000, 0.5},
                 {"keys descending", (KeyOfRow) n -> count - n, 5.4},
                 {"keys in no order", (KeyOfRow) n -> random.nextInt(), 5.4},
                 {"keys in a run, then beyond an int's range", (KeyOfRow) n -> n < 70001 ? n : (1L << 40) + n, 4.5},
             }) {
            for (int form = 0; form < 3; form++) {
                String what = c[0] + (form == 0 ? " (Long)" : form == 1 ? " (Integer)" : " (text)");
                KeyOfRow keyOf = (KeyOfRow) c[1];
                DirectMemory.awaitMadeAhead();
                DirectMemory.freeKept();
                IdentityStore store = new IdentityStore(2);
                RowIdentities taken = new RowIdentities(store, 2, 0);
                Object[] keys = new Object[count];
                for (int read = 0, portion = 100; read < count; read += portion, portion = Math.min(20000, portion * 3)) {
                    RowIdentities identities = new RowIdentities(store, 2, portion);
                    identities.hashesOfKeptValues(new int[] {0, 0});
                    for (int n = read; n < Math.min(count, read + portion); n++) {
                        long number = keyOf.keyOf(n);
                        keys[n] = form == 0 ? (Object) number
                                  : form == 1 && number == (int) number ? (Object) (int) number
                                                                        : Long.toString(number);
                        Object[] values = identities.rowValues(1);
                        values[0] = keys[n];
                        Arrays.fill(identities.rowHashes(), RowIdentity.hashOf(keys[n]));
                        identities.add(values, identities.rowHashes());
                    }
                    identities.finishWriting();
                    taken.addAll(identities);
                }
                double perRow = (double) DirectMemory.taken() / count;
                if (perRow > (double) c[2])
                    failures.add(what + ": the keys take " + perRow + " bytes a row, expected at most " + c[2]);
                for (int n = 0; n < count; n++) {
                    RowIdentity identity = taken.get(n);
                    if (identity == null || !keys[n].equals(identity.value(0))
                        || identity.cellHash(1) != RowIdentity.hashOf(keys[n])) {
                        failures.add(what + ": row " + n + " has " + describe(identity) + ", expected " + keys[n]);
                        break;
                    }
                }
                store.release();
                expectAllGivenBack(what);
            }
        }
    }

    /**
     * A key the driver gives as a number while the cell shows its text (a database whose rows are not found
     * by their text): the column's hash is that of the text, made again from the number rather than kept,
     * for numbers of every length and sign; a row whose hash is another (a cell shown otherwise) keeps it.
     */
    private static void hashesOfNumbersShownAsText() throws Exception {
        long[] numbers = {0, 1, -1, 9, 10, -10, 99, 100, 123456789, Integer.MAX_VALUE, Integer.MIN_VALUE,
                          (long) Integer.MAX_VALUE + 1, 999999999999999999L, 1000000000000000000L,
                          Long.MAX_VALUE, Long.MIN_VALUE, Long.MIN_VALUE + 1};
        List<Long> checked = new ArrayList<>();
        for (long number : numbers)
            checked.add(number);
        // Every number of up to four digits, and each power of ten with its neighbours, of both signs: texts
        // of an odd and an even count of digits.
        for (long number = -10000; number <= 10000; number++)
            checked.add(number);
        for (long power = 10; power > 0 && power <= Long.MAX_VALUE / 10; power *= 10) {
            for (long near = -1; near <= 1; near++) {
                checked.add(power * 10 + near);
                checked.add(-(power * 10 + near));
            }
        }
        for (long number : checked) {
            if (IdentityBlock.decimalTextHash(number) != Long.toString(number).hashCode()) {
                failures.add("the hash of " + number + "'s text made from the number is "
                             + IdentityBlock.decimalTextHash(number));
                break;
            }
        }
        IdentityStore store = new IdentityStore(2);
        RowIdentities rows = new RowIdentities(store, 2, 0);
        rows.hashesOfKeptValues(new int[] {0, -1});
        int count = 3000;
        int[][] expected = new int[count][];
        for (int n = 0; n < count; n++) {
            Object key = n % 2 == 0 ? (Object) (long) (n + 1) : (Object) (n + 1);
            // One cell in a hundred shows other text than the number's own ("007"); a key ending in 0 shows,
            // one in fifty, the text before it with its last character one above ("4:" for 50, after "49"),
            // whose hash is the one above the text before it, as the hash of a key one above the last is.
            String before = Integer.toString(n);
            String shown = n % 100 == 42         ? "00" + (n + 1)
                           : (n + 1) % 50 == 0 ? before.substring(0, before.length() - 1)
                                                     + (char) (before.charAt(before.length() - 1) + 1)
                                                 : Integer.toString(n + 1);
            expected[n] = new int[] {shown.hashCode(), n};
            Object[] values = rows.rowValues(1);
            values[0] = key;
            System.arraycopy(expected[n], 0, rows.rowHashes(), 0, 2);
            rows.add(values, rows.rowHashes());
        }
        rows.finishWriting();
        for (int n = 0; n < count; n++) {
            RowIdentity identity = rows.get(n);
            if (identity == null || !Arrays.equals(identity.cellHashes(), expected[n])
                || ((Number) identity.value(0)).longValue() != n + 1) {
                failures.add("numbers shown as text: row " + n + " has " + describe(identity) + " "
                             + (identity == null ? "" : Arrays.toString(identity.cellHashes())) + ", expected "
                             + (n + 1) + " " + Arrays.toString(expected[n]));
                break;
            }
        }
        store.release();
        // Keys one after another, their hashes those of their texts: the rows keep nothing but the hashes
        // of their other column.
        DirectMemory.awaitMadeAhead();
        DirectMemory.freeKept();
        store = new IdentityStore(2);
        rows = new RowIdentities(store, 2, count);
        rows.hashesOfKeptValues(new int[] {0, -1});
        for (int n = 0; n < count; n++) {
            Object[] values = rows.rowValues(1);
            values[0] = n + 1;
            rows.rowHashes()[0] = Integer.toString(n + 1).hashCode();
            rows.rowHashes()[1] = n % 2;
            rows.add(values, rows.rowHashes());
        }
        rows.finishWriting();
        if (DirectMemory.taken() > count + 4096)
            failures.add("numbers shown as text: " + DirectMemory.taken() + " bytes for " + count
                         + " rows of a key and a flag");
        store.release();
    }

    /**
     * Keys read as the database's text (kept as texts, found again by them), in ASCII bytes: those that are
     * an int's own decimal text are handed over as that number where the store takes numbers for texts,
     * among texts that only look like numbers, texts beyond an int's range and NULL, portion by portion and
     * edited in between. Every row reads back its key as the very text read, and its hashes: the key's, made
     * again from it where it is the text's, kept where a cell showed otherwise.
     */
    private static void numberTextsReadBackAsTexts(String what, int width, int loose, boolean numbersForTexts) {
        IdentityStore store = new IdentityStore(2, loose, numbersForTexts);
        RowIdentities taken = new RowIdentities(store, 2, 0);
        int count = 5000;
        String[][] keys = new String[count][];
        int[][] hashes = new int[count][];
        int read = 0;
        for (int portion = 20; read < count; portion = Math.min(2000, portion * 3)) {
            RowIdentities identities = new RowIdentities(store, 2, portion);
            identities.hashesOfKeptValues(new int[] {0, -1});
            for (int i = 0; i < portion && read < count; i++, read++) {
                int n = read;
                String text = n % 97 == 5    ? NOT_QUITE_NUMBERS[n % NOT_QUITE_NUMBERS.length]
                              : n % 89 == 3  ? null
                              : n % 83 == 1  ? Long.toString((1L << 40) + n)
                              : n % 2 == 0   ? Integer.toString(n - 2000)
                                             : Integer.toString(Integer.MIN_VALUE + n);
                keys[n] = width == 1 ? new String[] {text} : new String[] {text, Integer.toString(n)};
                // One cell in a hundred shows other text than the key kept.
                hashes[n] = new int[] {n % 100 == 42 ? n : RowIdentity.hashOf(text), n};
                Object[] values = identities.rowValues(width);
                for (int slot = 0; slot < width; slot++) {
                    String part = keys[n][slot];
                    values[slot] = part == null ? null
                                                : identities.keptText(part.getBytes(StandardCharsets.ISO_8859_1));
                    if (numbersForTexts != (values[slot] instanceof Integer)
                        && part != null && IdentityBlock.intOfDigits(part) != IdentityBlock.NOT_AN_INT)
                        failures.add(what + ": the key '" + part + "' is handed over as " + values[slot]);
                }
                System.arraycopy(hashes[n], 0, identities.rowHashes(), 0, 2);
                identities.add(values, identities.rowHashes());
            }
            identities.finishWriting();
            taken.addAll(identities);
        }
        for (int n = 7; n < count; n += 1999) {
            keys[n] = width == 1 ? new String[] {"77" + n} : new String[] {"77" + n, "x"};
            hashes[n] = new int[] {keys[n][0].hashCode(), 1};
            taken.set(n, new RowIdentity(keys[n].clone(), hashes[n]));
        }
        expectEveryRowReadsBack(what, taken, keys, hashes);
        store.release();
        expectAllGivenBack(what);
    }

    /**
     * A table keyed by a number, as most are, read portion by portion: its keys are kept as numbers, and the
     * hashes of a column of few values (a flag, a code) a byte a row until a block has seen more than 256
     * of them. Every row still reads back its own key, of its own type, and its own hashes: in the blocks
     * before a column's 257th value, after it, in the blocks after that, and once a key comes that is no
     * such number, in the blocks after it too; also the rows edited in between.
     */
    private static void numberKeysAndHashesOfFewValues(String what, int otherKeyFrom, boolean texts) {
        int columns = 5;
        IdentityStore store = new IdentityStore(columns);
        RowIdentities taken = new RowIdentities(store, columns, 0);
        int count = 150000;
        Object[][] keys = new Object[count][];
        int[][] hashes = new int[count][];
        int read = 0;
        for (int portion = 100; read < count; portion = Math.min(20000, portion * 3)) {
            RowIdentities identities = new RowIdentities(store, columns, portion);
            identities.hashesOfKeptValues(new int[] {0, -1, -1, -1, -1});
            for (int i = 0; i < portion && read < count; i++, read++) {
                int n = read;
                long number = otherKeyFrom < 0 || n < otherKeyFrom ? n - 500 : (1L << 40) + n;
                Object key = !texts                              ? (Object) number
                             : otherKeyFrom < 0 || n < otherKeyFrom ? Long.toString(number)
                             : otherKeyFrom > 1000                  ? Long.toString(number)
                                                                    : NOT_QUITE_NUMBERS[n % NOT_QUITE_NUMBERS.length];
                if (!texts && otherKeyFrom >= 0 && otherKeyFrom < 1000 && n >= otherKeyFrom)
                    key = "k" + n;
                // Two values; 300 values, the 257th at row 256; every row its own; NULL now and then.
                keys[n] = new Object[] {key};
                hashes[n] = new int[] {RowIdentity.hashOf(key), n % 2 == 0 ? 1231 : 1237, (n % 300) * 7919,
                                       n * 31, n % 9 == 0 ? RowIdentity.hashOf(null) : n};
                Object[] values = identities.rowValues(1);
                values[0] = key;
                System.arraycopy(hashes[n], 0, identities.rowHashes(), 0, columns);
                identities.add(values, identities.rowHashes());
            }
            identities.finishWriting();
            taken.addAll(identities);
        }
        for (int n = 5; n < count; n += 4999) {
            keys[n] = new Object[] {texts ? Long.toString(-n) : (Object) (long) -n};
            hashes[n] = new int[] {RowIdentity.hashOf(keys[n][0]), 1237, 7, 8, 9};
            taken.set(n, new RowIdentity(keys[n], hashes[n]));
        }
        expectEveryRowReadsBack(what, taken, keys, hashes);
        store.release();
        expectAllGivenBack(what);
    }

    /** Each row of taken reads back its own key values and hashes; the first that does not is a failure. */
    private static void expectEveryRowReadsBack(String what, RowIdentities taken, Object[][] keys, int[][] hashes) {
        for (int n = 0; n < keys.length; n++) {
            RowIdentity identity = taken.get(n);
            if (identity == null || !Arrays.equals(identity.values(), keys[n])
                || !Arrays.equals(identity.cellHashes(), hashes[n])) {
                failures.add(what + ": row " + n + " has " + describe(identity) + " "
                             + (identity == null ? "" : Arrays.toString(identity.cellHashes())) + ", expected "
                             + Arrays.toString(keys[n]) + " " + Arrays.toString(hashes[n]));
                return;
            }
        }
    }

    /** Texts of numbers that are not a number's own text, which the keys must read back as they were. */
    private static final String[] NOT_QUITE_NUMBERS = {"007", "-0", "+1", "1.0", "0x1F", "", "-", "2147483648",
                                                       "-2147483649", "99999999999", " 1", "1e3"};

    /**
     * A key that is a text like a number's, but not its own decimal text, right after keys that are: it
     * reads back as it was, and so do the keys around it.
     */
    private static void textsThatOnlyLookLikeNumbers() {
        for (String text : NOT_QUITE_NUMBERS) {
            IdentityStore store = new IdentityStore(1);
            RowIdentities rows = new RowIdentities(store, 1, 3);
            String[] keys = {"12", text, "-2147483648", "13"};
            for (String key : keys) {
                Object[] values = rows.rowValues(1);
                values[0] = key;
                rows.rowHashes()[0] = key.hashCode();
                rows.add(values, rows.rowHashes());
            }
            rows.finishWriting();
            for (int row = 0; row < keys.length; row++) {
                if (!keys[row].equals(rows.get(row).value(0)))
                    failures.add("the key '" + keys[row] + "' after '12' reads back '" + rows.get(row).value(0)
                                 + "'");
            }
            store.release();
        }
    }

    /** Text keys that fill a chunk of packed characters to its last one, and one beyond. */
    private static void keysAroundTheChunkSize() {
        IdentityStore store = new IdentityStore(1);
        RowIdentities rows = new RowIdentities(store, 1, 4);
        // Each text takes three characters of tag and length, which a row of one value starts with.
        String[] texts = {"a".repeat(CHUNK - 3), "b".repeat(CHUNK - 2), "c".repeat(CHUNK), "d".repeat(CHUNK + 1),
                          "e", "f".repeat(CHUNK - 4)};
        for (String text : texts) {
            Object[] values = rows.rowValues(1);
            values[0] = text;
            rows.rowHashes()[0] = text.hashCode();
            rows.add(values, rows.rowHashes());
        }
        rows.finishWriting();
        for (int row = 0; row < texts.length; row++) {
            RowIdentity identity = rows.get(row);
            if (!texts[row].equals(identity.value(0)) || identity.cellHash(0) != texts[row].hashCode())
                failures.add("key of " + texts[row].length() + " characters: row " + row + " reads back "
                             + String.valueOf(identity.value(0)).length() + " characters");
        }
        store.release();
    }

    /**
     * Keys of every kind beside texts of many lengths, so that chunks end after rows at every place among
     * the rows whose start is found by stepping over those before them: each row reads back its own values
     * and hashes, also after some are edited.
     */
    private static void chunksEndingAnywhereAmongTheRows() {
        IdentityStore store = new IdentityStore(COLUMNS);
        RowIdentities rows = new RowIdentities(store, COLUMNS, 400);
        List<Object[]> expected = new ArrayList<>();
        for (int n = 0; n < 400; n++) {
            Object[] key = key(n);
            Object[] values = rows.rowValues(key.length + 1);
            System.arraycopy(key, 0, values, 0, key.length);
            // Lengths that wander over a few thousand characters, never a multiple of a chunk.
            values[key.length] = "t".repeat((n * 7919) % 6007);
            expected.add(values.clone());
            System.arraycopy(hashes(n), 0, rows.rowHashes(), 0, COLUMNS);
            rows.add(values, rows.rowHashes());
        }
        rows.finishWriting();
        for (int n = 3; n < 400; n += 37) {
            Object[] edited = {"edited " + n, null, (long) -n};
            rows.set(n, new RowIdentity(edited, hashes(-n)));
            expected.set(n, edited);
        }
        for (int row = 0; row < expected.size(); row++) {
            RowIdentity identity = rows.get(row);
            int[] hashes = row % 37 == 3 ? hashes(-row) : hashes(row);
            if (identity == null || !Arrays.equals(identity.values(), expected.get(row))
                || !Arrays.equals(identity.cellHashes(), hashes)) {
                failures.add("chunks ending among the rows: row " + row + " reads back " + describe(identity));
                break;
            }
        }
        store.release();
        expectAllGivenBack("chunks ending among the rows");
    }

    /**
     * Numbers within an int's range (and their texts) are packed in fewer characters than others, and a key
     * of one such value alone as an int: each still reads back as the same number of the same type, its sign
     * and digits exact, on either side of that range's ends; keys of one value or of two.
     */
    private static void numbersAroundAnIntsRange() {
        numbersAroundAnIntsRange(1);
        numbersAroundAnIntsRange(2);
    }

    private static void numbersAroundAnIntsRange(int width) {
        long[] numbers = {0, 1, -1, Integer.MAX_VALUE, Integer.MIN_VALUE, Integer.MAX_VALUE + 1L,
                          Integer.MIN_VALUE - 1L, 1L << 32, -(1L << 32), Long.MAX_VALUE, Long.MIN_VALUE};
        List<Object> keys = new ArrayList<>();
        for (long number : numbers) {
            keys.add(number);
            keys.add(Long.toString(number));
        }
        keys.addAll(List.of("007", "-0", "+1", "2147483647.0", "", "-", "0"));
        IdentityStore store = new IdentityStore(1);
        RowIdentities rows = new RowIdentities(store, 1, keys.size());
        for (Object key : keys) {
            Object[] values = rows.rowValues(width);
            values[0] = key;
            if (width == 2)
                values[1] = key instanceof Long ? (Object) Long.toString((Long) key) : key;
            rows.rowHashes()[0] = key.hashCode();
            rows.add(values, rows.rowHashes());
        }
        rows.finishWriting();
        for (int row = 0; row < keys.size(); row++) {
            Object key = keys.get(row);
            Object[] expected = width == 1 ? new Object[] {key}
                                           : new Object[] {key, key instanceof Long ? (Object) Long.toString((Long) key) : key};
            Object[] read = rows.get(row).values();
            if (!Arrays.equals(read, expected) || read[0].getClass() != key.getClass())
                failures.add("number key " + key + " (" + key.getClass().getSimpleName() + ") reads back "
                             + Arrays.toString(read) + " (" + read[0].getClass().getSimpleName() + ")");
        }
        store.release();
        expectAllGivenBack("numbers around an int's range");
    }

    /**
     * Memory given back serves a later request it holds: never a smaller buffer, and never one buffer to two
     * takers (kept buffers of one size may hold the same bytes).
     */
    private static void keptMemoryServesLaterRequests() throws Exception {
        // Nothing kept from the cases before: those given back here are the only ones to serve.
        DirectMemory.awaitMadeAhead();
        DirectMemory.freeKept();
        int size = 3 * 4096 + 100;
        java.nio.ByteBuffer first = DirectMemory.take(size);
        java.nio.ByteBuffer second = DirectMemory.take(size);
        DirectMemory.give(first);
        DirectMemory.give(second);
        java.nio.ByteBuffer larger = DirectMemory.take(5 * 4096);
        java.nio.ByteBuffer one = DirectMemory.take(size);
        java.nio.ByteBuffer other = DirectMemory.take(size);
        if (larger.capacity() < 5 * 4096 || one.capacity() < size || other.capacity() < size)
            failures.add("kept memory: a buffer smaller than asked for was handed out");
        if (one == other || one == larger || other == larger)
            failures.add("kept memory: one buffer handed to two takers");
        if ((one != first && one != second) || (other != first && other != second))
            failures.add("kept memory: buffers given back were not reused for requests they hold");
        for (java.nio.ByteBuffer buffer : new java.nio.ByteBuffer[] {larger, one, other})
            DirectMemory.give(buffer);
        DirectMemory.freeKept();
        expectAllGivenBack("kept memory");
    }

    /**
     * A large request that found nothing kept has one more buffer of its size made on a thread of its own
     * and kept, which serves the next request of that size; a small request has nothing made ahead.
     */
    private static void largeRequestsHaveTheirNextBufferMadeAhead() throws Exception {
        DirectMemory.awaitMadeAhead();
        DirectMemory.freeKept();
        java.nio.ByteBuffer small = DirectMemory.take(3 * 4096);
        DirectMemory.awaitMadeAhead();
        if (DirectMemory.kept() != 0)
            failures.add("made ahead: " + DirectMemory.kept() + " bytes made ahead for a small request");
        int large = 3 * DirectMemory.MADE_AHEAD_FROM;
        java.nio.ByteBuffer first = DirectMemory.take(large);
        DirectMemory.awaitMadeAhead();
        if (DirectMemory.kept() != large)
            failures.add("made ahead: " + DirectMemory.kept() + " bytes kept after a large request, not " + large);
        java.nio.ByteBuffer second = DirectMemory.take(large);
        if (second == first || second.capacity() < large)
            failures.add("made ahead: the next request was not served a buffer of its own of its size");
        for (java.nio.ByteBuffer buffer : new java.nio.ByteBuffer[] {small, first, second})
            DirectMemory.give(buffer);
        DirectMemory.awaitMadeAhead();
        DirectMemory.freeKept();
        // Requests of ever other sizes never use what is made for them: it stays a little, since drivers
        // take their own direct memory from the same limit.
        List<java.nio.ByteBuffer> taken = new ArrayList<>();
        for (int n = 1; n <= 40; n++) {
            taken.add(DirectMemory.take(DirectMemory.MADE_AHEAD_FROM + n * 4096 * 16));
            DirectMemory.awaitMadeAhead();
        }
        if (DirectMemory.kept() > 2 << 20)
            failures.add("made ahead: " + DirectMemory.kept() + " bytes made ahead and never used kept");
        for (java.nio.ByteBuffer buffer : taken)
            DirectMemory.give(buffer);
        DirectMemory.freeKept();
        expectAllGivenBack("made ahead");
    }

    /** Rows written again take new identities; inserted rows have none; removed ones take theirs along. */
    /**
     * Rows written again, inserted and removed, among rows kept in blocks or loose: the identities an edit
     * gives are kept loose while the store has loose room, packed once it has none.
     */
    private static void editsInsertsAndRemovals(int loose) {
        String what = "edited rows, " + loose + " kept loose";
        IdentityStore store = new IdentityStore(COLUMNS, loose, false);
        RowIdentities read = new RowIdentities(store, COLUMNS, 50);
        for (int n = 0; n < 50; n++)
            add(read, n);
        read.finishWriting();
        RowIdentities taken = new RowIdentities(store, COLUMNS, 0);
        taken.addAll(read, 0, 50);
        // Rows 10 and 49 written again (they now hold the keys of 1010 and 1049), a new row before row 20,
        // row 30 (key 29 once the rows moved down) removed, an edit of row 0 that found no row.
        for (int row : new int[] {10, 49})
            taken.set(row, new RowIdentity(key(1000 + row), hashes(1000 + row)));
        // More identities read afterwards are numbered after the edits' own.
        RowIdentities later = new RowIdentities(store, COLUMNS, 20);
        for (int n = 50; n < 70; n++)
            add(later, n);
        later.finishWriting();
        taken.insertEmpty(20);
        taken.remove(30);
        taken.set(0, null);
        taken.addAll(later);
        expectRows(what, taken, 70, row -> {
            if (row == 0)
                return -1;
            if (row == 10)
                return 1010;
            if (row == 20)
                return -1;
            int n = row < 20 ? row : row < 30 ? row - 1 : row;
            return n == 49 ? 1049 : n;
        });
        store.release();
        expectAllGivenBack(what);
    }

    /**
     * A row's number is kept in pages of them (see SlotNumbers): rows inserted and removed on either side of
     * where pages meet, and at either end, leave every other row with its own identity.
     */
    private static void insertsAndRemovalsWherePagesMeet() {
        IdentityStore store = new IdentityStore(COLUMNS);
        RowIdentities rows = new RowIdentities(store, COLUMNS, 0);
        List<Integer> expected = new ArrayList<>();
        for (int portion : new int[] {100, 20000, 20000}) {
            RowIdentities identities = new RowIdentities(store, COLUMNS, portion);
            for (int i = 0; i < portion; i++) {
                add(identities, expected.size());
                expected.add(expected.size());
            }
            identities.finishWriting();
            rows.addAll(identities);
        }
        int page = 1 << 14;
        // Each edit: the row, and whether a row is inserted before it (or it is removed).
        int[][] edits = {{page - 1, 1}, {page, 1}, {page + 1, 1}, {2 * page, 1}, {0, 1},
                         {page - 1, 0}, {page, 0}, {page + 1, 0}, {2 * page - 1, 0}, {0, 0},
                         {40100, 1}, {40100, 0}, {40099, 0}, {2 * page + 5, 1}, {40098, 0}};
        for (int[] edit : edits) {
            if (edit[1] == 1) {
                rows.insertEmpty(edit[0]);
                expected.add(edit[0], -1);
            } else {
                rows.remove(edit[0]);
                expected.remove(edit[0]);
            }
        }
        expectRows("rows inserted and removed where pages meet", rows, expected.size(), expected::get);
        store.release();
        expectAllGivenBack("rows inserted and removed where pages meet");
    }

    private static void identitiesOfAnotherResultAreRefused() {
        IdentityStore otherStore = new IdentityStore(COLUMNS);
        RowIdentities one = new RowIdentities(new IdentityStore(COLUMNS), COLUMNS, 1);
        RowIdentities other = new RowIdentities(otherStore, COLUMNS, 1);
        add(other, 1);
        other.finishWriting();
        otherStore.release();
        try {
            one.addAll(other);
            failures.add("identities of another result were taken as numbers of this one");
        } catch (IllegalArgumentException e) {
            // As it should.
        }
    }
}
