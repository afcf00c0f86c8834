package nl.dalmerik.vorn.dialect;

import nl.dalmerik.vorn.values.ValueKind;

/**
 * PostgreSQL's COPY ... TO STDOUT in CSV, written so that every record is byte for byte the one the CSV
 * exporter writes from the exact values. The query's rows are taken under positional names, so that any
 * column, a repeated name too, can be picked for a field; a column whose exact value is the server's own
 * text goes as it is, a few go through an expression that writes the exporter's form, and any other column
 * (floating-point numbers, which the exporter writes in Java's shortest form) keeps the export on its
 * ordinary road.
 */
final class CopyExportStatement {
    private CopyExportStatement() {}

    /** The COPY statement; null where its records would differ from the exporter's. */
    static String of(CsvCopyRequest request) {
        // The driver rewrites JDBC escapes ({fn ...}, {d ...}) in the queries it runs; COPY sends the text as it is.
        if (request.fields.length == 0 || request.query.indexOf('{') >= 0 || !separatorFits(request.delimiter))
            return null;
        // Unquoted, the server encloses a record that is nothing but "\." in quotes; the exporter does not.
        if (!request.quoted && request.fields.length == 1)
            return null;
        StringBuilder select = new StringBuilder("SELECT ");
        for (int i = 0; i < request.fields.length; i++) {
            int column = request.fields[i];
            String field = column < 0 ? "NULL::text"
                                       : field("vorn_rows.c" + (column + 1), request.typeNames[column],
                                               request.kinds[column]);
            if (field == null)
                return null;
            select.append(i > 0 ? ", " : "").append(field);
        }
        // The query on lines of its own: a comment at its end ends with its line.
        select.append(" FROM (\n").append(withoutEnd(request.query)).append("\n) AS vorn_rows (");
        for (int i = 0; i < request.typeNames.length; i++)
            select.append(i > 0 ? ", " : "").append('c').append(i + 1);
        select.append(')');
        if (request.limit >= 1)
            select.append(" LIMIT ").append(request.limit);
        String separator = request.delimiter == '\'' ? "''''" : "'" + request.delimiter + "'";
        return "COPY (" + select + ") TO STDOUT WITH (FORMAT csv, DELIMITER " + separator
            + (request.quoted ? ", FORCE_QUOTE *)" : ")");
    }

    /**
     * The field's expression: the exporter's exact value of a column of these types is the text the server
     * writes for it (the driver hands that text on), except for booleans (the words "true" and "false"),
     * zoned timestamps (a whole-hour offset as "+01:00") and binary values ("\x" and hexadecimal digits, also
     * where the session writes bytea otherwise). Null for any other column.
     */
    private static String field(String column, String typeName, ValueKind kind) {
        switch (kind) {
        case TEXT:
        case PLAIN_NUMBER:
        case DATE:
        case TIMESTAMP:
        case TIME:
        case OTHER:
            return column;
        case BOOLEAN:
            return typeName.equals("bool") ? column + "::text" : null;
        case ZONED_TIMESTAMP:
            return typeName.equals("timestamptz")
                ? "regexp_replace(" + column + "::text, E'([+-][0-9][0-9])$', E'\\\\1:00')"
                : null;
        case BINARY:
            return typeName.equals("bytea") ? "E'\\\\x' || encode(" + column + ", 'hex')" : null;
        default:
            return null;
        }
    }

    /**
     * A separator COPY takes and writes as the exporter does: one printable ASCII character or a tab, not
     * the double quote; not the backslash, whose meaning in a literal depends on the session.
     */
    private static boolean separatorFits(char delimiter) {
        return (delimiter == '\t' || (delimiter >= ' ' && delimiter <= '~')) && delimiter != '"'
            && delimiter != '\\';
    }

    /** The query without the semicolons and blanks at its end, which cannot stand inside parentheses. */
    private static String withoutEnd(String query) {
        int end = query.length();
        while (end > 0 && (query.charAt(end - 1) == ';' || Character.isWhitespace(query.charAt(end - 1))))
            end--;
        return query.substring(0, end);
    }
}
