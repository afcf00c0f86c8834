package nl.dalmerik.vorn.errors;

/** The words for a statement that asked to send a file on this computer to the server. */
public final class LocalFileRefusal {
    private LocalFileRefusal() {}

    /** The guard the driver names in its refusal; a string, so that no driver class loads to read it. */
    static final String GUARD = "nl.dalmerik.vorn.dialect.LocalFilesRefused";

    static final String WORDS = "Nothing was loaded: Vorn sends no file from this computer to the server, since "
                                + "a statement from elsewhere could copy any file you can read. To load a file "
                                + "into a table, use File ▸ Import…";

    /** Our words for the driver's refusal by the guard; null for any other message. */
    public static String wordsFor(String driverMessage) {
        return driverMessage != null && driverMessage.contains("\"" + GUARD + "\"") ? WORDS : null;
    }
}
