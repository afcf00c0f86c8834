package nl.dalmerik.vorn.dialect;

/** How SQLite's SQL writes names and values. */
final class SQLiteSqlForms extends SqlForms {
    /** Dates are text to SQLite: compared as the text they are. */
    @Override
    public String timestampLiteral(String text) {
        return quoteLiteral(text);
    }
}
