package nl.dalmerik.vorn.transfer;

import java.nio.charset.StandardCharsets;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import nl.dalmerik.vorn.dialect.CopyOutRows;
import nl.dalmerik.vorn.dialect.CsvCopyRequest;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;

/**
 * An export's CSV records written by the database itself, where its copy writes every row byte for byte as
 * the CSV exporter writes it from the exact values (Transfers.csvCopyStatement decides for which columns and
 * options). A thread of its own runs the copy under the session's lock from the first row to the last: while
 * a copy runs the driver takes no other statement on the connection, so no other work may come between. The
 * records reach the caller in pieces that end at every thousandth record (where the exporter reports
 * progress) or after about a megabyte; a few pieces are read ahead while the caller writes. The copy runs
 * as an action of the caller's (Actions), which turns its failure into the message the export reports.
 */
public final class CsvCopyExport {
    static final int PIECE_ROWS = 1000;
    static final int PIECE_BYTES = 1 << 20;
    private static final int AHEAD = 4;

    private record Piece(String text, int rows) {}

    /** Runs an action of the caller's; answers null when it succeeded, else its message (empty: none). */
    public interface Actions {
        String perform(Action action);
    }

    /** The copy's work, as its caller's action runs it. */
    public interface Action {
        void run() throws SQLException, BackendException;
    }

    private static final Piece END = new Piece("", 0);

    private final Actions actions;
    private final boolean forgetStop;
    private final Session session;
    private final String query;
    private final List<String> fieldColumns;
    private final char delimiter;
    private final boolean quoted;
    private final long limit;
    private final BlockingQueue<Piece> pieces = new ArrayBlockingQueue<>(AHEAD);
    /** Completed true once the copy runs, false when the database does not copy this query. */
    private final CompletableFuture<Boolean> started = new CompletableFuture<>();
    private final Thread reader;
    private volatile boolean stopped;
    private volatile String failure;
    /** The query's columns, once described. */
    private volatile ResultColumn[] columns;
    // The caller's.
    private boolean done;
    private long rows;

    private CsvCopyExport(Actions actions, boolean forgetStop, Session session, String query,
                          List<String> fieldColumns, char delimiter, boolean quoted, long limit) {
        this.actions = actions;
        this.forgetStop = forgetStop;
        this.session = session;
        this.query = query;
        this.fieldColumns = fieldColumns;
        this.delimiter = delimiter;
        this.quoted = quoted;
        this.limit = limit;
        this.reader = new Thread(this::read, "Vorn export copy");
        reader.setDaemon(true);
    }

    /**
     * Starts the copy of the query's rows, each record holding the named columns in order (an empty field for
     * a name the query lacks); null when the database does not copy them: nothing was read then, and an open
     * transaction is as it was. forgetStop: a Stop that came for an earlier action is forgotten as the copy
     * starts.
     */
    public static CsvCopyExport start(Actions actions, boolean forgetStop, Session session, String query,
                                      List<String> fieldColumns, char delimiter, boolean quoted, long limit) {
        CsvCopyExport copy =
            new CsvCopyExport(actions, forgetStop, session, query, fieldColumns, delimiter, quoted, limit);
        copy.reader.start();
        boolean running;
        try {
            running = copy.started.get();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            running = false;
        } catch (ExecutionException e) {
            running = false;
        }
        if (!running) {
            copy.close();
            return null;
        }
        return copy;
    }

    /** The next piece of records; empty at the end, and after a failure (see failure). */
    public String next() {
        if (done)
            return "";
        Piece piece;
        try {
            piece = pieces.take();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            piece = END;
            if (failure == null)
                failure = "The export was interrupted.";
        }
        if (piece == END) {
            done = true;
            return "";
        }
        rows += piece.rows;
        return piece.text;
    }

    /** The query's columns, as a cursor over its rows describes them. */
    public ResultColumn[] columns() {
        return columns;
    }

    /** The records in the pieces handed out so far. */
    public long rows() {
        return rows;
    }

    /** Why the copy stopped before its last row; null while all went well. */
    public String failure() {
        return failure;
    }

    /** Ends the copy, also before its last row; harmless when repeated. */
    public void close() {
        stopped = true;
        pieces.clear();
        boolean interrupted = false;
        while (reader.isAlive()) {
            try {
                reader.join();
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted)
            Thread.currentThread().interrupt();
    }

    private void read() {
        try {
            String message = actions.perform(() -> session.readInTransaction(connection -> {
                copy(connection);
                return null;
            }));
            if (!started.complete(false) && message != null && !stopped)
                failure = message.isEmpty() ? "The export failed." : message;
        } finally {
            started.complete(false);
            hand(END);
        }
    }

    private void copy(Connection connection) throws SQLException {
        if (forgetStop)
            session.runningStatement().resetCancel();
        CsvCopyRequest request = request(connection);
        String statement = request == null ? null : session.dialect.transfers().csvCopyStatement(request);
        if (statement == null)
            return;
        // A statement of its own marks the copy as running: the activity shows it, and a cancel reaches it.
        try (Statement running = connection.createStatement()) {
            session.runningStatement().startStatement(running);
            try {
                CopyOutRows copied = session.dialect.transfers().copyOut(connection, statement);
                started.complete(true);
                pump(copied);
            } finally {
                session.runningStatement().endStatement();
            }
        }
    }

    /** The query described without running it; null when it has no columns. */
    private CsvCopyRequest request(Connection connection) throws SQLException {
        ResultColumn[] columns;
        try (PreparedStatement described = connection.prepareStatement(query)) {
            ResultSetMetaData metaData = described.getMetaData();
            if (metaData == null || metaData.getColumnCount() == 0)
                return null;
            columns = ResultColumn.describe(metaData, session.dialect.transfers());
        }
        this.columns = columns;
        int[] fields = new int[fieldColumns.size()];
        Arrays.fill(fields, -1);
        for (int field = 0; field < fields.length; field++) {
            for (int i = 0; i < columns.length && fields[field] < 0; i++) {
                if (columns[i].name.equals(fieldColumns.get(field)))
                    fields[field] = i;
            }
        }
        return new CsvCopyRequest(query, columns, fields, delimiter, quoted, limit);
    }

    private void pump(CopyOutRows copied) throws SQLException {
        byte[] piece = new byte[PIECE_BYTES + (1 << 16)];
        int length = 0;
        int pieceRows = 0;
        long read = 0;
        for (byte[] row = copied.next(); row != null; row = copied.next()) {
            if (row.length > piece.length - length)
                piece = Arrays.copyOf(piece, Math.max(2 * piece.length, length + row.length));
            System.arraycopy(row, 0, piece, length, row.length);
            length += row.length;
            pieceRows++;
            read++;
            if (read % PIECE_ROWS == 0 || length >= PIECE_BYTES) {
                if (!hand(new Piece(new String(piece, 0, length, StandardCharsets.UTF_8), pieceRows))) {
                    copied.cancel();
                    throw new SQLException("The export was cancelled.", "57014");
                }
                length = 0;
                pieceRows = 0;
            }
        }
        if (pieceRows > 0)
            hand(new Piece(new String(piece, 0, length, StandardCharsets.UTF_8), pieceRows));
    }

    /** Queues the piece for the caller; false once the caller closed the copy. */
    private boolean hand(Piece piece) {
        try {
            while (!stopped) {
                if (pieces.offer(piece, 100, TimeUnit.MILLISECONDS))
                    return true;
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return false;
    }
}
