package nl.dalmerik.vorn.browse;

import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.SessionLiterals;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.ConnectionWork;
import nl.dalmerik.vorn.session.Session;

/** The literals of a session whose backslash mode is asked of the session itself, when a value needs it. */
public final class SessionLiteralMode {
    private SessionLiteralMode() {
    }

    /** Waits for the connection while another action holds it: for work that runs as an action. */
    public static SessionLiterals waiting(Session session) {
        return new SessionLiterals(session.dialect.sqlForms(), () -> ask(session, true));
    }

    /**
     * Never waits, for what the interface asks: while another action holds the connection the mode is not
     * known, and a value with a backslash is written in the database's usual form.
     */
    public static SessionLiterals ifFree(Session session) {
        return new SessionLiterals(session.dialect.sqlForms(), () -> ask(session, false));
    }

    private static Boolean ask(Session session, boolean wait) {
        ConnectionWork<Boolean, RuntimeException> work =
            connection -> session.dialect.sessionRules().literalBackslashEscapes(connection);
        try {
            return wait ? session.run(work) : session.runIfFree(work, null);
        } catch (SQLException | BackendException e) {
            // A connection that cannot answer fails the statement the literal is written for too.
            return null;
        }
    }
}
