package nl.dalmerik.vorn.dialect;

import java.lang.invoke.MethodType;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.util.Locale;
import nl.dalmerik.vorn.values.DeclaredType;

/**
 * A SQLite result column's type name, precision and scale, taken from its declared type as the driver takes
 * them. The driver reads the declared type anew for each of the three and matches a regular expression over
 * it, which a young process (its code still interpreted) pays for with a good share of a small query's time.
 * Here the declared type is read once, through the driver's own reading of it (not public: reached through
 * DriverMethods, and left to the driver's public answers when it is not there), and scanned by hand.
 */
final class SQLiteDeclaredTypes {
    /** The driver's result set, which reads a column's declared type in a private method. */
    private static final String RESULT_SET_CLASS = "org.sqlite.jdbc3.JDBC3ResultSet";
    // The driver's reading of a declared type and the class it belongs to, once prepared; null while it is not
    // (or the driver has none).
    private static volatile Reader reader;

    /** The driver's reading of a column's declared type (1-based column); null for a column without one. */
    public interface DeclaredTypeReading {
        String declaredType(Object metaData, int column) throws SQLException;
    }

    private static final class Reader {
        final Class<?> owner;
        final DeclaredTypeReading reading;

        Reader(Class<?> owner, DeclaredTypeReading reading) {
            this.owner = owner;
            this.reading = reading;
        }
    }

    private SQLiteDeclaredTypes() {}

    /** Finds the driver's reading of a declared type, once per process. */
    static void prepare(ClassLoader driverLoader) {
        if (reader != null)
            return;
        Class<?> owner = DriverMethods.driverClass(RESULT_SET_CLASS, driverLoader);
        if (owner == null)
            return; // another driver version: the driver answers itself
        DeclaredTypeReading reading = DriverMethods.implement(
            DeclaredTypeReading.class, "declaredType", owner, "getColumnDeclType",
            MethodType.methodType(String.class, int.class));
        if (reading != null)
            reader = new Reader(owner, reading);
    }

    /**
     * The column's type as the driver describes it; null when it is for the driver to say: its declared type
     * cannot be read here, or the column has none (an expression's type follows its first value).
     */
    static DeclaredType read(ResultSetMetaData metaData, int index) throws SQLException {
        Reader prepared = reader;
        if (prepared == null || !prepared.owner.isInstance(metaData))
            return null;
        String declared = prepared.reading.declaredType(metaData, index);
        if (declared == null)
            // A table's column declared without a type (which the driver calls NUMERIC) takes any value.
            return metaData.getTableName(index).isEmpty() ? null : new DeclaredType("", 0, 0);
        return of(declared);
    }

    /**
     * The type name is the text before the first parenthesis in upper case; precision and scale are the whole
     * numbers before and after the comma in the first parentheses closed on the line they open on (as the
     * driver's expression finds them), 0 where there are none or they are no whole numbers.
     */
    static DeclaredType of(String declared) {
        int open = declared.indexOf('(');
        String typeName = (open < 0 ? declared : declared.substring(0, open)).toUpperCase(Locale.ENGLISH);
        String sizes = sizes(declared, open);
        if (sizes == null)
            return new DeclaredType(typeName, 0, 0);
        String[] parts = sizes.split(",");
        return new DeclaredType(typeName, size(parts, 0), parts.length == 2 ? size(parts, 1) : 0);
    }

    /** The text within the first parentheses closed on the line they open on; null when there are none. */
    private static String sizes(String declared, int firstOpen) {
        for (int open = firstOpen; open >= 0; open = declared.indexOf('(', open + 1)) {
            for (int i = open + 1; i < declared.length(); i++) {
                char c = declared.charAt(i);
                if (c == ')')
                    return declared.substring(open + 1, i);
                if (endsLine(c))
                    break;
            }
        }
        return null;
    }

    /** The characters a regular expression's "." does not match. */
    private static boolean endsLine(char c) {
        return c == '\n' || c == '\r' || c == '\u0085' || c == '\u2028' || c == '\u2029';
    }

    /** The part read as the driver reads it: a whole number, or 0 when it is none (or missing). */
    private static int size(String[] parts, int index) {
        try {
            return Integer.parseInt(parts[index].trim());
        } catch (RuntimeException e) {
            return 0;
        }
    }

}
