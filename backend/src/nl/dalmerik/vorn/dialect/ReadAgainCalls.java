package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * Looks, before a statement of the user's runs again to show its rows once more, for a routine it calls whose
 * work neither a read-only transaction refuses nor a rollback takes back (a lock the session keeps, a
 * sequence's next value, a call to another server). The statement's words, and those of each view or row
 * security condition it reads through, view by view, are matched against the names of such routines. A name
 * in a string or a comment counts as well: a refusal too many leaves the rows shown and says why, one too
 * few would repeat the user's work.
 */
final class ReadAgainCalls {
    private static final int NAMES_PER_QUERY = 500;
    private static final Pattern WORD = Pattern.compile("[\\p{L}_][\\p{L}\\p{N}_$]*");

    /** What the database knows of the routines and relations a statement names. */
    interface Catalog {
        /**
         * In lower case, those of the names (lower case words) that name a routine whose call a rollback may
         * not take back; besides, any name that is no word (an operator's symbol) is looked for anywhere in
         * the text.
         */
        Set<String> lastingRoutines(Connection connection, Set<String> names) throws SQLException;

        /** The texts read through the relations of these names: views' queries, row security conditions. */
        List<String> definitions(Connection connection, Set<String> names) throws SQLException;
    }

    private ReadAgainCalls() {}

    /** Fails, with the state of a refused write, where sql reaches a routine of catalog's lasting ones. */
    static void refuse(Connection connection, String sql, Catalog catalog) throws SQLException {
        Set<String> seen = new HashSet<>();
        ArrayDeque<String> texts = new ArrayDeque<>(List.of(sql));
        while (!texts.isEmpty()) {
            String text = texts.pop().toLowerCase(Locale.ROOT);
            Set<String> words = words(text);
            words.removeAll(seen);
            seen.addAll(words);
            for (String name : catalog.lastingRoutines(connection, words)) {
                if (WORD.matcher(name).matches() ? words.contains(name) : text.contains(name))
                    throw refusal("calls " + name + ", which may do what no rollback takes back (keep a lock, "
                                  + "take a sequence's value, reach another server)");
            }
            if (!words.isEmpty())
                texts.addAll(catalog.definitions(connection, words));
        }
    }

    /** Where only the statement's own words can take a sequence's next value, refuses one that does. */
    static void refuseSequenceValue(String sql) throws SQLException {
        if (StatementText.takesSequenceValue(sql))
            throw refusal("takes a sequence's next value, which no rollback gives back");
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

    /**
     * As strings, of a query whose "%s" stands for a list of the names, bound as parameters; asked again
     * for each part of a long list (Oracle takes a thousand at most). None for no names.
     */
    static List<String> stringsOfNames(Connection connection, String query, Set<String> names) throws SQLException {
        List<String> strings = new ArrayList<>();
        List<String> all = new ArrayList<>(names);
        for (int from = 0; from < all.size(); from += NAMES_PER_QUERY) {
            List<String> part = all.subList(from, Math.min(all.size(), from + NAMES_PER_QUERY));
            String sql = String.format(query, String.join(", ", Collections.nCopies(part.size(), "?")));
            try (PreparedStatement statement = connection.prepareStatement(sql)) {
                for (int i = 0; i < part.size(); i++)
                    statement.setString(i + 1, part.get(i));
                strings.addAll(strings(statement));
            }
        }
        return strings;
    }

    /** done: what the statement does, as "calls f, which may do what no rollback takes back". */
    private static SQLException refusal(String done) {
        return new SQLException("The statement " + done + ": it is not run again to read its rows once more. Run "
                                + "it yourself where that is meant.", ReadAgainGuard.WRITE_REFUSED_STATE);
    }
}
