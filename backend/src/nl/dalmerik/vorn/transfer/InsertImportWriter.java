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
 * list of rows faster than as many single rows (Dialect.rowsPerImportInsert), a batch goes in lists of that
 * many rows, and the rest row by row.
 */
public final class InsertImportWriter implements ImportWriter, AutoCloseable {
    private final Connection connection;
    private final String sql;
    private PreparedStatement statement;
    /** The INSERT of rowsPerList rows; prepared when a batch first holds that many. */
    private final String listSql;
    private final int rowsPerList;
    private PreparedStatement listStatement;
    private final List<ImportTargetColumn> columns;
    /** How each column's values are bound, null for a column that takes a sequence's next value. */
    private final ImportValues.Binder[] binders;

    public InsertImportWriter(Session session, Connection connection, String qualifiedTable, List<ImportTargetColumn> columns)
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
        this.connection = connection;
        this.sql = "INSERT INTO " + qualifiedTable + " (" + names + ") VALUES " + row;
        this.rowsPerList = session.dialect.rowsPerImportInsert(columns.size());
        StringBuilder list = new StringBuilder(sql);
        for (int i = 1; i < rowsPerList; i++)
            list.append(", ").append(row);
        this.listSql = list.toString();
        this.statement = connection.prepareStatement(sql);
        this.columns = columns;
        this.binders = new ImportValues.Binder[columns.size()];
        for (int i = 0; i < binders.length; i++) {
            ImportTargetColumn column = columns.get(i);
            binders[i] = column.fromSequence() ? null : ImportValues.binder(column.sqlType, session.dialect);
        }
    }

    @Override
    public void write(List<String[]> rows) throws SQLException {
        int listed = rowsPerList > 1 ? rows.size() - rows.size() % rowsPerList : 0;
        if (listed > 0) {
            if (listStatement == null)
                listStatement = connection.prepareStatement(listSql);
            for (int start = 0; start < listed; start += rowsPerList) {
                for (int i = 0; i < rowsPerList; i++)
                    bind(listStatement, i * parametersPerRow(), rows.get(start + i));
                listStatement.addBatch();
            }
            try {
                listStatement.executeBatch();
            } finally {
                listStatement.clearBatch();
            }
        }
        if (listed == rows.size())
            return;
        for (String[] row : rows.subList(listed, rows.size())) {
            bind(statement, 0, row);
            statement.addBatch();
        }
        try {
            statement.executeBatch();
        } finally {
            statement.clearBatch();
        }
    }

    /**
     * A statement of its own again: after a failure some drivers (SQLite's among them) keep what failed
     * and run it again with the next row.
     */
    public void renew() throws SQLException {
        statement.close();
        statement = connection.prepareStatement(sql);
        if (listStatement != null) {
            listStatement.close();
            listStatement = null;
        }
    }

    public void writeOne(String[] row) throws SQLException {
        bind(statement, 0, row);
        statement.executeUpdate();
    }

    private int parametersPerRow() {
        int parameters = 0;
        for (ImportTargetColumn column : columns)
            parameters += column.fromSequence() ? 0 : 1;
        return parameters;
    }

    /** Binds the row's values to the parameters after the first `before`. */
    private void bind(PreparedStatement target, int before, String[] row) throws SQLException {
        int parameter = before + 1;
        int value = 0;
        for (ImportValues.Binder binder : binders) {
            if (binder != null)
                binder.bind(target, parameter++, row[value++]);
        }
    }

    @Override
    public void close() throws SQLException {
        statement.close();
        if (listStatement != null)
            listStatement.close();
    }
}
