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
import java.util.List;
import java.util.Map;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EditedValue;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.ConnectionWork;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;

/**
 * The statements that read and write one row of a table found by its primary key as read (see ExactCells),
 * every value bound as a parameter. An UPDATE first checks that the edited columns still hold what was read,
 * so it never overwrites a change the user did not see; a DELETE checks every column alike, so it never
 * removes a row that changed since the user saw it. A written row is read back, so the grid shows what the
 * database holds (defaults, triggers, generated keys). The work runs as the session's changes: in
 * manual-commit mode behind a savepoint, so a refused one leaves the open transaction as it was.
 */
final class KeyedRowStatements {
    static final String GONE = "The record no longer exists in the table.";

    final Session session;
    // The table's schema, its name, and both as statements write them (qualifiedName).
    final String schema;
    final String name;
    final String table;
    final ResultColumn[] columns;
    final int[] keyColumns;
    private final EditedRows result;
    private final TimestampFormat format;
    private final ExactCells cells;
    // The key is one column the database numbers itself: a new row without it takes the number given.
    private final boolean generatedKey;

    KeyedRowStatements(EditedRows result, Session session, String schema, String name, ResultColumn[] columns,
                       int[] keyColumns, boolean generatedKey, TimestampFormat format, ExactCells cells) {
        this.result = result;
        this.session = session;
        this.schema = schema;
        this.name = name;
        this.table = session.dialect.sqlForms().qualifiedName(schema, name, session.metaData.reservedWordSet());
        this.columns = columns;
        this.keyColumns = keyColumns;
        this.generatedKey = generatedKey;
        this.format = format;
        this.cells = cells;
    }

    /**
     * Runs database work as a change of the session's (ProgramChanges.change): in manual-commit mode a failure
     * takes back the work alone, and work that writes leaves an uncommitted change.
     */
    <T> T run(ConnectionWork<T, EditRefusal> work, boolean writes)
        throws SQLException, BackendException, EditRefusal {
        return session.changes().change(connection -> {
            // Work the user asked for now: a Stop of earlier work does not refuse it.
            session.runningStatement().resetCancel();
            return work.run(connection);
        }, writes);
    }

    /** As run, for work that refuses no typed value. */
    <T> T runKeyed(ConnectionWork<T, EditRefusal> work, boolean writes) throws SQLException, BackendException {
        try {
            return run(work, writes);
        } catch (EditRefusal e) {
            throw new BackendException(e.getMessage());
        }
    }

    /**
     * Updates the changed columns of the row found by the key, when they still hold what was read (before):
     * the row is read again, its edited cells compared with those read before, and the UPDATE itself compares
     * them with the values just read, so a change made in between is not overwritten either. The key the row
     * has afterwards.
     */
    Object[] update(Connection connection, Object[] key, RowIdentity before, Map<Integer, String> changes)
        throws SQLException, BackendException, EditRefusal {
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
            int parameter = bindChanges(statement, 1, changes, held);
            bindHeld(statement, bindKey(statement, parameter, key), kept, now);
            if (stoppableUpdate(statement) != 1)
                throw new EditRefusal.Changed(-1);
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

    /**
     * Deletes the row found by the key while every cell holds what was read (before), compared as the edited
     * ones of an update are, so a row someone else changed meanwhile (even in a value the pattern hides) is
     * kept. A row that is no longer there fails.
     */
    void delete(Connection connection, Object[] key, RowIdentity before)
        throws SQLException, BackendException, EditRefusal {
        List<Integer> every = new ArrayList<>();
        for (int index = 0; index < columns.length; index++)
            every.add(index);
        int[] kept = comparableOf(every);
        RowIdentity now = unchangedSince(connection, key, before, every, kept);
        StringBuilder sql = new StringBuilder("DELETE FROM ").append(table).append(whereKey());
        appendHeld(sql, kept, now);
        try (PreparedStatement statement = connection.prepareStatement(sql.toString())) {
            bindHeld(statement, bindKey(statement, 1, key), kept, now);
            if (stoppableUpdate(statement) != 1)
                throw new EditRefusal.Changed(-1);
        }
    }

    /**
     * Runs the statement as the session's stoppable one, so that Stop cancels it while another session's
     * lock holds it up, and the database ends it once it has run for the session's limit
     * (RunningStatement.startOwnStatement). Once stopped, the work's next statement is refused before it
     * runs.
     */
    private int stoppableUpdate(PreparedStatement statement) throws SQLException {
        session.runningStatement().startOwnStatement(statement);
        try {
            return statement.executeUpdate();
        } catch (SQLException e) {
            throw session.runningStatement().ownStatementFailure(e);
        } finally {
            session.runningStatement().endStatement();
        }
    }

    /** As stoppableUpdate, for a query: its rows are there once it returns. */
    ResultSet stoppableQuery(PreparedStatement statement) throws SQLException {
        session.runningStatement().startOwnStatement(statement);
        try {
            return statement.executeQuery();
        } catch (SQLException e) {
            throw session.runningStatement().ownStatementFailure(e);
        } finally {
            session.runningStatement().endStatement();
        }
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
        throws SQLException, BackendException, EditRefusal {
        RowIdentity now = current(connection, key, kept);
        if (now == null)
            throw new BackendException(GONE);
        for (int index : checked) {
            if (now.cellHash(index) != before.cellHash(index))
                throw new EditRefusal.Changed(index);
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
        throws SQLException, EditRefusal {
        int parameter = first;
        for (int slot = 0; slot < kept.length; slot++) {
            if (now.value(slot) != null)
                bindExact(statement, parameter++, kept[slot], now.value(slot));
        }
    }

    /** The row as the database holds it now, keeping the columns' exact values; null when it is gone. */
    RowIdentity current(Connection connection, Object[] key, int[] kept) throws SQLException, EditRefusal {
        try (PreparedStatement statement = connection.prepareStatement(rowByKey())) {
            bindKey(statement, 1, key);
            try (ResultSet rows = stoppableQuery(statement)) {
                if (!rows.next() || rows.getMetaData().getColumnCount() != columns.length)
                    return null;
                return cells.read(rows, new EncodedRows(1, columns.length), kept);
            }
        }
    }

    /**
     * Inserts a new row of the typed values and the copied ones typed over by none; the key it is found by
     * afterwards: as the database returns it (PostgreSQL), as numbered by the database (a key column that
     * numbers itself, left empty), or as typed. Null when the row cannot be found again (a key part left
     * empty that nothing fills in).
     */
    Object[] insert(Connection connection, Map<Integer, String> changes, CopiedRow copy)
        throws SQLException, EditRefusal {
        List<Integer> copiedOnly = copy.copiedOnly(changes.keySet());
        StringBuilder sql = new StringBuilder("INSERT INTO ").append(table);
        if (changes.isEmpty() && copiedOnly.isEmpty()) {
            sql.append(' ').append(session.dialect.sqlForms().defaultRowValues());
        } else {
            StringBuilder names = new StringBuilder();
            StringBuilder marks = new StringBuilder();
            for (int index : copiedOnly) {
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
            for (int index : copiedOnly)
                bindCopy(statement, parameter++, index, copy.value(index));
            bindChanges(statement, parameter, changes, Map.of());
            stoppableUpdate(statement);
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
    String readBack(Connection connection, Object[] key, int row) throws SQLException, EditRefusal {
        try (PreparedStatement statement = connection.prepareStatement(rowByKey())) {
            bindKey(statement, 1, key);
            try (ResultSet rows = stoppableQuery(statement)) {
                if (!rows.next() || rows.getMetaData().getColumnCount() != columns.length)
                    return null;
                EncodedRows packed = new EncodedRows(1, columns.length);
                result.setIdentity(row, cells.read(rows, packed, keyColumns));
                return packed.text(0, 1);
            }
        }
    }

    /** Sets the binary column (0-based) of the row found by the key to the content, or to NULL (null). */
    void writeBinary(Connection connection, int index, Object[] key, byte[] content)
        throws SQLException, BackendException, EditRefusal {
        try (PreparedStatement statement = connection.prepareStatement(
                 "UPDATE " + table + " SET " + quoted(index) + " = ?" + whereKey())) {
            if (content == null)
                statement.setNull(1, java.sql.Types.BINARY);
            else
                statement.setBytes(1, content);
            bindKey(statement, 2, key);
            if (stoppableUpdate(statement) != 1)
                throw new BackendException(GONE);
        }
    }

    /** Writes the binary column (0-based) of the row found by the key into the file through the transfer. */
    void readBinary(Connection connection, int index, Object[] key, String path, BinaryTransfer transfer)
        throws SQLException, BackendException, EditRefusal {
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT " + quoted(index) + " FROM " + table + whereKey())) {
            bindKey(statement, 1, key);
            try (ResultSet rows = stoppableQuery(statement)) {
                if (!rows.next())
                    throw new BackendException(GONE);
                try (InputStream in = rows.getBinaryStream(1)) {
                    transfer.write(in, -1, path);
                } catch (IOException e) {
                    throw new BackendException("The value could not be read: " + e.getMessage());
                }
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

    String rowByKey(String selected) {
        String query = "SELECT " + selected + " FROM " + table + whereKey();
        boolean readsSnapshot = !session.autoCommit && session.dialect.sessionRules().transactionsReadSnapshot();
        return readsSnapshot ? query + " FOR UPDATE" : query;
    }

    private void bindCopy(PreparedStatement statement, int parameter, int index, Object value)
        throws SQLException, EditRefusal {
        if (value == null)
            statement.setNull(parameter, java.sql.Types.NULL);
        else if (value instanceof byte[])
            statement.setBytes(parameter, (byte[]) value);
        else
            bindExact(statement, parameter, index, value);
    }

    /**
     * Binds the changed values from the parameter on; held gives the value each changed column held when it
     * was read again (none for a new row), for a date typed over it. The parameter after them.
     */
    private int bindChanges(PreparedStatement statement, int first, Map<Integer, String> changes,
                            Map<Integer, Object> held) throws SQLException, EditRefusal {
        int parameter = first;
        for (Map.Entry<Integer, String> change : changes.entrySet()) {
            try {
                EditedValue.bind(statement, parameter++, columns[change.getKey()], change.getValue(), format,
                                 session.dialect, held.get(change.getKey()));
            } catch (EditedValue.Refused e) {
                throw new EditRefusal.TypedValue(change.getKey(), e.getMessage());
            }
        }
        return parameter;
    }

    /** Binds the key's parts from the parameter on; the parameter after them. */
    int bindKey(PreparedStatement statement, int first, Object[] key) throws SQLException, EditRefusal {
        for (int k = 0; k < keyColumns.length; k++)
            bindExact(statement, first + k, keyColumns[k], key[k]);
        return first + keyColumns.length;
    }

    private void bindExact(PreparedStatement statement, int parameter, int index, Object value)
        throws SQLException, EditRefusal {
        try {
            cells.bind(statement, parameter, columns[index], value);
        } catch (EditedValue.Refused e) {
            throw new EditRefusal.TypedValue(index, e.getMessage());
        }
    }

    private String whereKey() {
        List<String> parts = new ArrayList<>();
        for (int index : keyColumns)
            parts.add(quoted(index) + " = ?");
        return " WHERE " + String.join(" AND ", parts);
    }

    String quoted(int index) {
        return session.dialect.sqlForms().quoteIdentifier(columns[index].label, session.metaData.reservedWordSet());
    }
}
