package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;

/** The rows a database's copy statement writes out, one at a time, each as the bytes of one record. */
public interface CopyOutRows {
    /** The next row's bytes (with its line end); null once the copy is done. */
    byte[] next() throws SQLException;

    /** Ends the copy before its last row; the connection is free again afterwards. */
    void cancel();
}
