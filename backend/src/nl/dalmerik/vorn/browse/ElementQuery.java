package nl.dalmerik.vorn.browse;

import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.function.Supplier;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The statement that reads the rows of a table or view, with its conditions and sort. Names are quoted by
 * the dialect and values bound as parameters (see FilterConditions); the conditions are also kept as text,
 * with the values as literals, to show the user what filters the rows.
 */
public final class ElementQuery {
    /** The quick-filter column whose value is an SQL condition of the user's own. */
    public static final String CUSTOM_FILTER = FilterConditions.CUSTOM_FILTER;

    private final Dialect dialect;
    private final Set<String> reservedWords;
    // Made for the first condition: an unfiltered load needs none, and making one reads the user's date
    // pattern into java.time's formatters, milliseconds before a young process's first rows.
    private final Supplier<FilterConditions> filtersMaker;
    private FilterConditions filters;
    private final String table;
    private final List<String> conditions = new ArrayList<>();
    private final List<String> shownConditions = new ArrayList<>();
    private final List<Object> parameters = new ArrayList<>();
    private final List<String> order = new ArrayList<>();

    public ElementQuery(Dialect dialect, Set<String> reservedWords, Supplier<FilterConditions> filters, String schema,
                 String name) {
        this.dialect = dialect;
        this.reservedWords = reservedWords;
        this.filtersMaker = filters;
        this.table = dialect.sqlForms().qualifiedName(schema, name, reservedWords);
    }

    /**
     * The column equals the value, is one of a vector of values, or, for null (or an empty vector), is null;
     * negated when asked.
     */
    public void whereColumn(String column, Object values, boolean negate) throws BackendException {
        add(filters().equalsOrIn(column, values, negate));
    }

    /** One quick-filter condition: a column, an operator and a value; an empty value asks nothing. */
    public void quickFilter(String column, String operator, Object value) throws BackendException {
        add(filters().quick(column, operator, value));
    }

    public void orderBy(ColumnSort sort) throws BackendException {
        if (sort.name() == null || sort.name().isEmpty())
            throw new BackendException("A filter or sort needs a column name.");
        order.add(dialect.sqlForms().quoteIdentifier(sort.name(), reservedWords) + " " + sort.direction());
    }

    private FilterConditions filters() {
        if (filters == null)
            filters = filtersMaker.get();
        return filters;
    }

    private void add(FilterConditions.Condition condition) {
        if (condition == null)
            return;
        conditions.add(condition.sql);
        parameters.addAll(condition.parameters);
        shownConditions.add(condition.text);
    }

    public String sql() {
        StringBuilder sql = new StringBuilder("SELECT * FROM ").append(table);
        if (!conditions.isEmpty())
            sql.append(" WHERE ").append(String.join(" AND ", conditions));
        if (!order.isEmpty())
            sql.append(" ORDER BY ").append(String.join(", ", order));
        return sql.toString();
    }

    public List<Object> parameters() {
        return parameters;
    }

    public boolean bindsValues() {
        return !parameters.isEmpty();
    }

    /** The conditions as the user reads them; null when none. */
    public String shownFilter() {
        return conditions.isEmpty() ? null : String.join(" AND ", shownConditions);
    }

    public boolean filteredOrSorted() {
        return !conditions.isEmpty() || !order.isEmpty();
    }
}
