package nl.dalmerik.vorn.editing;

import nl.dalmerik.vorn.identity.RowIdentity;

/**
 * The rows of the result being edited, as the editor finds them again: the identity of each row the
 * native side holds (rows are 1-based), kept up to date as rows are written, added and removed.
 */
public interface EditedRows {
    /** The identity of a row; null for a row not saved, not found again, or not there. */
    RowIdentity identity(int row);

    int identityCount();

    void setIdentity(int row, RowIdentity identity);

    /** A new row before the row: the rows after it, here and natively, move down by one. */
    void insertRow(int row);

    /** The row went: the rows after it move up by one. */
    void removeIdentity(int row);
}
