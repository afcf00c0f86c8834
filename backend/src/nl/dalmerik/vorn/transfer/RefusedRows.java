package nl.dalmerik.vorn.transfer;

import java.util.Hashtable;
import java.util.Vector;

/** The rows of an import the database refused, with why, until the caller takes them. */
final class RefusedRows {
    private final Vector<Hashtable<String, Object>> refused = new Vector<>();

    /** A refused row: its number in the run (from 1), the database's reason and the row as given. */
    void add(int row, Hashtable<String, Object> given, String message) {
        Hashtable<String, Object> entry = new Hashtable<>();
        entry.put("row", row);
        entry.put("message", message == null ? "" : message);
        entry.put("values", given);
        refused.add(entry);
    }

    boolean any() {
        return !refused.isEmpty();
    }

    /** The rows refused since the last call, in row order. */
    Vector<Hashtable<String, Object>> take() {
        synchronized (refused) {
            Vector<Hashtable<String, Object>> taken = new Vector<>(refused);
            refused.clear();
            return taken;
        }
    }
}
