package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;
import nl.dalmerik.vorn.values.CellWriter;

/** Reads the current row of a result whole, cell after cell, into the cells written for the native side. */
public interface RowReader {
    void read(CellWriter cells) throws SQLException;
}
