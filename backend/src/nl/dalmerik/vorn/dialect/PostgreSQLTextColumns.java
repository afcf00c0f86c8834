package nl.dalmerik.vorn.dialect;

import java.lang.invoke.MethodType;
import java.sql.ResultSet;

/**
 * Whether a result's column arrives as text, which is what getBytes then answers: the text's bytes as the
 * server sent them, where a column in binary form answers its binary value. Asked of the driver's own
 * reading (not public: reached through DriverMethods); where that is not there, no column counts as text.
 */
final class PostgreSQLTextColumns {
    private static final String RESULT_SET_CLASS = "org.postgresql.jdbc.PgResultSet";
    // The driver's reading and the class it belongs to, once prepared; null while it is not (or the driver
    // has no such reading).
    private static volatile Reader reader;

    /** The driver's reading of whether a column (1-based) of the result arrives in binary form. */
    public interface BinaryReading {
        boolean isBinary(Object rows, int column);
    }

    private record Reader(Class<?> owner, BinaryReading binary) {}

    private PostgreSQLTextColumns() {}

    /** Finds the driver's reading, once per process. */
    static void prepare(ClassLoader driverLoader) {
        if (reader != null)
            return;
        Class<?> owner = DriverMethods.driverClass(RESULT_SET_CLASS, driverLoader);
        if (owner == null)
            return; // another driver version: every cell is read with getString
        BinaryReading binary = DriverMethods.implement(BinaryReading.class, "isBinary", owner, "isBinary",
                                                       MethodType.methodType(boolean.class, int.class));
        if (binary != null)
            reader = new Reader(owner, binary);
    }

    /** Whether the result's column (1-based) arrives as text. */
    static boolean text(ResultSet rows, int index) {
        Reader prepared = reader;
        return prepared != null && prepared.owner().isInstance(rows) && !prepared.binary().isBinary(rows, index);
    }
}
