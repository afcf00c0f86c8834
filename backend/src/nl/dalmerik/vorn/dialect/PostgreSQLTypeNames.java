package nl.dalmerik.vorn.dialect;

import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.sql.ResultSetMetaData;

/**
 * The type names of a result's columns as PostgreSQL names the types ("int8", "numeric"), from the type each
 * column arrives with. pgjdbc's getColumnTypeName first asks the server whether the column numbers itself (to
 * call an int8 "bigserial"): a catalogue query and a round trip before the first row of every result from a
 * table not asked about before, which the rows themselves never need. The driver's own lookup by type is
 * reached through a method handle, as the driver is loaded at run time and not compiled against; it is
 * prepared with the connection, since it is asked for every column of every result: called reflectively,
 * the VM would stop after some calls to generate code for it, in the middle of one of the user's first
 * queries.
 */
final class PostgreSQLTypeNames {
    private static final String META_DATA_CLASS = "org.postgresql.jdbc.PgResultSetMetaData";
    private static final MethodType LOOKUP = MethodType.methodType(String.class, ResultSetMetaData.class, int.class);
    // The driver's lookup and the class it belongs to, once prepared; null while it is not (or the driver has
    // none).
    private static volatile Lookup lookup;

    private record Lookup(Class<?> owner, MethodHandle typeName) {}

    private PostgreSQLTypeNames() {}

    /** Finds the driver's lookup of a column's type name, once per process, and calls it once. */
    static void prepare(ClassLoader driverLoader) {
        if (lookup != null)
            return;
        Class<?> owner;
        MethodHandle typeName;
        try {
            owner = Class.forName(META_DATA_CLASS, false, driverLoader);
            typeName = MethodHandles.privateLookupIn(owner, MethodHandles.lookup())
                           .findVirtual(owner, "getPGType", MethodType.methodType(String.class, int.class))
                           .asType(LOOKUP);
        } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
            return; // another driver version: the driver names the types itself
        }
        // The first call generates the code that makes the call: work for the connection, not the first query.
        try {
            String none = (String) typeName.invokeExact((ResultSetMetaData) null, 1);
            if (none != null)
                return;
        } catch (NullPointerException e) {
            // as expected without a result
        } catch (Throwable e) {
            return;
        }
        lookup = new Lookup(owner, typeName);
    }

    /** The column's (1-based) type name; null when the driver's lookup cannot be reached. */
    static String of(ResultSetMetaData metaData, int index) {
        Lookup prepared = lookup;
        if (prepared == null || !prepared.owner().isInstance(metaData))
            return null;
        try {
            return (String) prepared.typeName().invokeExact(metaData, index);
        } catch (Error e) {
            throw e;
        } catch (Throwable e) {
            return null;
        }
    }
}
