package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;
import java.util.Hashtable;
import java.util.List;
import java.util.Vector;

/** SQLite: the schema's sqlite_master and the table-valued pragmas, which take bound names. */
final class SQLiteInfoQueries extends InfoQueries {
    SQLiteInfoQueries(Catalogue catalogue) {
        super(catalogue);
    }

    /** Attached files and temporary objects belong to the connection that attached or made them. */
    @Override
    public boolean seenByOtherConnections(String schema) {
        return schema == null || schema.equalsIgnoreCase("main");
    }

    @Override
    public boolean triggersOnViews() {
        return true; // INSTEAD OF triggers
    }

    private String master(Target target) {
        return InfoNames.quote(forms, target.schema) + ".sqlite_master";
    }

    @Override
    public void fillGeneric(Target target, Hashtable<String, Object> info) throws SQLException {
        switch (target.type) {
        case "TABLE": {
            Vector<String> key = primaryKeyColumns(target);
            if (!key.isEmpty())
                info.put("primaryKeyColumns", key);
            break;
        }
        case "INDEX": {
            String table = tableOf(target);
            if (table == null)
                break;
            info.put("tablename", table);
            for (Hashtable<String, Object> index :
                 rows(target.connection, "SELECT name, \"unique\" AS u FROM pragma_index_list(?, ?)", table,
                      target.schema)) {
                if (target.name.equals(index.get("name")))
                    info.put("uniqueness", "1".equals(text(index, "u")) ? "UNIQUE" : "NONUNIQUE");
            }
            break;
        }
        case "TRIGGER":
            put(info, "tablename", tableOf(target));
            break;
        case "CONSTRAINT":
            fillConstraint(target, info);
            break;
        default:
            break;
        }
    }

    @Override
    protected String owningTable(Target target) throws SQLException {
        if (target.type.equals("CONSTRAINT")) {
            for (String table : strings(target.connection,
                                        "SELECT name FROM " + master(target) + " WHERE type = 'table'")) {
                for (Hashtable<String, Object> c : constraints(target.withObject("TABLE", table))) {
                    if (target.name.equals(c.get("name")) && !"EXT".equals(c.get("type")))
                        return table;
                }
            }
            return null;
        }
        return text(firstRow(target.connection, "SELECT tbl_name FROM " + master(target) + " WHERE name = ?",
                             target.name),
                    "tbl_name");
    }

    /**
     * From the table's own pragma, which takes the schema: the driver's column list looks in the main file
     * only, so that an attached table showed no columns, or those of a table of the same name in main.
     */
    @Override
    public Vector<Hashtable<String, Object>> tableColumns(Target target) throws SQLException {
        Vector<Hashtable<String, Object>> columns = new Vector<>();
        for (Hashtable<String, Object> row :
             rows(target.connection, "SELECT name, type, \"notnull\" AS nn, dflt_value AS d FROM pragma_table_info(?, ?) "
                                     + "ORDER BY cid",
                  target.name, target.schema)) {
            Hashtable<String, Object> column = new Hashtable<>();
            put(column, "name", text(row, "name"));
            String declared = text(row, "type") == null ? "" : text(row, "type");
            int open = declared.indexOf('(');
            int close = declared.lastIndexOf(')');
            put(column, "type", (open < 0 ? declared : declared.substring(0, open)).trim());
            if (open >= 0 && close > open)
                put(column, "size", declared.substring(open + 1, close).replace(" ", ""));
            put(column, "default", text(row, "d"));
            if ("1".equals(text(row, "nn")))
                column.put("NoNulls", "YES");
            columns.add(column);
        }
        return columns;
    }

    @Override
    public Vector<Hashtable<String, Object>> routineColumns(Target target) {
        return new Vector<>(); // SQLite has no stored routines
    }

    @Override
    public Hashtable<String, Object> indexes(Target target) throws SQLException {
        Vector<String> names = new Vector<>();
        Hashtable<String, Vector<String>> columns = new Hashtable<>();
        Hashtable<String, String> unicity = new Hashtable<>();
        for (Hashtable<String, Object> index :
             rows(target.connection, "SELECT name, \"unique\" AS u FROM pragma_index_list(?, ?) ORDER BY name",
                  target.name, target.schema)) {
            String index_name = text(index, "name");
            names.add(index_name);
            unicity.put(index_name, "1".equals(text(index, "u")) ? "UNIQUE" : "NONUNIQUE");
            Vector<String> entries = new Vector<>();
            for (Hashtable<String, Object> column :
                 rows(target.connection,
                      "SELECT name, \"desc\" AS d FROM pragma_index_xinfo(?, ?) WHERE key = 1 ORDER BY seqno",
                      index_name, target.schema)) {
                entries.add(column.containsKey("name") ? text(column, "name") : "<expression>");
                entries.add("1".equals(text(column, "d")) ? "D" : "A");
            }
            columns.put(index_name, entries);
        }
        return indexTable(names, columns, unicity, new Hashtable<>());
    }

    @Override
    protected Vector<Hashtable<String, Object>> uniqueAndCheckConstraints(Target target) throws SQLException {
        Vector<Hashtable<String, Object>> unique = new Vector<>();
        for (Hashtable<String, Object> index :
             rows(target.connection, "SELECT name FROM pragma_index_list(?, ?) WHERE origin = 'u' ORDER BY name",
                  target.name, target.schema)) {
            unique.add(constraint(text(index, "name"), "U",
                                  strings(target.connection,
                                          "SELECT name FROM pragma_index_info(?, ?) ORDER BY seqno",
                                          text(index, "name"), target.schema)));
        }
        return unique;
    }

    @Override
    public Vector<String> triggers(Target target) throws SQLException {
        return strings(target.connection,
                       "SELECT name FROM " + master(target) + " WHERE type = 'trigger' AND tbl_name = ? ORDER BY name",
                       target.name);
    }

    @Override
    public String ddl(Target target) throws SQLException {
        if (target.type.equals("CONSTRAINT"))
            return null; // part of its table's statement
        List<String> statements =
            strings(target.connection, "SELECT sql FROM " + master(target) + " WHERE name = ?", target.name);
        return statements.isEmpty() ? null : statements.get(0);
    }
}
