package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.DatabaseMetaData;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.catalog.ElementNames;
import nl.dalmerik.vorn.catalog.ForeignKeyColumn;
import nl.dalmerik.vorn.catalog.SchemaElements;

/**
 * What a schema holds, read from the database's catalogue by the queries its catalogue writes: its elements,
 * its tables' and views' columns and its foreign keys; and a name as a search pattern of the driver's
 * metadata calls.
 */
public final class CatalogReader {
    private final Catalogue catalogue;

    CatalogReader(Catalogue catalogue) {
        this.catalogue = catalogue;
    }

    public SchemaElements schemaElements(Connection connection, String schema, Set<String> reservedWords)
        throws SQLException {
        List<String[]> rows = catalogRows(connection, catalogue.elementsSql(catalogue.forms.quoteIdentifier(schema, reservedWords)), schema, 4);
        for (String[] row : rows) {
            if (row[3] != null && row[1] != null)
                row[1] = ElementNames.join(row[3], row[1]);
        }
        return SchemaElements.of(rows);
    }

    /** Tables and views of a schema with their column names, in the database's order. */
    public Map<String, List<String>> schemaObjects(Connection connection, String schema, Set<String> reservedWords)
        throws SQLException {
        Map<String, List<String>> tables = new LinkedHashMap<>();
        for (String[] row : catalogRows(connection, catalogue.columnsSql(catalogue.forms.quoteIdentifier(schema, reservedWords)), schema, 2))
            tables.computeIfAbsent(row[0], table -> new ArrayList<>()).add(row[1]);
        return tables;
    }

    public List<ForeignKeyColumn> foreignKeys(Connection connection, String schema, Set<String> reservedWords)
        throws SQLException {
        List<ForeignKeyColumn> keys = new ArrayList<>();
        for (String[] row : catalogRows(connection, catalogue.foreignKeysSql(catalogue.forms.quoteIdentifier(schema, reservedWords)),
                                        schema, 5))
            keys.add(new ForeignKeyColumn(catalogue.namesPerTable("CONSTRAINT") ? ElementNames.join(row[1], row[0]) : row[0],
                                          row[1], row[2], row[3], row[4]));
        return keys;
    }

    /** Rows of the query's first columns, up to width; columns the query lacks stay null. */
    private static List<String[]> catalogRows(Connection connection, String sql, String schema, int width)
        throws SQLException {
        List<String[]> found = new ArrayList<>();
        try (PreparedStatement statement = connection.prepareStatement(sql)) {
            int parameters = (int) sql.chars().filter(c -> c == '?').count();
            for (int i = 1; i <= parameters; i++)
                statement.setString(i, schema);
            try (ResultSet rows = statement.executeQuery()) {
                while (rows.next()) {
                    String[] row = new String[width];
                    int read = Math.min(width, rows.getMetaData().getColumnCount());
                    for (int i = 0; i < read; i++)
                        row[i] = rows.getString(i + 1);
                    found.add(row);
                }
            }
        }
        return found;
    }

    /** The name as a metadata search pattern that matches only itself ("_" and "%" escaped). */
    static String escapePattern(DatabaseMetaData metaData, String name) throws SQLException {
        if (name == null)
            return null;
        String escape = metaData.getSearchStringEscape();
        if (escape == null || escape.isEmpty())
            return name;
        StringBuilder escaped = new StringBuilder();
        for (char c : name.toCharArray()) {
            if (c == '_' || c == '%' || escape.equals(String.valueOf(c)))
                escaped.append(escape);
            escaped.append(c);
        }
        return escaped.toString();
    }
}
