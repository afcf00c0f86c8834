package nl.dalmerik.vorn.dialect;

import java.lang.invoke.MethodType;
import java.nio.charset.StandardCharsets;
import java.sql.ResultSet;
import java.sql.SQLException;
import nl.dalmerik.vorn.values.BinaryWrapper;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Reads a SQLite cell by the storage class of its value, which a column does not fix. The driver's getString
 * hands text over in a direct byte buffer made anew for every value, which costs a young process (its code
 * still interpreted) several times what the value's bytes in an array cost: text of a UTF-8 database is read
 * with getBytes and decoded as the driver decodes it. Which class a value has is asked of the driver's own reading of
 * it (not public: reached through DriverMethods); where that is not there, getObject tells, as it always did.
 */
final class SQLiteCells {
    // SQLite's codes of the storage classes.
    private static final int INTEGER = 1;
    private static final int FLOAT = 2;
    private static final int TEXT = 3;
    private static final int BLOB = 4;
    private static final int NULL = 5;
    private static final String RESULT_SET_CLASS = "org.sqlite.jdbc3.JDBC3ResultSet";
    // The driver's readings of a value's storage class and of a double, and the class they belong to, once
    // prepared; null while they are not (or the driver has no reading of a storage class).
    private static volatile Reader reader;

    /** The driver's reading of the storage class of a value in the current row (0-based column). */
    public interface StorageClassReading {
        int storageClass(Object rows, int column) throws SQLException;
    }

    /**
     * The driver's reading of a double in the current row (1-based column), which getDouble calls after asking
     * for the storage class again.
     */
    public interface DoubleReading {
        double doubleValue(Object rows, int column) throws SQLException;
    }

    private static final class Reader {
        final Class<?> owner;
        final StorageClassReading storageClass;
        // Null where the driver has none: getDouble reads the double.
        final DoubleReading doubleValue;

        Reader(Class<?> owner, StorageClassReading storageClass, DoubleReading doubleValue) {
            this.owner = owner;
            this.storageClass = storageClass;
            this.doubleValue = doubleValue;
        }
    }

    private SQLiteCells() {}

    /** Finds the driver's readings, once per process. */
    static void prepare(ClassLoader driverLoader) {
        if (reader != null)
            return;
        Class<?> owner = DriverMethods.driverClass(RESULT_SET_CLASS, driverLoader);
        if (owner == null)
            return; // another driver version: getObject tells
        StorageClassReading storageClass = DriverMethods.implement(
            StorageClassReading.class, "storageClass", owner, "safeGetColumnType",
            MethodType.methodType(int.class, int.class));
        DoubleReading doubleValue = DriverMethods.implement(
            DoubleReading.class, "doubleValue", owner, "safeGetDoubleCol",
            MethodType.methodType(double.class, int.class));
        if (storageClass != null)
            reader = new Reader(owner, storageClass, doubleValue);
    }

    /**
     * The cell (1-based) as the native side shows it: the text of a whole number or of text, the shortest
     * exact text of a double (ValueReader.shownDouble), a wrapper for a blob (and for NULL in a binary column), null for NULL.
     */
    static Object value(ResultSet rows, int index, ValueKind kind, boolean utf8) throws SQLException {
        switch (storageClass(rows, index)) {
        case INTEGER:
            return Long.toString(rows.getLong(index));
        case FLOAT:
            return ValueReader.shownDouble(doubleValue(rows, index));
        case TEXT:
            return text(rows, index, utf8);
        case BLOB:
            return BinaryWrapper.of(rows.getBytes(index));
        case NULL:
            return kind == ValueKind.BINARY ? new BinaryWrapper(true) : null;
        default:
            return fromObject(rows.getObject(index), kind);
        }
    }

    /**
     * The cell as the database writes it as text (getString's answer): a date or time is shown from that.
     * Only a text value is read otherwise: SQLite writes each other class in its own way.
     */
    static String databaseText(ResultSet rows, int index, boolean utf8) throws SQLException {
        return storageClass(rows, index) == TEXT ? text(rows, index, utf8) : rows.getString(index);
    }

    /** The storage class of the cell's value; 0 when the driver cannot say it here. */
    private static int storageClass(ResultSet rows, int index) throws SQLException {
        Reader prepared = reader;
        if (prepared == null || !prepared.owner.isInstance(rows))
            return 0;
        return prepared.storageClass.storageClass(rows, index - 1);
    }

    /** A value of storage class FLOAT (which only the driver's reading of the class tells). */
    private static double doubleValue(ResultSet rows, int index) throws SQLException {
        DoubleReading reading = reader.doubleValue;
        return reading != null ? reading.doubleValue(rows, index) : rows.getDouble(index);
    }

    /**
     * A text value: its bytes, decoded as the driver's getString decodes them, where they are UTF-8 (see
     * SQLiteTextEncoding); getString's answer where they are not.
     */
    private static String text(ResultSet rows, int index, boolean utf8) throws SQLException {
        if (!utf8)
            return rows.getString(index);
        byte[] bytes = rows.getBytes(index);
        return bytes == null ? null : new String(bytes, StandardCharsets.UTF_8);
    }

    /** The value as getObject reads it. */
    private static Object fromObject(Object value, ValueKind kind) throws SQLException {
        if (value == null)
            return kind == ValueKind.BINARY ? new BinaryWrapper(true) : null;
        if (value instanceof byte[])
            return BinaryWrapper.of(value);
        if (value instanceof Double || value instanceof Float)
            return ValueReader.shownDouble(((Number) value).doubleValue());
        return value.toString();
    }
}
