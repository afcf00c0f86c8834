package nl.dalmerik.vorn.browse;

/** One sort of a table's rows: a column name and "ASC" or "DESC". */
public final class ColumnSort {
    private final String name;
    private final String direction;

    /** Any direction other than "DESC" (in any case) sorts ascending. */
    public ColumnSort(String name, String direction) {
        this.name = name;
        this.direction = "DESC".equalsIgnoreCase(direction) ? "DESC" : "ASC";
    }

    public String name() {
        return name;
    }

    public String direction() {
        return direction;
    }
}
