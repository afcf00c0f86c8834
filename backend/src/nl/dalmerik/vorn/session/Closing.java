package nl.dalmerik.vorn.session;

/** Closes a statement, a cursor or a connection where its failure to close changes nothing. */
public final class Closing {
    private Closing() {}

    public static void quietly(AutoCloseable resource) {
        if (resource == null)
            return;
        try {
            resource.close();
        } catch (Exception e) {
            // Closing is best effort: the resource is gone either way.
        }
    }
}
