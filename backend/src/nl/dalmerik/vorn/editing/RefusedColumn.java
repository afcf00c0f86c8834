package nl.dalmerik.vorn.editing;

import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.Locale;
import java.util.Map;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EditedValue;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;

/**
 * Which changed column of a row the database refused to write, for the grid to mark: for a value its type
 * cannot take, where the database can be asked, the one whose value it refuses as a value of its column,
 * asked value by value as the write bound it; else the one its message names, where it names exactly one of
 * them (a CHECK or NOT NULL constraint, a value too long or of another type in words that name its
 * column); else the one typed into last.
 */
final class RefusedColumn {
    /** The SQLSTATE class of a value the database cannot take (invalid text, out of range, ...). */
    private static final String DATA_EXCEPTION = "22";

    private final Session session;
    private final String table;
    private final ResultColumn[] columns;
    private final TimestampFormat format;

    RefusedColumn(Session session, String table, ResultColumn[] columns, TimestampFormat format) {
        this.session = session;
        this.table = table;
        this.columns = columns;
        this.format = format;
    }

    /** The column (0-based) of the changes the failure refused; lastChanged where none can be told. */
    int of(Exception failure, Map<Integer, String> changes, int lastChanged) {
        // Asked first: the words of such a refusal may quote a typed value that is another column's name.
        if (changes.size() > 1 && failure instanceof SQLException && isDataException((SQLException) failure)) {
            for (Map.Entry<Integer, String> change : changes.entrySet()) {
                if (refuses(change.getKey(), change.getValue()))
                    return change.getKey();
            }
        }
        int named = named(failure.getMessage(), changes);
        return named >= 0 ? named : lastChanged;
    }

    /** The changed column the message names, where it names exactly one of them; else -1. */
    private int named(String message, Map<Integer, String> changes) {
        String text = message == null ? "" : message.toLowerCase(Locale.ROOT);
        int named = -1;
        for (int index : changes.keySet()) {
            if (!mentions(text, columns[index].label.toLowerCase(Locale.ROOT)))
                continue;
            if (named >= 0)
                return -1;
            named = index;
        }
        return named;
    }

    /** Whether the name stands in the text apart from letters and digits (a constraint's name parts it with _). */
    private static boolean mentions(String text, String name) {
        if (name.isEmpty())
            return false;
        for (int at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
            int end = at + name.length();
            if ((at == 0 || !Character.isLetterOrDigit(text.charAt(at - 1)))
                && (end == text.length() || !Character.isLetterOrDigit(text.charAt(end))))
                return true;
        }
        return false;
    }

    private static boolean isDataException(SQLException failure) {
        for (SQLException e = failure; e != null; e = e.getNextException()) {
            String state = e.getSQLState();
            if (state != null && state.startsWith(DATA_EXCEPTION))
                return true;
        }
        return false;
    }

    /**
     * Whether the database refuses the typed value as a value of the column (TypedValues.readAsColumnType),
     * asked on its own (behind a savepoint in an open transaction); false where it takes it, or cannot be
     * asked.
     */
    private boolean refuses(int index, String typed) {
        if (typed == null)
            return false;
        ResultColumn column = columns[index];
        try {
            return session.changes().change(connection -> {
                String query = session.dialect.transfers().typedValues().readAsColumnType(connection, table, column.label);
                if (query == null)
                    return false;
                try (PreparedStatement statement = connection.prepareStatement(query)) {
                    EditedValue.bind(statement, 1, column, typed, format, session.dialect, null);
                    try (ResultSet answer = statement.executeQuery()) {
                        return answer.next() && !answer.getBoolean(1);
                    }
                }
            }, false);
        } catch (SQLException e) {
            return isDataException(e);
        } catch (BackendException | EditedValue.Refused | RuntimeException e) {
            return false;
        }
    }
}
