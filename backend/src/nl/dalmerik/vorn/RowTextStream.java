package nl.dalmerik.vorn;

import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.Iterator;
import java.util.List;

/**
 * A batch of rows as the UTF-8 text a bulk load reads, made one row at a time as the driver reads on.
 * The whole batch as one text would be a handful of arrays of megabytes each, which the collector keeps
 * outside its young generation; made row by row, the garbage stays small and short-lived.
 */
public final class RowTextStream extends InputStream {
    /** Appends one row, its line end included. */
    public interface RowFormat {
        void append(String[] row, StringBuilder line);
    }

    private final Iterator<String[]> rows;
    private final RowFormat format;
    private final StringBuilder line = new StringBuilder(256);
    private byte[] pending = new byte[0];
    private int position;

    public RowTextStream(List<String[]> rows, RowFormat format) {
        this.rows = rows.iterator();
        this.format = format;
    }

    /** Whether bytes are waiting, making the next row's when none are; false at the end. */
    private boolean ready() {
        while (position == pending.length) {
            if (!rows.hasNext())
                return false;
            line.setLength(0);
            format.append(rows.next(), line);
            pending = line.toString().getBytes(StandardCharsets.UTF_8);
            position = 0;
        }
        return true;
    }

    @Override
    public int read() {
        return ready() ? pending[position++] & 0xFF : -1;
    }

    @Override
    public int read(byte[] into, int offset, int length) {
        if (length == 0)
            return 0;
        int copied = 0;
        while (copied < length && ready()) {
            int part = Math.min(length - copied, pending.length - position);
            System.arraycopy(pending, position, into, offset + copied, part);
            position += part;
            copied += part;
        }
        return copied == 0 ? -1 : copied;
    }
}
