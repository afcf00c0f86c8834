package nl.dalmerik.vorn.editing;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Collection;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ValueKind;

/**
 * What a new row copied from another takes from it: the source's values as the database holds them, not as
 * shown (a timestamp shown to the minute keeps its seconds and fraction; binary values as their bytes). The
 * key is left out, as a copied key is refused as a duplicate, and so are the columns the database computes
 * (it refuses any other value there). Binary values are copied up to COPIED_BYTES in all; one that would take
 * the copy beyond is left out, and notice says which and why.
 */
final class CopiedRow {
    /** The most bytes of binary values a copied row holds until it is written. */
    static final long COPIED_BYTES = 64L * 1024 * 1024;
    /** The row a new row holds when it copies none. */
    static final CopiedRow NONE = new CopiedRow(Map.of(), Set.of(), null);

    // The copied values by column (0-based), in the order they were read.
    private final Map<Integer, Object> values;
    private final Set<Integer> computed;
    private final String notice;

    private CopiedRow(Map<Integer, Object> values, Set<Integer> computed, String notice) {
        this.values = values;
        this.computed = computed;
        this.notice = notice;
    }

    /** The copy of the row found by the key. */
    static CopiedRow of(KeyedRowStatements rows, Object[] key) throws SQLException, BackendException {
        Set<Integer> computed = computedColumns(rows);
        List<Integer> copied = new ArrayList<>();
        List<Integer> binary = new ArrayList<>();
        for (int index = 0; index < rows.columns.length; index++) {
            if (!isKeyColumn(rows, index) && !computed.contains(index))
                (rows.columns[index].kind == ValueKind.BINARY ? binary : copied).add(index);
        }
        int[] kept = copied.stream().mapToInt(Integer::intValue).toArray();
        Map<Integer, Object> values = new LinkedHashMap<>();
        List<String> leftOut = new ArrayList<>();
        rows.runKeyed(connection -> {
            RowIdentity source = rows.current(connection, key, kept);
            if (source == null)
                throw new BackendException(KeyedRowStatements.GONE);
            for (int slot = 0; slot < kept.length; slot++)
                values.put(kept[slot], source.value(slot));
            readBinaries(rows, connection, key, binary, values, leftOut);
            return null;
        }, false);
        String notice = leftOut.isEmpty() ? null
                                          : "Not copied: " + String.join(", ", leftOut) + ". A copy holds at most "
                + COPIED_BYTES / (1024 * 1024) + " MB of binary values; load the rest from a file.";
        return new CopiedRow(values, computed, notice);
    }

    /** Whether the column (0-based) holds a copied value. */
    boolean holds(int index) {
        return values.containsKey(index);
    }

    /** Whether the database computes the column's value (0-based) when the row is written. */
    boolean computes(int index) {
        return computed.contains(index);
    }

    /** Why the copy lacks a value of its source; null when it lacks none. */
    String notice() {
        return notice;
    }

    /** The copied columns not typed into, in the order they were read. */
    List<Integer> copiedOnly(Collection<Integer> typed) {
        List<Integer> copied = new ArrayList<>();
        for (int index : values.keySet()) {
            if (!typed.contains(index))
                copied.add(index);
        }
        return copied;
    }

    Object value(int index) {
        return values.get(index);
    }

    /** The table's columns (0-based) whose values the database computes. */
    private static Set<Integer> computedColumns(KeyedRowStatements rows) throws SQLException, BackendException {
        Session session = rows.session;
        String quotedTable = session.dialect.sqlForms().quoteIdentifier(rows.name, session.metaData.reservedWordSet());
        String quotedSchema = session.dialect.sqlForms().quoteIdentifier(rows.schema, session.metaData.reservedWordSet());
        Set<String> names = rows.runKeyed(
            connection -> session.dialect.catalogue().computedColumns(connection, quotedSchema, quotedTable), false);
        Set<Integer> computed = new HashSet<>();
        for (int index = 0; index < rows.columns.length; index++) {
            if (names.contains(rows.columns[index].label))
                computed.add(index);
        }
        return computed;
    }

    private static boolean isKeyColumn(KeyedRowStatements rows, int index) {
        for (int key : rows.keyColumns) {
            if (key == index)
                return true;
        }
        return false;
    }

    /**
     * Reads the row's binary values into the copied ones, in column order, while they fit in COPIED_BYTES;
     * the labels and sizes of those that do not go to leftOut.
     */
    private static void readBinaries(KeyedRowStatements rows, Connection connection, Object[] key,
                                     List<Integer> binary, Map<Integer, Object> copied, List<String> leftOut)
        throws SQLException, BackendException, EditRefusal {
        if (binary.isEmpty())
            return;
        List<String> names = new ArrayList<>();
        for (int index : binary)
            names.add(rows.quoted(index));
        try (PreparedStatement statement = connection.prepareStatement(rows.rowByKey(String.join(", ", names)))) {
            rows.bindKey(statement, 1, key);
            try (ResultSet found = rows.stoppableQuery(statement)) {
                if (!found.next())
                    throw new BackendException(KeyedRowStatements.GONE);
                long room = COPIED_BYTES;
                for (int i = 0; i < binary.size(); i++) {
                    byte[] value = found.getBytes(i + 1);
                    if (value != null && value.length > room) {
                        leftOut.add(rows.columns[binary.get(i)].label + " (" + value.length + " bytes)");
                        continue;
                    }
                    copied.put(binary.get(i), value);
                    room -= value == null ? 0 : value.length;
                }
            }
        }
    }
}
