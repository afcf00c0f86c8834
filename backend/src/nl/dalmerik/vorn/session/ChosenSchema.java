package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;

/**
 * The schema the user chose in the browser, the connection or an assistant: the session is switched to it
 * once, when it is chosen, and never again behind the user's own statements (their SET search_path or USE
 * stands, and the browser follows it). The choice is kept for the next connection to the same target.
 * Where the database cannot switch, names resolve in the schema the session connected to.
 */
public final class ChosenSchema {
    private volatile String schema;
    private volatile VornConnectionMetaData target;
    /** A choice waiting for the session to be free; the next action sets it before it runs anything. */
    private volatile String pending;

    /** The schema chosen for the session's connection target, or null. */
    public String chosenFor(Session session) {
        String chosen = schema;
        return chosen != null && session != null && session.metaData.equals(target) ? chosen : null;
    }

    /** The schema the session's unqualified names resolve to in the statements that run next. */
    public String current(Session session) {
        if (session == null)
            return null;
        String waiting = pending;
        return waiting != null && waiting.equals(chosenFor(session)) ? waiting : session.schemas().current();
    }

    /**
     * Remembers the choice (null or empty: the session's own schema) and switches the session to it as soon
     * as the session is free, unless it is there already.
     */
    public void choose(Session session, String chosen) {
        if (session == null)
            return;
        target = session.metaData;
        String wanted = chosen == null || chosen.isEmpty() ? session.defaultSchema : chosen;
        schema = wanted;
        if (session.dialect.sessionRules().switchesSchema() && !wanted.equals(session.schemas().current())) {
            pending = wanted;
            session.runWhenIdle(connection -> apply(session, wanted, connection));
        }
    }

    /** Runs under the session's lock; a later choice, or the schema being current already, makes it moot. */
    private void apply(Session session, String wanted, Connection connection) {
        if (session.ended() || wanted.equals(session.schemas().current()) || !wanted.equals(chosenFor(session)))
            return;
        try {
            if (session.dialect.sessionRules().useSchema(connection, wanted))
                session.schemas().switchedTo(wanted);
        } catch (SQLException e) {
            // The session stays in its schema; the names the assistants write are qualified for it.
        } finally {
            if (wanted.equals(pending))
                pending = null;
        }
    }
}
