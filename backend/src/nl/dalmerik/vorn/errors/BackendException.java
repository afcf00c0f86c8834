package nl.dalmerik.vorn.errors;

/** A failure whose message is meant for the user as it stands. */
public final class BackendException extends Exception {
    private static final long serialVersionUID = 1L;

    public BackendException(String message) {
        super(message);
    }
}
