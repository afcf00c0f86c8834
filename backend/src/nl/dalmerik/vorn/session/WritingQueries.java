package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.dialect.Dialect;

/**
 * Queries whose words only read but which wrote (through a function, say): a query streams in a read-only
 * transaction of its own where the driver needs one, and one the server refused there runs as a writer from
 * then on. The most recent few are kept.
 */
final class WritingQueries {
    private final Dialect dialect;
    private volatile String readOnlyQuery;
    private final Set<String> writing = Collections.newSetFromMap(new LinkedHashMap<>() {
        @Override
        protected boolean removeEldestEntry(Map.Entry<String, Boolean> eldest) {
            return size() > 64;
        }
    });

    WritingQueries(Dialect dialect) {
        this.dialect = dialect;
    }

    /** Notes the text of a query that streams in a read-only transaction of its own, or null for any other. */
    void start(String readOnlyText) {
        readOnlyQuery = readOnlyText;
    }

    /** Whether a query with these words turned out to write; it then runs as a writer. */
    boolean wrote(String sql) {
        synchronized (writing) {
            return writing.contains(sql);
        }
    }

    /**
     * After a failure of the read-only query: was it the server refusing a write? Then the query runs as a
     * writer from now on.
     */
    boolean noteRefusedWrite(SQLException error) {
        String text = readOnlyQuery;
        if (text == null || !dialect.writeRefusedAsReadOnly(error))
            return false;
        synchronized (writing) {
            writing.add(text);
        }
        return true;
    }
}
