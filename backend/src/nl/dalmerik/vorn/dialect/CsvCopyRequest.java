package nl.dalmerik.vorn.dialect;

import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * What a CSV export asks of a database that writes the records itself (Transfers.csvCopyStatement): the query,
 * its columns, which of them each record holds and how the records are written.
 */
public final class CsvCopyRequest {
    /** The query whose rows are exported, as the cursor would run it. */
    public final String query;
    /** Per column of the query: the database's type name and how the exporter reads its values. */
    public final String[] typeNames;
    public final ValueKind[] kinds;
    /** Per field of a record: the query's column (from 0), or -1 for an empty field. */
    public final int[] fields;
    public final char delimiter;
    /** Every value enclosed in double quotes; otherwise only those that need it. */
    public final boolean quoted;
    /** At most this many records; below 1 all of them. */
    public final long limit;

    public CsvCopyRequest(String query, ResultColumn[] columns, int[] fields, char delimiter, boolean quoted, long limit) {
        this.query = query;
        this.typeNames = new String[columns.length];
        this.kinds = new ValueKind[columns.length];
        for (int i = 0; i < columns.length; i++) {
            typeNames[i] = columns[i].typeName;
            kinds[i] = columns[i].kind;
        }
        this.fields = fields;
        this.delimiter = delimiter;
        this.quoted = quoted;
        this.limit = limit;
    }
}
