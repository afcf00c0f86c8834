package nl.dalmerik.vorn;

import java.sql.SQLException;

/**
 * The schema the user works in, chosen in the browser: unqualified names of the user's statements resolve
 * there and new objects go there. The choice is set on the connection as soon as it is free, set again
 * before a statement where a rollback may have undone it, and kept for the next connection to the same
 * target. Where the database cannot change it, names resolve in the schema the session connected to.
 */
final class ChosenSchema {
    private volatile String schema;
    private volatile VornConnectionMetaData target;
    // What the session has in effect; written under the session's lock.
    private volatile Session appliedSession;
    private volatile String applied;
    private volatile boolean lasting;

    /** The schema chosen for the session's connection target, or null. */
    String chosenFor(Session session) {
        String chosen = schema;
        return chosen != null && session != null && session.metaData.equals(target) ? chosen : null;
    }

    /** The schema the session's unqualified names resolve to, once its next statement runs. */
    String current(Session session) {
        if (session == null)
            return null;
        String chosen = chosenFor(session);
        return chosen != null && session.dialect.switchesSchema() ? chosen : session.defaultSchema;
    }

    /** Remembers the choice (null or empty: the session's own schema) and sets it as soon as the session is free. */
    void choose(Session session, String chosen) {
        if (session == null)
            return;
        target = session.metaData;
        schema = chosen == null || chosen.isEmpty() ? session.defaultSchema : chosen;
        if (session.dialect.switchesSchema())
            session.runWhenIdle(() -> {
                try {
                    apply(session);
                } catch (SQLException e) {
                    // The next statement sets it again, and fails with the reason.
                }
            });
    }

    /**
     * Puts the choice in effect; the caller holds the session's lock. A choice the database refuses throws,
     * so no statement runs in a schema the user did not choose.
     */
    void apply(Session session) throws SQLException {
        String wanted = chosenFor(session);
        if (wanted == null || session.ended() || !session.dialect.switchesSchema())
            return;
        boolean inEffect = appliedSession == session ? wanted.equals(applied) && lasting
                                                     // A new session resolves in its own schema as it is.
                                                     : wanted.equals(session.defaultSchema);
        if (inEffect) {
            appliedSession = session;
            applied = wanted;
            lasting = true;
            return;
        }
        appliedSession = null;
        lasting = session.dialect.useSchema(session.connection, wanted);
        applied = wanted;
        appliedSession = session;
    }
}
