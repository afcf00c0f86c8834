package nl.dalmerik.vorn.connection;

/** What the server says of the open transaction: whether there is one, and whether it holds changes. */
public enum TransactionWork {
    /** The transaction may hold changes. */
    CHANGES,
    /** A failure ended the transaction: the database refuses everything but its rollback. */
    ABORTED,
    /** A transaction is open and holds no change the server counts (reads, locks, settings). */
    OPEN,
    /** No transaction is open. */
    NONE,
    /** The server cannot tell (or cannot be asked now). */
    UNKNOWN
}
