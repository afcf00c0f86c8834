package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Random;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.values.DeclaredType;

/**
 * A SQLite column's type name, precision and scale read by hand from its declared type must be what the
 * driver answers: on real columns of many declared types (through the driver itself), and on any text,
 * held to the driver's own expressions.
 */
public final class SQLiteDeclaredTypesTest {
    private static final List<String> failures = new ArrayList<>();

    /** Declared types SQLite takes in a table's definition, awkward ones among them. */
    private static final String[] DECLARED = {
        "INTEGER", "integer", "Text", "REAL", "BLOB", "NUMERIC", "BOOLEAN", "DATETIME", "timestamp", "DATE",
        "VARCHAR(10)", "VARCHAR ( 10 )", "varchar(255)", "CHAR(1)", "DECIMAL(10, 2)", "DECIMAL(10,2)",
        "decimal( 10 , 2 )", "NUMERIC(1.5)", "NUMERIC(0x10)", "NUMERIC(-3)", "NUMERIC(+7, -2)",
        "NUMERIC(2147483647)", "NUMERIC(2147483648)", "NUMERIC(99999999999999999999)", "NUMERIC(1e3)",
        "NUMERIC(10, 0x2)", "NUMERIC(1.5, 2)", "INT UNSIGNED", "BIGINT UNSIGNED", "UNSIGNED BIG INT",
        "DOUBLE PRECISION", "LONG VARCHAR(20)", "NATIVE CHARACTER(70)", "\"quoted\"", "\"quoted type\"(5)",
        "\"a(b\"", "\"a(b\"(7)", "\"x)y\"(4, 1)", "'single'(3)", "[bracketed](6)", "`back`(8)",
        "VARCHAR(\n10)", "VARCHAR(10\n)", "DECIMAL(10,\n2)", "VARCHAR /* c */ (12)", "VARCHAR(/* c */ 12)",
        "DECIMAL(10, 2 /* (3) */)", "VARCHAR(--c\n12)", "typé(3)", "ЧИСЛО(4, 2)", "\"😀\"(2)", "VARCHAR(2) -- 😀\n",
    };

    /** Texts beyond what SQLite's grammar takes, held to the driver's expressions. */
    private static final String[] TEXTS = {
        "", "(", ")", "()", "(,)", "(,,)", "(1,)", "(,2)", "(1,2,)", "(1,2,3)", "( 1 , 2 )", "A((5))",
        "A(5))", "A((5)", "A(\n5)(6)", "A(5\r)(7,8)", "A(\u20285)(9)", "A(\u0085)(1)", "A(\u2029", "a(b)c(d)",
        "A(\t3\t,\t4\t)", "A(٣)", "A(3 4)", "A(-0)", "A(+)", "A(-2147483648)", "A(2147483648, 1)", "ß(1)",
        "\nINT(5)", "int\n(5)", "ǆ(3)", "A(1,2)\nB(3,4)", "A\r\n(1,2)",
    };

    public static void main(String[] args) throws SQLException {
        againstTheDriver();
        againstTheDriversExpressions();
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "every declared type read as the driver reads it"
                                              : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void againstTheDriver() throws SQLException {
        Dialect dialect = Dialects.forType("SQLite");
        try (Connection connection = DriverManager.getConnection("jdbc:sqlite::memory:");
             Statement statement = connection.createStatement()) {
            dialect.connector().prepareConnection(connection, null);
            for (String declared : DECLARED) {
                statement.execute("DROP TABLE IF EXISTS t");
                statement.execute("CREATE TABLE t (c " + declared + ", e)");
                statement.execute("INSERT INTO t VALUES ('x', 1)");
                // The column as declared, one without a type, and expressions (which have none). The driver
                // names a type for the typeless column from its value; the column takes any value, and reads
                // as having no type.
                try (ResultSet rows = statement.executeQuery(
                         "SELECT c, e, c || 'x', CAST(c AS NUMERIC(4, 1)), 1.5 FROM t")) {
                    ResultSetMetaData metaData = rows.getMetaData();
                    if (SQLiteDeclaredTypes.read(metaData, 1) == null)
                        failures.add(declared + ": not read by hand");
                    for (int index = 1; index <= metaData.getColumnCount(); index++)
                        expect(declared + ", column " + index, dialect.transfers().declaredType(metaData, index),
                               index == 2 ? new DeclaredType("", 0, 0) : driversType(metaData, index));
                }
            }
            // A second schema (an attached database) and a view over it declare their columns alike.
            statement.execute("ATTACH DATABASE ':memory:' AS other");
            statement.execute("CREATE TABLE other.u (d DECIMAL(12, 4), v VARCHAR ( 7 ))");
            statement.execute("CREATE TEMP VIEW w AS SELECT d AS wd, v AS wv FROM other.u");
            statement.execute("INSERT INTO other.u VALUES (1.5, 'x')");
            try (ResultSet rows = statement.executeQuery("SELECT u.d, u.v, w.wd, w.wv FROM other.u u, w")) {
                ResultSetMetaData metaData = rows.getMetaData();
                for (int index = 1; index <= metaData.getColumnCount(); index++) {
                    if (SQLiteDeclaredTypes.read(metaData, index) == null)
                        failures.add("attached, column " + index + ": not read by hand");
                    expect("attached, column " + index, dialect.transfers().declaredType(metaData, index),
                           driversType(metaData, index));
                }
            }
        }
    }

    private static void againstTheDriversExpressions() {
        for (String text : TEXTS)
            expect(printable(text), SQLiteDeclaredTypes.of(text), expressionsType(text));
        for (String declared : DECLARED)
            expect(printable(declared), SQLiteDeclaredTypes.of(declared), expressionsType(declared));
        // Texts of the characters that matter, in any order.
        String alphabet = "(),(), 09-+x.\n\r\u2028\u0085 \tAz";
        Random random = new Random(20261213);
        for (int round = 0; round < 20000; round++) {
            StringBuilder text = new StringBuilder();
            for (int length = random.nextInt(12); length > 0; length--)
                text.append(alphabet.charAt(random.nextInt(alphabet.length())));
            expect(printable(text.toString()), SQLiteDeclaredTypes.of(text.toString()),
                   expressionsType(text.toString()));
        }
    }

    /** What the driver answers, a size it cannot read counting as 0. */
    private static DeclaredType driversType(ResultSetMetaData metaData, int index) throws SQLException {
        return new DeclaredType(metaData.getColumnTypeName(index), size(() -> metaData.getPrecision(index)),
                                size(() -> metaData.getScale(index)));
    }

    private static final Pattern TYPE_NAME = Pattern.compile("([^\\(]*)");
    private static final Pattern SIZES = Pattern.compile(".*?\\((.*?)\\)");

    /** The driver's reading of a declared type, written out with its expressions. */
    private static DeclaredType expressionsType(String declared) {
        Matcher name = TYPE_NAME.matcher(declared);
        name.find();
        Matcher sizes = SIZES.matcher(declared);
        boolean found = sizes.find();
        return new DeclaredType(name.group(1).toUpperCase(Locale.ENGLISH),
                                size(() -> found ? Integer.parseInt(sizes.group(1).split(",")[0].trim()) : 0),
                                size(() -> {
                                    String[] parts = found ? sizes.group(1).split(",") : new String[0];
                                    return parts.length == 2 ? Integer.parseInt(parts[1].trim()) : 0;
                                }));
    }

    private interface Size {
        int read() throws SQLException;
    }

    private static int size(Size size) {
        try {
            return size.read();
        } catch (RuntimeException | SQLException e) {
            return 0;
        }
    }

    private static void expect(String what, DeclaredType actual, DeclaredType expected) {
        if (!actual.typeName.equals(expected.typeName) || actual.precision != expected.precision
            || actual.scale != expected.scale)
            failures.add(what + ": " + shown(actual) + " instead of " + shown(expected));
    }

    private static String shown(DeclaredType type) {
        return printable(type.typeName) + " (" + type.precision + ", " + type.scale + ")";
    }

    private static String printable(String text) {
        return "\"" + text.replace("\n", "\\n").replace("\r", "\\r") + "\"";
    }
}
