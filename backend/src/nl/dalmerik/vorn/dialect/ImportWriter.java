package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.List;

/**
 * Writes a batch of rows (value texts in column order) into the table, all of them or none. A write is given
 * the session's connection for its span (inside the session's work); a writer keeps none.
 */
public interface ImportWriter {
    void write(Connection connection, List<String[]> rows) throws SQLException;

    /**
     * The rows readied for writing, where readying them is work of its own (the text a bulk load reads):
     * the run readies a batch while the one before is still being written.
     */
    default Readied ready(List<String[]> rows) {
        return connection -> write(connection, rows);
    }

    /**
     * The rows readied for writing where each is read once, in order, while they are readied (a row's
     * array and values may then be reused for the next row, and its values seen in place); null from a
     * writer that reads them again, which is given rows of their own (ready).
     */
    default Readied readyInPassing(List<? extends CharSequence[]> rows) {
        return null;
    }

    /**
     * A batch written while its rows still come, where the writer can load them so (null otherwise): the
     * load starts with the batch's first rows instead of waiting for its last, so that reading the rows,
     * their crossing and the database's work on them overlap.
     */
    default Flow flow() {
        return null;
    }

    /**
     * Whether a batch's write is one statement the database undoes whole when it fails, rows included
     * that it took before the failure: such a batch may be written in auto-commit mode, committed as the
     * database acknowledges it, without a transaction begun and committed around it.
     */
    default boolean undoneWholeOnFailure() {
        return false;
    }

    /** A batch readied for writing, all of it or none. */
    interface Readied {
        void write(Connection connection) throws SQLException;
    }

    /**
     * A batch whose rows are added in parts by one thread while another writes it (write): the write loads
     * each part as it comes and ends once the batch is ended, all of it or none. A write that fails returns
     * only once the batch was ended or cancelled, so that all its rows are there to be written otherwise.
     */
    interface Flow extends Readied {
        /** Adds rows, each read once, in order, as readyInPassing reads them; dropped once the write failed. */
        void add(List<? extends CharSequence[]> rows);

        /** No more rows come: the write loads what it has not yet and ends. */
        void end();

        /** The batch is not written: the write undoes what it loaded and fails. */
        void cancel();
    }
}
