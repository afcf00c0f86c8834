package nl.dalmerik.vorn.dialect;

import java.sql.ResultSet;
import java.sql.SQLException;
import nl.dalmerik.vorn.values.ResultColumn;

/** A dialect whose driver reads a result's rows whole faster than cell by cell. */
public interface WholeRows {
    /**
     * The reader of the result's rows whole, each cell as Transfers.readValue reads it (readRawValue for a date
     * or time the native side shows: the column's tag in momentTags, 0 for a column shown here); null to read
     * them cell by cell. Asked once per result.
     */
    RowReader rowReader(ResultSet rows, ResultColumn[] columns, char[] momentTags) throws SQLException;
}
