package nl.dalmerik.vorn.editing;

import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.time.OffsetDateTime;
import java.time.format.DateTimeFormatter;
import java.time.format.DateTimeFormatterBuilder;
import java.time.format.DateTimeParseException;
import java.time.temporal.ChronoField;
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
 * reads it to show it; or, for a value a new row copied, the copied value itself.
 */
final class WholeMoments {
    // An instant as PostgreSQL writes it ("2026-01-02 10:30:15.125+01", "+05:30", "-03:30:15").
    private static final DateTimeFormatter DATABASE_INSTANT =
        new DateTimeFormatterBuilder().appendPattern("uuuu-MM-dd HH:mm:ss")
            .optionalStart().appendFraction(ChronoField.NANO_OF_SECOND, 1, 9, true).optionalEnd()
            .parseLenient().appendOffset("+HH:MM:ss", "Z").toFormatter();
    private static final String BEFORE_COMMON_ERA = " BC";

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
     * The whole text of the column (0-based) of the row found by the key; null where the shown text is whole
     * and for columns of other kinds. A row no longer there, a key that cannot be bound back and a read the
     * user stops (Stop reaches it while another session holds the row) fail: null would open the shown part.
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
                // A read the user asked for now: a Stop of earlier work does not refuse it.
                session.runningStatement().resetCancel();
                session.runningStatement().startStatement(statement);
                try (ResultSet rows = statement.executeQuery()) {
                    if (!rows.next())
                        throw new BackendException(KeyedRowStatements.GONE);
                    return whole(rows, column);
                } finally {
                    session.runningStatement().endStatement();
                }
            } catch (EditedValue.Refused e) {
                throw new BackendException(e.getMessage());
            }
        }, false);
    }

    /**
     * The whole text of a value a new row copied into the column (0-based), which is the database's text of
     * its source's (CopiedRow): no second read, which could find the source changed since. Null as read says.
     */
    String ofCopied(int index, Object value) {
        ResultColumn column = columns[index];
        if (!hidable(column.kind) || !(value instanceof String))
            return null;
        String raw = (String) value;
        if (column.kind != ValueKind.ZONED_TIMESTAMP)
            return ofText(raw, column);
        OffsetDateTime instant = instantOf(raw);
        return instant == null ? null : WholeMoment.ofInstant(instant.toInstant(), format);
    }

    /** The instant of the database's text; null for text that names none ("infinity"). */
    private static OffsetDateTime instantOf(String text) {
        boolean beforeCommonEra = text.endsWith(BEFORE_COMMON_ERA);
        String written = beforeCommonEra ? text.substring(0, text.length() - BEFORE_COMMON_ERA.length()) : text;
        try {
            OffsetDateTime instant = OffsetDateTime.parse(written, DATABASE_INSTANT);
            // The year of its era: 44 BC is the proleptic year -43.
            return beforeCommonEra ? instant.withYear(1 - instant.getYear()) : instant;
        } catch (DateTimeParseException e) {
            return null;
        }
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
        return raw instanceof String ? ofText((String) raw, column) : null;
    }

    /** The whole text of a date or time as the database wrote it; null where the shown text is whole. */
    private String ofText(String raw, ResultColumn column) {
        return column.kind == ValueKind.TIME ? WholeMoment.ofTime(raw, format) : WholeMoment.ofDateTime(raw, format);
    }

    private String quoted(ResultColumn column) {
        return session.dialect.sqlForms().quoteIdentifier(column.label, session.metaData.reservedWordSet());
    }
}
