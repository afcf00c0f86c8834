package nl.dalmerik.vorn.dialect;


/** Microsoft SQL Server through jTDS. */
final class SQLServerDialect extends Dialect {
    SQLServerDialect() {
        this(new SQLServerSqlForms());
    }

    private SQLServerDialect(SqlForms forms) {
        super(new SQLServerConnector(), new SQLServerSessionRules(), new SQLServerCatalogue(forms), forms);
    }

    @Override
    public TypedValues typedValues() {
        return new SQLServerTypedValues();
    }

    @Override
    protected boolean isCharacterLargeObject(String typeName) {
        String name = SqlForms.upper(typeName);
        return name.equals("TEXT") || name.equals("NTEXT");
    }
}
