package nl.dalmerik.vorn.dialect;

import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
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
 * still interpreted) several times what the value's bytes in an array cost: text is read with getBytes and
 * decoded as the driver decodes it (UTF-8). Which class a value has is asked of the driver's own reading of
 * it (not public: reached by a method handle); where that is not there, getObject tells, as it always did.
 */
final class SQLiteCells {
    // SQLite's codes of the storage classes.
    private static final int INTEGER = 1;
    private static final int FLOAT = 2;
    private static final int TEXT = 3;
    private static final int BLOB = 4;
    private static final int NULL = 5;
    private static final String RESULT_SET_CLASS = "org.sqlite.jdbc3.JDBC3ResultSet";
    private static final MethodType READING = MethodType.methodType(int.class, ResultSet.class, int.class);
    // The driver's reading of a value's storage class and the class it belongs to, once prepared; null while
    // it is not (or the driver has none).
    private static volatile Reader reader;

    private static final class Reader {
        final Class<?> owner;
        final MethodHandle storageClass;

        Reader(Class<?> owner, MethodHandle storageClass) {
            this.owner = owner;
            this.storageClass = storageClass;
        }
    }

    private SQLiteCells() {}

    /** Looks up the driver's reading of a storage class, once per process. */
    static void prepare(ClassLoader driverLoader) {
        if (reader != null)
            return;
        try {
            Class<?> owner = Class.forName(RESULT_SET_CLASS, false, driverLoader);
            MethodHandle storageClass =
                MethodHandles.privateLookupIn(owner, MethodHandles.lookup())
                    .findVirtual(owner, "safeGetColumnType", MethodType.methodType(int.class, int.class))
                    .asType(READING);
            reader = new Reader(owner, storageClass);
        } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
            // another driver version: getObject tells
        }
    }

    /**
     * The cell (1-based) as the native side shows it: the text of a whole number or of text, the shortest
     * plain text of a double, a wrapper for a blob (and for NULL in a binary column), null for NULL.
     */
    static Object value(ResultSet rows, int index, ValueKind kind) throws SQLException {
        switch (storageClass(rows, index)) {
        case INTEGER:
            return Long.toString(rows.getLong(index));
        case FLOAT:
            return ValueReader.plainDouble(rows.getDouble(index));
        case TEXT:
            return text(rows, index);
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
    static String databaseText(ResultSet rows, int index) throws SQLException {
        return storageClass(rows, index) == TEXT ? text(rows, index) : rows.getString(index);
    }

    /** The storage class of the cell's value; 0 when the driver cannot say it here. */
    private static int storageClass(ResultSet rows, int index) throws SQLException {
        Reader prepared = reader;
        if (prepared == null || !prepared.owner.isInstance(rows))
            return 0;
        try {
            return (int) prepared.storageClass.invokeExact(rows, index - 1);
        } catch (SQLException | RuntimeException | Error e) {
            throw e;
        } catch (Throwable e) {
            throw new SQLException(e);
        }
    }

    /** A text value: its bytes, decoded as the driver's getString decodes them. */
    private static String text(ResultSet rows, int index) throws SQLException {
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
            return ValueReader.plainDouble(((Number) value).doubleValue());
        return value.toString();
    }
}
