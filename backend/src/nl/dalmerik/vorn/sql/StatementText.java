package nl.dalmerik.vorn.sql;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Set;

/** What the backend needs to know of a statement's text without parsing it: its leading words. */
public final class StatementText {
    private static final Set<String> MAIN_VERBS =
        Set.of("SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "VALUES", "TABLE");
    private static final Set<String> QUERY_VERBS = Set.of("SELECT", "VALUES", "TABLE");
    // ATTACH and DETACH (SQLite) only choose the files the connection reads: like USE, no change to commit.
    private static final Set<String> READ_ONLY_VERBS = Set.of("SELECT", "VALUES", "TABLE", "SHOW", "DESCRIBE",
                                                              "DESC", "PRAGMA", "SET", "USE", "ATTACH", "DETACH",
                                                              "BEGIN", "START", "SAVEPOINT", "RELEASE");
    private static final Set<String> CHANGING_VERBS = Set.of("INSERT", "UPDATE", "DELETE", "MERGE");
    private static final Set<String> DEFINITION_VERBS = Set.of("CREATE", "ALTER", "DROP", "TRUNCATE", "RENAME",
                                                               "COMMENT", "GRANT", "REVOKE");

    private StatementText() {}

    /** Whether there is anything but white space and comments. */
    public static boolean hasContent(String sql) {
        return sql != null && skipInsignificant(sql, 0) < sql.length();
    }

    /**
     * The statement's verb in upper case ("INSERT", "CREATE", ...). For WITH the verb of the main statement
     * after the common table expressions, so "WITH ... DELETE" counts as a DELETE.
     */
    public static String type(String sql) {
        // The first word alone, unless it is WITH: the rest of the text is scanned only then.
        List<String> words = topLevelWords(sql, 1);
        if (words.isEmpty())
            return "";
        if (!words.get(0).equals("WITH"))
            return words.get(0);
        for (String word : topLevelWords(sql, Integer.MAX_VALUE)) {
            if (MAIN_VERBS.contains(word))
                return word;
        }
        return "WITH";
    }

    /** A statement whose rows can be read through a cursor without changing anything. */
    public static boolean isQuery(String type) {
        return QUERY_VERBS.contains(type);
    }

    /** Statements that leave the transaction clean: reads, session settings and transaction control. */
    public static boolean isReadOnly(String type, String sql) {
        if (type.equals("EXPLAIN"))
            return !hasWord(topLevelWords(sql, 3), "ANALYZE", "ANALYSE")
                   && !hasWord(explainOptions(sql), "ANALYZE", "ANALYSE");
        return READ_ONLY_VERBS.contains(type) && !(QUERY_VERBS.contains(type) && withChangesData(sql));
    }

    /**
     * Whether a WITH holds a statement that changes data ("WITH ins AS (INSERT ... RETURNING *) SELECT ..."):
     * the query around it reads, but running it writes. PostgreSQL allows such a statement only at the top
     * level of the WITH, so the first word inside each top-level bracket tells.
     */
    private static boolean withChangesData(String sql) {
        List<String> first = topLevelWords(sql, 1);
        if (first.isEmpty() || !first.get(0).equals("WITH"))
            return false;
        return !walkWords(sql, (word, depth, opensBracket) ->
                              !(opensBracket && depth == 1 && CHANGING_VERBS.contains(word)));
    }

    /** The words of PostgreSQL's bracketed options right after EXPLAIN ("EXPLAIN (ANALYZE, BUFFERS) ..."). */
    private static List<String> explainOptions(String sql) {
        List<String> words = new ArrayList<>();
        int i = skipInsignificant(sql, 0);
        i = skipInsignificant(sql, i + wordAt(sql, i).length());
        if (i >= sql.length() || sql.charAt(i) != '(')
            return words;
        i = skipInsignificant(sql, i + 1);
        while (i < sql.length() && sql.charAt(i) != ')') {
            String word = wordAt(sql, i);
            if (!word.isEmpty())
                words.add(word);
            i = skipInsignificant(sql, i + Math.max(1, word.length()));
        }
        return words;
    }

    /** The word that starts at i, upper-cased; empty when none does. */
    private static String wordAt(String sql, int i) {
        return sql.substring(i, wordEnd(sql, i)).toUpperCase(Locale.ROOT);
    }

    private static int wordEnd(String sql, int i) {
        int end = i;
        while (end < sql.length() && isWordPart(sql.charAt(end)))
            end++;
        return end;
    }

    public static boolean isDataDefinition(String type) {
        return DEFINITION_VERBS.contains(type);
    }

    /** COMMIT, END and ROLLBACK end the transaction; ROLLBACK TO a savepoint does not. */
    public static boolean endsTransaction(String type, String sql) {
        if (type.equals("COMMIT") || type.equals("END"))
            return true;
        return type.equals("ROLLBACK") && !hasWord(topLevelWords(sql, 3), "TO");
    }

    /**
     * Whether the statement may add a schema to the list or take one away; a transaction's end undoes or
     * keeps one made in it.
     */
    public static boolean mayChangeSchemas(String type, String sql) {
        if (type.equals("ATTACH") || type.equals("DETACH") || endsTransaction(type, sql))
            return true;
        if (!type.equals("CREATE") && !type.equals("DROP") && !type.equals("ALTER"))
            return false;
        List<String> words = topLevelWords(sql, 3);
        return words.contains("SCHEMA") || words.contains("DATABASE");
    }

    private static boolean hasWord(List<String> words, String... wanted) {
        for (String word : wanted) {
            if (words.contains(word))
                return true;
        }
        return false;
    }

    /** Words outside brackets, quotes and comments, upper-cased, at most limit of them. */
    public static List<String> topLevelWords(String sql, int limit) {
        TopLevelWords collected = new TopLevelWords(limit);
        if (sql != null && limit > 0)
            walkWords(sql, collected);
        return collected.words;
    }

    /**
     * The words outside brackets, up to the limit. A class of its own rather than a lambda: every statement
     * asks for its verb, and the class-data archive holds a lambda's class but not the linking of its call
     * site, which runs interpreted in a young process and costs its first statement about a quarter of a
     * millisecond.
     */
    private static final class TopLevelWords implements WordVisitor {
        private final List<String> words = new ArrayList<>();
        private final int limit;

        TopLevelWords(int limit) {
            this.limit = limit;
        }

        @Override
        public boolean visit(String word, int depth, boolean opensBracket) {
            if (depth == 0)
                words.add(word);
            return words.size() < limit;
        }
    }

    /**
     * Whether the statement's words take or set a sequence's value (NEXTVAL, SETVAL, NEXT VALUE FOR), which
     * no rollback gives back; words in quotes and comments do not count.
     */
    public static boolean takesSequenceValue(String sql) {
        if (sql == null)
            return false;
        List<String> lastTwo = new ArrayList<>(List.of("", ""));
        return !walkWords(sql, (word, depth, opensBracket) -> {
            if (word.equals("NEXTVAL") || word.equals("SETVAL")
                || word.equals("FOR") && lastTwo.get(0).equals("NEXT") && lastTwo.get(1).equals("VALUE"))
                return false;
            lastTwo.remove(0);
            lastTwo.add(word);
            return true;
        });
    }

    /** What a walk over a statement's words is told of each word; answers whether the walk goes on. */
    private interface WordVisitor {
        /**
         * The word upper-cased, the depth of brackets it stands in, and whether it is the first thing
         * inside its bracket.
         */
        boolean visit(String word, int depth, boolean opensBracket);
    }

    /**
     * Hands the visitor each word of the text outside quotes, quoted names and comments, in order, until it
     * answers false; answers whether the walk reached the end. Leading brackets, as in "(SELECT ...) UNION
     * ...", belong to the statement itself and count no depth.
     */
    private static boolean walkWords(String sql, WordVisitor visitor) {
        int depth = 0;
        boolean opensBracket = false;
        int i = skipInsignificant(sql, 0);
        while (i < sql.length() && sql.charAt(i) == '(')
            i = skipInsignificant(sql, i + 1);
        while (i < sql.length()) {
            char c = sql.charAt(i);
            boolean first = opensBracket;
            opensBracket = false;
            if (Character.isLetter(c) || c == '_') {
                int end = wordEnd(sql, i);
                if (!visitor.visit(sql.substring(i, end).toUpperCase(Locale.ROOT), depth, first))
                    return false;
                i = end;
            } else if (c == '(') {
                depth++;
                opensBracket = true;
                i = skipInsignificant(sql, i + 1);
            } else if (c == ')') {
                depth = Math.max(0, depth - 1);
                i++;
            } else if (c == '\'' || c == '"' || c == '`') {
                i = skipQuoted(sql, i, c);
            } else if (c == '$') {
                i = skipDollarQuoted(sql, i);
            } else {
                i = Math.max(i + 1, skipInsignificant(sql, i));
            }
        }
        return true;
    }

    private static boolean isWordPart(char c) {
        return Character.isLetterOrDigit(c) || c == '_';
    }

    /** Skips white space and comments ("--", "#" and block comments) from position i. */
    private static int skipInsignificant(String sql, int i) {
        while (i < sql.length()) {
            char c = sql.charAt(i);
            if (Character.isWhitespace(c)) {
                i++;
            } else if (c == '-' && sql.startsWith("--", i) || c == '#') {
                int end = sql.indexOf('\n', i);
                i = end < 0 ? sql.length() : end + 1;
            } else if (c == '/' && sql.startsWith("/*", i) && !sql.startsWith("/*!", i)
                && !sql.startsWith("/*M!", i)) {
                // A MySQL executable comment ("/*!40101 ... */", MariaDB's "/*M!100100 ... */") is text the
                // server runs.
                int end = sql.indexOf("*/", i + 2);
                i = end < 0 ? sql.length() : end + 2;
            } else {
                return i;
            }
        }
        return i;
    }

    private static int skipQuoted(String sql, int start, char quote) {
        int i = start + 1;
        while (i < sql.length()) {
            if (sql.charAt(i) == quote) {
                if (i + 1 < sql.length() && sql.charAt(i + 1) == quote)
                    i += 2;
                else
                    return i + 1;
            } else {
                i++;
            }
        }
        return i;
    }

    /** PostgreSQL's $tag$ ... $tag$ strings; a lone $ (a parameter such as $1) is passed over. */
    private static int skipDollarQuoted(String sql, int start) {
        int tagEnd = start + 1;
        while (tagEnd < sql.length() && isWordPart(sql.charAt(tagEnd)))
            tagEnd++;
        if (tagEnd >= sql.length() || sql.charAt(tagEnd) != '$' || Character.isDigit(sql.charAt(start + 1)))
            return start + 1;
        String tag = sql.substring(start, tagEnd + 1);
        int end = sql.indexOf(tag, tagEnd + 1);
        return end < 0 ? sql.length() : end + tag.length();
    }
}
