package nl.dalmerik.vorn.values;

/** A result column's type as the driver describes it: its type name, precision and scale (0 where none). */
public final class DeclaredType {
    public final String typeName;
    public final int precision;
    public final int scale;

    public DeclaredType(String typeName, int precision, int scale) {
        this.typeName = typeName;
        this.precision = precision;
        this.scale = scale;
    }
}
