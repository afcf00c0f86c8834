package nl.dalmerik.vorn.values;

import java.sql.Blob;
import java.sql.SQLException;
import java.util.Arrays;

/**
 * A cell of a binary column: the native side shows a marker, offers upload and download, and shows the
 * value's size and bytes to read. A long value crosses with its first bytes only: the native side keeps
 * every row it has read, and a view of more than that is no longer read by anyone.
 */
public class BinaryWrapper {
    static final int SHOWN_BYTES = 64 * 1024;
    /** The size of a value the driver gave in a form it cannot measure. */
    static final long UNKNOWN_SIZE = -1;

    private final boolean isNull;
    private final long size;
    private final byte[] shown;

    public BinaryWrapper(boolean isNull) {
        this(isNull, isNull ? 0 : UNKNOWN_SIZE, null);
    }

    private BinaryWrapper(boolean isNull, long size, byte[] shown) {
        this.isNull = isNull;
        this.size = size;
        this.shown = shown;
    }

    /** A value of the size whose first bytes are known. */
    public static BinaryWrapper shown(long size, byte[] shown) {
        return new BinaryWrapper(false, size, shown);
    }

    /** The value as a driver reads it (bytes, a BLOB, null for NULL). */
    public static BinaryWrapper of(Object value) throws SQLException {
        if (value == null)
            return new BinaryWrapper(true);
        if (value instanceof byte[]) {
            byte[] bytes = (byte[]) value;
            byte[] shown = bytes.length <= SHOWN_BYTES ? bytes : Arrays.copyOf(bytes, SHOWN_BYTES);
            return new BinaryWrapper(false, bytes.length, shown);
        }
        if (value instanceof Blob) {
            Blob blob = (Blob) value;
            long length = blob.length();
            return new BinaryWrapper(false, length, blob.getBytes(1, (int) Math.min(length, SHOWN_BYTES)));
        }
        return new BinaryWrapper(false);
    }

    public boolean isNull() {
        return isNull;
    }

    /** The value's size in bytes; UNKNOWN_SIZE when the driver's form does not tell. */
    public long size() {
        return size;
    }

    /** The first bytes of the value (all of a short one); null when they are not known. */
    public byte[] shownBytes() {
        return shown;
    }
}
