package nl.dalmerik.vorn;

/** What the server says of the open transaction: whether it holds changes to commit or roll back. */
public enum TransactionWork {
    /** The transaction may hold changes. */
    CHANGES,
    /** A failure ended the transaction: the database refuses everything but its rollback. */
    ABORTED,
    /** No transaction is open, or the open one holds no change. */
    NONE,
    /** The server cannot tell (or cannot be asked now). */
    UNKNOWN
}
