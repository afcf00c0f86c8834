package nl.dalmerik.vorn.browse;

import java.util.List;
import java.util.Vector;

/**
 * An element whose rows the browser loaded, with the filter and sort they were read with, and the result
 * (of the root's kind R) these rows are: the element is shown only while the root shows that result.
 */
public final class LoadedElement<R> {
    public final String schema;
    public final String type;
    public final String name;
    public final String filter;
    public final List<ColumnSort> sort;
    public final List<String> quickFilterColumns;
    public final List<String> quickFilterOperators;
    public final List<Object> quickFilterValues;
    /** Null for an element shown without rows (stored code, a definition). */
    public final R result;

    public LoadedElement(String schema, String type, String name, String filter, List<ColumnSort> sort,
                         List<String> quickFilterColumns, List<String> quickFilterOperators,
                         List<Object> quickFilterValues, R result) {
        this.schema = schema;
        this.type = type;
        this.name = name;
        this.filter = filter;
        this.sort = sort;
        this.quickFilterColumns = quickFilterColumns;
        this.quickFilterOperators = quickFilterOperators;
        this.quickFilterValues = quickFilterValues;
        this.result = result;
    }

    /** The same element read again into another result. */
    public LoadedElement<R> showing(R again) {
        return new LoadedElement<>(schema, type, name, filter, sort, quickFilterColumns, quickFilterOperators,
                                   quickFilterValues, again);
    }

    /** The same element with other conditions and sort, read into no result yet. */
    LoadedElement<R> withConditions(List<String> columns, List<String> operators, List<?> values,
                                    List<ColumnSort> otherSort) {
        return new LoadedElement<>(schema, type, name, filter, otherSort, columns, operators,
                                   values == null ? null : List.copyOf(values), null);
    }

    /** What names the element among others of its connection. */
    public static String key(String schema, String type, String name) {
        return schema + "\n" + type + "\n" + name;
    }

    public static <T> Vector<T> vector(List<T> list) {
        return list == null ? null : new Vector<>(list);
    }
}
