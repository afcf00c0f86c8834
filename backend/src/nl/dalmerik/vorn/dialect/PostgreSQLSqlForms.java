package nl.dalmerik.vorn.dialect;

import java.util.Locale;

/** How PostgreSQL's SQL writes names and values. */
final class PostgreSQLSqlForms extends SqlForms {
    /** Unquoted names are folded to lower case. */
    @Override
    boolean keepsCaseUnquoted(String name) {
        return name.equals(name.toLowerCase(Locale.ROOT));
    }

    @Override
    public String asText(String expression) {
        return "CAST(" + expression + " AS TEXT)";
    }

    /** An escape string, in which a backslash escapes. */
    @Override
    public String literalWithEscapedReturns(String text) {
        return "E" + textLiteral(text.replace("\\", "\\\\")).replace("\r", "\\r");
    }

    @Override
    public String binaryLiteral(String hex) {
        return "decode('" + hex + "', 'hex')";
    }

    /** psql takes its client encoding from the locale it runs in. */
    @Override
    public String utf8ScriptStatement() {
        return "SET client_encoding = 'UTF8';";
    }

    @Override
    public String nextValueSql(String qualifiedSequence) {
        return "SELECT nextval(" + nameLiteral(qualifiedSequence) + "::regclass)";
    }

    @Override
    public String nextValueExpression(String qualifiedSequence) {
        return "nextval(" + nameLiteral(qualifiedSequence) + ")";
    }

    /**
     * A name as a literal that reads the same whatever the session's standard_conforming_strings: one with a
     * backslash as an escape string.
     */
    private static String nameLiteral(String name) {
        return name.indexOf('\\') < 0 ? standardLiteral(name) : "E" + literalInSession(name, true);
    }
}
