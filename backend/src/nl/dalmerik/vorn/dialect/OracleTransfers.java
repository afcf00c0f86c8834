package nl.dalmerik.vorn.dialect;

/** How values cross between Oracle and the program. */
final class OracleTransfers extends Transfers {
    @Override
    boolean isCharacterLargeObject(String typeName) {
        String name = SqlForms.upper(typeName);
        return name.equals("CLOB") || name.equals("NCLOB") || name.equals("LONG");
    }
}
