package nl.dalmerik.vorn.rows;

import java.nio.charset.StandardCharsets;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.Arrays;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.identity.RowIdentities;
import nl.dalmerik.vorn.identity.RowIdentity;
import nl.dalmerik.vorn.moment.MomentFields;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.values.BinaryWrapper;
import nl.dalmerik.vorn.values.CharacterWrapper;
import nl.dalmerik.vorn.values.ResultColumn;
import nl.dalmerik.vorn.values.ValueKind;
import nl.dalmerik.vorn.values.ValueReader;

/**
 * Reads the rows of a table that can be edited so that each can be found again exactly. The grid shows
 * values in the user's pattern, which may shorten them (a timestamp shown to the minute, a date without its
 * time), so a row is found by the values the driver gave, bound back as the database reads them, and never
 * by what is shown. Every cell's exact value also leaves a hash, so a write can tell whether the database
 * still holds what was read.
 */
public final class ExactCells {
    /** Binary contents are not read for this: only whether the value is NULL. */
    private static final Integer BINARY_PRESENT = 0x2545f491;

    private final Dialect dialect;
    private final ResultColumn[] columns;
    private final TimestampFormat format;
    /** Exact values are kept as the database's own text, and bound back as the dialect binds that text. */
    private final boolean byText;
    /** Per column: the tag its dates and times cross with to be shown natively (EncodedRows.momentTags). */
    private final char[] momentTags;
    /** The fields of the moment a cell names, read anew for each (rows are read under the session lock). */
    private final MomentFields moment = new MomentFields();
    // The kept columns last asked for, and the slot of each column's exact value among them (-1: not kept),
    // found once for a whole read rather than for every cell.
    private int[] keptAsked;
    private int[] slotOfColumn;
    // Per column, the slot of the kept value whose hash is the cell's own (-1: none), for the same kept
    // columns.
    private int[] hashedKeptSlot;
    private int[] hashedKeptSlotOf;
    // The rows last read, and per column whether its cells are read as the driver's text in bytes (see
    // readTextBytes), found once for the rows rather than for every cell.
    private ResultSet textBytesOf;
    private boolean[] textBytes;

    public ExactCells(Dialect dialect, ResultColumn[] columns, TimestampFormat format, char[] momentTags) {
        this.dialect = dialect;
        this.columns = columns;
        this.format = format;
        this.byText = dialect.transfers().findsRowsByText();
        this.momentTags = momentTags;
    }

    /** Whether the exact values kept are the database's texts (which rows are found again by). */
    public boolean keepsTexts() {
        return byText;
    }

    /** Whether a key column of this type finds its row again from the value the driver gives. */
    public boolean findsExactly(ResultColumn column) {
        switch (column.kind) {
        case BINARY:
            return false;
        case SINGLE_FLOAT:
            return dialect.transfers().findsSingleFloats();
        default:
            return true;
        }
    }

    /** Whether a write can compare the column's current value with the one read, in SQL, exactly. */
    public static boolean comparable(ResultColumn column) {
        switch (column.kind) {
        case TEXT:
        case PLAIN_NUMBER:
        case EXACT_NUMBER:
        case DATE:
        case TIMESTAMP:
        case ZONED_TIMESTAMP:
        case TIME:
        case BOOLEAN:
            return true;
        default:
            return false;
        }
    }

    /**
     * Reads the cursor's current row: each cell as shown into the batch, and the row's identity, keeping the
     * exact values of the columns asked for.
     */
    public RowIdentity read(ResultSet rows, EncodedRows batch, int[] kept) throws SQLException {
        int[] hashes = new int[columns.length];
        Object[] values = new Object[kept.length];
        read(rows, batch, kept, values, hashes, null);
        return new RowIdentity(values, hashes);
    }

    /** As read, the row's identity packed into the identities given. */
    public void read(ResultSet rows, EncodedRows batch, int[] kept, RowIdentities into) throws SQLException {
        int[] hashes = into.rowHashes();
        Object[] values = into.rowValues(kept.length);
        read(rows, batch, kept, values, hashes, into);
        into.hashesOfKeptValues(hashedKeptSlots(kept));
        into.add(values, hashes);
    }

    /** Kept texts are kept as the identities given take them (see RowIdentities.keptText); null: as texts. */
    private void read(ResultSet rows, EncodedRows batch, int[] kept, Object[] values, int[] hashes,
                      RowIdentities into) throws SQLException {
        int[] slots = slotsOf(kept);
        boolean[] bytes = textBytes(rows);
        batch.beginRow();
        for (int i = 0; i < columns.length; i++) {
            ResultColumn column = columns[i];
            if (bytes[i] && readTextBytes(rows, batch, i, slots[i], values, hashes, into))
                continue;
            int slot = slots[i];
            boolean keeps = slot >= 0 && column.kind != ValueKind.BINARY;
            Object exact;
            if (ValueReader.shownLater(column.kind)) {
                // The driver's object first: a driver may read its text by converting the value it holds (SQLite
                // turns a blob into text so), after which it would give the text's object.
                if (keeps && !byText)
                    values[slot] = rows.getObject(i + 1);
                // Read once, for what the cell shows and for its hash. A driver may write the same moment in
                // other words at another read, so the hash is the moment's named; but where rows are found by
                // the database's own text, that text is written alike at every read, and its hash compares
                // as the moment's without reading the moment's fields.
                exact = dialect.transfers().readRawValue(rows, i + 1, column, format);
                boolean shownNatively = exact != null && momentTags[i] != 0;
                boolean named = exact != null && !(shownNatively && byText)
                                && ValueReader.read(column.kind, (String) exact, moment);
                if (shownNatively)
                    batch.appendMoment(momentTags[i], (String) exact);
                else
                    batch.appendCell(exact == null ? null
                                                   : ValueReader.displayMoment((String) exact, named ? moment : null,
                                                                               column.kind, format));
                hashes[i] = named ? momentHash(column.kind, moment) : hash(exact);
            } else if (column.kind == ValueKind.ZONED_TIMESTAMP) {
                // The driver parses the database's text anew for each value asked of a cell: its text is
                // asked for only where it is kept or the cell names no instant.
                Object shown = dialect.transfers().readValue(rows, i + 1, column, format);
                batch.appendCell(shown);
                java.sql.Timestamp instant = shown == null ? null : rows.getTimestamp(i + 1);
                boolean textNeeded = shown != null && (instant == null || slots[i] >= 0);
                exact = textNeeded ? rows.getString(i + 1) : null;
                hashes[i] = hash(instant == null ? exact : instant.toInstant());
            } else {
                Object shown = dialect.transfers().readValue(rows, i + 1, column, format);
                batch.appendCell(shown);
                exact = textOf(shown);
                hashes[i] = hash(exact);
            }
            if (keeps && byText)
                values[slot] = exact;
            else if (keeps && !ValueReader.shownLater(column.kind))
                values[slot] = rows.getObject(i + 1);
        }
    }

    private static int hash(Object compared) {
        return RowIdentity.hashOf(compared);
    }

    /**
     * Per column of the rows, whether its cells are read as the driver's text in bytes: where the dialect
     * reads that text as the cell's value (a text, a plain number), or as a date's or time's text the
     * native side shows, and the rows are found by that text, so that its hash is the text's whatever it
     * names.
     */
    private boolean[] textBytes(ResultSet rows) throws SQLException {
        if (textBytesOf != rows) {
            boolean[] bytes = new boolean[columns.length];
            for (int i = 0; i < columns.length; i++) {
                ValueKind kind = columns[i].kind;
                boolean shownAsRead = ValueReader.readsDriverText(kind) || (byText && momentTags[i] != 0);
                bytes[i] = shownAsRead && dialect.transfers().readsTextBytes(rows, i + 1, kind);
            }
            textBytes = bytes;
            textBytesOf = rows;
        }
        return textBytes;
    }

    /**
     * The cell read as the driver's text in bytes, appended and hashed as its text would be, without making
     * that text where it is not kept, nor where the identities take a key's number for it: the text of ASCII
     * bytes hashes as they do. False, and nothing appended, for text that is not all ASCII: it is read again
     * as a text.
     */
    private boolean readTextBytes(ResultSet rows, EncodedRows batch, int index, int slot, Object[] values,
                                  int[] hashes, RowIdentities into) throws SQLException {
        byte[] text = rows.getBytes(index + 1);
        if (text == null) {
            batch.appendCell(null);
            hashes[index] = hash(null);
            if (slot >= 0)
                values[slot] = byText ? null : rows.getObject(index + 1);
            return true;
        }
        boolean appended = momentTags[index] != 0 ? batch.appendAsciiMoment(momentTags[index], text)
                                                  : batch.appendAsciiText(text);
        if (!appended)
            return false;
        hashes[index] = asciiHash(text);
        if (slot >= 0 && !byText)
            values[slot] = rows.getObject(index + 1);
        else if (slot >= 0)
            values[slot] = into != null ? into.keptText(text) : new String(text, StandardCharsets.ISO_8859_1);
        return true;
    }

    /**
     * The hash of the text of ASCII bytes, String.hashCode's, made two bytes a step (31 * 31 = 961) so that
     * the multiplications of a step overlap.
     */
    private static int asciiHash(byte[] text) {
        int hash = 0;
        int at = 0;
        for (int end = text.length - 1; at < end; at += 2)
            hash = 961 * hash + 31 * text[at] + text[at + 1];
        return at < text.length ? 31 * hash + text[at] : hash;
    }

    /** Binds a value of the column as read (or a typed one, EditedValue.Typed) to the parameter. */
    public void bind(PreparedStatement statement, int index, ResultColumn column, Object value)
        throws SQLException, EditedValue.Refused {
        if (value instanceof EditedValue.Typed) {
            EditedValue.Typed typed = (EditedValue.Typed) value;
            EditedValue.bind(statement, index, column, typed.text, format, dialect, typed.held);
        } else if (byText) {
            dialect.transfers().bindFoundText(statement, index, column, value.toString());
        } else {
            statement.setObject(index, value);
        }
    }

    /** The hash of the moment a date or time names, as that of its java.time value. */
    private static int momentHash(ValueKind kind, MomentFields moment) {
        return kind == ValueKind.TIME ? moment.timeHash() : moment.dateTimeHash();
    }

    private static Object textOf(Object shown) {
        if (shown instanceof CharacterWrapper)
            return ((CharacterWrapper) shown).stringValue();
        if (shown instanceof BinaryWrapper)
            return ((BinaryWrapper) shown).isNull() ? null : BINARY_PRESENT;
        return shown;
    }

    /**
     * Per column, the slot of the kept value its hash may be made of (where rows are found by text, the very
     * value hashed; otherwise the driver's object, a key's number whose text the cell shows), so that the
     * identities need not keep that hash too where it is (they check it row by row); -1 for the others.
     */
    private int[] hashedKeptSlots(int[] kept) {
        int[] slots = slotsOf(kept);
        if (hashedKeptSlotOf != kept) {
            int[] hashed = new int[columns.length];
            for (int i = 0; i < columns.length; i++) {
                ValueKind kind = columns[i].kind;
                boolean keptAsHashed = !ValueReader.shownLater(kind) && kind != ValueKind.ZONED_TIMESTAMP
                                       && kind != ValueKind.BINARY;
                hashed[i] = keptAsHashed ? slots[i] : -1;
            }
            hashedKeptSlot = hashed;
            hashedKeptSlotOf = kept;
        }
        return hashedKeptSlot;
    }

    /** Each column's slot among the kept columns (the first, for one kept twice); -1 for a column not kept. */
    private int[] slotsOf(int[] kept) {
        if (kept != keptAsked) {
            int[] slots = new int[columns.length];
            Arrays.fill(slots, -1);
            for (int slot = kept.length - 1; slot >= 0; slot--)
                slots[kept[slot]] = slot;
            slotOfColumn = slots;
            keptAsked = kept;
        }
        return slotOfColumn;
    }
}
