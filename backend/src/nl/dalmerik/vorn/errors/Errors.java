package nl.dalmerik.vorn.errors;

import java.sql.SQLException;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** Turns exceptions into the texts the root reports as lastErrorMessage. */
public final class Errors {
    static final String CONNECTION_LOST = "The connection to the server was lost";

    private Errors() {}

    /** A failure that cost the connection: said in words, with the driver's own text as the detail. */
    public static String connectionLost(Throwable error) {
        return CONNECTION_LOST + ": " + message(error);
    }

    /**
     * The exception's own message, followed by the messages of its causes where they add something:
     * drivers often say only "The connection attempt failed." and keep the reason in the cause. A cause
     * that only repeats words already said is left out, also when it is no SQL exception: MariaDB's
     * driver passes the socket's own failure up with the same words. A statement refused for naming a file
     * on this computer is said in our words.
     */
    public static String message(Throwable error) {
        Throwable one = error;
        for (int depth = 0; one != null && depth < 5; depth++, one = one.getCause()) {
            String refusal = LocalFileRefusal.wordsFor(one.getMessage());
            if (refusal != null)
                return refusal;
        }
        StringBuilder text = new StringBuilder(ownMessage(error));
        Throwable cause = error.getCause();
        for (int depth = 0; cause != null && cause != error && depth < 4; depth++) {
            String words = cause.getMessage() == null ? "" : cause.getMessage().trim();
            String causeText = ownMessage(cause);
            if (text.indexOf(causeText) < 0 && (words.isEmpty() || text.indexOf(words) < 0))
                text.append(" (").append(causeText).append(')');
            error = cause;
            cause = cause.getCause();
        }
        return text.toString();
    }

    private static String ownMessage(Throwable error) {
        String message = withTagOnce(error.getMessage());
        if (error instanceof BackendException || error instanceof SQLException)
            return message == null || message.isBlank() ? error.getClass().getSimpleName() : message.trim();
        String name = error.getClass().getSimpleName();
        return message == null || message.isBlank() ? name : name + ": " + message.trim();
    }

    /** A leading tag in parentheses, such as the connection's number some drivers put before their words. */
    private static final Pattern LEADING_TAG = Pattern.compile("^\\([^()\\s]+\\) ");

    /** A driver that wraps its own failure repeats the tag it starts with: said once. */
    private static String withTagOnce(String message) {
        if (message == null)
            return null;
        Matcher tag = LEADING_TAG.matcher(message);
        if (!tag.find())
            return message;
        return tag.group() + message.substring(tag.end()).replace(tag.group(), "");
    }
}
