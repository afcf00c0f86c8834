package nl.dalmerik.vorn.browse;

import nl.dalmerik.vorn.dialect.SessionLiterals;
import nl.dalmerik.vorn.session.Session;

/**
 * The literals of a session in the backslash mode the session keeps: written at once on any thread, also
 * while another action holds the connection, with no question to the server.
 */
public final class SessionLiteralMode {
    private SessionLiteralMode() {
    }

    public static SessionLiterals of(Session session) {
        return new SessionLiterals(session.literalEscaping()::backslashEscapes);
    }
}
