package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Looks, before a statement of the user's runs again to show its rows once more, for a routine it calls whose
 * work neither a read-only transaction refuses nor a rollback takes back (a lock the session keeps, a
 * sequence's next value, a call to another server). The statement's words, and those of each view or row
 * security condition it reads through, view by view, are matched against the names of such routines. A name
 * in a string or a comment counts as well: a refusal too many leaves the rows shown and says why, one too
 * few would repeat the user's work.
 */
final class ReadAgainCalls {
    private static final Pattern WORD = Pattern.compile("[\\p{L}_][\\p{L}\\p{N}_$]*");

    /** What the database knows of the routines and relations a statement names. */
    interface Catalog {
        /**
         * In lower case, the names of the routines whose call a rollback may not take back; a name that is
         * no word (an operator's symbol) is looked for anywhere in the text.
         */
        Set<String> lastingRoutines(Connection connection) throws SQLException;

        /** The texts read through the relations of these names (in lower case): views' queries, conditions. */
        List<String> definitions(Connection connection, Set<String> names) throws SQLException;
    }

    private ReadAgainCalls() {}

    /** Fails, with the state of a refused write, where sql reaches a routine of catalog's lasting ones. */
    static void refuse(Connection connection, String sql, Catalog catalog) throws SQLException {
        Set<String> lasting = catalog.lastingRoutines(connection);
        if (lasting.isEmpty())
            return;
        Set<String> seen = new HashSet<>();
        ArrayDeque<String> texts = new ArrayDeque<>(List.of(sql));
        while (!texts.isEmpty()) {
            String text = texts.pop().toLowerCase(Locale.ROOT);
            Set<String> words = words(text);
            for (String name : lasting) {
                if (WORD.matcher(name).matches() ? words.contains(name) : text.contains(name))
                    throw refusal(name);
            }
            words.removeAll(seen);
            seen.addAll(words);
            if (!words.isEmpty())
                texts.addAll(catalog.definitions(connection, words));
        }
    }

    private static Set<String> words(String text) {
        Set<String> words = new HashSet<>();
        Matcher word = WORD.matcher(text);
        while (word.find())
            words.add(word.group());
        return words;
    }

    /** The first column of the statement's rows, nulls left out. */
    static List<String> strings(PreparedStatement statement) throws SQLException {
        List<String> strings = new ArrayList<>();
        try (ResultSet rows = statement.executeQuery()) {
            while (rows.next()) {
                if (rows.getString(1) != null)
                    strings.add(rows.getString(1));
            }
        }
        return strings;
    }

    private static SQLException refusal(String routine) {
        return new SQLException("The statement calls " + routine + ", whose work a rollback does not take back "
                                + "(a lock the session keeps, a sequence's value, a call to another server): it "
                                + "is not run again to read its rows once more. Run it yourself where that is "
                                + "meant.", ReadAgainGuard.WRITE_REFUSED_STATE);
    }
}
