package nl.dalmerik.vorn.dialect;

/** How SQL Server's Transact-SQL writes names and values. */
final class SQLServerSqlForms extends SqlForms {
    @Override
    String quoted(String name) {
        return "[" + name.replace("]", "]]") + "]";
    }

    @Override
    public String asText(String expression) {
        return "CAST(" + expression + " AS NVARCHAR(4000))";
    }

    /** A text the server reads as a date and time whatever its language setting. */
    @Override
    public String timestampLiteral(String text) {
        return quoteLiteral(text.replace(' ', 'T'));
    }

    /** Characters outside the database's code page are kept only in national literals. */
    @Override
    public String textLiteral(String text) {
        return "N" + quoteLiteral(text);
    }

    @Override
    public String carriageReturnFunction() {
        return "NCHAR(13)";
    }

    @Override
    public String concatenationOperator() {
        return " + ";
    }

    @Override
    public String booleanLiteral(boolean flag) {
        return flag ? "1" : "0";
    }

    @Override
    public String binaryLiteral(String hex) {
        return "0x" + hex;
    }

    @Override
    public String nextValueExpression(String qualifiedSequence) {
        return "NEXT VALUE FOR " + qualifiedSequence;
    }
}
