package nl.dalmerik.vorn.session;

import java.sql.SQLException;

/**
 * The result whose cursor still reads on a session's connection: the session reads it to its end before
 * work that ends the transaction it reads in, and closes it when the session ends.
 */
public interface OpenResult {
    /** The rows a result reads while its statement still runs; the driver is asked for as many a round trip. */
    int FIRST_PORTION = 100;

    /**
     * Reads the first portion of rows (FIRST_PORTION, fewer at the row limit), under the session's lock while
     * the statement still runs: Stop reaches the statement meanwhile.
     */
    void readFirst() throws SQLException;

    /** Reads every remaining row up to the row limit, so the result survives the end of its transaction. */
    void finish() throws SQLException;

    /**
     * Closes the cursor (under the session lock). A transaction held only for the cursor ends with it:
     * committed after a complete read, so statements with side effects keep them, rolled back after a failure.
     */
    void close(boolean complete);
}
