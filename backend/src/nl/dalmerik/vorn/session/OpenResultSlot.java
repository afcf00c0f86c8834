package nl.dalmerik.vorn.session;

import java.sql.SQLException;

/**
 * The result whose cursor still reads on the session's connection, if any: the result puts itself here as
 * it opens and takes itself away as it closes. It is read to its end before work that ends the transaction
 * it reads in, and closed before the next statement runs and when the session ends.
 */
public final class OpenResultSlot {
    private volatile OpenResult open;

    OpenResult get() {
        return open;
    }

    public boolean empty() {
        return open == null;
    }

    /** The result's cursor now reads on the connection, in place of any other. */
    public void opened(OpenResult result) {
        open = result;
    }

    /** The result closed; a later one that took its place stays. */
    public void closed(OpenResult result) {
        if (open == result)
            open = null;
    }

    /**
     * Reads the open result to its end, so that it outlives the transaction it reads in, and work beside it
     * does not join a transaction its cursor holds for itself; answers whether there was one. Under the lock.
     */
    public boolean finish() throws SQLException {
        OpenResult result = open;
        if (result == null)
            return false;
        result.finish();
        return true;
    }

    /** Closes the open result, read to its end or not; under the lock. */
    void close() {
        OpenResult result = open;
        if (result != null)
            result.close(true);
    }
}
