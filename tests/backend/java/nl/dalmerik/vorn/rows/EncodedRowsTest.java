package nl.dalmerik.vorn.rows;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;

/**
 * Rows packed portion after portion into one buffer, then taken in slices as the result hands them over
 * (each slice's head written in place of the rows before it) or whole as an export does, read back cell by
 * cell as the native side reads them: every value arrives as it was packed, in buffers cleared and filled
 * again, with texts beyond Latin-1, empty texts and NULLs, long texts, texts packed from a driver's bytes,
 * and slices of a single row or of thousands. Built without a server.
 */
public final class EncodedRowsTest {
    private static final List<String> failures = new ArrayList<>();
    private static final int COLUMNS = 3;
    private static final String[] VALUES = {"", "7", "name 12345", "Zo\u00eb \u2603 \u6f22\u5b57 \ud834\udd1e", "\u00ff\u0080"};

    public static void main(String[] args) {
        Random random = new Random(76);
        // Portions of rows merged into one buffer, and the most characters a slice may take.
        int[][][] cases = {
            {{1}, {60000}},
            {{100}, {60000}},
            {{100, 37, 250}, {60000}},
            {{100, 100}, {400}},
            {{3, 5}, {1}},
            {{20000}, {1 << 30}},
        };
        EncodedRows reused = new EncodedRows(100, COLUMNS);
        for (int[][] c : cases) {
            for (boolean fresh : new boolean[] {true, false}) {
                String name = Arrays.toString(c[0]) + " by " + c[1][0] + (fresh ? "" : " in a cleared buffer");
                List<String> packed = new ArrayList<>();
                EncodedRows rows = fresh ? new EncodedRows(c[0][0], COLUMNS) : reused;
                rows.clear();
                fill(rows, c[0][0], random, packed);
                for (int i = 1; i < c[0].length; i++) {
                    EncodedRows portion = new EncodedRows(c[0][i], COLUMNS);
                    fill(portion, c[0][i], random, packed);
                    rows.append(portion);
                }
                takeInSlices(name, rows, c[1][0], packed);
                rows.clear();
                List<String> whole = new ArrayList<>();
                fill(rows, c[0][0], random, whole);
                check(name + ", whole", rows.text(0, rows.rowCount()), false, whole, 0, c[0][0]);
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "packed rows as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    /** Rows of values picked at random, now and then NULL or long; the cells in order into packed. */
    private static void fill(EncodedRows rows, int count, Random random, List<String> packed) {
        for (int row = 0; row < count; row++) {
            rows.beginRow();
            for (int column = 0; column < COLUMNS; column++) {
                String value = random.nextInt(8) == 0 ? null : VALUES[random.nextInt(VALUES.length)];
                if (value != null && random.nextInt(30) == 0)
                    value = value.repeat(1 + random.nextInt(random.nextInt(50) == 0 ? 3000 : 40));
                // Now and then as a driver's text in bytes: taken as it is when all ASCII, else refused with
                // nothing left behind (some of the values start with ASCII), and then packed as text.
                boolean ascii = value != null && value.chars().allMatch(c -> c < 0x80);
                if (value == null || random.nextBoolean())
                    rows.appendCell(value);
                else if (rows.appendAsciiText(value.getBytes(StandardCharsets.UTF_8)) != ascii)
                    failures.add("\"" + value + "\" in bytes " + (ascii ? "refused" : "taken"));
                else if (!ascii)
                    rows.appendCell(value);
                packed.add(value);
            }
        }
    }

    /** As the result hands rows over: slice after slice, each after a character saying whether more wait. */
    private static void takeInSlices(String name, EncodedRows rows, int characters, List<String> packed) {
        int from = 0;
        while (from < rows.rowCount()) {
            int end = rows.sliceEnd(from, characters);
            char lead = end < rows.rowCount() ? '+' : '.';
            String text = rows.text(lead, from, end);
            if (text.charAt(0) != lead)
                failures.add(name + ": the slice from row " + from + " does not start with " + lead);
            check(name + ", rows " + from + " to " + end, text, true, packed, from, end);
            from = end;
        }
    }

    /** The text read as the native side reads it holds the rows' packed cells, and nothing after them. */
    private static void check(String name, String text, boolean lead, List<String> packed, int from, int to) {
        int[] position = {lead ? 1 : 0};
        long count = EncodedRows.readNumber(text, position);
        if (count != to - from) {
            failures.add(name + ": " + count + " rows instead of " + (to - from));
            return;
        }
        for (int cell = from * COLUMNS; cell < to * COLUMNS; cell++) {
            char tag = text.charAt(position[0]++);
            String value = null;
            if (tag == EncodedRows.TEXT) {
                int length = (int) EncodedRows.readNumber(text, position);
                value = text.substring(position[0], position[0] + length);
                position[0] += length;
            } else if (tag != EncodedRows.NULL) {
                failures.add(name + ": cell " + cell + " has tag " + (int) tag);
                return;
            }
            if (value == null ? packed.get(cell) != null : !value.equals(packed.get(cell))) {
                failures.add(name + ": cell " + cell + " differs");
                return;
            }
        }
        if (position[0] != text.length())
            failures.add(name + ": " + (text.length() - position[0]) + " characters after the last row");
    }
}
