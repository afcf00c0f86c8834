package nl.dalmerik.vorn;

import java.util.Hashtable;
import java.util.Vector;
import nl.dalmerik.vorn.rows.EncodedRows;

/** The (id, label) rows the import run tests hand the importer, as the native side hands them. */
final class ImportTestRows {
    private ImportTestRows() {
    }

    /** The columns id and label, as the native side names them. */
    static Vector<Hashtable<String, Object>> columns() {
        Vector<Hashtable<String, Object>> columns = new Vector<>();
        for (String name : new String[] {"id", "label"}) {
            Hashtable<String, Object> column = new Hashtable<>();
            column.put("name", name);
            columns.add(column);
        }
        return columns;
    }

    /** Rows from..to of (id, "row id"), packed as the native side packs them. */
    static String packed(int from, int to) {
        StringBuilder text = new StringBuilder();
        EncodedRows.appendNumber(text, to - from + 1);
        for (int id = from; id <= to; id++) {
            for (String value : new String[] {String.valueOf(id), "row " + id}) {
                EncodedRows.appendNumber(text.append((char) 1), value.length());
                text.append(value);
            }
        }
        return text.toString();
    }
}
