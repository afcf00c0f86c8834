import java.io.PrintWriter;
import java.io.StringWriter;
import java.lang.reflect.Constructor;
import java.lang.reflect.Method;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Hashtable;
import java.util.Vector;
import nl.dalmerik.vorn.VornBrowser;
import nl.dalmerik.vorn.VornImporter;
import nl.dalmerik.vorn.VornResultset;
import nl.dalmerik.vorn.VornRoot;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.rows.EncodedRows;
import nl.dalmerik.vorn.session.DriverPreparation;

/**
 * Does the backend's share of a start-up (the classes the program preloads, the driver readied, a root
 * prepared and connected to a SQLite file holding a table, the schema loaded as a connecting document loads it) and of
 * a user's first work there (the table opened from the browser, a statement run, their first rows taken
 * as the grid takes them) once at build time, so that the VM can list the classes these load for the
 * class-data-sharing archive. A first import is trained too: the classes of its rows' way into the table,
 * and the lambdas they spin, would otherwise be read, verified and made while the rows wait. Never part of
 * the program. The classes are read as the native bridge reads a class it meets (its public methods and
 * constructors), which loads every class their signatures name. Arguments: a scratch SQLite file and a scratch
 * support folder. Fails when the backend reports an error: a run that loads nothing would leave the
 * archive empty.
 */
public final class SharedArchiveTraining {
    /** Rows of a result larger than its first portion, so that the rest is read ahead. */
    private static final int MANY_ROWS = 1500;
    /**
     * Classes that a first import and a first table load on a database server, which the training has none of:
     * PostgreSQL's COPY and MariaDB's LOAD DATA writers with the text they stream, and the drivers' classes
     * those and a table's first rows load after the connection is made. Read by name, never initialised;
     * one a driver version lacks is passed over.
     */
    private static final String[] SERVED_CLASSES = {
        "nl.dalmerik.vorn.dialect.CopyImportWriter",
        "nl.dalmerik.vorn.dialect.CopyImportWriter$CsvRows",
        "nl.dalmerik.vorn.dialect.CopyFlow",
        "nl.dalmerik.vorn.dialect.LoadDataImportWriter",
        "nl.dalmerik.vorn.dialect.LoadDataImportWriter$Load",
        "nl.dalmerik.vorn.dialect.LoadDataImportWriter$TabRows",
        "nl.dalmerik.vorn.dialect.LoadDataImportWriter$PacketSizedReads",
        "nl.dalmerik.vorn.transfer.ImportBatches$FlowWrite",
        "nl.dalmerik.vorn.dialect.MySQLDeclaredTypes",
        "nl.dalmerik.vorn.dialect.MySQLKeyLookup",
        "nl.dalmerik.vorn.dialect.PostgreSQLKeyLookup",
        "nl.dalmerik.vorn.values.RowTextStream",
        "nl.dalmerik.vorn.values.RowTextStream$Pieces",
        "nl.dalmerik.vorn.values.RowTextStream$RowFormat",
        "nl.dalmerik.vorn.values.RowTextStream$Scratch",
        "nl.dalmerik.vorn.connection.TransactionWork",
        "nl.dalmerik.vorn.identity.DirectMemory$Ahead",
        // A server's numbers and truth values are converted by their kind (the switch's own class), which
        // SQLite's cells never are; MariaDB's decimals pass through these of the JDK.
        "nl.dalmerik.vorn.values.ValueReader$1",
        "java.math.MathContext",
        "java.math.BigDecimal$StringBuilderHelper",
        "org.postgresql.jdbc.PgPreparedStatement",
        "org.postgresql.util.ReaderInputStream",
        "org.postgresql.util.StreamWrapper",
        "org.postgresql.util.ByteStreamWriter",
        "org.postgresql.core.ResultHandlerDelegate",
        "org.postgresql.core.v3.QueryExecutorImpl$1",
        "org.postgresql.core.v3.QueryExecutorImpl$3",
        "org.postgresql.jdbc.PgResultSet$CursorResultHandler",
        "org.postgresql.jdbc.PgConnection$TransactionCommandHandler",
        "org.mariadb.jdbc.BasePrepareStatement",
        "org.mariadb.jdbc.ClientSidePreparedStatement",
        "org.mariadb.jdbc.internal.com.send.parameters.ParameterHolder",
        "org.mariadb.jdbc.internal.util.dao.ClientPrepareResult",
        "org.mariadb.jdbc.internal.util.dao.ClientPrepareResult$LexState",
        "org.mariadb.jdbc.internal.com.send.parameters.NullParameter",
        "org.mariadb.jdbc.internal.com.send.parameters.StringParameter",
        "org.mariadb.jdbc.internal.com.send.ComQuery",
        "org.mariadb.jdbc.internal.com.read.dao.CmdInformationMultiple",
        "org.mariadb.jdbc.MariaDbResultSetMetaData",
        "org.mariadb.jdbc.MariaDbResultSetMetaData$1",
        "org.mariadb.jdbc.internal.ColumnType$1",
        "org.mariadb.jdbc.internal.com.read.resultset.ColumnDefinition$1",
    };

    private SharedArchiveTraining() {}

    public static void main(String[] args) throws ClassNotFoundException, SQLException {
        for (Class<?> type : new Class<?>[] {Class.class, System.class, String.class, Integer.class, Hashtable.class,
                                             Vector.class, Boolean.class})
            mirror(type);
        // The bridge's exception reporter finds these as the VM starts, before any root is made.
        for (Class<?> type : new Class<?>[] {StringWriter.class, PrintWriter.class})
            type.getName();
        for (String name : new String[] {"VornBrowser", "session.VornConnectionMetaData", "VornResultset", "VornInfo",
                                         "VornResultsetMetaData", "VornCatalogSchema"})
            mirror(Class.forName("nl.dalmerik.vorn." + name));
        mirror(DriverPreparation.class);
        DriverPreparation.prepare("SQLite");
        try (Connection connection = DriverManager.getConnection("jdbc:sqlite:" + args[0]);
             Statement statement = connection.createStatement()) {
            statement.execute("create table item (id integer primary key, name text, amount real, "
                              + "created timestamp, flag boolean, picture blob)");
            statement.execute("insert into item values (1, 'first', 1.5, '2024-01-01 10:00:00', 1, x'00ff'), "
                              + "(2, NULL, NULL, '2024-02-29 00:00:00.25', 0, NULL)");
            statement.execute("create table imported (id integer primary key, name varchar(40), "
                              + "amount decimal(12, 2), created timestamp, flag integer)");
            statement.execute("create table many (id integer primary key, name text, created timestamp)");
            statement.execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                              + MANY_ROWS + ") insert into many select i, 'row ' || i, "
                              + "datetime('2024-01-01', '+' || i || ' minutes') from n");
        }
        VornRoot root = mirrored(new VornRoot());
        root.initRoot(args[1], "dd-MM-yyyy HH:mm:ss.S", 1, 1, 1, 2000, 0);
        succeeded(root, "initRoot");
        // Auto-commit, and kept alive as the preferences' default has it: the keep-alive is scheduled as the
        // session is made.
        root.startNewConnection("", "", args[0], "", "", "SQLite", "Vorn", 10, 3);
        succeeded(root, "startNewConnection");
        root.localDatabaseFileConnection();
        // The editor reads the connection's facts as the document shows its connection.
        root.connectionInfo();
        VornBrowser browser = mirrored(root.browser());
        String schema = browser.selectedSchema();
        // A connecting document leaves the schema's tables to the background checker, which reads them on
        // a connection of its own; without the checker it reads them itself.
        if (!root.fullyLoadedForSchema(schema)) {
            Vector<Object> schemas = new Vector<>();
            schemas.add(schema);
            root.backgroundCheckValidAndUpdateMetaData("Validating connection info", schemas, true);
        }
        if (!root.fullyLoadedForSchema(schema))
            root.fullyLoadForSchema(schema);
        browser.hasCachedTypesOfSchema(schema);
        Vector<String> types = browser.typesInSchema(schema);
        root.analysisSupported();
        succeeded(root, "typesInSchema " + types);
        browser.selectElement(schema, "TABLE", "item");
        succeeded(root, "selectElement");
        takeFirstRows(root, 2);
        mirrored(root.sqlConnection()).executeQuery("select * from item", null);
        succeeded(root, "executeQuery");
        takeFirstRows(root, 2);
        // The editor asks after each statement how the session reads a backslash in a string literal.
        root.sqlConnection().literalBackslashEscapes();
        // A column without a declared type (a count, an expression) has the driver read its table's name.
        root.sqlConnection().executeQuery("select count(*), max(name) || '' from item", null);
        succeeded(root, "executeQuery of expressions");
        takeFirstRows(root, 1);
        browser.selectElement(schema, "TABLE", "many");
        succeeded(root, "selectElement many");
        takeAllRows(root);
        root.sqlConnection().executeQuery("select * from many", null);
        succeeded(root, "executeQuery many");
        takeAllRows(root);
        root.clearResultset();
        importRows(root);
        readTypedDates();
        root.deInitialize();
        loadServedClasses();
        generateReflectiveCalls();
    }

    private static void loadServedClasses() {
        ClassLoader loader = SharedArchiveTraining.class.getClassLoader();
        for (String name : SERVED_CLASSES) {
            try {
                Class.forName(name, false, loader);
            } catch (ClassNotFoundException e) {
                // Another driver version: its own classes are loaded when it runs.
            }
        }
    }

    /**
     * The drivers are reached by reflection (a bulk load's every part, for one), and the VM makes code of its
     * own for a method called reflectively more than a few times: the classes that make it are loaded then,
     * in the middle of the user's first import.
     */
    private static void generateReflectiveCalls() {
        try {
            Method length = String.class.getMethod("length");
            for (int i = 0; i < 20; i++)
                length.invoke("generated");
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException("A reflective call failed", e);
        }
    }

    /**
     * A statement runs without reading dates in the user's pattern unless it has text parameters; a filter, an
     * edited date or such a parameter then makes the pattern's readers, whose java.time classes are many.
     */
    private static void readTypedDates() {
        if (new TimestampFormat("dd-MM-yyyy HH:mm:ss.S", true).input() == null)
            throw new IllegalStateException("The pattern's date readers were not made");
    }

    /** Rows of the kinds a CSV file brings (numbers, texts, decimals, timestamps) imported as the assistant does. */
    private static void importRows(VornRoot root) {
        String[] names = {"id", "name", "amount", "created", "flag"};
        Vector<Hashtable<String, Object>> columns = new Vector<>();
        for (String name : names) {
            Hashtable<String, Object> column = new Hashtable<>();
            column.put("name", name);
            columns.add(column);
        }
        VornImporter importer = mirrored(root.importer());
        importer.columnsOfTable("", "imported");
        succeeded(root, "columnsOfTable");
        importer.prepareImport("", "imported", columns);
        succeeded(root, "prepareImport");
        importer.setStopOnError(0);
        StringBuilder packed = new StringBuilder();
        EncodedRows.appendNumber(packed, MANY_ROWS);
        for (int i = 1; i <= MANY_ROWS; i++) {
            String[] values = {String.valueOf(i), "name " + i, i + "." + i % 100, "2024-01-01 10:00:00." + i % 1000,
                               String.valueOf(i % 2)};
            for (String value : values) {
                EncodedRows.appendNumber(packed.append((char) 1), value.length());
                packed.append(value);
            }
        }
        if (importer.addRows(packed.toString()) != MANY_ROWS)
            throw new IllegalStateException("addRows: " + root.lastErrorMessage());
        importer.rowsImported();
        importer.hasRefusedRows();
        importer.closeImport();
        succeeded(root, "closeImport");
        if (importer.rowsImported() != MANY_ROWS || importer.awaitsCommit())
            throw new IllegalStateException("Imported " + importer.rowsImported() + " rows instead of " + MANY_ROWS);
    }

    /** Takes the result's rows as the grid does when it shows them; fails unless there are as many as given. */
    private static void takeFirstRows(VornRoot root, int rows) {
        VornResultset result = mirrored(root.resultset());
        result.columnShape();
        result.readOnly();
        while (!result.takeRows().isEmpty()) {
            // The rows cross to the native side here; the training keeps none.
        }
        if (result.rowCount() != rows)
            throw new IllegalStateException("Read " + result.rowCount() + " rows instead of " + rows);
    }

    /**
     * Takes the first portion of a larger result, then the rest portion by portion as the grid's preloads
     * do, each read ahead while the one before is taken; fails unless all MANY_ROWS arrive.
     */
    private static void takeAllRows(VornRoot root) {
        VornResultset result = mirrored(root.resultset());
        result.columnShape();
        result.readOnly();
        for (;;) {
            while (!result.takeRows().isEmpty()) {
                // As in takeFirstRows.
            }
            if (result.fullyLoaded())
                break;
            result.preload();
            succeeded(root, "preload");
        }
        if (result.rowCount() != MANY_ROWS)
            throw new IllegalStateException("Read " + result.rowCount() + " rows instead of " + MANY_ROWS);
    }

    /** The object, its class read as the native bridge reads it (see mirror). */
    private static <T> T mirrored(T object) {
        mirror(object.getClass());
        return object;
    }

    /** Reads the class's public methods and constructors and the names of their types, as the bridge does. */
    private static void mirror(Class<?> type) {
        type.getName();
        for (Method method : type.getMethods()) {
            method.getName();
            method.getReturnType().getName();
            for (Class<?> parameter : method.getParameterTypes())
                parameter.getName();
        }
        for (Constructor<?> constructor : type.getConstructors()) {
            for (Class<?> parameter : constructor.getParameterTypes())
                parameter.getName();
        }
    }

    private static void succeeded(VornRoot root, String step) {
        String error = root.lastErrorMessage();
        if (error != null)
            throw new IllegalStateException(step + ": " + error);
    }
}
