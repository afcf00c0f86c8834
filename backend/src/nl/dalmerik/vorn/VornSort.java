package nl.dalmerik.vorn;

import nl.dalmerik.vorn.browse.ColumnSort;

/** The native side's face of one sort of a result (see ColumnSort): a column name and "ASC" or "DESC". */
public class VornSort {
    private ColumnSort sort = new ColumnSort(null, "ASC");

    public VornSort() {}

    static VornSort of(ColumnSort sort) {
        VornSort face = new VornSort();
        face.sort = sort;
        return face;
    }

    /** Any direction other than "DESC" (in any case) sorts ascending. */
    public void initSort(String name, String direction) {
        sort = new ColumnSort(name, direction);
    }

    public String name() {
        return sort.name();
    }

    public String direction() {
        return sort.direction();
    }

    ColumnSort sort() {
        return sort;
    }
}
