import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Vector;
import nl.dalmerik.vorn.VornBrowser;
import nl.dalmerik.vorn.VornRoot;

/**
 * Does the backend's share of a start-up (the classes the program preloads, a root prepared and
 * connected to a SQLite file holding a table, the schema loaded as a connecting document loads it)
 * once at build time, so that the VM can list the classes a start loads for the class-data-sharing
 * archive. Never part of the program. Arguments: a scratch SQLite file and a scratch support folder.
 * Fails when the backend reports an error: a run that loads nothing would leave the archive empty.
 */
public final class SharedArchiveTraining {
    private SharedArchiveTraining() {}

    public static void main(String[] args) throws ClassNotFoundException, SQLException {
        for (String name : new String[] {"VornBrowser", "VornConnectionMetaData", "VornResultset", "VornInfo",
                                         "VornResultsetMetaData", "VornCatalogSchema"})
            Class.forName("nl.dalmerik.vorn." + name);
        try (Connection connection = DriverManager.getConnection("jdbc:sqlite:" + args[0]);
             Statement statement = connection.createStatement()) {
            statement.execute("create table item (id integer primary key, name text)");
        }
        VornRoot root = new VornRoot();
        root.initRoot(args[1], "dd-MM-yyyy HH:mm:ss.S", 1, 1, 1, 2000, 0);
        succeeded(root, "initRoot");
        root.startNewConnection("", "", args[0], "", "", "SQLite", "Vorn", 10, 1);
        succeeded(root, "startNewConnection");
        VornBrowser browser = root.browser();
        String schema = browser.selectedSchema();
        if (!root.fullyLoadedForSchema(schema))
            root.fullyLoadForSchema(schema);
        Vector<String> types = browser.typesInSchema(schema);
        succeeded(root, "typesInSchema " + types);
        root.deInitialize();
    }

    private static void succeeded(VornRoot root, String step) {
        String error = root.lastErrorMessage();
        if (error != null)
            throw new IllegalStateException(step + ": " + error);
    }
}
