package nl.dalmerik.vorn.dialect;

import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.sql.ResultSetMetaData;

/**
 * The labels of a SQLite result's columns, as its driver answers getColumnLabel for each, in one read: the
 * driver keeps them all in a public array once the statement has run (the one getColumnCount counts), where
 * each getColumnLabel asks the library again and makes a buffer and a text of its answer. Left to
 * getColumnLabel where the array is not there (another driver version).
 */
final class SQLiteColumnNames {
    private static final String RESULT_SET_CLASS = "org.sqlite.core.CoreResultSet";
    // The driver's array of column names, once found; null while it is not (or the driver has none).
    private static volatile Field names;

    private SQLiteColumnNames() {}

    /** Finds the driver's array of column names, once per process. */
    static void prepare(ClassLoader driverLoader) {
        if (names != null)
            return;
        try {
            Field field = Class.forName(RESULT_SET_CLASS, false, driverLoader).getField("colsMeta");
            if (field.getType() == String[].class && !Modifier.isStatic(field.getModifiers()))
                names = field;
        } catch (ClassNotFoundException | NoSuchFieldException | LinkageError | RuntimeException e) {
            // another driver version: getColumnLabel answers
        }
    }

    /** The labels of the result's columns; null when they are for getColumnLabel to say. */
    static String[] read(ResultSetMetaData metaData, int count) {
        Field field = names;
        if (field == null || !field.getDeclaringClass().isInstance(metaData))
            return null;
        try {
            String[] labels = (String[]) field.get(metaData);
            return labels != null && labels.length == count ? labels.clone() : null;
        } catch (IllegalAccessException | RuntimeException e) {
            return null;
        }
    }
}
