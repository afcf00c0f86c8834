package nl.dalmerik.vorn.dialect;

/** How MySQL's and MariaDB's SQL writes names and values. */
final class MySQLSqlForms extends SqlForms {
    @Override
    String quoted(String name) {
        return "`" + name.replace("`", "``") + "`";
    }

    @Override
    public String asText(String expression) {
        return "CAST(" + expression + " AS CHAR)";
    }

    /** Backslashes escape in literals unless the server runs with NO_BACKSLASH_ESCAPES. */
    @Override
    public String quoteLiteral(String value) {
        return "'" + value.replace("\\", "\\\\").replace("'", "''") + "'";
    }

    @Override
    public String literalWithEscapedReturns(String text) {
        return textLiteral(text).replace("\r", "\\r");
    }

    /**
     * The mariadb and mysql clients assume the locale's character set (latin1 under C), or a three-byte
     * utf8 that refuses every character outside the Basic Multilingual Plane.
     */
    @Override
    public String utf8ScriptStatement() {
        return "SET NAMES utf8mb4;";
    }

    @Override
    public String defaultRowValues() {
        return "() VALUES ()";
    }

    @Override
    public String nextValueSql(String qualifiedSequence) {
        return "SELECT NEXTVAL(" + qualifiedSequence + ")";
    }
}
