package nl.dalmerik.vorn.dialect;


/** The dialect of each database type, by the names the native side passes. */
public final class Dialects {
    private Dialects() {}

    /** The dialect of the type name, in the order the native side lists them; null for an unknown name. */
    public static Dialect forType(String type) {
        if (type == null)
            return null;
        switch (type) {
        case "Oracle":
            return new OracleDialect();
        case "MySQL":
            return new MySQLDialect();
        case "PostgreSQL":
            return new PostgreSQLDialect();
        case "SQL Server":
            return new SQLServerDialect();
        case "SQLite":
            return new SQLiteDialect();
        default:
            return null;
        }
    }
}
