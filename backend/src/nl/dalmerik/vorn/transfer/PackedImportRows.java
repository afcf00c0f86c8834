package nl.dalmerik.vorn.transfer;

import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.values.TextWindow;
import nl.dalmerik.vorn.values.UnpairedSurrogate;

/**
 * Rows for an import as the native side packs them, so that thousands cross in one call without a map
 * per row: the number of rows, then per row one cell per column. A cell is a tag character (0 for NULL,
 * 1 for text); text follows with its length and the characters. Numbers are written seven bits to a
 * character, lowest first, every character but the last marked with 0x80 (as EncodedRows writes them).
 *
 * The rows stay in their packed text until they are written: a batch of tens of thousands of rows as
 * a string per value would be most of what the collector has to copy and keep while the import runs.
 */
public final class PackedImportRows {
    static final char NULL = 0;
    static final char TEXT = 1;

    private final String packed;
    private final int columns;
    /** Where each row's cells start, and after the last where the text ends. */
    private final int[] starts;

    private PackedImportRows(String packed, int columns, int[] starts) {
        this.packed = packed;
        this.columns = columns;
        this.starts = starts;
    }

    /** The rows of the packed text, each of the column count; refuses text that does not hold exactly that. */
    public static PackedImportRows of(String packed, int columns) throws BackendException {
        int[] position = {0};
        int rows = number(packed, position);
        if (rows < 0 || rows > packed.length())
            throw broken();
        int[] starts = new int[rows + 1];
        for (int row = 0; row < rows; row++) {
            starts[row] = position[0];
            for (int column = 0; column < columns; column++) {
                char tag = at(packed, position[0]++);
                if (tag == TEXT) {
                    int length = number(packed, position);
                    if (length < 0 || position[0] + length > packed.length())
                        throw broken();
                    position[0] += length;
                } else if (tag != NULL) {
                    throw broken();
                }
            }
        }
        if (position[0] != packed.length())
            throw broken();
        starts[rows] = position[0];
        return new PackedImportRows(packed, columns, starts);
    }

    /** One row packed from its values (null for NULL). */
    static PackedImportRows ofRow(String[] values) {
        StringBuilder text = new StringBuilder();
        EncodedRows.appendNumber(text, 1);
        for (String value : values) {
            if (value == null) {
                text.append(NULL);
            } else {
                EncodedRows.appendNumber(text.append(TEXT), value.length());
                text.append(value);
            }
        }
        int[] starts = {1, text.length()};
        return new PackedImportRows(text.toString(), values.length, starts);
    }

    int size() {
        return starts.length - 1;
    }

    /** The values of a row, null for NULL. */
    String[] row(int row) {
        String[] values = new String[columns];
        int[] position = {starts[row]};
        for (int column = 0; column < columns; column++) {
            if (packed.charAt(position[0]++) == NULL)
                continue;
            int length = (int) EncodedRows.readNumber(packed, position);
            values[column] = packed.substring(position[0], position[0] + length);
            position[0] += length;
        }
        return values;
    }

    /**
     * Shows the values of a row in place, one window per column, without copying them: each cell is its
     * column's window, or null for NULL. The windows show the next row read into them instead.
     */
    void view(int row, TextWindow[] windows, CharSequence[] cells) {
        int[] position = {starts[row]};
        for (int column = 0; column < columns; column++) {
            if (packed.charAt(position[0]++) == NULL) {
                cells[column] = null;
                continue;
            }
            int length = (int) EncodedRows.readNumber(packed, position);
            windows[column].show(packed, position[0], position[0] + length);
            cells[column] = windows[column];
            position[0] += length;
        }
    }

    /** About the characters of a row's values: its packed text, a few characters more. */
    int characters(int row) {
        return starts[row + 1] - starts[row];
    }

    /** Whether a value of the rows from and up to those given holds half a character (UnpairedSurrogate). */
    boolean holdsHalfCharacter(int from, int to) {
        // The tags and lengths between values are no surrogates: a surrogate alone in the packed text is
        // one alone in its value.
        return UnpairedSurrogate.indexIn(packed, starts[from], starts[to]) >= 0;
    }

    private static int number(String packed, int[] position) throws BackendException {
        int number = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            char part = at(packed, position[0]++);
            number |= (part & 0x7F) << shift;
            if (part < 0x80)
                return number;
        }
        throw broken();
    }

    private static char at(String packed, int index) throws BackendException {
        if (index >= packed.length())
            throw broken();
        return packed.charAt(index);
    }

    private static BackendException broken() {
        return new BackendException("The rows to import arrived damaged.");
    }
}
