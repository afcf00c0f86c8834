package nl.dalmerik.vorn.editing;

import java.io.IOException;
import java.io.InputStream;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EditedValue;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.ConnectionWork;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * Writes the edits of a table's rows, found by their primary key as read (see ExactCells) and nothing else:
 * one row is edited at a time, its changed values kept until the row ends, then written as one UPDATE (or
 * INSERT for a new row) with every value bound as a parameter. An UPDATE first checks that the edited
 * columns still hold what was read, so it never overwrites a change the user did not see; a DELETE checks
 * every column alike, so it never removes a row that changed since the user saw it. Each written row
 * is read back, so the grid shows what the database holds (defaults, triggers, generated keys). In
 * manual-commit mode every write runs behind a savepoint, so a refused one leaves the open transaction as
 * it was. Database work runs under the session's lock; the edit state under this object's monitor.
 */
public final class RowEditor {
    public static final String CHANGED =
        "The row was changed by someone else since it was read. Refresh to see the current values.";
    static final String GONE = "The record no longer exists in the table.";
    /** The most bytes of binary values a copied row holds until it is written. */
    static final long COPIED_BYTES = 64L * 1024 * 1024;

    private final EditedRows result;
    private final Session session;
    // The table's schema, its name, and both as statements write them (qualifiedName).
    private final String schema;
    private final String name;
    private final String table;
    private final ResultColumn[] columns;
    private final int[] keyColumns;
    private final TimestampFormat format;
    private final ExactCells cells;
    private final RefusedColumn refusedColumns;
    // The key is one column the database numbers itself: a new row without it takes the number given.
    private final boolean generatedKey;

    // The row being edited (1-based), -1 when none; whether it is a new row; its changed values by column.
    private int editingRow = -1;
    private boolean adding;
    private final Map<Integer, String> changes = new LinkedHashMap<>();
    // The values a copied row took from its source, exactly as the database held them (binary ones as their
    // bytes); a typed value of the same column (in changes) replaces its copy. What the copy left out.
    private final Map<Integer, Object> copies = new LinkedHashMap<>();
    private String copyNotice;
    // The columns of a copied row the database computes when it is written (generated columns and the
    // like), which the copy leaves out and which are not typed into.
    private final Set<Integer> leftToCompute = new HashSet<>();
    // The column typed into last, and the column and reason of the last refused write (-1, null: none).
    private int lastChanged = -1;
    private int refusedColumn = -1;
    private String refusalReason;
    // The row read back after the last write, packed for the native side; null when none is waiting.
    private String writtenRow;

    public RowEditor(EditedRows result, Session session, String schema, String name, ResultColumn[] columns,
                     int[] keyColumns, boolean generatedKey, TimestampFormat format, ExactCells cells) {
        this.result = result;
        this.session = session;
        this.schema = schema;
        this.name = name;
        this.table = session.dialect.sqlForms().qualifiedName(schema, name, session.metaData.reservedWordSet());
        this.columns = columns;
        this.keyColumns = keyColumns;
        this.format = format;
        this.cells = cells;
        this.refusedColumns = new RefusedColumn(session, table, columns, format);
        this.generatedKey = generatedKey;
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
        if (index < 0 || columns[index].kind == ValueKind.BINARY || row == editingRow && leftToCompute.contains(index))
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
        if (row == editingRow && leftToCompute.contains(index))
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

    /** What an editor opens a date or time of the row with (WholeMoments); null for values of the edit. */
    public synchronized String wholeText(String column, int row) throws SQLException, BackendException {
        int index = columnIndex(column);
        boolean edited = row == editingRow && (adding || changes.containsKey(index) || copies.containsKey(index));
        Object[] key = index < 0 || edited ? null : key(row);
        return key == null ? null : new WholeMoments(session, table, columns, keyColumns, format, cells).read(index, key);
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

    /**
     * A new row before the row (1-based) holding the row's values as the database holds them, not as shown
     * (a timestamp shown to the minute keeps its seconds and fraction), edited from now on. The key is left
     * empty, as a copied key is refused as a duplicate, and so is what the database computes (the database
     * refuses any other value there). Binary values are copied up to COPIED_BYTES in all; one that would take
     * the copy beyond is left empty, and copyNotice says which and why.
     */
    public synchronized void duplicate(int row) throws SQLException, BackendException {
        if (editingRow > 0)
            throw new BackendException("Finish editing the current record first.");
        Object[] key = requireKey(row);
        Set<Integer> computed = computedColumns();
        List<Integer> copied = new ArrayList<>();
        List<Integer> binary = new ArrayList<>();
        for (int index = 0; index < columns.length; index++) {
            if (!isKeyColumn(index) && !computed.contains(index))
                (columns[index].kind == ValueKind.BINARY ? binary : copied).add(index);
        }
        int[] kept = copied.stream().mapToInt(Integer::intValue).toArray();
        Map<Integer, Object> binaries = new LinkedHashMap<>();
        List<String> leftOut = new ArrayList<>();
        RowIdentity source = guardedKeyWork(connection -> {
            RowIdentity found = current(connection, key, kept);
            if (found == null)
                throw new BackendException(GONE);
            readBinaries(connection, key, binary, binaries, leftOut);
            return found;
        }, false);
        add(row);
        for (int slot = 0; slot < kept.length; slot++)
            copies.put(kept[slot], source.value(slot));
        copies.putAll(binaries);
        leftToCompute.addAll(computed);
        copyNotice = leftOut.isEmpty() ? null
                                       : "Not copied: " + String.join(", ", leftOut) + ". A copy holds at most "
                + COPIED_BYTES / (1024 * 1024) + " MB of binary values; load the rest from a file.";
    }

    /** The result's columns (0-based) whose values the database computes. */
    private Set<Integer> computedColumns() throws SQLException, BackendException {
        String quotedTable = session.dialect.sqlForms().quoteIdentifier(name, session.metaData.reservedWordSet());
        String quotedSchema = session.dialect.sqlForms().quoteIdentifier(schema, session.metaData.reservedWordSet());
        Set<String> names =
            guardedKeyWork(connection -> session.dialect.catalogue().computedColumns(connection, quotedSchema, quotedTable), false);
        Set<Integer> computed = new HashSet<>();
        for (int index = 0; index < columns.length; index++) {
            if (names.contains(columns[index].label))
                computed.add(index);
        }
        return computed;
    }

    /** Why the last copied row lacks a value of its source (see duplicate); null when it lacks none. */
    public synchronized String copyNotice() {
        return copyNotice;
    }

    /**
     * Reads the row's binary values into the copies, in column order, while they fit in COPIED_BYTES; the
     * labels and sizes of those that do not go to leftOut.
     */
    private void readBinaries(Connection connection, Object[] key, List<Integer> binary,
                              Map<Integer, Object> copied, List<String> leftOut)
        throws SQLException, BackendException, EditRefused {
        if (binary.isEmpty())
            return;
        List<String> names = new ArrayList<>();
        for (int index : binary)
            names.add(quoted(index));
        try (PreparedStatement statement = connection.prepareStatement(rowByKey(String.join(", ", names)))) {
            bindKey(statement, 1, key);
            try (ResultSet rows = statement.executeQuery()) {
                if (!rows.next())
                    throw new BackendException(GONE);
                long room = COPIED_BYTES;
                for (int i = 0; i < binary.size(); i++) {
                    byte[] value = rows.getBytes(i + 1);
                    if (value != null && value.length > room) {
                        leftOut.add(columns[binary.get(i)].label + " (" + value.length + " bytes)");
                        continue;
                    }
                    copied.put(binary.get(i), value);
                    room -= value == null ? 0 : value.length;
                }
            }
        }
    }

    private boolean isKeyColumn(int index) {
        for (int key : keyColumns) {
            if (key == index)
                return true;
        }
        return false;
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
                writtenRow = key == null ? null : guarded(connection -> readBack(connection, key, row), false);
            } catch (SQLException | BackendException | Refusal e) {
                // The row then shows what was read before.
            }
        }
        return true;
    }

    private void clearEdit() {
        changes.clear();
        copies.clear();
        copyNotice = null;
        leftToCompute.clear();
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
            String written = guarded(connection -> {
                Object[] key = adding ? insert(connection) : update(connection, row);
                String found = key == null ? null : readBack(connection, key, row);
                return found != null ? found : asTyped(row);
            }, true);
            writtenRow = written;
        } catch (Refusal refusal) {
            throw refusal.noteOn(this);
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
     * Deletes the row in the database while it holds what was read: every cell is compared as the edited
     * ones of an update are, so a row someone else changed meanwhile (even in a value the pattern hides) is
     * kept. A row that is no longer there fails.
     */
    public synchronized void remove(int row) throws SQLException, BackendException {
        if (editingRow > 0)
            throw new BackendException("Finish editing the current record first.");
        RowIdentity before = result.identity(row);
        Object[] key = requireKey(row);
        List<Integer> every = new ArrayList<>();
        for (int index = 0; index < columns.length; index++)
            every.add(index);
        int[] kept = comparableOf(every);
        guardedKeyWork(connection -> {
            RowIdentity now = unchangedSince(connection, key, before, every, kept);
            StringBuilder sql = new StringBuilder("DELETE FROM ").append(table).append(whereKey());
            appendHeld(sql, kept, now);
            try (PreparedStatement statement = connection.prepareStatement(sql.toString())) {
                bindHeld(statement, bindKey(statement, 1, key), kept, now);
                if (statement.executeUpdate() != 1)
                    throw new Changed(-1);
            }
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
        writtenRow = guardedKeyWork(connection -> {
            try (PreparedStatement statement = connection.prepareStatement(
                     "UPDATE " + table + " SET " + quoted(index) + " = ?" + whereKey())) {
                if (content == null)
                    statement.setNull(1, java.sql.Types.BINARY);
                else
                    statement.setBytes(1, content);
                bindKey(statement, 2, key);
                if (statement.executeUpdate() != 1)
                    throw new BackendException(GONE);
            }
            return readBack(connection, key, row);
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
        guardedKeyWork(connection -> {
            try (PreparedStatement statement = connection.prepareStatement(
                     "SELECT " + quoted(index) + " FROM " + table + whereKey())) {
                bindKey(statement, 1, key);
                try (ResultSet rows = statement.executeQuery()) {
                    if (!rows.next())
                        throw new BackendException(GONE);
                    try (InputStream in = rows.getBinaryStream(1)) {
                        transfer.write(in, -1, path);
                    } catch (IOException e) {
                        throw new BackendException("The value could not be read: " + e.getMessage());
                    }
                }
            }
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

    /**
     * Updates the changed columns of the row, when they still hold what was read: the row is read again,
     * its edited cells compared with those read before, and the UPDATE itself compares them with the values
     * just read, so a change made in between is not overwritten either. The key the row has afterwards.
     */
    private Object[] update(Connection connection, int row) throws SQLException, BackendException, Refusal {
        RowIdentity before = result.identity(row);
        Object[] key = before == null ? null : before.key();
        if (key == null)
            throw new BackendException("The record " + row + " has not been saved in the table.");
        int[] kept = comparableOf(changes.keySet());
        RowIdentity now = unchangedSince(connection, key, before, changes.keySet(), kept);
        StringBuilder sql = new StringBuilder("UPDATE ").append(table).append(" SET ");
        boolean first = true;
        for (int index : changes.keySet()) {
            sql.append(first ? "" : ", ").append(quoted(index)).append(" = ?");
            first = false;
        }
        sql.append(whereKey());
        appendHeld(sql, kept, now);
        Map<Integer, Object> held = new HashMap<>();
        for (int slot = 0; slot < kept.length; slot++)
            held.put(kept[slot], now.value(slot));
        try (PreparedStatement statement = connection.prepareStatement(sql.toString())) {
            int parameter = bindChanges(statement, 1, held);
            bindHeld(statement, bindKey(statement, parameter, key), kept, now);
            if (statement.executeUpdate() != 1)
                throw new Changed(-1);
        }
        Object[] next = key.clone();
        for (int k = 0; k < keyColumns.length; k++) {
            if (changes.containsKey(keyColumns[k])) {
                String typed = changes.get(keyColumns[k]);
                next[k] = typed == null ? null : new EditedValue.Typed(typed, held.get(keyColumns[k]));
            }
        }
        return keyOrNull(next);
    }

    /** The columns (0-based) among those given whose values a statement can compare exactly. */
    private int[] comparableOf(Iterable<Integer> indexes) {
        List<Integer> compared = new ArrayList<>();
        for (int index : indexes) {
            if (ExactCells.comparable(columns[index]))
                compared.add(index);
        }
        return compared.stream().mapToInt(Integer::intValue).toArray();
    }

    /**
     * The row as the database holds it now, its kept columns' exact values with it, when the columns checked
     * still hold what was read (before); refused as changed otherwise, and failed when the row is gone. The
     * statement that writes then compares the kept values too (appendHeld), so that a change made in between
     * is not overwritten either.
     */
    private RowIdentity unchangedSince(Connection connection, Object[] key, RowIdentity before,
                                       Iterable<Integer> checked, int[] kept)
        throws SQLException, BackendException, Refusal {
        RowIdentity now = current(connection, key, kept);
        if (now == null)
            throw new BackendException(GONE);
        for (int index : checked) {
            if (now.cellHash(index) != before.cellHash(index))
                throw new Changed(index);
        }
        return now;
    }

    /** The conditions that the kept columns still hold the row's values now. */
    private void appendHeld(StringBuilder sql, int[] kept, RowIdentity now) {
        for (int slot = 0; slot < kept.length; slot++) {
            sql.append(" AND ").append(quoted(kept[slot]));
            sql.append(now.value(slot) == null ? " IS NULL" : " = ?");
        }
    }

    /** Binds the values of appendHeld's conditions from the parameter on. */
    private void bindHeld(PreparedStatement statement, int first, int[] kept, RowIdentity now)
        throws SQLException, EditRefused {
        int parameter = first;
        for (int slot = 0; slot < kept.length; slot++) {
            if (now.value(slot) != null)
                bindExact(statement, parameter++, columns[kept[slot]], now.value(slot));
        }
    }

    /** The row as the database holds it now, keeping the columns' exact values; null when it is gone. */
    private RowIdentity current(Connection connection, Object[] key, int[] kept) throws SQLException, EditRefused {
        try (PreparedStatement statement = connection.prepareStatement(rowByKey())) {
            bindKey(statement, 1, key);
            try (ResultSet rows = statement.executeQuery()) {
                if (!rows.next() || rows.getMetaData().getColumnCount() != columns.length)
                    return null;
                return cells.read(rows, new EncodedRows(1, columns.length), kept);
            }
        }
    }

    /**
     * Inserts the new row; the key it is found by afterwards: as the database returns it (PostgreSQL), as
     * numbered by the database (a key column that numbers itself, left empty), or as typed. Null when the
     * row cannot be found again (a key part left empty that nothing fills in).
     */
    private Object[] insert(Connection connection) throws SQLException, EditRefused {
        StringBuilder sql = new StringBuilder("INSERT INTO ").append(table);
        if (changes.isEmpty() && copies.isEmpty()) {
            sql.append(' ').append(session.dialect.sqlForms().defaultRowValues());
        } else {
            StringBuilder names = new StringBuilder();
            StringBuilder marks = new StringBuilder();
            for (int index : copiedOnly()) {
                names.append(names.length() == 0 ? "" : ", ").append(quoted(index));
                marks.append(marks.length() == 0 ? "?" : ", ?");
            }
            for (int index : changes.keySet()) {
                names.append(names.length() == 0 ? "" : ", ").append(quoted(index));
                marks.append(marks.length() == 0 ? "?" : ", ?");
            }
            sql.append(" (").append(names).append(") VALUES (").append(marks).append(")");
        }
        Object[] key = new Object[keyColumns.length];
        for (int k = 0; k < keyColumns.length; k++) {
            String typed = changes.get(keyColumns[k]);
            key[k] = typed == null ? null : new EditedValue.Typed(typed, null);
        }
        boolean returning = session.dialect.transfers().returnsInsertedKeys();
        boolean generated = !returning && generatedKey && key[0] == null;
        try (PreparedStatement statement =
                 prepareInsert(connection, sql.toString(), keyLabels(), returning, generated)) {
            int parameter = 1;
            for (int index : copiedOnly())
                bindCopy(statement, parameter++, index);
            bindChanges(statement, parameter, Map.of());
            statement.executeUpdate();
            if (returning || generated) {
                try (ResultSet keys = statement.getGeneratedKeys()) {
                    if (keys.next()) {
                        for (int k = 0; k < key.length; k++)
                            key[k] = returning ? keys.getString(k + 1) : keys.getObject(1);
                    }
                }
            }
        }
        return keyOrNull(key);
    }

    private static PreparedStatement prepareInsert(Connection connection, String sql, String[] keyLabels,
                                                   boolean returning, boolean generated) throws SQLException {
        if (returning)
            return connection.prepareStatement(sql, keyLabels);
        if (generated)
            return connection.prepareStatement(sql, Statement.RETURN_GENERATED_KEYS);
        return connection.prepareStatement(sql);
    }

    private String[] keyLabels() {
        String[] labels = new String[keyColumns.length];
        for (int k = 0; k < keyColumns.length; k++)
            labels[k] = columns[keyColumns[k]].label;
        return labels;
    }

    private static Object[] keyOrNull(Object[] key) {
        for (Object part : key) {
            if (part == null)
                return null;
        }
        return key;
    }

    /**
     * The written row as the database now holds it, packed, its identity kept from now on; null when the key
     * finds no row.
     */
    private String readBack(Connection connection, Object[] key, int row) throws SQLException, EditRefused {
        try (PreparedStatement statement = connection.prepareStatement(rowByKey())) {
            bindKey(statement, 1, key);
            try (ResultSet rows = statement.executeQuery()) {
                if (!rows.next() || rows.getMetaData().getColumnCount() != columns.length)
                    return null;
                EncodedRows packed = new EncodedRows(1, columns.length);
                result.setIdentity(row, cells.read(rows, packed, keyColumns));
                return packed.text(0, 1);
            }
        }
    }

    /**
     * The query of a row by its key. Where a transaction reads every row as it was at its first read, in
     * manual-commit mode a change committed since by another session would stay unseen: a row that changed
     * meanwhile would be refused for good and never shown as it now is. A locking read gives the row as last
     * committed; its lock is the one the write takes anyway.
     */
    private String rowByKey() {
        return rowByKey("*");
    }

    private String rowByKey(String selected) {
        String query = "SELECT " + selected + " FROM " + table + whereKey();
        boolean readsSnapshot = !session.autoCommit && session.dialect.sessionRules().transactionsReadSnapshot();
        return readsSnapshot ? query + " FOR UPDATE" : query;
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

    /** As guarded, for work that refuses no typed value. */
    private <T> T guardedKeyWork(ConnectionWork<T, Refusal> work, boolean writes)
        throws SQLException, BackendException {
        try {
            return guarded(work, writes);
        } catch (Refusal e) {
            throw new BackendException(e.getMessage());
        }
    }

    /**
     * Runs database work as a change of the session's (ProgramChanges.change): in manual-commit mode a failure takes
     * back the work alone, and work that writes leaves an uncommitted change.
     */
    private <T> T guarded(ConnectionWork<T, Refusal> work, boolean writes)
        throws SQLException, BackendException, Refusal {
        return session.changes().change(work, writes);
    }

    /** The copied columns the user did not type into, in column order. */
    private List<Integer> copiedOnly() {
        List<Integer> copied = new ArrayList<>();
        for (int index : copies.keySet()) {
            if (!changes.containsKey(index))
                copied.add(index);
        }
        return copied;
    }

    private void bindCopy(PreparedStatement statement, int parameter, int index)
        throws SQLException, EditRefused {
        Object value = copies.get(index);
        if (value == null)
            statement.setNull(parameter, java.sql.Types.NULL);
        else if (value instanceof byte[])
            statement.setBytes(parameter, (byte[]) value);
        else
            bindExact(statement, parameter, columns[index], value);
    }

    /**
     * Binds the changed values from the parameter on; held gives the value each changed column held when it
     * was read again (none for a new row), for a date typed over it. The parameter after them.
     */
    private int bindChanges(PreparedStatement statement, int first, Map<Integer, Object> held)
        throws SQLException, EditRefused {
        int parameter = first;
        for (Map.Entry<Integer, String> change : changes.entrySet()) {
            try {
                EditedValue.bind(statement, parameter++, columns[change.getKey()], change.getValue(), format,
                                 session.dialect, held.get(change.getKey()));
            } catch (EditedValue.Refused e) {
                throw new EditRefused(change.getKey(), e.getMessage());
            }
        }
        return parameter;
    }

    /** Binds the key's parts from the parameter on; the parameter after them. */
    private int bindKey(PreparedStatement statement, int first, Object[] key)
        throws SQLException, EditRefused {
        for (int k = 0; k < keyColumns.length; k++)
            bindExact(statement, first + k, columns[keyColumns[k]], key[k]);
        return first + keyColumns.length;
    }

    private void bindExact(PreparedStatement statement, int parameter, ResultColumn column, Object value)
        throws SQLException, EditRefused {
        try {
            cells.bind(statement, parameter, column, value);
        } catch (EditedValue.Refused e) {
            throw new EditRefused(columnIndex(column.name), e.getMessage());
        }
    }

    private String whereKey() {
        List<String> parts = new ArrayList<>();
        for (int index : keyColumns)
            parts.add(quoted(index) + " = ?");
        return " WHERE " + String.join(" AND ", parts);
    }

    private String quoted(int index) {
        return session.dialect.sqlForms().quoteIdentifier(columns[index].label, session.metaData.reservedWordSet());
    }

    /** The edit cannot be written as it stands; the column at fault, -1 where it is not known. */
    private abstract static class Refusal extends Exception {
        private static final long serialVersionUID = 1L;
        final int column;

        Refusal(int column, String message) {
            super(message);
            this.column = column;
        }

        /** Notes the refusal on the editor, for the user to see; the failure the edit ends with. */
        abstract BackendException noteOn(RowEditor editor);
    }

    /** A typed value the column cannot take. */
    private static final class EditRefused extends Refusal {
        private static final long serialVersionUID = 1L;

        EditRefused(int column, String reason) {
            super(column, reason);
        }

        @Override
        BackendException noteOn(RowEditor editor) {
            editor.refusedColumn = column;
            editor.refusalReason = getMessage();
            return new BackendException(EditedValue.INVALID_INPUT);
        }
    }

    /** The row no longer holds what was read (column -1: which column is not known). */
    private static final class Changed extends Refusal {
        private static final long serialVersionUID = 1L;

        Changed(int column) {
            super(column, CHANGED);
        }

        @Override
        BackendException noteOn(RowEditor editor) {
            editor.refusedColumn = column >= 0 ? column : editor.lastChanged;
            return new BackendException(CHANGED);
        }
    }
}
