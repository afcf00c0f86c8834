package nl.dalmerik.vorn.dialect;

/**
 * Text values as literals of statements that run in the user's session, written so that each reads back
 * as the value whatever mode the session is in. A backslash is the one character whose reading the session
 * decides (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings): the session is asked its
 * mode for the first value that holds one, and only then.
 */
public final class SessionLiterals {
    /** Whether the session reads a backslash in a plain literal as an escape now; null when it cannot say. */
    public interface BackslashMode {
        Boolean escapes();
    }

    private final SqlForms forms;
    private final BackslashMode mode;
    private Boolean escapes;
    private boolean asked;

    public SessionLiterals(SqlForms forms, BackslashMode mode) {
        this.forms = forms;
        this.mode = mode;
    }

    /** The text as a literal; where the session cannot say its mode, in the database's usual form. */
    public String text(String value) {
        if (value.indexOf('\\') < 0)
            return SqlForms.standardLiteral(value);
        if (!asked) {
            escapes = mode.escapes();
            asked = true;
        }
        return escapes == null ? forms.quoteLiteral(value) : SqlForms.literalInSession(value, escapes);
    }
}
