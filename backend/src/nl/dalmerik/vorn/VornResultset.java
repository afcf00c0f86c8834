package nl.dalmerik.vorn;

import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Hashtable;
import java.util.List;
import java.util.Vector;

import nl.dalmerik.vorn.browse.ConditionTexts;
import nl.dalmerik.vorn.browse.SessionLiteralMode;
import nl.dalmerik.vorn.browse.TableKey;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.editing.BinaryTransfer;
import nl.dalmerik.vorn.editing.EditedRows;
import nl.dalmerik.vorn.editing.RowEditor;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.result.ResultCursor;
import nl.dalmerik.vorn.result.ResultRows;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.OpenResult;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.sql.StatementText;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * The rows of one statement's result, as the native side sees them: it preloads portions, which
 * ResultCursor reads from the database, and takes them packed in their display shape with takeRows (see
 * ResultRows): from then on it keeps them, and nothing here holds them any more. A table's rows with a
 * primary key are edited through here too (see RowEditor).
 */
public class VornResultset implements OpenResult {
    private final DocumentState<?, ?> document;
    private final Session session;
    private final String selectStatement;
    private final List<Object> parameters;
    private final String statementType;
    private final ResultColumn[] columns;
    private final TimestampFormat format;
    private final ResultRows resultRows;
    private final ResultCursor reader;
    // The table the rows come from, looked up before its statement ran; null for a statement's rows.
    private final TableKey key;
    // The rows of a table with a primary key are edited by it; null for every other result.
    private volatile RowEditor editor;
    private volatile String tableName;
    private volatile String readOnlyReason = "NOSTATE";
    // The database refused what the statement wrote when it ran again: it is not run again.
    private volatile boolean writesWhenRunAgain;
    /** The last binary value moved between a file and a row; null before the first. */
    private volatile BinaryTransfer binaryTransfer;
    /** The transfer is ready and unused: the next load or save takes it. */
    private volatile boolean preparedTransfer;

    VornResultset(DocumentState<?, ?> document, Session session, Statement statement, String selectStatement,
                  String statementType, List<Object> parameters, TableKey key, boolean holdsTransaction)
        throws SQLException {
        this.document = document;
        this.key = key;
        this.session = session;
        this.selectStatement = selectStatement;
        this.parameters = parameters;
        this.statementType = statementType;
        this.format = document.settings().format;
        ResultSet cursor = statement.getResultSet();
        this.columns = ResultColumn.describe(cursor.getMetaData(), session.dialect.transfers());
        this.resultRows = new ResultRows(columns.length);
        this.reader = new ResultCursor(this, session, statement, cursor, holdsTransaction, resultRows, columns,
                                       format, document.settings().rowLimit);
        session.openResult().opened(this);
    }

    /**
     * The patterns the native side shows the dates and times of takeRows with (TimestampFormat.nativeCode),
     * for the lifetime of this result.
     */
    public String momentPatterns() {
        return format.nativeCode();
    }

    public int rowCount() {
        return resultRows.rowCount();
    }

    /** No more rows will come: the cursor is closed and nothing waits read ahead. */
    public boolean fullyLoaded() {
        return reader.fullyLoaded();
    }

    /** The row limit ended the result while the database had more rows (known once it is fully loaded). */
    public boolean stoppedAtRowLimit() {
        return reader.stoppedAtRowLimit();
    }

    /**
     * What became of the rows the cursor has not read: 0 nothing (all read, or the cursor reads on), 1 held
     * by a cursor left open as they would not fit, 2 let go when that cursor closed.
     */
    public int unreadRest() {
        return reader.unreadRest();
    }

    /** Rows read from the database so far, including those not yet taken. */
    public int rowsRead() {
        return reader.rowsRead();
    }

    /**
     * Fetches the next portion of rows (or hands over the one read ahead), then reads the one after it
     * ahead; portions grow with the rows already read.
     */
    public void preload() {
        boolean forgetStop = !document.reserved();
        document.perform(session, () -> {
            if (fullyLoaded())
                return;
            session.run(connection -> {
                try {
                    if (forgetStop)
                        session.runningStatement().resetCancel();
                    reader.fetchNext();
                } catch (SQLException | RuntimeException | Error e) {
                    if (e instanceof OutOfMemoryError)
                        forgetIdentities();
                    close(false);
                    throw e;
                }
                return null;
            });
            reader.readAhead();
        });
    }

    /**
     * Reads the first portion, the rows of an element with their identities where they can be edited; the
     * cursor closes when nothing more can come.
     */
    @Override
    public void readFirst() throws SQLException {
        if (key != null)
            editAs(key);
        reader.fetch(FIRST_PORTION);
    }

    /**
     * The rows filled the VM's memory: the identities they are edited by, which take most of what the rows
     * leave here, go, so that the VM has memory for other work again; the rows stay, read-only. An edit on
     * its way keeps them: it would be lost.
     */
    private void forgetIdentities() {
        forgetIdentities("MEMORY");
    }

    /**
     * The rows were cleared from the document, which no longer shows them: the identities kept to edit
     * them, and their memory, go now rather than once the native side lets go of this object, so the next
     * result reuses that memory. An edit on its way keeps them. (A statement that merely takes the root's
     * result away leaves them: the grid may still show and edit these rows.)
     */
    void letGoOfIdentities() {
        if (resultRows.exactCells() != null || editor != null)
            forgetIdentities("NORESULTSET");
    }

    /** Lets go of the identities unless an edit is on its way; the rows stay, read-only for the reason. */
    private void forgetIdentities(String reason) {
        RowEditor edits = editor;
        if (edits != null && edits.editing())
            return;
        readOnlyReason = reason;
        editor = null;
        resultRows.forgetIdentities();
    }

    /**
     * The session of these rows has ended: no row can be edited or read any more, so what is kept for that
     * (identities, rows not taken) goes now rather than when the native side lets go of this object, which
     * may be much later, and the VM has its memory back for the next connection's work.
     */
    void releaseForEndedSession() {
        readOnlyReason = "NOPRIMARY";
        editor = null;
        resultRows.release();
    }

    /** Reads every remaining row up to the row limit, so the result survives the end of its transaction. */
    @Override
    public void finish() throws SQLException {
        reader.finish();
    }

    /**
     * Closes the cursor (under the session lock). A transaction held only for the cursor ends with it:
     * committed after a complete read, so statements with side effects keep them, rolled back after a failure.
     */
    @Override
    public void close(boolean complete) {
        reader.close(complete);
    }

    /** Closes the cursor as soon as the connection is free; callable from any thread. */
    void discard() {
        session.runWhenIdle(connection -> close(true));
    }

    Session session() {
        return session;
    }

    /** Rows of statements that change nothing can be fetched again by re-running the statement. */
    boolean refreshable() {
        return !writesWhenRunAgain && StatementText.isReadOnly(statementType, selectStatement);
    }

    /**
     * Whether the statement wrote when it ran again to show its rows once more (a function it calls, a
     * sequence it takes a value of): the database refused that, and it is not run again.
     */
    public boolean writesWhenRunAgain() {
        return writesWhenRunAgain;
    }

    void refuseReadingAgain() {
        writesWhenRunAgain = true;
    }

    List<Object> parameters() {
        return parameters;
    }

    /**
     * Hands the next of the rows fetched and not yet taken to the native side, which keeps them from then on:
     * as many rows as fit ResultRows.SLICE_CHARACTERS (at least one), in the order fetched, one cell per
     * column, packed as EncodedRows writes them (dates and times as the database's text, see
     * momentPatterns) after a first character that says whether more rows wait ("+") or not ("."); empty
     * when none are waiting. The native side takes until no more wait: a portion that fits is one call. The
     * VM out of memory meanwhile (the next portion being read ahead) fails the result as a failed preload
     * does, and answers empty.
     */
    public String takeRows() {
        try {
            return resultRows.take();
        } catch (OutOfMemoryError e) {
            failTaking(e);
            return "";
        }
    }

    /**
     * The native side's call of takeRows failed on its way (the bridge itself ran out of memory while the
     * next portion was read ahead): the rows it did not get are lost to it, as when takeRows fails here.
     */
    public void takeRowsFailed() {
        failTaking(new OutOfMemoryError("The rows could not be handed over"));
    }

    /**
     * Rows that cannot cross to the native side are lost to it: what is still held, here and read ahead,
     * goes (which also gives the VM its memory back), the cursor closes, and the root reports the failure
     * and whether the connection survived it, as for any unexpected failure.
     */
    private void failTaking(OutOfMemoryError error) {
        forgetIdentities();
        resultRows.dropWaiting();
        document.perform(session, () -> {
            // Waits for a read ahead on its way: the connection is checked only once no one uses it.
            session.run(connection -> {
                reader.dropAhead();
                close(false);
                return null;
            });
            throw error;
        });
    }

    /**
     * The row (1-based) keyed by unique column name; SQL NULL is an absent key. Null when not fetched, and
     * for rows already handed over with takeRows: those live on the native side only.
     */
    public Hashtable<String, Object> getRow(int row) {
        return resultRows.row(row, columns, format);
    }

    public Vector<String> columnNames() {
        Vector<String> names = new Vector<>(columns.length);
        for (ResultColumn column : columns)
            names.add(column.name);
        return names;
    }

    /**
     * What the native side keeps of the columns for the result's lifetime, in one call: the patterns of
     * momentPatterns, then each column's name, label and kind (as primaryColumnTypeForColumn answers).
     */
    public Vector<String> columnShape() {
        Vector<String> shape = new Vector<>(1 + 3 * columns.length);
        shape.add(momentPatterns());
        for (ResultColumn column : columns) {
            shape.add(column.name);
            shape.add(column.label);
            shape.add(column.kind.code);
        }
        return shape;
    }

    public Vector<String> columnLabels() {
        Vector<String> labels = new Vector<>(columns.length);
        for (ResultColumn column : columns)
            labels.add(column.label);
        return labels;
    }

    /** The table a result comes from; a statement's result has none. */
    public String tableName() {
        return tableName;
    }

    /** Identifies results of the same shape (the grid remembers column widths by it). */
    public String resultSetDescription() {
        return "SQL statement result (" + String.join(", ", columnNames()) + ")";
    }

    public String selectStatement() {
        return selectStatement;
    }

    public boolean readOnly() {
        return editor == null;
    }

    /**
     * A code the native side turns into its own text: "NOSTATE" for a statement's result, "VIEW", "NOPRIMARY"
     * for a table without a primary key; null when the rows can be edited.
     */
    public String readOnlyReason() {
        return editor == null ? readOnlyReason : null;
    }

    // Editing a table's rows, found by primary key (see RowEditor). Rows are 1-based.

    /**
     * The rows are those of the element, whose key was looked up before the statement ran: a table whose
     * primary key columns are all in the result, of types whose values find their row again exactly, becomes
     * editable, and its rows are read with their identities from the first on. Called before any row is
     * read, under the session lock.
     */
    private void editAs(TableKey key) {
        tableName = key.name;
        int[] keyColumns = key.refusal == null ? keyColumns(key.columnNames) : null;
        String refusal = key.refusal != null ? key.refusal : keyColumns == null ? "NOPRIMARY" : null;
        // Edits bind values by the types the table declares; the rows are read as the driver describes them.
        ResultColumn[] edited = ResultColumn.declaredAs(columns, key.declaredTypes);
        ExactCells cells = new ExactCells(session.dialect, edited, format, reader.momentTags());
        for (int k = 0; refusal == null && k < keyColumns.length; k++) {
            if (!cells.findsExactly(columns[keyColumns[k]]))
                refusal = "UNSUPPORTEDCOLUMNTYPE";
        }
        if (refusal != null) {
            readOnlyReason = refusal;
            return;
        }
        RowEditor rows = new RowEditor(new Identities(), session, key.schema, key.name, edited, keyColumns,
                                       generatedKey(keyColumns), format, cells);
        resultRows.readWithIdentities(cells, keyColumns);
        editor = rows;
    }

    /**
     * The key is one column the database numbers itself: a new row without it takes the number given. Not
     * asked where an insert returns the keys it made anyway: a driver may need a query of its own to tell.
     */
    private boolean generatedKey(int[] keyColumns) {
        if (keyColumns.length != 1 || session.dialect.transfers().returnsInsertedKeys())
            return false;
        ResultColumn key = columns[keyColumns[0]];
        return session.dialect.catalogue().soleKeyNumbersItself(key.typeName)
            || reader.autoNumbered(keyColumns[0]);
    }

    /** The result's columns of the key's columns, in key order; null when one is missing or binary. */
    private int[] keyColumns(List<String> names) {
        int[] indexes = new int[names.size()];
        for (int k = 0; k < indexes.length; k++) {
            indexes[k] = -1;
            for (int i = 0; i < columns.length; i++) {
                if (columns[i].label.equals(names.get(k)))
                    indexes[k] = i;
            }
            if (indexes[k] < 0 || columns[indexes[k]].kind == ValueKind.BINARY)
                return null;
        }
        return indexes;
    }

    /** The identities of the rows, as the editor reads and keeps them. */
    private final class Identities implements EditedRows {
        @Override
        public RowIdentity identity(int row) {
            return resultRows.identity(row);
        }

        @Override
        public int identityCount() {
            return resultRows.identityCount();
        }

        @Override
        public void setIdentity(int row, RowIdentity identity) {
            resultRows.setIdentity(row, identity);
        }

        @Override
        public void insertRow(int row) {
            resultRows.insertRow(row);
        }

        @Override
        public void removeIdentity(int row) {
            resultRows.removeRow(row);
        }
    }

    private interface EditAction {
        void run(RowEditor rows) throws SQLException, BackendException;
    }

    private void edit(EditAction action) {
        document.perform(session, () -> {
            RowEditor rows = editor;
            if (rows == null)
                throw new BackendException(readOnlyReason);
            document.startAction(session);
            action.run(rows);
        });
    }

    /** The result's columns of the table's primary key; empty when the rows cannot be edited. */
    public Vector<String> primaryKeyColumnNames() {
        Vector<String> names = new Vector<>();
        RowEditor rows = editor;
        if (rows != null) {
            for (int index : rows.keyColumns())
                names.add(columns[index].name);
        }
        return names;
    }

    public boolean editing() {
        RowEditor rows = editor;
        return rows != null && rows.editing();
    }

    public boolean adding() {
        RowEditor rows = editor;
        return rows != null && rows.adding();
    }

    public boolean hasADirtyEdit() {
        RowEditor rows = editor;
        return rows != null && rows.dirty();
    }

    /** The row being edited, -1 when none. */
    public int editingOnRow() {
        RowEditor rows = editor;
        return rows == null ? -1 : rows.editingRow();
    }

    /** Starts editing the row's column (or allows it, on the row being edited). */
    public boolean canStartEditing(String column, Integer row) {
        RowEditor rows = editor;
        return rows != null && row != null && rows.start(column, row);
    }

    /** Why the column of the row cannot be edited (a statement's result, a row not found again); null: it can. */
    public String editRefusalReason(String column, Integer row) {
        RowEditor rows = editor;
        if (rows == null)
            return "The rows of this result cannot be edited.";
        return rows.refusal(column, row == null ? -1 : row);
    }

    public boolean canStartEditingRow(Integer row) {
        RowEditor rows = editor;
        return rows != null && row != null && rows.start(row);
    }

    /** Keeps a value of the row being edited; null is SQL NULL. */
    public void setValueForColumnOnRow(String column, Integer row, String value) {
        RowEditor rows = editor;
        if (rows != null && row != null)
            rows.set(column, row, value);
    }

    /**
     * The text an editor opens the row's date or time with where the user's pattern shows only part of it:
     * the whole value, read from the row as the database holds it now. Null where the shown text is whole,
     * for other columns and values typed in the edit; a read that fails (a row no longer there too) fails the
     * call, so that no editor takes the shown part for the whole.
     */
    public String wholeTextForColumnOnRow(String column, Integer row) throws SQLException, BackendException {
        RowEditor rows = editor;
        if (rows == null || row == null)
            return null;
        return rows.wholeText(column, row);
    }

    /**
     * Writes the row being edited; the edit stays open on failure. "INVALID_INPUT" for a value refused
     * (refusalReason says why), RowEditor.CHANGED when the row changed since it was read, else the database's
     * own message.
     */
    public void canEndEditing(Integer row) {
        edit(rows -> rows.end(row == null ? -1 : row));
    }

    /** The row read back after the last write, packed as takeRows packs rows; empty when none waits. */
    public String takeWrittenRow() {
        RowEditor rows = editor;
        return rows == null ? "" : rows.takeWrittenRow();
    }

    /**
     * The column of the edited row's last refused write (the one typed into last where the database does not
     * say), so that its cell can be marked; null when the edit was not refused.
     */
    public String refusedColumnName() {
        RowEditor rows = editor;
        return rows == null ? null : rows.refusedColumn();
    }

    /** Why the last refused write's typed value cannot be taken ("INVALID_INPUT"); null otherwise. */
    public String refusalReason() {
        RowEditor rows = editor;
        return rows == null ? null : rows.refusalReason();
    }

    /**
     * Drops the edit and a new row; whether a row was being edited. A row whose write was refused is read
     * again (takeWrittenRow).
     */
    public boolean cancel() {
        RowEditor rows = editor;
        return rows != null && rows.cancel();
    }

    /** Adds an empty row before the row and edits it; nothing is written until the edit ends. */
    public void addRow(Integer row) {
        edit(rows -> rows.add(row == null ? 1 : row));
    }

    /**
     * Adds a copy of the row before it and edits it: the values as the database holds them, binary ones too,
     * without the key; nothing is written until the edit ends.
     */
    public void duplicateRow(Integer row) {
        edit(rows -> rows.duplicate(row == null ? -1 : row));
    }

    /** Which values the last copied row left out, and why; null when it left out none. */
    public String copyNotice() {
        RowEditor rows = editor;
        return rows == null ? null : rows.copyNotice();
    }

    /** Deletes the row in the database, then from the result. */
    public void removeRow(Integer row) {
        edit(rows -> rows.remove(row == null ? -1 : row));
    }

    /**
     * Loads the file into the row's binary value, through the transfer prepareBinaryTransfer made ready (or
     * one of its own): binaryTransferDone and cancelBinaryTransfer follow it.
     */
    public void uploadBlobForColumnOnRowFrom(String column, Integer row, String path) {
        BinaryTransfer transfer = takeBinaryTransfer();
        edit(rows -> rows.writeBinary(column, row == null ? -1 : row, requirePath(path), transfer));
    }

    /** Saves the row's binary value into the file, through the transfer as uploadBlobForColumnOnRowFrom. */
    public void downloadBlobForColumnOnRowTo(String column, Integer row, String path) {
        BinaryTransfer transfer = takeBinaryTransfer();
        edit(rows -> rows.readBinary(column, row == null ? -1 : row, requirePath(path), transfer));
    }

    /** A fresh transfer for the next load or save, which a cancel reaches even before it starts. */
    public void prepareBinaryTransfer() {
        preparedTransfer = true;
        binaryTransfer = new BinaryTransfer();
    }

    private BinaryTransfer takeBinaryTransfer() {
        BinaryTransfer transfer = binaryTransfer;
        if (!preparedTransfer || transfer == null)
            binaryTransfer = transfer = new BinaryTransfer();
        preparedTransfer = false;
        return transfer;
    }

    public void clearBlobForColumnOnRow(String column, Integer row) {
        edit(rows -> rows.writeBinary(column, row == null ? -1 : row, null, new BinaryTransfer()));
    }

    /** The bytes the last binary transfer has moved so far; asked from any thread, it never waits. */
    public long binaryTransferDone() {
        BinaryTransfer transfer = binaryTransfer;
        return transfer == null ? 0 : transfer.done();
    }

    /** The bytes the last binary transfer moves in all; -1 while not known. */
    public long binaryTransferSize() {
        BinaryTransfer transfer = binaryTransfer;
        return transfer == null ? -1 : transfer.size();
    }

    /** Stops the binary transfer that runs before its next block, which then fails having changed nothing. */
    public void cancelBinaryTransfer() {
        BinaryTransfer transfer = binaryTransfer;
        if (transfer != null)
            transfer.cancel();
    }

    private static String requirePath(String path) throws BackendException {
        if (path == null || path.isEmpty())
            throw new BackendException("No file was given.");
        return path;
    }

    public Vector<String> searchableColumnNames() {
        Vector<String> names = new Vector<>();
        for (ResultColumn column : columns) {
            if (column.kind.searchable())
                names.add(column.name);
        }
        return names;
    }

    /** "S", "N", "D", "B", "C" or "O" (see ValueKind); null for a name the result does not have. */
    public String primaryColumnTypeForColumn(String name) {
        for (ResultColumn column : columns) {
            if (column.name.equals(name))
                return column.kind.code;
        }
        return null;
    }

    ResultColumn[] columns() {
        return columns;
    }

    /**
     * Conditions on this result's columns as SQL text with literals, for drags and the filter sheet; asked on
     * the main thread, they never wait for the connection.
     */
    public ConditionTexts conditionTexts() {
        return new ConditionTexts(session.dialect, session.metaData.reservedWordSet(), columns, format.input(),
                                  SessionLiteralMode.of(session));
    }

    public VornResultsetMetaData resultsetMetaData() {
        return new VornResultsetMetaData(columns);
    }

    /**
     * A cursor over all rows of this result for an export: its statement runs again, so a statement that
     * changes data is refused rather than repeated, and a query of the user's (no table's rows) reads where
     * a function it calls cannot write again either.
     */
    public VornExportCursor exportCursor() {
        String refused = writesWhenRunAgain ? "This result comes from a statement that writes when it runs again; "
                                              + "it is not run again for an export."
                         : refreshable()    ? null
                                            : "This result comes from a statement that changes data; "
                                              + "export the rows of a query instead.";
        return new VornExportCursor(document, session, selectStatement, parameters, columns, refused,
                                    key == null ? this::refuseReadingAgain : null);
    }

    /** The root that handed this out. */
    public Object root() {
        return document.face();
    }
}
