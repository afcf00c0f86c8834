package nl.dalmerik.vorn.dialect;

import java.util.Locale;
import java.util.Set;

/**
 * How the database's SQL writes names and values. Every statement the backend writes from names quotes them
 * here; values are bound as parameters, or written as literals only where a text shows a condition to the user
 * or a script must read back as the same values (SqlExportLiterals).
 */
public abstract class SqlForms {
    /**
     * A name as SQL writes it: as it is where the database reads it back unchanged (letters, digits and
     * underscores, in the case the database folds to, and no reserved word), otherwise quoted.
     */
    public final String quoteIdentifier(String name, Set<String> reservedWords) {
        if (isPlainIdentifier(name) && !reservedWords.contains(name.toLowerCase(Locale.ROOT)))
            return name;
        return quoted(name);
    }

    /** The schema and the name, each as SQL writes it. */
    public final String qualifiedName(String schema, String name, Set<String> reservedWords) {
        return quoteIdentifier(schema, reservedWords) + "." + quoteIdentifier(name, reservedWords);
    }

    /**
     * The name as a statement of the session writes it: bare where the session resolves unqualified names in
     * its schema (or no schema is given), otherwise qualified.
     */
    public final String nameInSession(String schema, String name, String currentSchema, Set<String> reservedWords) {
        if (schema == null || schema.isEmpty() || schema.equals(currentSchema))
            return quoteIdentifier(name, reservedWords);
        return qualifiedName(schema, name, reservedWords);
    }

    private boolean isPlainIdentifier(String name) {
        if (name.isEmpty() || !keepsCaseUnquoted(name))
            return false;
        for (int i = 0; i < name.length(); i++) {
            char c = name.charAt(i);
            boolean letter = c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || c == '_';
            if (!letter && (i == 0 || c < '0' || c > '9'))
                return false;
        }
        return true;
    }

    /** Unquoted, the database reads the name in its own case (databases that fold names say otherwise). */
    boolean keepsCaseUnquoted(String name) {
        return true;
    }

    /** The name between the database's identifier quotes, quotes inside doubled. */
    String quoted(String name) {
        return "\"" + name.replace("\"", "\"\"") + "\"";
    }

    /** An expression of any type (numbers and dates too) as text, to be searched as text. */
    public String asText(String expression) {
        return expression;
    }

    /** A text value as an SQL literal, for conditions shown to the user. */
    public String quoteLiteral(String value) {
        return standardLiteral(value);
    }

    /**
     * A text value as a literal of a session that reads a backslash in a literal as an escape, or as itself:
     * the same text either way.
     */
    public static String literalInSession(String value, boolean backslashEscapes) {
        return standardLiteral(backslashEscapes ? value.replace("\\", "\\\\") : value);
    }

    /** A text value as standard SQL writes it: between single quotes, quotes inside doubled. */
    public static String standardLiteral(String value) {
        return "'" + value.replace("'", "''") + "'";
    }

    /**
     * A date and time as a literal a filter condition compares with; the text is ISO 8601 with a blank
     * between date and time, and a fraction only when there is one.
     */
    public String timestampLiteral(String text) {
        return "TIMESTAMP " + quoteLiteral(text);
    }

    // Literals of a script that must read back as the same values.

    /** A text as a literal that keeps every character it has. */
    public String textLiteral(String text) {
        return quoteLiteral(text);
    }

    /**
     * A text holding carriage returns as one literal that writes them as escapes, so that no raw one is in
     * the script; null where the database has no such escape.
     */
    public String literalWithEscapedReturns(String text) {
        return null;
    }

    /** The function call that gives a carriage return, for joining to the pieces of a text around it. */
    public String carriageReturnFunction() {
        return "char(13)";
    }

    /** The operator that joins two texts, with a blank on either side. */
    public String concatenationOperator() {
        return " || ";
    }

    /** A boolean as a literal that a boolean (or bit) column reads back. */
    public String booleanLiteral(boolean flag) {
        return flag ? "TRUE" : "FALSE";
    }

    /** Binary contents from their bytes as hexadecimal digits (upper case, two per byte). */
    public String binaryLiteral(String hex) {
        return "X'" + hex + "'";
    }

    /**
     * The statement that tells the database's own command-line client that a script is UTF-8, whatever
     * character set the client would assume; null where the client reads scripts as UTF-8 anyway.
     */
    public String utf8ScriptStatement() {
        return null;
    }

    /** What follows INSERT INTO and the table to add a row of nothing but its columns' defaults. */
    public String defaultRowValues() {
        return "DEFAULT VALUES";
    }

    /** The query that takes the next value of a sequence (its name as written in SQL); null without sequences. */
    public String nextValueSql(String qualifiedSequence) {
        return null;
    }

    /**
     * The expression an import's INSERT takes the next value of a sequence with (its name as written in SQL);
     * null where imports take none.
     */
    public String nextValueExpression(String qualifiedSequence) {
        return null;
    }

    static String upper(String text) {
        return text == null ? "" : text.toUpperCase(Locale.ROOT);
    }
}
