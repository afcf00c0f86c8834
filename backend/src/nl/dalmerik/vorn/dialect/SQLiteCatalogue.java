package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/** What the browser reads of a SQLite database's schema tables and pragmas. */
final class SQLiteCatalogue extends Catalogue {
    SQLiteCatalogue(SqlForms forms) {
        super(forms);
    }

    @Override
    public List<String> schemas(Connection connection) throws SQLException {
        List<String> names = new ArrayList<>();
        try (Statement statement = connection.createStatement();
             ResultSet rows = statement.executeQuery("PRAGMA database_list")) {
            while (rows.next())
                names.add(rows.getString("name"));
        }
        return names;
    }

    @Override
    String[] exactPlace(String schema) {
        return new String[] {null, null}; // the driver's metadata knows the main database only
    }

    /** SQLite does not name foreign keys: they are called "fk" and their number, per table. */
    @Override
    public boolean namesPerTable(String type) {
        return type.equals("CONSTRAINT");
    }

    /** The schema is an attached database, named in the statement itself. */
    @Override
    String elementsSql(String quotedSchema) {
        return "SELECT CASE WHEN type = 'table' AND name LIKE 'sqlite\\_%' ESCAPE '\\' THEN 'SYSTEM TABLE' "
            + "ELSE upper(type) END, name, NULL FROM " + quotedSchema + ".sqlite_master";
    }

    @Override
    String columnsSql(String quotedSchema) {
        return "SELECT m.name, p.name FROM " + quotedSchema + ".sqlite_master m "
            + "JOIN pragma_table_info(m.name, ?) p WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid";
    }

    /** A key that names no referenced columns references the primary key. */
    @Override
    String foreignKeysSql(String quotedSchema) {
        return "SELECT 'fk' || (f.id + 1), m.name, f.\"from\", f.\"table\", "
            + "coalesce(f.\"to\", (SELECT p.name FROM pragma_table_info(f.\"table\", ?) p WHERE p.pk = f.seq + 1)) "
            + "FROM " + quotedSchema + ".sqlite_master m JOIN pragma_foreign_key_list(m.name, ?) f "
            + "WHERE m.type = 'table' ORDER BY m.name, f.id, f.seq";
    }

    /** The driver's metadata reads the main database's keys only; the pragma reads the schema's own. */
    @Override
    public List<String> primaryKeyColumns(Connection connection, String schema, String table) throws SQLException {
        List<String> names = new ArrayList<>();
        try (PreparedStatement statement =
                 connection.prepareStatement("SELECT name FROM pragma_table_info(?, ?) WHERE pk > 0 ORDER BY pk")) {
            statement.setString(1, table);
            statement.setString(2, schema);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    names.add(rows.getString(1));
            }
        }
        return names;
    }

    /** Generated columns, virtual and stored, which the table's extended information marks hidden 2 and 3. */
    @Override
    public Set<String> computedColumns(Connection connection, String quotedSchema, String quotedTable)
        throws SQLException {
        Set<String> names = new LinkedHashSet<>();
        try (Statement statement = connection.createStatement();
             ResultSet rows = statement.executeQuery("PRAGMA " + quotedSchema + ".table_xinfo(" + quotedTable + ")")) {
            while (rows.next()) {
                int hidden = rows.getInt("hidden");
                if (hidden == 2 || hidden == 3)
                    names.add(rows.getString("name"));
            }
        }
        return names;
    }

    /** A column declared INTEGER PRIMARY KEY is the row id. */
    @Override
    public boolean soleKeyNumbersItself(String typeName) {
        return typeName.equalsIgnoreCase("INTEGER");
    }

    /**
     * A rowid table's only key column, declared INTEGER, is the row id (the driver calls it auto-incremented
     * only with AUTOINCREMENT). A WITHOUT ROWID table, or a key declared PRIMARY KEY DESC, keeps an index of
     * its own for the key instead, and its key is no row id.
     */
    @Override
    public String implicitlyNumberedKey(Connection connection, String schema, String table) throws SQLException {
        List<String[]> key = new ArrayList<>();
        try (PreparedStatement statement = connection.prepareStatement(
                 "SELECT name, type FROM pragma_table_info(?1, ?2) WHERE pk > 0 AND NOT EXISTS "
                 + "(SELECT 1 FROM pragma_index_list(?1, ?2) WHERE origin = 'pk')")) {
            statement.setString(1, table);
            statement.setString(2, schema);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next())
                    key.add(new String[] {rows.getString(1), rows.getString(2)});
            }
        }
        return key.size() == 1 && soleKeyNumbersItself(key.get(0)[1]) ? key.get(0)[0] : null;
    }

    @Override
    public InfoQueries infoQueries() {
        return new SQLiteInfoQueries(this);
    }

    @Override
    public AssistantRules assistantRules() {
        return new SQLiteAssistantRules(forms);
    }
}
