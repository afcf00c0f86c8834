package nl.dalmerik.vorn.dialect;

import java.lang.invoke.MethodType;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;

/**
 * The type names of a result's columns as PostgreSQL names the types ("int8", "numeric"), from the type each
 * column arrives with. pgjdbc's getColumnTypeName first asks the server whether the column numbers itself (to
 * call an int8 "bigserial"): a catalogue query and a round trip before the first row of every result from a
 * table not asked about before, which the rows themselves never need. The driver's own lookup by type is
 * not public: it is reached through DriverMethods, prepared with the connection, since it is asked for every
 * column of every result.
 */
final class PostgreSQLTypeNames {
    private static final String META_DATA_CLASS = "org.postgresql.jdbc.PgResultSetMetaData";
    // The driver's lookup and the class it belongs to, once prepared; null while it is not (or the driver has
    // none).
    private static volatile Lookup lookup;

    /** The driver's lookup of the type name of a column (1-based) of the result's metadata. */
    public interface TypeNameReading {
        String typeName(Object metaData, int column) throws SQLException;
    }

    private record Lookup(Class<?> owner, TypeNameReading typeName) {}

    private PostgreSQLTypeNames() {}

    /** Finds the driver's lookup of a column's type name, once per process. */
    static void prepare(ClassLoader driverLoader) {
        if (lookup != null)
            return;
        Class<?> owner = DriverMethods.driverClass(META_DATA_CLASS, driverLoader);
        if (owner == null)
            return; // another driver version: the driver names the types itself
        TypeNameReading typeName = DriverMethods.implement(TypeNameReading.class, "typeName", owner, "getPGType",
                                                           MethodType.methodType(String.class, int.class));
        if (typeName != null)
            lookup = new Lookup(owner, typeName);
    }

    /** The column's (1-based) type name; null when the driver's lookup cannot be reached or fails. */
    static String of(ResultSetMetaData metaData, int index) {
        Lookup prepared = lookup;
        if (prepared == null || !prepared.owner().isInstance(metaData))
            return null;
        try {
            return prepared.typeName().typeName(metaData, index);
        } catch (SQLException | RuntimeException e) {
            return null; // the driver's own naming tells
        }
    }
}
