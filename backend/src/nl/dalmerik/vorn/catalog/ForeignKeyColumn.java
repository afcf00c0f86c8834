package nl.dalmerik.vorn.catalog;

import java.util.Hashtable;

/** One column of a foreign key: the table's column and the column of the table it references. */
public final class ForeignKeyColumn {
    public final String constraint;
    public final String table;
    public final String column;
    public final String referencedTable;
    public final String referencedColumn;

    public ForeignKeyColumn(String constraint, String table, String column, String referencedTable,
                     String referencedColumn) {
        this.constraint = constraint;
        this.table = table;
        this.column = column;
        this.referencedTable = referencedTable;
        this.referencedColumn = referencedColumn;
    }

    /**
     * The key seen from one of its two tables: "column" is that table's column, "foreignname" the other
     * table and "foreigncolumn" its column; "name" is the constraint.
     */
    public static Hashtable<String, Object> entry(String constraint, String column, String otherTable, String otherColumn) {
        Hashtable<String, Object> entry = new Hashtable<>();
        entry.put("name", constraint);
        entry.put("column", column);
        entry.put("foreignname", otherTable);
        entry.put("foreigncolumn", otherColumn);
        return entry;
    }
}
