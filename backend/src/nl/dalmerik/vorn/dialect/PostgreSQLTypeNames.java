package nl.dalmerik.vorn.dialect;

import java.lang.reflect.Method;
import java.sql.ResultSetMetaData;

/**
 * The type names of a result's columns as PostgreSQL names the types ("int8", "numeric"), from the type each
 * column arrives with. pgjdbc's getColumnTypeName first asks the server whether the column numbers itself (to
 * call an int8 "bigserial"): a catalogue query and a round trip before the first row of every result from a
 * table not asked about before, which the rows themselves never need. The driver's own lookup by type is
 * reached by reflection, as the driver is loaded at run time and not compiled against.
 */
final class PostgreSQLTypeNames {
    /** The driver's lookup of a column's type name; null where this driver has none. */
    private static volatile Method lookup;
    private static volatile boolean lookedFor;

    private PostgreSQLTypeNames() {}

    /** The column's (1-based) type name; null when the driver's lookup cannot be reached. */
    static String of(ResultSetMetaData metaData, int index) {
        Method method = lookupIn(metaData.getClass());
        if (method == null)
            return null;
        try {
            Object name = method.invoke(metaData, index);
            return name instanceof String ? (String) name : null;
        } catch (ReflectiveOperationException | RuntimeException e) {
            return null;
        }
    }

    private static Method lookupIn(Class<?> metaDataClass) {
        if (lookedFor)
            return lookup;
        Method found = null;
        for (Class<?> type = metaDataClass; type != null && found == null; type = type.getSuperclass()) {
            try {
                found = type.getDeclaredMethod("getPGType", int.class);
                found.setAccessible(true);
            } catch (NoSuchMethodException | RuntimeException e) {
                found = null;
            }
        }
        lookup = found;
        lookedFor = true;
        return found;
    }
}
