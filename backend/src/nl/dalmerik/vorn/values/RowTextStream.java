package nl.dalmerik.vorn.values;

import java.io.InputStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicReference;

/**
 * A batch of rows as the UTF-8 text a bulk load reads, made when the stream is made, so that the load
 * itself only copies bytes. The text is kept in pieces of some tens of kilobytes: the whole batch as one
 * array of megabytes would be kept by the collector outside its young generation.
 *
 * A piece read is given back to the writer's Pieces, which the next batch's text is written into: the
 * pieces of a run are made once, settle where the collector keeps what lives long, and are neither made
 * again nor copied from collection to collection while the rows go by.
 */
public final class RowTextStream extends InputStream {
    /** Appends one row, its line end included. */
    public interface RowFormat {
        void append(CharSequence[] row, StringBuilder line);
    }

    /** The pieces one writer's batches are written into, given back as each is read (by any thread). */
    public static final class Pieces {
        /** Enough for the batch being read and the one being made. */
        private static final int KEPT = 256;
        private final ConcurrentLinkedQueue<byte[]> free = new ConcurrentLinkedQueue<>();
        /**
         * The line and characters a text is made in, for the next text: a batch's text is made in parts of a
         * few thousand rows, and a line and characters of their own for each were some 100 KB a part, a
         * third of what a flowing import gave the collector. Taken by one maker at a time; another makes its
         * own.
         */
        private final AtomicReference<Scratch> scratch = new AtomicReference<>();

        byte[] take() {
            byte[] piece = free.poll();
            return piece != null ? piece : new byte[PIECE_BYTES];
        }

        void giveBack(byte[] piece) {
            if (free.size() < KEPT)
                free.offer(piece);
        }

        Scratch takeScratch() {
            Scratch taken = scratch.getAndSet(null);
            return taken != null ? taken : new Scratch();
        }

        /** Keeps the scratch for the next text, unless a long row grew it past its usual size. */
        void giveBack(Scratch used) {
            if (used.line.capacity() <= 2 * Scratch.CAPACITY && used.characters.length <= 2 * Scratch.CAPACITY)
                scratch.set(used);
        }
    }

    /** Where the rows' text is made before it is written as UTF-8. */
    static final class Scratch {
        static final int CAPACITY = PIECE_CHARACTERS + 1024;
        final StringBuilder line = new StringBuilder(CAPACITY);
        char[] characters = new char[CAPACITY];
    }

    private static final int PIECE_CHARACTERS = 32 * 1024;
    private static final int PIECE_BYTES = 64 * 1024;

    private final Pieces given;
    private final List<byte[]> pieces = new ArrayList<>();
    private int[] lengths = new int[16];
    private int piece;
    private int position;

    /**
     * The text of the rows, each read once, in order (a row's array and values may be reused for the next),
     * written into pieces of the writer's.
     */
    public RowTextStream(List<? extends CharSequence[]> rows, RowFormat format, Pieces given) {
        this.given = given;
        Scratch scratch = given.takeScratch();
        StringBuilder text = scratch.line;
        text.setLength(0);
        byte[] bytes = null;
        int filled = 0;
        for (CharSequence[] row : rows) {
            format.append(row, text);
            if (text.length() >= PIECE_CHARACTERS) {
                scratch.characters = charactersOf(text, scratch.characters);
                bytes = encode(scratch.characters, text.length(), bytes, filled);
                filled = lengths[pieces.size() - 1];
                text.setLength(0);
            }
        }
        if (text.length() > 0) {
            scratch.characters = charactersOf(text, scratch.characters);
            encode(scratch.characters, text.length(), bytes, filled);
        }
        given.giveBack(scratch);
    }

    private static char[] charactersOf(StringBuilder text, char[] characters) {
        char[] into = characters.length >= text.length() ? characters : new char[text.length()];
        text.getChars(0, text.length(), into, 0);
        return into;
    }

    /**
     * Writes the characters as UTF-8 after the bytes filled of the last piece, taking pieces as they fill;
     * answers the last piece. Half a character is written as "?", as String.getBytes writes it.
     */
    private byte[] encode(char[] characters, int count, byte[] last, int filled) {
        byte[] bytes = last;
        int at = filled;
        if (bytes == null) {
            bytes = add();
            at = 0;
        }
        for (int i = 0; i < count; i++) {
            if (PIECE_BYTES - at < 4) {
                lengths[pieces.size() - 1] = at;
                bytes = add();
                at = 0;
            }
            char c = characters[i];
            if (c < 0x80) {
                bytes[at++] = (byte) c;
            } else if (c < 0x800) {
                bytes[at++] = (byte) (0xC0 | c >> 6);
                bytes[at++] = (byte) (0x80 | c & 0x3F);
            } else if (Character.isHighSurrogate(c) && i + 1 < count && Character.isLowSurrogate(characters[i + 1])) {
                int point = Character.toCodePoint(c, characters[++i]);
                bytes[at++] = (byte) (0xF0 | point >> 18);
                bytes[at++] = (byte) (0x80 | point >> 12 & 0x3F);
                bytes[at++] = (byte) (0x80 | point >> 6 & 0x3F);
                bytes[at++] = (byte) (0x80 | point & 0x3F);
            } else if (Character.isSurrogate(c)) {
                bytes[at++] = '?';
            } else {
                bytes[at++] = (byte) (0xE0 | c >> 12);
                bytes[at++] = (byte) (0x80 | c >> 6 & 0x3F);
                bytes[at++] = (byte) (0x80 | c & 0x3F);
            }
        }
        lengths[pieces.size() - 1] = at;
        return bytes;
    }

    private byte[] add() {
        byte[] bytes = given.take();
        pieces.add(bytes);
        if (pieces.size() > lengths.length)
            lengths = Arrays.copyOf(lengths, lengths.length * 2);
        return bytes;
    }

    /** Whether bytes are waiting, moving on to the next piece when none are left in this one. */
    private boolean ready() {
        while (piece < pieces.size() && position == lengths[piece]) {
            // A piece read is given back at once.
            given.giveBack(pieces.get(piece));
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
            int part = Math.min(length - copied, lengths[piece] - position);
            System.arraycopy(pieces.get(piece), position, into, offset + copied, part);
            position += part;
            copied += part;
        }
        return copied == 0 ? -1 : copied;
    }
}
