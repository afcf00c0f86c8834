package nl.dalmerik.vorn.rows;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Hashtable;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.BinaryWrapper;
import nl.dalmerik.vorn.values.CellWriter;
import nl.dalmerik.vorn.values.CharacterWrapper;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Rows of display values packed into text, so that many rows cross to the native side in one call and no
 * object per row or cell is kept. A packed text starts with its number of rows; then come the cells, row
 * by row. Each cell is one tag character; a cell with text follows its tag with the text's length and the
 * text itself (a binary value's text is its size and its first bytes, see appendBinary). Numbers are written
 * seven bits to a character, lowest first, every character but the last marked with 0x80: so the tags and
 * numbers keep a text of Latin-1 characters compact. The number of rows is written in a fixed width: where
 * it is small, its last characters are groups of zero bits.
 */
public final class EncodedRows implements CellWriter {
    static final char NULL = 0;
    static final char TEXT = 1;
    static final char CHARACTER_LOB = 2;
    static final char CHARACTER_LOB_NULL = 3;
    static final char BINARY = 4;
    static final char BINARY_NULL = 5;
    /**
     * The text a database wrote of a date or a date and time (MOMENT), or of a time of day (MOMENT_TIME),
     * which the native side shows in the user's pattern as ValueReader.display would (TimestampFormat's
     * nativeCode): compiled code there does in a few nanoseconds what costs microseconds here while the
     * process is young.
     */
    static final char MOMENT = 6;
    static final char MOMENT_TIME = 7;
    /**
     * The characters kept free before the first row for a text's head (a lead character and the number of
     * rows, written in COUNT_WIDTH characters): the rows then cross as one copy of the cells, made with
     * their head in place, where the head and the rows apart would be copied twice. While the process is
     * young every copy is fresh memory, which the system hands over page by page.
     */
    private static final int COUNT_WIDTH = 5;
    private static final int HEAD = 1 + COUNT_WIDTH;

    private final StringBuilder cells;
    private int[] rowStarts = new int[16];
    private int rowCount;

    public EncodedRows(int expectedRows, int columns) {
        cells = new StringBuilder(roomFor(expectedRows, columns));
        cells.setLength(HEAD);
    }

    /** The characters a buffer for the rows is made with: about a dozen a cell; it grows when it must. */
    private static int roomFor(int expectedRows, int columns) {
        return HEAD + (int) Math.max(16, Math.min((long) expectedRows * (columns * 12L + 2), 1 << 21));
    }

    /**
     * Whether this buffer, emptied, suits the rows as one made for them would: it has their room, and not
     * more than twice of it.
     */
    public boolean suits(int expectedRows, int columns) {
        long room = roomFor(expectedRows, columns);
        return cells.capacity() >= room && cells.capacity() <= 2 * room;
    }

    public int rowCount() {
        return rowCount;
    }

    /** The characters of the packed cells so far. */
    public int characterCount() {
        return cells.length() - HEAD;
    }

    /** Forgets the rows, keeping the room they took for the next ones. */
    public void clear() {
        cells.setLength(HEAD);
        rowCount = 0;
    }

    /** Starts the next row; its cells follow, one per column. */
    public void beginRow() {
        if (rowCount == rowStarts.length)
            rowStarts = Arrays.copyOf(rowStarts, rowCount * 2);
        rowStarts[rowCount++] = cells.length();
    }

    /** A cell as the dialects read it: text, a large-object wrapper, or null for SQL NULL. */
    @Override
    public void appendCell(Object value) {
        // Text first: nearly every cell is, and a young process runs this interpreted for each.
        if (value instanceof String) {
            appendText(TEXT, (String) value);
        } else if (value == null) {
            cells.append(NULL);
        } else if (value instanceof CharacterWrapper) {
            String content = ((CharacterWrapper) value).stringValue();
            if (content == null)
                cells.append(CHARACTER_LOB_NULL);
            else
                appendText(CHARACTER_LOB, content);
        } else if (value instanceof BinaryWrapper) {
            appendBinary((BinaryWrapper) value);
        } else {
            appendText(TEXT, value.toString());
        }
    }

    /**
     * The tag each column's dates and times cross with (MOMENT or MOMENT_TIME) where the native side can show
     * them in the user's pattern; 0 where they are shown here.
     */
    public static char[] momentTags(ResultColumn[] columns, TimestampFormat format) {
        char[] tags = new char[columns.length];
        for (int i = 0; i < columns.length; i++) {
            ValueKind kind = columns[i].kind;
            if (kind == ValueKind.TIME && format.nativeTimes())
                tags[i] = MOMENT_TIME;
            else if ((kind == ValueKind.DATE || kind == ValueKind.TIMESTAMP) && format.nativeDateTimes())
                tags[i] = MOMENT;
        }
        return tags;
    }

    /** The database's text of a date or time (tag MOMENT or MOMENT_TIME), shown by the native side. */
    @Override
    public void appendMoment(char tag, String text) {
        appendText(tag, text);
    }

    /**
     * Text as the database sent it, in UTF-8, when every byte is an ASCII character, which is then the
     * character itself: no String is made for it. False, and nothing appended, for any other text.
     */
    @Override
    public boolean appendAsciiText(byte[] text) {
        return appendAscii(TEXT, text);
    }

    /** As appendAsciiText, for the database's text of a date or time (as appendMoment). */
    @Override
    public boolean appendAsciiMoment(char tag, byte[] text) {
        return appendAscii(tag, text);
    }

    /**
     * The bytes are checked first and then copied whole: a String of Latin-1 bytes is made with one copy of
     * the array and appended with another, where appending the characters one by one took the reader as
     * long as the driver's receiving of the rows.
     */
    private boolean appendAscii(char tag, byte[] text) {
        int bits = 0;
        for (byte b : text)
            bits |= b;
        if (bits < 0)
            return false;
        cells.append(tag);
        if (text.length < 0x80)
            cells.append((char) text.length);
        else
            appendNumber(cells, text.length);
        cells.append(new String(text, StandardCharsets.ISO_8859_1));
        return true;
    }

    /**
     * A binary value's text is its size followed by its shown bytes, a character each (so Latin-1); empty
     * when neither is known.
     */
    private void appendBinary(BinaryWrapper value) {
        byte[] bytes = value.shownBytes();
        if (value.isNull()) {
            cells.append(BINARY_NULL);
        } else if (bytes == null) {
            cells.append(BINARY);
            appendNumber(cells, 0);
        } else {
            StringBuilder size = new StringBuilder(10);
            appendNumber(size, value.size());
            cells.append(BINARY);
            appendNumber(cells, size.length() + bytes.length);
            cells.append(size);
            for (byte b : bytes)
                cells.append((char) (b & 0xFF));
        }
    }

    private void appendText(char tag, String content) {
        cells.append(tag);
        int length = content.length();
        // The length of most texts is one character (appendNumber's form of a number below 0x80).
        if (length < 0x80)
            cells.append((char) length);
        else
            appendNumber(cells, length);
        cells.append(content);
    }

    public static void appendNumber(StringBuilder out, long number) {
        while (number >= 0x80) {
            out.append((char) (0x80 | (number & 0x7F)));
            number >>>= 7;
        }
        out.append((char) number);
    }

    /** Reads a number written by appendNumber at the position; the position after it in position[0]. */
    public static long readNumber(CharSequence text, int[] position) {
        long number = 0;
        for (int shift = 0;; shift += 7) {
            char part = text.charAt(position[0]++);
            number |= (long) (part & 0x7F) << shift;
            if (part < 0x80)
                return number;
        }
    }

    /** Adds the other rows after these; the other is not used afterwards. */
    public void append(EncodedRows other) {
        // The other's cells are copied whole and its head taken out after, both as copies of whole arrays:
        // appending a slice of one builder to another copies char by char.
        int offset = cells.length() - HEAD;
        cells.append(other.cells);
        cells.delete(offset + HEAD, offset + 2 * HEAD);
        if (rowCount + other.rowCount > rowStarts.length)
            rowStarts = Arrays.copyOf(rowStarts, Math.max(rowStarts.length * 2, rowCount + other.rowCount));
        for (int i = 0; i < other.rowCount; i++)
            rowStarts[rowCount + i] = other.rowStarts[i] + offset;
        rowCount += other.rowCount;
    }

    /**
     * The end of a slice from the row: the rows after it as long as their cells stay within the number of
     * characters, and at least one.
     */
    public int sliceEnd(int from, int characters) {
        // Most often all the rows fit: no need to walk them one by one.
        if (cells.length() - rowStarts[from] <= characters)
            return rowCount;
        int end = from + 1;
        while (end < rowCount && rowStart(end + 1) - rowStarts[from] <= characters)
            end++;
        return end;
    }

    /**
     * The rows from one (0-based) to another, packed as described above. The head is written in place of
     * the characters before the first of them: the rows before it are spent.
     */
    public String text(int from, int to) {
        return cells.substring(writeCount(from, to), rowStart(to));
    }

    /** As text, after one character of the caller's. */
    public String text(char lead, int from, int to) {
        int start = writeCount(from, to) - 1;
        cells.setCharAt(start, lead);
        return cells.substring(start, rowStart(to));
    }

    /**
     * Writes the number of rows from one to another just before the first of them, in COUNT_WIDTH
     * characters (appendNumber's form, its last groups zero), and answers where it starts.
     */
    private int writeCount(int from, int to) {
        int start = rowStart(from) - COUNT_WIDTH;
        long number = to - from;
        for (int i = 0; i < COUNT_WIDTH - 1; i++) {
            cells.setCharAt(start + i, (char) (0x80 | (number & 0x7F)));
            number >>>= 7;
        }
        cells.setCharAt(start + COUNT_WIDTH - 1, (char) number);
        return start;
    }

    private int rowStart(int row) {
        return row < rowCount ? rowStarts[row] : cells.length();
    }

    /**
     * The row (0-based) keyed by column name, SQL NULL left out; cells become strings and wrappers, dates and
     * times shown in the format.
     */
    public Hashtable<String, Object> row(int index, ResultColumn[] columns, TimestampFormat format) {
        Hashtable<String, Object> table = new Hashtable<>(columns.length * 2);
        int[] position = {rowStarts[index]};
        for (ResultColumn column : columns) {
            char tag = cells.charAt(position[0]++);
            Object value = null;
            if (tag == TEXT || tag == CHARACTER_LOB || tag == BINARY || tag == MOMENT || tag == MOMENT_TIME) {
                int length = (int) readNumber(cells, position);
                int end = position[0] + length;
                if (tag == BINARY) {
                    value = binary(position, end);
                } else {
                    String content = cells.substring(position[0], end);
                    value = tag == TEXT          ? content
                            : tag == CHARACTER_LOB ? new CharacterWrapper(content)
                                                   : ValueReader.display(content, column.kind, format);
                }
                position[0] = end;
            } else if (tag == CHARACTER_LOB_NULL) {
                value = new CharacterWrapper(null);
            } else if (tag == BINARY_NULL) {
                value = new BinaryWrapper(true);
            }
            if (value != null)
                table.put(column.name, value);
        }
        return table;
    }

    /** The binary value whose text runs from the position to the end. */
    private BinaryWrapper binary(int[] position, int end) {
        if (position[0] == end)
            return new BinaryWrapper(false);
        long size = readNumber(cells, position);
        byte[] bytes = new byte[end - position[0]];
        for (int i = 0; i < bytes.length; i++)
            bytes[i] = (byte) cells.charAt(position[0] + i);
        return BinaryWrapper.shown(size, bytes);
    }
}
