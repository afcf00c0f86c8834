package nl.dalmerik.vorn.transfer;

import java.sql.Types;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import nl.dalmerik.vorn.values.TextWindow;

/**
 * A value an import reads in place, inside the packed text of its rows, goes to the loader as the same
 * text as when it is read as a String of its own: for every kind of column, awkward values included
 * (blanks, truth words, dates with eras, offsets, infinity, times alone, shapes no database reads).
 * Built without a server.
 */
public final class ImportTextRulesTest {
    private static final List<String> failures = new ArrayList<>();

    private static final String[] VALUES = {
        "", " ", "\t\r\n", "007", "0", "1", "-0.01", " 12 ", "9999999999.99", "1e5", "true", "TRUE", " false ",
        "False", "truth", "t", "yes", "ja", "\u0130", "name, \"quoted\"", "two\r\nlines", "\u00fcn\u00ef \ud83d\ude00",
        "2024-03-01", "2024-03-01 10:20:30.123", "2024-03-01T10:20:30", "2024-03-01 10:20", "2024-03-01 10:20:30.",
        "2024-03-01 10:20:30.1234567891", "2024-03-01 10:20:30+01:00", "2024-03-01 10:20:30Z", "0044-03-15 BC",
        "infinity", "-Infinity", "10:20:30", "10:20", "-838:59:59", " 2024-03-01", "2024-03-01 ", "2024-3-1",
        "01/03/2024", "12024-03-01", "+2024-03-01", "2024-03-01 10:20:30 extra", "2024-03-01x10:20"};

    private static final int[] TYPES = {
        Types.VARCHAR, Types.CHAR, Types.CLOB, Types.INTEGER, Types.BIGINT, Types.DECIMAL, Types.DOUBLE,
        Types.BOOLEAN, Types.BIT, Types.DATE, Types.TIME, Types.TIME_WITH_TIMEZONE, Types.TIMESTAMP,
        Types.TIMESTAMP_WITH_TIMEZONE, Types.OTHER};

    public static void main(String[] args) {
        TextWindow window = new TextWindow();
        for (int type : TYPES) {
            for (boolean emptyIsNull : new boolean[] {false, true}) {
                for (boolean storesMomentText : new boolean[] {false, true}) {
                    ImportValues.TextRule rule = ImportValues.textRule(type, emptyIsNull, storesMomentText);
                    for (String value : VALUES) {
                        // Seen in the middle of a longer text, as the packed rows hold it.
                        String packed = "\u0001\u0005" + value + "\u0000\u0001x";
                        window.show(packed, 2, 2 + value.length());
                        CharSequence inPlace = rule.text(window);
                        String alone = rule.text(value);
                        String seen = inPlace == null ? null : inPlace.toString();
                        if (!Objects.equals(seen, alone))
                            failures.add("type " + type + (emptyIsNull ? ", empty is NULL" : "")
                                         + (storesMomentText ? ", dates as text" : "") + ": \"" + value
                                         + "\" in place gave " + quoted(seen) + ", alone " + quoted(alone));
                    }
                    if (rule.text((CharSequence) null) != null || rule.text((String) null) != null)
                        failures.add("type " + type + ": NULL did not stay NULL");
                }
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "import texts as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static String quoted(String text) {
        return text == null ? "NULL" : "\"" + text + "\"";
    }
}
