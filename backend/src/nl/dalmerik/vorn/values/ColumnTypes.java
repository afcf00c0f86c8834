package nl.dalmerik.vorn.values;

import java.sql.ResultSetMetaData;
import java.sql.SQLException;

/**
 * How a type of database describes a result's columns: the type each is declared with and the kind of
 * values it holds. The dialects answer it; a column's description needs no more of them.
 */
public interface ColumnTypes {
    /** The labels of a result's columns, in order, as the driver gives them (null for one it has none of). */
    default String[] labels(ResultSetMetaData metaData, int count) throws SQLException {
        String[] labels = new String[count];
        for (int i = 0; i < count; i++)
            labels[i] = metaData.getColumnLabel(i + 1);
        return labels;
    }

    /** A result column's type name, precision and scale, as the driver describes them. */
    DeclaredType declaredType(ResultSetMetaData metaData, int index) throws SQLException;

    /**
     * Whether kindOf needs the column's JDBC type; a dialect whose kinds follow the type's name alone spares
     * the driver working it out for every column of every result.
     */
    boolean kindNeedsJdbcType();

    /** The kind of values a column holds, by its JDBC type and the database's own type name. */
    ValueKind kindOf(int jdbcType, String typeName, int precision);

    /**
     * Whether an emptied cell of a column of the kind and declared type (ResultColumn.declaredType) keeps the
     * empty text as its value: its type holds text. A cell of any other type holds no value once emptied,
     * and is written as NULL.
     */
    boolean keepsEmptyText(ValueKind kind, String typeName);
}
