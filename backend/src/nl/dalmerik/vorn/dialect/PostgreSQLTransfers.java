package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.util.List;
import java.util.Locale;
import nl.dalmerik.vorn.values.DeclaredType;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/** How values cross between PostgreSQL and the program. */
final class PostgreSQLTransfers extends Transfers {
    /** The type's own name (see PostgreSQLTypeNames); the driver's where that cannot be read. */
    @Override
    public DeclaredType declaredType(ResultSetMetaData metaData, int index) throws SQLException {
        String name = PostgreSQLTypeNames.of(metaData, index);
        if (name == null)
            return super.declaredType(metaData, index);
        return new DeclaredType(name, metaData.getPrecision(index), metaData.getScale(index));
    }

    /** pgjdbc reports timestamptz as a plain TIMESTAMP: it is an instant, shown in the VM's time zone. */
    @Override
    public ValueKind kindOf(int jdbcType, String typeName, int precision) {
        if (typeName.equalsIgnoreCase("timestamptz"))
            return ValueKind.ZONED_TIMESTAMP;
        return super.kindOf(jdbcType, typeName, precision);
    }

    /**
     * A column in text form: getBytes answers the bytes of the text getString decodes (UTF-8, the client
     * encoding the driver sets).
     */
    @Override
    public boolean readsTextBytes(ResultSet rows, int index, ValueKind kind) {
        return (ValueReader.readsDriverText(kind) || ValueReader.shownLater(kind))
               && PostgreSQLTextColumns.text(rows, index);
    }

    @Override
    boolean decimalTextIsPlain() {
        return true;
    }

    @Override
    public boolean readsMomentText() {
        return true;
    }

    /** Character types and citext hold text; an enum, a uuid, json or an interval does not. */
    @Override
    public boolean keepsEmptyText(ValueKind kind, String typeName) {
        switch (typeName.toLowerCase(Locale.ROOT)) {
        case "text":
        case "varchar":
        case "bpchar":
        case "char":
        case "name":
        case "citext":
            return true;
        default:
            return false;
        }
    }

    @Override
    public boolean textRefusesNul() {
        return true;
    }

    /** Dates as ISO text, and the texts the server reads beyond the user's patterns. */
    @Override
    public TypedValues typedValues() {
        return new PostgreSQLTypedValues();
    }

    /** Parameters are strings of unspecified type, which the server reads as it would a literal. */
    @Override
    public boolean findsRowsByText() {
        return true;
    }

    @Override
    public boolean returnsInsertedKeys() {
        return true;
    }

    @Override
    public ImportWriter bulkImportWriter(Connection connection, String qualifiedTable,
                                            List<ImportTargetColumn> columns) throws SQLException {
        return CopyImportWriter.available(connection) ? new CopyImportWriter(connection, qualifiedTable, columns)
                                                      : null;
    }

    @Override
    public String csvCopyStatement(CsvCopyRequest request) {
        return CopyExportStatement.of(request);
    }

    @Override
    public CopyOutRows copyOut(Connection connection, String statement) throws SQLException {
        return CopyOutReader.start(connection, statement);
    }
}
