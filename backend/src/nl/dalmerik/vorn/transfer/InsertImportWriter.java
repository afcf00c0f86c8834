package nl.dalmerik.vorn.transfer;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.util.List;
import nl.dalmerik.vorn.dialect.ImportTargetColumn;
import nl.dalmerik.vorn.dialect.ImportWriter;
import nl.dalmerik.vorn.session.Session;

/**
 * Writes rows through prepared INSERTs, a batch at a time or one row at a time. Where the database writes a
 * list of rows faster than as many single rows (Transfers.rowsPerImportInsert), a batch goes in lists of that
 * many rows, and the rest row by row. Where values are bound as plain numbers and texts, a batch's values
 * are converted and bound when it is readied, so that its write only runs the statements. It keeps no
 * connection: its statements are prepared as the run starts, and again after a failure on the connection
 * the write was lent.
 */
final class InsertImportWriter implements ImportWriter, AutoCloseable {
    private final String sql;
    /** Writes single rows (writeOne). */
    private PreparedStatement statement;
    /** The INSERT of rowsPerList rows. */
    private final String listSql;
    private final int rowsPerList;
    /** Batches are bound into each in turn. */
    private final BatchStatements[] batches = new BatchStatements[2];
    private int nextBatch;
    /** Whether a batch is bound when it is readied: where the database keeps types with values (SQLite). */
    private final boolean bindsWhenReadied;
    /** The parameters of one row: its columns but those that take a sequence's next value. */
    private final int parametersPerRow;
    /** How each column's values are bound, null for a column that takes a sequence's next value. */
    private final ImportBinders.Binder[] binders;

    InsertImportWriter(Session session, Connection connection, String qualifiedTable, List<ImportTargetColumn> columns)
        throws SQLException {
        StringBuilder names = new StringBuilder();
        StringBuilder values = new StringBuilder();
        for (ImportTargetColumn column : columns) {
            if (names.length() > 0) {
                names.append(", ");
                values.append(", ");
            }
            names.append(column.quoted);
            values.append(column.fromSequence() ? column.nextValue : "?");
        }
        String row = "(" + values + ")";
        this.sql = "INSERT INTO " + qualifiedTable + " (" + names + ") VALUES " + row;
        this.rowsPerList = session.dialect.transfers().rowsPerImportInsert(columns.size());
        StringBuilder list = new StringBuilder(sql);
        for (int i = 1; i < rowsPerList; i++)
            list.append(", ").append(row);
        this.listSql = list.toString();
        this.statement = connection.prepareStatement(sql);
        // Prepared here, under the session's lock: a batch is bound while another action may use the
        // connection.
        for (int i = 0; i < batches.length; i++)
            batches[i] = new BatchStatements(connection);
        int parameters = 0;
        for (ImportTargetColumn column : columns)
            parameters += column.fromSequence() ? 0 : 1;
        this.parametersPerRow = parameters;
        this.bindsWhenReadied = session.dialect.transfers().typesBelongToValues();
        this.binders = new ImportBinders.Binder[columns.size()];
        for (int i = 0; i < binders.length; i++) {
            ImportTargetColumn column = columns.get(i);
            binders[i] = column.fromSequence() ? null : ImportBinders.binder(column.sqlType, session.dialect);
        }
    }

    @Override
    public void write(Connection connection, List<String[]> rows) throws SQLException {
        bound(rows).run(connection);
    }

    /**
     * Where values are bound as plain numbers and texts, binds the rows into one of the two batch
     * statements (the driver keeps a batch's values on its statement until it runs), so that a batch is
     * bound on the run's thread while the one before it runs on the writer's. A value the column refuses
     * fails the batch's write, as it would have failed there. Other values are bound as the batch is
     * written: a driver may read the connection's settings to make their text, while the writer uses it.
     */
    @Override
    public Readied ready(List<String[]> rows) {
        if (!bindsWhenReadied)
            return connection -> write(connection, rows);
        return boundWhenReadied(rows);
    }

    private Readied boundWhenReadied(List<? extends CharSequence[]> rows) {
        try {
            return bound(rows)::run;
        } catch (SQLException refused) {
            return connection -> {
                throw refused;
            };
        }
    }

    /**
     * Where values are bound when readied, binds the rows as they are read, each once, in order: a value
     * a binder reads in place (a plain number) is never copied into a String of its own.
     */
    @Override
    public Readied readyInPassing(List<? extends CharSequence[]> rows) {
        return bindsWhenReadied ? boundWhenReadied(rows) : null;
    }

    /** The next of the batch statements, holding the rows. */
    private BatchStatements bound(List<? extends CharSequence[]> rows) throws SQLException {
        BatchStatements batch = batches[nextBatch];
        nextBatch = 1 - nextBatch;
        batch.bind(rows);
        return batch;
    }

    /**
     * A statement of its own again: after a failure some drivers (SQLite's among them) keep what failed
     * and run it again with the next row.
     */
    void renew(Connection connection) throws SQLException {
        statement.close();
        statement = connection.prepareStatement(sql);
    }

    void writeOne(String[] row) throws SQLException {
        bind(statement, 0, row);
        statement.executeUpdate();
    }

    /** Binds the row's values to the parameters after the first `before`. */
    private void bind(PreparedStatement target, int before, CharSequence[] row) throws SQLException {
        int parameter = before + 1;
        int value = 0;
        for (ImportBinders.Binder binder : binders) {
            if (binder != null)
                binder.bind(target, parameter++, row[value++]);
        }
    }

    @Override
    public void close() throws SQLException {
        statement.close();
        for (BatchStatements batch : batches)
            batch.close();
    }

    /**
     * The statements a batch is bound into and run by: lists of rowsPerList rows, and the rest row by row.
     * One thread binds a batch, and then one runs it.
     */
    private final class BatchStatements {
        private PreparedStatement rows;
        /** Null where the database takes no lists of rows. */
        private PreparedStatement lists;
        private boolean rowsBound;
        private boolean listsBound;

        BatchStatements(Connection connection) throws SQLException {
            prepare(connection);
        }

        private void prepare(Connection connection) throws SQLException {
            rows = connection.prepareStatement(sql);
            lists = rowsPerList > 1 ? connection.prepareStatement(listSql) : null;
        }

        /** Binds the rows in place of any batch bound before that was not run. */
        void bind(List<? extends CharSequence[]> given) throws SQLException {
            clear();
            int listed = lists != null ? given.size() - given.size() % rowsPerList : 0;
            listsBound = listed > 0;
            rowsBound = listed < given.size();
            for (int start = 0; start < listed; start += rowsPerList) {
                for (int i = 0; i < rowsPerList; i++)
                    InsertImportWriter.this.bind(lists, i * parametersPerRow, given.get(start + i));
                lists.addBatch();
            }
            for (CharSequence[] row : given.subList(listed, given.size())) {
                InsertImportWriter.this.bind(rows, 0, row);
                rows.addBatch();
            }
        }

        /** Runs the batch bound; after a failure the statements are prepared anew on the connection. */
        void run(Connection connection) throws SQLException {
            try {
                if (listsBound)
                    lists.executeBatch();
                if (rowsBound)
                    rows.executeBatch();
                clear();
            } catch (SQLException failure) {
                try {
                    close();
                    prepare(connection);
                } catch (SQLException renewFailed) {
                    failure.addSuppressed(renewFailed);
                }
                throw failure;
            }
        }

        private void clear() throws SQLException {
            if (listsBound)
                lists.clearBatch();
            if (rowsBound)
                rows.clearBatch();
            listsBound = false;
            rowsBound = false;
        }

        void close() throws SQLException {
            listsBound = false;
            rowsBound = false;
            rows.close();
            if (lists != null)
                lists.close();
        }
    }
}
