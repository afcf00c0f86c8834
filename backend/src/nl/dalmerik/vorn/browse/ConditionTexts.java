package nl.dalmerik.vorn.browse;

import java.util.HashMap;
import java.util.Map;
import java.util.Set;
import java.util.Vector;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.SessionLiterals;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.DateInput;
import nl.dalmerik.vorn.values.ResultColumn;

/**
 * Conditions on a result's columns as SQL text with the values written as literals of the session they run
 * in, for cells dragged into the editor and for the filter sheet. A condition that cannot be written (an
 * unknown operator, no column, a value its column's type cannot take) has no text: null.
 */
public final class ConditionTexts {
    private final FilterConditions conditions;

    public ConditionTexts(Dialect dialect, Set<String> reservedWords, ResultColumn[] columns, DateInput dates,
                          SessionLiterals literals) {
        Map<String, ResultColumn> byName = new HashMap<>();
        for (ResultColumn column : columns)
            byName.put(column.name, column);
        this.conditions = new FilterConditions(dialect, reservedWords, byName, dates, literals);
    }

    /** The column compared with the value by a quick filter's operator. */
    public String compared(String column, String operator, String value) {
        return text(() -> conditions.quick(column, operator, value));
    }

    /** Equal to the value, or null for no value; negated when asked. */
    public String equalTo(String column, String value, boolean negative) {
        return text(() -> conditions.equalsOrIn(column, value, negative));
    }

    /** One of the values, or null for none; negated when asked. */
    public String oneOf(String column, Vector<Object> values, boolean negative) {
        return text(() -> conditions.equalsOrIn(column, values == null ? new Vector<>() : values, negative));
    }

    private interface Writer {
        FilterConditions.Condition write() throws BackendException;
    }

    private static String text(Writer writer) {
        try {
            FilterConditions.Condition condition = writer.write();
            return condition == null ? null : condition.text;
        } catch (BackendException | RuntimeException e) {
            return null;
        }
    }
}
