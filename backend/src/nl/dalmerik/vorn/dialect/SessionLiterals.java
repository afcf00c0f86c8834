package nl.dalmerik.vorn.dialect;

/**
 * Text values as literals of statements that run in the user's session, written so that each reads back
 * as the value whatever mode the session is in. A backslash is the one character whose reading the session
 * decides (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings): its mode, as the session
 * keeps it, is read for each value that holds one.
 */
public final class SessionLiterals {
    /** Whether the session reads a backslash in a plain literal as an escape now. */
    public interface BackslashMode {
        boolean escapes();
    }

    private final BackslashMode mode;

    public SessionLiterals(BackslashMode mode) {
        this.mode = mode;
    }

    /** The text as a literal the session reads back as the text. */
    public String text(String value) {
        if (value.indexOf('\\') < 0)
            return SqlForms.standardLiteral(value);
        return SqlForms.literalInSession(value, mode.escapes());
    }
}
