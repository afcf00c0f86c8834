package nl.dalmerik.vorn.values;

import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * A batch of rows as the UTF-8 text a bulk load reads, made when the stream is made, so that the load
 * itself only copies bytes. The text is kept in pieces of some tens of kilobytes: the whole batch as one
 * array of megabytes would be kept by the collector outside its young generation.
 */
public final class RowTextStream extends InputStream {
    /** Appends one row, its line end included. */
    public interface RowFormat {
        void append(CharSequence[] row, StringBuilder line);
    }

    private static final int PIECE_CHARACTERS = 32 * 1024;

    private final List<byte[]> pieces = new ArrayList<>();
    private int piece;
    private int position;

    /** The text of the rows, each read once, in order: a row's array and values may be reused for the next. */
    public RowTextStream(List<? extends CharSequence[]> rows, RowFormat format) {
        StringBuilder text = new StringBuilder(PIECE_CHARACTERS + 1024);
        for (CharSequence[] row : rows) {
            format.append(row, text);
            if (text.length() >= PIECE_CHARACTERS) {
                pieces.add(text.toString().getBytes(StandardCharsets.UTF_8));
                text.setLength(0);
            }
        }
        if (text.length() > 0)
            pieces.add(text.toString().getBytes(StandardCharsets.UTF_8));
    }

    /** Whether bytes are waiting, moving on to the next piece when none are left in this one. */
    private boolean ready() {
        while (piece < pieces.size() && position == pieces.get(piece).length) {
            // A piece read is let go at once.
            pieces.set(piece++, null);
            position = 0;
        }
        return piece < pieces.size();
    }

    @Override
    public int read() {
        return ready() ? pieces.get(piece)[position++] & 0xFF : -1;
    }

    @Override
    public int read(byte[] into, int offset, int length) {
        if (length == 0)
            return 0;
        int copied = 0;
        while (copied < length && ready()) {
            byte[] bytes = pieces.get(piece);
            int part = Math.min(length - copied, bytes.length - position);
            System.arraycopy(bytes, position, into, offset + copied, part);
            position += part;
            copied += part;
        }
        return copied == 0 ? -1 : copied;
    }
}
