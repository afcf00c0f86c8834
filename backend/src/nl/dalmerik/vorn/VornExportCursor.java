package nl.dalmerik.vorn;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.sql.Types;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.Vector;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import nl.dalmerik.vorn.dialect.ReadAgainGuard;
import nl.dalmerik.vorn.document.Action;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactValues;
import nl.dalmerik.vorn.session.BackendThreads;
import nl.dalmerik.vorn.session.Closing;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.transfer.CsvCopyExport;
import nl.dalmerik.vorn.transfer.SqlExportLiterals;
import nl.dalmerik.vorn.values.BinaryWrapper;
import nl.dalmerik.vorn.values.CharacterWrapper;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Streams the rows of one query for an export, a batch at a time, never holding more than one batch. The
 * rows cross packed as EncodedRows writes them (the grid's path): display values as the grid shows them,
 * exact values for files that are read back (see ExactValues), or, for SQL output, each cell's SQL literal.
 * The cursor works on the root's session under its lock, one batch at a time, so other work on the
 * connection can go between batches. The batches flow through two threads of the cursor's own: one reads
 * from the driver, one shows (dates in the user's pattern) and packs; so while the caller writes one batch,
 * the next is packed and the one after it read. Never more than AHEAD batches wait. The first failure is
 * kept: an export that lost rows on the way must end as failed even when later calls succeed.
 */
public class VornExportCursor {
    /**
     * A batch ends after this many rows or characters, whichever comes first. The characters keep a
     * batch's packed text under the collector's large-object size (half a heap region, 512 KiB at the
     * least), which would put each batch's copies straight into the old generation.
     */
    static final int BATCH_ROWS = 4000;
    static final int BATCH_CHARACTERS = 1 << 18;
    /** Batches read or packed ahead of the caller. */
    static final int AHEAD = 2;

    private final DocumentState<?, ?> document;
    private final Session session;
    private final String query;
    private final List<Object> parameters;
    private final String unreadableReason;
    /**
     * The query is a statement of the user's whose rows were shown: run again, it must change nothing. Where
     * it reads in a transaction of its own (auto-commit), that one refuses writes, where the database keeps
     * to that, and is rolled back; the database's own copy, which would commit them, is not used.
     */
    private final boolean readsAgain;
    /**
     * Told when the database refused what the query wrote, run again for the rows of a statement's result
     * (not a table's); null for any other query.
     */
    private final Runnable writeRefused;
    /** Inside the user's transaction, what takes back whatever the query did once its cursor closes. */
    private ReadAgainGuard guard;
    private final TimestampFormat format;
    private ResultColumn[] columns;
    private volatile String failure;

    // Touched only under the session lock.
    private Statement statement;
    private ResultSet cursor;
    private boolean ownTransaction;
    /**
     * The batches read and packed ahead, in order (a cursor hands out one form of cells: display values,
     * exact values or literals); empty when none is on its way. Touched by the caller only.
     */
    private final ArrayDeque<Future<String>> ahead = new ArrayDeque<>();
    private ExecutorService reader;
    private ExecutorService packer;
    /** Packs batches on the packing thread; its room is kept from one batch to the next. */
    private EncodedRows packed;
    /** The CSV records the database writes itself, instead of rows read here; null when it does not. */
    private CsvCopyExport copy;

    /** A cursor over a query; unreadableReason, when not null, fails begin with it instead. */
    VornExportCursor(DocumentState<?, ?> document, Session session, String query, List<Object> parameters,
                     ResultColumn[] knownColumns, String unreadableReason, Runnable writeRefused) {
        this.document = document;
        this.session = session;
        this.query = query;
        this.parameters = parameters == null ? new ArrayList<>() : new ArrayList<>(parameters);
        this.columns = knownColumns;
        this.unreadableReason = unreadableReason;
        this.readsAgain = writeRefused != null;
        this.writeRefused = writeRefused;
        this.format = document.settings().format;
    }

    /** Runs the query; its columns are known from then on. */
    public void begin() {
        act(() -> {
            if (unreadableReason != null)
                throw new BackendException(unreadableReason);
            if (session == null)
                throw new BackendException("Not connected to a database.");
            session.run(connection -> {
                document.startAction(session);
                open(connection);
                return null;
            });
        });
    }

    private void open(Connection connection) throws SQLException {
        try {
            if (readsAgain)
                session.cursors().refuseLastingCalls(query);
            ownTransaction = session.cursors().begin(readsAgain);
            if (readsAgain && !ownTransaction)
                guard = session.cursors().guardReadAgain(query);
            // The transaction the cursor reads in stays open until it closes.
            session.cursors().opened(this);
            if (parameters.isEmpty()) {
                statement = connection.createStatement(ResultSet.TYPE_FORWARD_ONLY, ResultSet.CONCUR_READ_ONLY);
            } else {
                PreparedStatement prepared =
                    connection.prepareStatement(query, ResultSet.TYPE_FORWARD_ONLY, ResultSet.CONCUR_READ_ONLY);
                for (int i = 0; i < parameters.size(); i++) {
                    Object value = parameters.get(i);
                    if (value == null)
                        prepared.setNull(i + 1, Types.VARCHAR);
                    else
                        prepared.setObject(i + 1, value);
                }
                statement = prepared;
            }
            statement.setFetchSize(BATCH_ROWS);
            try {
                session.runningStatement().startStatement(statement);
                cursor = statement instanceof PreparedStatement ? ((PreparedStatement) statement).executeQuery()
                                                                : statement.executeQuery(query);
            } finally {
                session.runningStatement().endStatement();
            }
            columns = ResultColumn.describe(cursor.getMetaData(), session.dialect.transfers());
        } catch (SQLException | RuntimeException | Error e) {
            closeQuietly(connection);
            if (readsAgain && ReadAgainGuard.refusedWrite(e))
                writeRefused.run();
            throw e;
        }
    }

    /**
     * Has the database write a CSV export's records itself, each holding the named columns in order, where it
     * writes them byte for byte as the CSV exporter writes the exact values with this separator and quoting,
     * at most limit records (all below 1). False when it does not: nothing ran then, and begin reads the rows.
     */
    public boolean beginCsvCopy(Vector<String> fieldColumns, String delimiter, boolean quoted, long limit) {
        // A statement's parameters cannot go along with a copy, and a copy commits what its query writes.
        if (session == null || unreadableReason != null || readsAgain || !parameters.isEmpty() || copy != null
            || fieldColumns == null || delimiter == null || delimiter.length() != 1)
            return false;
        copy = CsvCopyExport.start(action -> document.failureOf(session, action::run), !document.reserved(), session, query,
                                   fieldColumns, delimiter.charAt(0), quoted, limit);
        if (copy == null)
            return false;
        if (columns == null)
            columns = copy.columns();
        return true;
    }

    /** The next records of beginCsvCopy, whole ones; empty at the end and after a failure. */
    public String nextCsvCopy() {
        if (copy == null || failure != null)
            return "";
        String records = copy.next();
        if (failure == null)
            failure = copy.failure();
        return failure != null ? "" : records;
    }

    /** The records nextCsvCopy handed out so far. */
    public long csvCopyRows() {
        return copy == null ? 0 : copy.rows();
    }

    /** How the cells of a batch are written. */
    private enum Form { DISPLAY, EXACT, LITERAL }

    /** The next rows as display values, packed; empty when there are no more (or after a failure). */
    public String next() {
        return nextBatch(Form.DISPLAY);
    }

    /** The next rows with each cell in the exact form a file keeps (see ExactValues), packed. */
    public String nextExactValues() {
        return nextBatch(Form.EXACT);
    }

    /** The next rows with each cell as the SQL literal that writes its value (NULL stays NULL), packed. */
    public String nextSqlValues() {
        return nextBatch(Form.LITERAL);
    }

    private String nextBatch(Form form) {
        if (failure != null)
            return "";
        if (reader == null) {
            reader = Executors.newSingleThreadExecutor(BackendThreads.daemonThreads("Vorn export reader"));
            packer = Executors.newSingleThreadExecutor(BackendThreads.daemonThreads("Vorn export packer"));
        }
        while (ahead.size() < AHEAD) {
            // Each thread takes its batches in order: the packing of a batch waits for its read alone.
            Future<Fetched> read = reader.submit(() -> readBatch(form));
            ahead.add(packer.submit(() -> packed(await(read, Fetched.NONE))));
        }
        String text = await(ahead.poll(), "");
        return failure != null ? "" : text;
    }

    /** The batch's result; the fallback when it failed (the failure is kept). */
    private <T> T await(Future<T> batch, T fallback) {
        try {
            return batch.get();
        } catch (ExecutionException e) {
            if (failure == null)
                failure = Errors.message(e.getCause());
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            if (failure == null)
                failure = "The export was interrupted.";
        }
        return fallback;
    }

    /**
     * The cells of a batch read from the cursor, row by row: SQL literals or exact values, or raw values
     * (Transfers.readRawValue) that the caller shows (dates in the user's pattern) as it packs them. The
     * reader's thread then only waits for the driver and reads values, and showing and packing overlap the
     * next read.
     */
    private static final class Fetched {
        static final Fetched NONE = new Fetched(new Object[0], 0, Form.LITERAL);

        final Object[] cells;
        final int rows;
        final Form form;

        Fetched(Object[] cells, int rows, Form form) {
            this.cells = cells;
            this.rows = rows;
            this.form = form;
        }
    }

    /** The batch packed as EncodedRows writes rows; empty for none. */
    private String packed(Fetched fetched) {
        if (fetched.rows == 0)
            return "";
        if (packed == null)
            packed = new EncodedRows(BATCH_ROWS, columns.length);
        packed.clear();
        for (int row = 0, cell = 0; row < fetched.rows; row++) {
            packed.beginRow();
            for (int i = 0; i < columns.length; i++) {
                Object value = fetched.cells[cell++];
                packed.appendCell(fetched.form != Form.DISPLAY ? value
                                                               : ValueReader.display(value, columns[i].kind, format));
            }
        }
        return packed.text(0, packed.rowCount());
    }

    private Fetched readBatch(Form form) {
        Fetched[] fetched = {Fetched.NONE};
        act(() -> {
            if (cursor == null)
                return;
            fetched[0] = session.run(connection -> {
                document.startAction(session);
                Object[] cells = new Object[BATCH_ROWS * columns.length];
                int rows = 0;
                long characters = 0;
                try {
                    session.runningStatement().startStatement(statement);
                    for (int cell = 0; rows < BATCH_ROWS && characters < BATCH_CHARACTERS && cursor.next(); rows++) {
                        for (int i = 0; i < columns.length; i++) {
                            Object value = read(form, i);
                            cells[cell++] = value;
                            characters += characters(value) + 2;
                        }
                    }
                } finally {
                    session.runningStatement().endStatement();
                }
                return new Fetched(cells, rows, form);
            });
        });
        return failure != null ? Fetched.NONE : fetched[0];
    }

    /** A file shows a binary value by its marker: its bytes are not carried along. */
    private static Object markerOnly(Object value) {
        return value instanceof BinaryWrapper ? new BinaryWrapper(((BinaryWrapper) value).isNull()) : value;
    }

    /** About the characters a cell takes packed, to end a batch of long values early. */
    private static int characters(Object value) {
        if (value instanceof String)
            return ((String) value).length();
        if (value instanceof CharacterWrapper) {
            String content = ((CharacterWrapper) value).stringValue();
            return content == null ? 0 : content.length();
        }
        return 0;
    }

    private Object read(Form form, int index) throws SQLException {
        switch (form) {
        case LITERAL:
            return SqlExportLiterals.read(cursor, index + 1, columns[index], session.dialect, format);
        case EXACT:
            return ExactValues.read(cursor, index + 1, columns[index], session.dialect, format);
        default:
            return markerOnly(session.dialect.transfers().readRawValue(cursor, index + 1, columns[index], format));
        }
    }

    /** Ends the query; a transaction opened for it ends too. Harmless when called again. */
    public void close() {
        if (session == null)
            return;
        if (copy != null) {
            copy.close();
            copy = null;
        }
        // The batches on their way end first: the cursor closes only once nothing reads from it.
        while (!ahead.isEmpty())
            await(ahead.poll(), "");
        if (reader != null) {
            reader.shutdown();
            packer.shutdown();
            reader = null;
            packer = null;
        }
        act(() -> {
            session.run(connection -> {
                closeQuietly(connection);
                return null;
            });
        });
    }

    private void closeQuietly(Connection connection) {
        Closing.quietly(cursor);
        Closing.quietly(statement);
        cursor = null;
        statement = null;
        session.cursors().closed(this);
        if (guard != null) {
            ReadAgainGuard done = guard;
            guard = null;
            try {
                done.end(connection);
            } catch (SQLException | RuntimeException e) {
                // The rows read are the statement's, but it wrote: the export does not pass for a read.
                if (failure == null)
                    failure = Errors.message(e);
                if (ReadAgainGuard.refusedWrite(e))
                    writeRefused.run();
            }
        }
        if (ownTransaction) {
            ownTransaction = false;
            try {
                session.cursors().end(false);
            } catch (SQLException e) {
                // A rollback of a read that changed nothing; the next action finds a broken connection.
            }
        }
    }

    /** The first failure of any call on this cursor; null while all went well. */
    public String failure() {
        return failure;
    }

    /** The column names in order; empty before begin for a query, known at once for a result set. */
    public Vector<String> columnNames() {
        Vector<String> names = new Vector<>();
        if (columns != null) {
            for (ResultColumn column : columns)
                names.add(column.name);
        }
        return names;
    }

    /**
     * Column name to its type code ("S", "N", "B", "C" or "O", see ValueKind), with "L" for a boolean column,
     * whose exact values a workbook keeps as truth values, "F" for a column of floating-point values, whose
     * values a workbook keeps as numbers whatever their number of digits, and, for dates and times, "D" a
     * day, "T" a date and time (with a zone or without) and "H" a time of day, which a workbook shows each
     * in its own format.
     */
    public Hashtable<String, Object> columnTypes() {
        Hashtable<String, Object> types = new Hashtable<>();
        if (columns != null) {
            for (ResultColumn column : columns)
                types.put(column.name, typeCode(column));
        }
        return types;
    }

    private String typeCode(ResultColumn column) {
        if (session != null ? session.dialect.transfers().holdsTruthValues(column.kind, column.typeName, column.precision)
                            : column.kind == ValueKind.BOOLEAN)
            return "L";
        if (session != null && session.dialect.transfers().holdsTimesOfDay(column.kind, column.typeName))
            return "H";
        ValueKind kind = column.kind;
        switch (kind) {
        case SINGLE_FLOAT:
        case DOUBLE_FLOAT:
            return "F";
        case PLAIN_NUMBER:
        case EXACT_NUMBER:
            // Numbers that are whole or doubles, as the database keeps them, whatever the column declares.
            return session != null && session.dialect.transfers().numbersAreWholeOrDouble() ? "F" : "N";
        case TIMESTAMP:
        case ZONED_TIMESTAMP:
            return "T";
        case TIME:
            return "H";
        default:
            return kind.code;
        }
    }

    /** One description per column, in order (name, label, typeName, type, precision, scale). */
    public Vector<Hashtable<String, Object>> getColumnInfo() {
        Vector<Hashtable<String, Object>> info = new Vector<>();
        if (columns != null) {
            for (ResultColumn column : columns)
                info.add(column.description());
        }
        return info;
    }

    /** A table name as the statements of an SQL export write it. */
    public String safeTableIdentifierForSqlExport(String name) {
        return identifier(name);
    }

    /** A column name as the statements of an SQL export write it. */
    public String safeColumnIdentifierForSqlExport(String name) {
        return identifier(name);
    }

    /**
     * The statement an SQL export in UTF-8 begins with, so that the database's own client reads the file
     * as UTF-8; empty for none.
     */
    public String utf8ScriptStatementForSqlExport() {
        String statement = session == null ? null : session.dialect.sqlForms().utf8ScriptStatement();
        return statement == null ? "" : statement;
    }

    private String identifier(String name) {
        if (name == null || session == null)
            return name;
        return session.dialect.sqlForms().quoteIdentifier(name, session.metaData.reservedWordSet());
    }

    /** Runs one call; a failure is the root's outcome on this thread and, when it is the first, kept. */
    private void act(Action action) {
        document.perform(session, action);
        if (failure == null && !document.lastActionSuccessful()) {
            failure = document.lastErrorMessage();
            if (failure == null)
                failure = "The export failed.";
        }
    }
}
