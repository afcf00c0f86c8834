package nl.dalmerik.vorn.dialect;

/**
 * Where SQLite ends the first statement of a text: the separator after which the statement is complete,
 * as SQLite's own completeness test decides it (a trigger's body keeps its separators up to "END;"; quotes,
 * brackets, backquotes and comments hide them). The driver runs that statement and silently leaves out the
 * rest, so the rest is found here before anything runs.
 */
final class SQLiteStatementEnd {
    private static final int START = 0, NORMAL = 1, EXPLAIN = 2, CREATE = 3, TRIGGER = 4, SEMI = 5, END = 6;
    private static final int T_SEMI = 0, T_OTHER = 1, T_EXPLAIN = 2, T_CREATE = 3, T_TEMP = 4, T_TRIGGER = 5,
                             T_END = 6;
    /** The next state by state (rows) and token (columns: separator, other, explain, create, temp, trigger, end). */
    private static final int[][] NEXT = {
        {START, NORMAL, EXPLAIN, CREATE, NORMAL, NORMAL, NORMAL},
        {START, NORMAL, NORMAL, NORMAL, NORMAL, NORMAL, NORMAL},
        {START, EXPLAIN, NORMAL, CREATE, NORMAL, NORMAL, NORMAL},
        {START, NORMAL, NORMAL, NORMAL, CREATE, TRIGGER, NORMAL},
        {SEMI, TRIGGER, TRIGGER, TRIGGER, TRIGGER, TRIGGER, TRIGGER},
        {SEMI, TRIGGER, TRIGGER, TRIGGER, TRIGGER, TRIGGER, END},
        {START, TRIGGER, TRIGGER, TRIGGER, TRIGGER, TRIGGER, TRIGGER},
    };

    private SQLiteStatementEnd() {}

    /** The text after the first statement when it holds more than separators, white space and comments. */
    static String textAfterFirstStatement(String sql) {
        // Only a separator ends a statement: a text without one is a single statement, and nearly every
        // statement run is one. Scanning it token by token would cost more than running a small query.
        if (sql.indexOf(';') < 0)
            return null;
        int end = firstStatementEnd(sql);
        if (end < 0)
            return null;
        for (int i = end; i < sql.length(); ) {
            char c = sql.charAt(i);
            if (c == ';' || Character.isWhitespace(c))
                i++;
            else if (sql.startsWith("--", i))
                i = lineEnd(sql, i);
            else if (sql.startsWith("/*", i))
                i = commentEnd(sql, i);
            else
                return sql.substring(i).trim();
        }
        return null;
    }

    /** The index after the separator that completes the first statement that is not empty; -1 when none does. */
    private static int firstStatementEnd(String sql) {
        int state = START;
        int i = 0;
        while (i < sql.length()) {
            char c = sql.charAt(i);
            int token;
            if (c == ';') {
                token = T_SEMI;
                i++;
            } else if (Character.isWhitespace(c)) {
                i++;
                continue;
            } else if (sql.startsWith("--", i)) {
                i = lineEnd(sql, i);
                continue;
            } else if (sql.startsWith("/*", i)) {
                i = commentEnd(sql, i);
                continue;
            } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
                int close = sql.indexOf(c == '[' ? ']' : c, i + 1);
                if (close < 0)
                    return -1;
                token = T_OTHER;
                i = close + 1;
            } else if (isWordCharacter(c)) {
                int start = i;
                while (i < sql.length() && isWordCharacter(sql.charAt(i)))
                    i++;
                token = keyword(sql.substring(start, i));
            } else {
                token = T_OTHER;
                i++;
            }
            int before = state;
            state = NEXT[state][token];
            if (token == T_SEMI && state == START && before != START)
                return i;
        }
        return -1;
    }

    private static boolean isWordCharacter(char c) {
        return Character.isLetterOrDigit(c) || c == '_' || c == '$' || c >= 0x80;
    }

    private static int keyword(String word) {
        switch (word.toUpperCase(java.util.Locale.ROOT)) {
        case "EXPLAIN":
            return T_EXPLAIN;
        case "CREATE":
            return T_CREATE;
        case "TEMP":
        case "TEMPORARY":
            return T_TEMP;
        case "TRIGGER":
            return T_TRIGGER;
        case "END":
            return T_END;
        default:
            return T_OTHER;
        }
    }

    private static int lineEnd(String sql, int i) {
        int end = sql.indexOf('\n', i);
        return end < 0 ? sql.length() : end + 1;
    }

    private static int commentEnd(String sql, int i) {
        int end = sql.indexOf("*/", i + 2);
        return end < 0 ? sql.length() : end + 2;
    }
}
