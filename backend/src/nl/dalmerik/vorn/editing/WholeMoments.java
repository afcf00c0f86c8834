package nl.dalmerik.vorn.editing;

import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.OffsetDateTime;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.moment.WholeMoment;
import nl.dalmerik.vorn.rows.EditedValue;
import nl.dalmerik.vorn.rows.ExactCells;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * What an editor opens a date or time of a table's row with where the user's pattern shows only part of
 * it (WholeMoment): the cell read again by the row's key, as the database holds it now, and read as the grid
 * reads it to show it.
 */
final class WholeMoments {
    private final Session session;
    private final String table;
    private final ResultColumn[] columns;
    private final int[] keyColumns;
    private final TimestampFormat format;
    private final ExactCells cells;

    WholeMoments(Session session, String table, ResultColumn[] columns, int[] keyColumns, TimestampFormat format,
                 ExactCells cells) {
        this.session = session;
        this.table = table;
        this.columns = columns;
        this.keyColumns = keyColumns;
        this.format = format;
        this.cells = cells;
    }

    /**
     * The whole text of the column (0-based) of the row found by the key; null where the shown text is whole,
     * for columns of other kinds, and for a row no longer there.
     */
    String read(int index, Object[] key) throws SQLException, BackendException {
        ResultColumn column = columns[index];
        if (!hidable(column.kind))
            return null;
        StringBuilder sql = new StringBuilder("SELECT ").append(quoted(column)).append(" FROM ").append(table);
        for (int k = 0; k < keyColumns.length; k++)
            sql.append(k == 0 ? " WHERE " : " AND ").append(quoted(columns[keyColumns[k]])).append(" = ?");
        return session.changes().change(connection -> {
            try (PreparedStatement statement = connection.prepareStatement(sql.toString())) {
                for (int k = 0; k < keyColumns.length; k++)
                    cells.bind(statement, k + 1, columns[keyColumns[k]], key[k]);
                try (ResultSet rows = statement.executeQuery()) {
                    return rows.next() ? whole(rows, column) : null;
                }
            } catch (EditedValue.Refused e) {
                return null;
            }
        }, false);
    }

    /** Whether the user's pattern may show only part of the column's values. */
    private static boolean hidable(ValueKind kind) {
        return kind == ValueKind.DATE || kind == ValueKind.TIMESTAMP || kind == ValueKind.ZONED_TIMESTAMP
            || kind == ValueKind.TIME;
    }

    private String whole(ResultSet rows, ResultColumn column) throws SQLException {
        if (column.kind == ValueKind.ZONED_TIMESTAMP) {
            OffsetDateTime instant;
            try {
                instant = rows.getObject(1, OffsetDateTime.class);
            } catch (SQLException | RuntimeException e) {
                // infinity, which the grid shows as the database writes it
                return null;
            }
            return instant == null ? null : WholeMoment.ofInstant(instant.toInstant(), format);
        }
        Object raw = session.dialect.transfers().readRawValue(rows, 1, column, format);
        if (!(raw instanceof String))
            return null;
        return column.kind == ValueKind.TIME ? WholeMoment.ofTime((String) raw, format)
                                             : WholeMoment.ofDateTime((String) raw, format);
    }

    private String quoted(ResultColumn column) {
        return session.dialect.sqlForms().quoteIdentifier(column.label, session.metaData.reservedWordSet());
    }
}
