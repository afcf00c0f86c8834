package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.ArrayDeque;
import java.util.List;
import nl.dalmerik.vorn.values.RowTextStream;

/**
 * A batch's COPY that loads its rows part by part as they are added: the COPY opens with the first part
 * and ends when the batch ends, so that the server takes rows while the next are still being read. The
 * parts are the UTF-8 text of their rows, made by the adding thread.
 */
final class CopyFlow implements ImportWriter.Flow {
    private final CopyImportWriter writer;
    /** Parts added and not yet loaded. */
    private final ArrayDeque<RowTextStream> parts = new ArrayDeque<>();
    private boolean ended;
    private boolean cancelled;
    /** The write is over: parts added now are dropped. */
    private boolean over;

    CopyFlow(CopyImportWriter writer) {
        this.writer = writer;
    }

    @Override
    public void add(List<? extends CharSequence[]> rows) {
        RowTextStream part = writer.text(rows);
        synchronized (this) {
            if (over || cancelled)
                return;
            parts.add(part);
            notifyAll();
        }
    }

    @Override
    public synchronized void end() {
        ended = true;
        notifyAll();
    }

    @Override
    public synchronized void cancel() {
        cancelled = true;
        notifyAll();
    }

    @Override
    public void write(Connection connection) throws SQLException {
        Object copy = null;
        try {
            byte[] buffer = new byte[64 * 1024];
            for (RowTextStream part = next(); part != null; part = next()) {
                if (copy == null)
                    copy = writer.open(connection);
                for (int read = part.read(buffer, 0, buffer.length); read > 0;
                     read = part.read(buffer, 0, buffer.length))
                    writer.load(copy, buffer, read);
            }
            if (copy != null)
                writer.end(copy);
        } catch (SQLException | RuntimeException | Error e) {
            if (copy != null)
                writer.cancelQuietly(copy, e);
            try {
                awaitEnd();
            } catch (SQLException interrupted) {
                e.addSuppressed(interrupted);
            }
            throw e;
        } finally {
            synchronized (this) {
                over = true;
                parts.clear();
            }
        }
    }

    /** The next part to load; null once the batch ended and every part was taken. */
    private synchronized RowTextStream next() throws SQLException {
        while (parts.isEmpty() && !ended && !cancelled)
            waitForChange();
        if (cancelled)
            throw new SQLException("The batch was not written.");
        return parts.poll();
    }

    /** Waits until no more rows come: the batch was ended or cancelled. */
    private synchronized void awaitEnd() throws SQLException {
        while (!ended && !cancelled)
            waitForChange();
    }

    private void waitForChange() throws SQLException {
        try {
            wait();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new SQLException("The batch's write was interrupted.", e);
        }
    }
}
