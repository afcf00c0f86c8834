package nl.dalmerik.vorn.dialect;

/** How values cross between SQL Server and the program. */
final class SQLServerTransfers extends Transfers {
    @Override
    boolean isCharacterLargeObject(String typeName) {
        String name = SqlForms.upper(typeName);
        return name.equals("TEXT") || name.equals("NTEXT");
    }

    @Override
    public TypedValues typedValues() {
        return new SQLServerTypedValues();
    }
}
