package nl.dalmerik.vorn.dialect;


/** Oracle through an Oracle JDBC driver, when one is on the class path. */
final class OracleDialect extends Dialect {
    OracleDialect() {
        this(new OracleSqlForms());
    }

    private OracleDialect(SqlForms forms) {
        super(new OracleConnector(), new OracleSessionRules(forms), new OracleCatalogue(forms), forms);
    }

    @Override
    public StoredCode storedCode() {
        return new OracleStoredCode();
    }

    @Override
    protected boolean isCharacterLargeObject(String typeName) {
        String name = SqlForms.upper(typeName);
        return name.equals("CLOB") || name.equals("NCLOB") || name.equals("LONG");
    }
}
