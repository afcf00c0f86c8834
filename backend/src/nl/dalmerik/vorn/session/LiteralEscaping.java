package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.SessionRules;

/**
 * Whether the session reads a backslash in a plain string literal as an escape (MySQL's sql_mode without
 * NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings off), answered at once from any thread with
 * no question to the server: learnt as the session connects, and again after each statement of the user's,
 * on that statement's thread and under its lock, since such a statement may change it (SET, RESET, a function
 * that sets it, a rollback that takes a SET back). Where the dialect asks the server by a query (MySQL), the
 * question waits while a result still reads on the connection: a statement that hands back rows leaves the
 * mode as it found it there, as a routine and SET STATEMENT give the caller's mode back when they end.
 */
public final class LiteralEscaping {
    private final SessionRules rules;
    private final Connection connection;
    private final OpenResultSlot openResult;
    private volatile boolean backslashEscapes;

    /** Learns the mode of the session just connected; on its connecting thread. */
    LiteralEscaping(SessionRules rules, Connection connection, OpenResultSlot openResult) throws SQLException {
        this.rules = rules;
        this.connection = connection;
        this.openResult = openResult;
        this.backslashEscapes = rules.literalBackslashEscapes(connection);
    }

    /** Whether a backslash in a plain string literal escapes the next character now. */
    public boolean backslashEscapes() {
        return backslashEscapes;
    }

    /** After a statement of the user's, failed or not: learns the mode anew. Under the lock. */
    void follow() {
        if (!openResult.empty() && !rules.literalBackslashModeKeptByDriver())
            return;
        try {
            backslashEscapes = rules.literalBackslashEscapes(connection);
        } catch (SQLException | RuntimeException e) {
            // The connection failed: so does the next statement a literal is written for, whatever its form.
        }
    }
}
