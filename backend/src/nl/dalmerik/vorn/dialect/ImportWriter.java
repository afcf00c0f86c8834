package nl.dalmerik.vorn.dialect;

import java.sql.SQLException;
import java.util.List;

/** Writes a batch of rows (value texts in column order) into the table, all of them or none. */
public interface ImportWriter {
    void write(List<String[]> rows) throws SQLException;

    /**
     * The rows readied for writing, where readying them is work of its own (the text a bulk load reads):
     * the run readies a batch while the one before is still being written.
     */
    default Readied ready(List<String[]> rows) {
        return () -> write(rows);
    }

    /**
     * The rows readied for writing where each is read once, in order, while they are readied (a row's
     * array and values may then be reused for the next row, and its values seen in place); null from a
     * writer that reads them again, which is given rows of their own (ready).
     */
    default Readied readyInPassing(List<? extends CharSequence[]> rows) {
        return null;
    }

    /** A batch readied for writing, all of it or none. */
    interface Readied {
        void write() throws SQLException;
    }
}
