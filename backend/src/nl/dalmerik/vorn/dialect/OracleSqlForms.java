package nl.dalmerik.vorn.dialect;

import java.util.Locale;

/** How Oracle's SQL writes names and values. */
final class OracleSqlForms extends SqlForms {
    /** Unquoted names are folded to upper case. */
    @Override
    boolean keepsCaseUnquoted(String name) {
        return name.equals(name.toUpperCase(Locale.ROOT));
    }

    @Override
    public String asText(String expression) {
        return "TO_CHAR(" + expression + ")";
    }

    @Override
    public String carriageReturnFunction() {
        return "CHR(13)";
    }

    @Override
    public String booleanLiteral(boolean flag) {
        return flag ? "1" : "0";
    }

    /** Oracle reads an empty text as NULL: an empty binary value is an empty large object. */
    @Override
    public String binaryLiteral(String hex) {
        return hex.isEmpty() ? "EMPTY_BLOB()" : "hextoraw('" + hex + "')";
    }

    @Override
    public String nextValueExpression(String qualifiedSequence) {
        return qualifiedSequence + ".nextval";
    }
}
