package nl.dalmerik.vorn.editing;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * One binary value moved between a file and a row, a block at a time: how far it has come, read from any
 * thread, and its cancel, which the transfer meets before its next block. A value saved to a file is
 * written beside it first and takes the file's place only once whole, so a cancel or a failure leaves the
 * file as it was.
 */
public final class BinaryTransfer {
    public static final String CANCELLED = "The transfer was cancelled.";
    private static final int BLOCK = 256 * 1024;

    private volatile long done;
    /** The bytes to move; -1 while not known. */
    private volatile long size = -1;
    private volatile boolean cancelled;

    public long done() {
        return done;
    }

    public long size() {
        return size;
    }

    public void cancel() {
        cancelled = true;
    }

    /** The whole file. */
    byte[] read(String path) throws BackendException {
        Path file = Path.of(path);
        try (InputStream in = Files.newInputStream(file)) {
            long length = Files.size(file);
            if (length > Integer.MAX_VALUE - 8)
                throw new BackendException("The file '" + path + "' is too large to load.");
            size = length;
            byte[] content = new byte[(int) length];
            int filled = 0;
            while (filled < content.length) {
                checkCancelled();
                int read = in.read(content, filled, Math.min(BLOCK, content.length - filled));
                if (read < 0)
                    throw new IOException("the file became shorter while it was read");
                filled += read;
                done = filled;
            }
            checkCancelled();
            if (in.read() >= 0)
                throw new IOException("the file grew while it was read");
            return content;
        } catch (IOException | RuntimeException e) {
            throw new BackendException("The file '" + path + "' could not be read: " + e.getMessage());
        }
    }

    /** The value into the file (null: an empty file), which it replaces only once whole. */
    void write(InputStream in, long length, String path) throws BackendException {
        Path target = Path.of(path).toAbsolutePath();
        size = length;
        Path part = null;
        try {
            part = Files.createTempFile(target.getParent(), "." + target.getFileName(), ".part");
            try (OutputStream out = Files.newOutputStream(part)) {
                byte[] block = new byte[BLOCK];
                for (int read; in != null && (read = in.read(block)) >= 0;) {
                    checkCancelled();
                    out.write(block, 0, read);
                    done += read;
                }
            }
            checkCancelled();
            try {
                Files.move(part, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            } catch (AtomicMoveNotSupportedException e) {
                Files.move(part, target, StandardCopyOption.REPLACE_EXISTING);
            }
            part = null;
        } catch (IOException | RuntimeException e) {
            throw new BackendException("The file '" + path + "' could not be written: " + e.getMessage());
        } finally {
            if (part != null) {
                try {
                    Files.deleteIfExists(part);
                } catch (IOException e) {
                    // The failure or cancel is the one to report.
                }
            }
        }
    }

    private void checkCancelled() throws BackendException {
        if (cancelled)
            throw new BackendException(CANCELLED);
    }
}
