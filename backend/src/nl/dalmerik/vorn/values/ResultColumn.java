package nl.dalmerik.vorn.values;

import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.sql.Types;
import java.util.HashSet;
import java.util.Hashtable;
import java.util.Map;
import java.util.Set;

/**
 * One column of a result. The name is unique within the result (a repeated label gets a suffix), so it can
 * key row tables and identify the column in later calls; the label stays as the database gives it.
 */
public final class ResultColumn {
    /** Results of up to this many columns have their labels told unique pair by pair. */
    private static final int PAIRWISE_COLUMNS = 16;

    public final String name;
    public final String label;
    public final String typeName;
    public final ValueKind kind;
    /** The declared precision, or display width (MySQL's TINYINT(1)); 0 where the driver cannot read it. */
    public final int precision;
    final int scale;
    /**
     * The type its table declares the column with, where the driver names the values' type instead (a text
     * column checked to hold JSON, an enumeration read as text); else the type the driver names.
     */
    final String declaredType;

    private ResultColumn(String name, String label, String typeName, ValueKind kind, int precision, int scale,
                         String declaredType) {
        this.name = name;
        this.label = label;
        this.typeName = typeName;
        this.kind = kind;
        this.precision = precision;
        this.scale = scale;
        this.declaredType = declaredType;
    }

    /** The columns, each with the type its table declares it with (by label) where the types name one. */
    public static ResultColumn[] declaredAs(ResultColumn[] columns, Map<String, String> declaredTypes) {
        ResultColumn[] declared = new ResultColumn[columns.length];
        for (int i = 0; i < columns.length; i++) {
            ResultColumn c = columns[i];
            String type = declaredTypes.get(c.label);
            declared[i] = type == null ? c
                                       : new ResultColumn(c.name, c.label, c.typeName, c.kind, c.precision,
                                                          c.scale, type);
        }
        return declared;
    }

    public static ResultColumn[] describe(ResultSetMetaData metaData, ColumnTypes types) throws SQLException {
        int count = metaData.getColumnCount();
        String[] labels = types.labels(metaData, count);
        for (int i = 0; i < count; i++) {
            if (labels[i] == null)
                labels[i] = "";
        }
        String[] names = uniqueNames(labels);
        ResultColumn[] columns = new ResultColumn[count];
        for (int i = 0; i < count; i++) {
            DeclaredType type = types.declaredType(metaData, i + 1);
            int jdbcType = types.kindNeedsJdbcType() ? metaData.getColumnType(i + 1) : Types.OTHER;
            ValueKind kind = types.kindOf(jdbcType, type.typeName, type.precision);
            columns[i] = new ResultColumn(names[i], labels[i], type.typeName, kind, type.precision, type.scale,
                                          type.typeName);
        }
        return columns;
    }

    /** Whether an emptied value of the column is the empty text; else it is no value, NULL. */
    public boolean keepsEmptyText(ColumnTypes types) {
        return types.keepsEmptyText(kind, declaredType);
    }

    /** The column's type as the driver describes it (ColumnTypes.declaredType's own way). */
    public static DeclaredType driverType(ResultSetMetaData metaData, int index) throws SQLException {
        String typeName = metaData.getColumnTypeName(index);
        return new DeclaredType(typeName == null ? "" : typeName, declaredSize(metaData, index, false),
                                declaredSize(metaData, index, true));
    }

    /**
     * The column's declared precision, or scale; 0 where the driver cannot read it: SQLite takes any number
     * as a declared size ("NUMERIC(1.5)", "NUMERIC(0x10)") and its driver throws on all but whole ones.
     */
    private static int declaredSize(ResultSetMetaData metaData, int index, boolean scale) throws SQLException {
        try {
            return scale ? metaData.getScale(index) : metaData.getPrecision(index);
        } catch (RuntimeException e) {
            return 0;
        }
    }

    /**
     * Whether the database numbers new rows in the cursor's column (1-based) itself: auto-increment, serial,
     * identity. Asked only of a result whose rows can be edited: some drivers (PostgreSQL's) ask the
     * database, a round trip no other result needs.
     */
    public static boolean autoNumbered(ResultSet cursor, int index) {
        try {
            return cursor.getMetaData().isAutoIncrement(index);
        } catch (SQLException | RuntimeException e) {
            return false; // a driver that cannot tell: new rows are found by the values typed
        }
    }

    /**
     * First occurrences keep their label; later ones get "_2", "_3"... avoiding every label in the result.
     * The labels themselves where each is given and unique, as in nearly every result.
     */
    static String[] uniqueNames(String[] labels) {
        if (givenAndUnique(labels))
            return labels;
        String[] bases = new String[labels.length];
        Set<String> allBases = new HashSet<>();
        for (int i = 0; i < labels.length; i++) {
            bases[i] = labels[i].isEmpty() ? "column" + (i + 1) : labels[i];
            allBases.add(bases[i]);
        }
        String[] names = new String[labels.length];
        Set<String> used = new HashSet<>();
        for (int i = 0; i < labels.length; i++) {
            if (used.add(bases[i]))
                names[i] = bases[i];
        }
        for (int i = 0; i < labels.length; i++) {
            if (names[i] != null)
                continue;
            int suffix = 2;
            String candidate = bases[i] + "_" + suffix;
            while (used.contains(candidate) || allBases.contains(candidate))
                candidate = bases[i] + "_" + ++suffix;
            used.add(candidate);
            names[i] = candidate;
        }
        return names;
    }

    /**
     * Whether no label is empty and no two are the same, told pair by pair for the few columns most results
     * have: sets to fill would cost more than the comparisons while the process is young.
     */
    private static boolean givenAndUnique(String[] labels) {
        if (labels.length > PAIRWISE_COLUMNS)
            return false;
        for (int i = 0; i < labels.length; i++) {
            if (labels[i].isEmpty())
                return false;
            for (int j = 0; j < i; j++) {
                if (labels[i].equals(labels[j]))
                    return false;
            }
        }
        return true;
    }

    /** The column's entry in VornResultsetMetaData.columns. */
    public Hashtable<String, Object> description() {
        Hashtable<String, Object> entry = new Hashtable<>();
        entry.put("name", name);
        entry.put("label", label);
        entry.put("typeName", typeName);
        entry.put("type", kind.code);
        entry.put("precision", precision);
        entry.put("scale", scale);
        return entry;
    }
}
