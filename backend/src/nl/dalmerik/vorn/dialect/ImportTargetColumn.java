package nl.dalmerik.vorn.dialect;

import java.sql.Types;

/** A column an import writes: its name, its name as SQL writes it, and its next-value expression when a sequence fills it. */
public final class ImportTargetColumn {
    public final String name;
    public final String quoted;
    /** The expression that gives the column its value, or null when the value comes with the row. */
    public final String nextValue;
    /** java.sql.Types of the column, learnt when the run starts. */
    public int sqlType = Types.VARCHAR;
    /** An empty field is no value of the column's type, NULL; learnt with the type. */
    public boolean emptyIsNull;

    public ImportTargetColumn(String name, String quoted, String nextValue) {
        this.name = name;
        this.quoted = quoted;
        this.nextValue = nextValue;
    }

    public boolean fromSequence() {
        return nextValue != null;
    }

    /** Whether a column of the java.sql.Types type holds bytes, which an import reads from hexadecimal text. */
    public static boolean isBinary(int sqlType) {
        return sqlType == Types.BINARY || sqlType == Types.VARBINARY || sqlType == Types.LONGVARBINARY
            || sqlType == Types.BLOB;
    }
}
