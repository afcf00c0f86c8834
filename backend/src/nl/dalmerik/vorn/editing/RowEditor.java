package nl.dalmerik.vorn.editing;

import java.sql.SQLException;
import java.util.LinkedHashMap;
import java.util.Map;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * The edit of a table's rows in the grid, found by their primary key as read: one row is edited at a time,
 * its changed values kept until the row ends, then written as one UPDATE (or INSERT for a new row) by the
 * row's statements (KeyedRowStatements), which read it back. A new row may copy another (CopiedRow). A refused
 * write leaves the edit open and notes the column at fault. Database work runs under the session's lock; the
 * edit's state under this object's monitor.
 */
public final class RowEditor {
    public static final String CHANGED =
        "The row was changed by someone else since it was read. Refresh to see the current values.";

    private final EditedRows result;
    private final KeyedRowStatements statements;
    private final ResultColumn[] columns;
    private final int[] keyColumns;
    private final TimestampFormat format;
    private final ExactCells cells;
    private final RefusedColumn refusedColumns;

    // The row being edited (1-based), -1 when none; whether it is a new row; its changed values by column.
    private int editingRow = -1;
    private boolean adding;
    private final Map<Integer, String> changes = new LinkedHashMap<>();
    // The values a new row copied from another; a typed value of the same column (in changes) replaces its copy.
    private CopiedRow copy = CopiedRow.NONE;
    // The column typed into last, and the column and reason of the last refused write (-1, null: none).
    private int lastChanged = -1;
    private int refusedColumn = -1;
    private String refusalReason;
    // The row read back after the last write, packed for the native side; null when none is waiting.
    private String writtenRow;

    public RowEditor(EditedRows result, Session session, String schema, String name, ResultColumn[] columns,
                     int[] keyColumns, boolean generatedKey, TimestampFormat format, ExactCells cells) {
        this.result = result;
        this.statements =
            new KeyedRowStatements(result, session, schema, name, columns, keyColumns, generatedKey, format, cells);
        this.columns = columns;
        this.keyColumns = keyColumns;
        this.format = format;
        this.cells = cells;
        this.refusedColumns = new RefusedColumn(session, statements.table, columns, format);
    }
    public int[] keyColumns() {
        return keyColumns;
    }

    public synchronized boolean editing() {
        return editingRow > 0;
    }

    public synchronized boolean adding() {
        return editingRow > 0 && adding;
    }

    public synchronized boolean dirty() {
        return editingRow > 0 && (adding || !changes.isEmpty());
    }

    public synchronized int editingRow() {
        return editingRow;
    }

    /** The column of the last refused write of the edit (the one typed into last when unknown); or null. */
    public synchronized String refusedColumn() {
        return refusedColumn < 0 ? null : columns[refusedColumn].name;
    }

    /** Why the last write's typed value was refused ("INVALID_INPUT"), or null. */
    public synchronized String refusalReason() {
        return refusalReason;
    }

    /** Starts editing the row unless another row is being edited; large objects have their own operations. */
    public synchronized boolean start(String column, int row) {
        int index = columnIndex(column);
        if (index < 0 || columns[index].kind == ValueKind.BINARY || row == editingRow && copy.computes(index))
            return false;
        return start(row);
    }

    public synchronized boolean start(int row) {
        if (editingRow > 0)
            return editingRow == row;
        if (row < 1 || key(row) == null)
            return false;
        editingRow = row;
        adding = false;
        clearEdit();
        return true;
    }

    /** Why the column of the row cannot be edited now; null when it can. */
    public synchronized String refusal(String column, int row) {
        int index = columnIndex(column);
        if (index >= 0 && columns[index].kind == ValueKind.BINARY)
            return "A binary value is loaded from a file or saved to one, not typed.";
        if (editingRow > 0 && editingRow != row)
            return "Another record is being edited: finish or cancel it first.";
        if (row == editingRow && copy.computes(index))
            return "The database computes this value when the record is saved.";
        if (editingRow < 0 && (row < 1 || key(row) == null))
            return "This record cannot be found again in the table: it was saved without a value for its key "
                + "(or was not saved). Refresh to edit the records as they are stored.";
        return null;
    }

    /** Keeps the value (null for SQL NULL) for the row being edited; other rows are left alone. */
    public synchronized void set(String column, int row, String value) {
        int index = columnIndex(column);
        if (row != editingRow || index < 0 || columns[index].kind == ValueKind.BINARY)
            return;
        changes.put(index, value);
        lastChanged = index;
    }

    /**
     * What an editor opens a date or time of the row with (WholeMoments): a copied value's from the copy, a
     * stored row's as the database holds it now; null for typed values and those of a new row. The read
     * runs outside this object's monitor, so that the edit's state stays at hand meanwhile.
     */
    public String wholeText(String column, int row) throws SQLException, BackendException {
        WholeMoments moments =
            new WholeMoments(statements.session, statements.table, columns, keyColumns, format, cells);
        int index = columnIndex(column);
        Object[] key;
        synchronized (this) {
            boolean inEdit = row == editingRow;
            if (index >= 0 && inEdit && copy.holds(index) && !changes.containsKey(index))
                return moments.ofCopied(index, copy.value(index));
            key = index < 0 || inEdit && (adding || changes.containsKey(index)) ? null : key(row);
        }
        return key == null ? null : moments.read(index, key);
    }

    /** An empty new row before the row (1-based), edited from now on. */
    public synchronized void add(int row) throws BackendException {
        if (editingRow > 0)
            throw new BackendException("Finish editing the current record first.");
        int at = Math.max(1, Math.min(row, result.identityCount() + 1));
        result.insertRow(at);
        editingRow = at;
        adding = true;
        clearEdit();
    }

    /** A new row before the row (1-based) holding a copy of the row's values (CopiedRow), edited from now on. */
    public synchronized void duplicate(int row) throws SQLException, BackendException {
        if (editingRow > 0)
            throw new BackendException("Finish editing the current record first.");
        CopiedRow source = CopiedRow.of(statements, requireKey(row));
        add(row);
        copy = source;
    }

    /** Why the last copied row lacks a value of its source (see CopiedRow); null when it lacks none. */
    public synchronized String copyNotice() {
        return copy.notice();
    }

    /**
     * Ends the edit, dropping its values; a new row goes. A row whose write was refused is read again, so
     * it shows what the database holds now (takeWrittenRow). Whether a row was being edited.
     */
    public synchronized boolean cancel() {
        if (editingRow < 0)
            return false;
        int row = editingRow;
        boolean readAgain = !adding && refusedColumn >= 0;
        if (adding)
            result.removeIdentity(editingRow);
        editingRow = -1;
        adding = false;
        clearEdit();
        if (readAgain) {
            Object[] key = key(row);
            try {
                writtenRow = key == null ? null
                                         : statements.run(connection -> statements.readBack(connection, key, row), false);
            } catch (SQLException | BackendException | EditRefusal e) {
                // The row then shows what was read before.
            }
        }
        return true;
    }

    private void clearEdit() {
        changes.clear();
        copy = CopiedRow.NONE;
        lastChanged = -1;
        refusedColumn = -1;
        refusalReason = null;
    }

    /** Writes the row being edited; the edit stays open, its refusal noted, when it cannot be written. */
    public synchronized void end(int row) throws SQLException, BackendException {
        if (editingRow < 0 || row != editingRow)
            throw new BackendException("The record " + row + " is not being edited.");
        if (!adding && changes.isEmpty()) {
            cancel();
            return;
        }
        refusedColumn = -1;
        refusalReason = null;
        try {
            String written = statements.run(connection -> {
                Object[] key = adding ? statements.insert(connection, changes, copy)
                                      : statements.update(connection, requireKey(row), result.identity(row), changes);
                String found = key == null ? null : statements.readBack(connection, key, row);
                return found != null ? found : asTyped(row);
            }, true);
            writtenRow = written;
        } catch (EditRefusal refusal) {
            refusedColumn = refusal.shownOn(lastChanged);
            refusalReason = refusal.reason();
            throw refusal.failure();
        } catch (SQLException | BackendException | RuntimeException e) {
            refusedColumn = refusedColumns.of(e, changes, lastChanged);
            throw e;
        }
        editingRow = -1;
        adding = false;
        clearEdit();
    }

    /** The row last written, packed as the rows are, once; empty when none waits. */
    public synchronized String takeWrittenRow() {
        String taken = writtenRow;
        writtenRow = null;
        return taken == null ? "" : taken;
    }

    /**
     * Deletes the row in the database while it holds what was read (KeyedRowStatements.delete); a row someone
     * else changed meanwhile is kept, and one no longer there fails.
     */
    public synchronized void remove(int row) throws SQLException, BackendException {
        if (editingRow > 0)
            throw new BackendException("Finish editing the current record first.");
        RowIdentity before = result.identity(row);
        Object[] key = requireKey(row);
        statements.runKeyed(connection -> {
            statements.delete(connection, key, before);
            return null;
        }, true);
        result.removeIdentity(row);
    }

    /**
     * Loads the file into the binary column of the row through the transfer, or clears it (path null). The
     * file is read whole before the row is written: a cancel or a failure meanwhile writes nothing.
     */
    public synchronized void writeBinary(String column, int row, String path, BinaryTransfer transfer)
        throws SQLException, BackendException {
        int index = binaryColumn(column);
        Object[] key = requireKey(row);
        byte[] content = path == null ? null : transfer.read(path);
        writtenRow = statements.runKeyed(connection -> {
            statements.writeBinary(connection, index, key, content);
            return statements.readBack(connection, key, row);
        }, true);
    }

    /**
     * Writes the binary value of the row's column into the file through the transfer; an empty value writes
     * an empty file.
     */
    public synchronized void readBinary(String column, int row, String path, BinaryTransfer transfer)
        throws SQLException, BackendException {
        int index = binaryColumn(column);
        Object[] key = requireKey(row);
        statements.runKeyed(connection -> {
            statements.readBinary(connection, index, key, path, transfer);
            return null;
        }, false);
    }

    /** The column (0-based) of the name the native side knows it by; -1 for none. */
    private int columnIndex(String column) {
        for (int i = 0; i < columns.length; i++) {
            if (columns[i].name.equals(column))
                return i;
        }
        return -1;
    }

    private int binaryColumn(String column) throws BackendException {
        int index = columnIndex(column);
        if (index < 0 || columns[index].kind != ValueKind.BINARY)
            throw new BackendException("'" + column + "' is not a binary column.");
        return index;
    }

    /** The key of a row the native side holds; null for a row not saved or not found again. */
    private Object[] key(int row) {
        RowIdentity identity = result.identity(row);
        return identity == null ? null : identity.key();
    }

    private Object[] requireKey(int row) throws BackendException {
        Object[] key = key(row);
        if (key == null)
            throw new BackendException("The record " + row + " has not been saved in the table.");
        return key;
    }

    /** The row as typed, when it cannot be found again: shown, but not editable. */
    private String asTyped(int row) {
        EncodedRows packed = new EncodedRows(1, columns.length);
        packed.beginRow();
        for (int i = 0; i < columns.length; i++)
            packed.appendCell(changes.get(i));
        result.setIdentity(row, null);
        return packed.text(0, 1);
    }
}
