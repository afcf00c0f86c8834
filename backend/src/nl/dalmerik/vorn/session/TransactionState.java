package nl.dalmerik.vorn.session;

/**
 * What the window shows of the session's open transaction (the aborted mark, the reminder's count), answered
 * at once from what the session followed, without a round trip and while an action holds the lock.
 */
public final class TransactionState {
    private final SessionTransactions transactions;

    TransactionState(SessionTransactions transactions) {
        this.transactions = transactions;
    }

    /** Whether the open transaction holds a change of the user's, waiting for their Commit or Rollback. */
    public boolean dirty() {
        return transactions.dirty();
    }

    /** Whether a transaction a statement of the user's ran in is still open. */
    public boolean userTransactionOpen() {
        return transactions.userTransactionOpen();
    }

    /** A failure ended the followed transaction: only its rollback is left. */
    public boolean aborted() {
        return transactions.aborted();
    }

    /** Seconds since the user's open transaction began; -1 while none is open. */
    public int userTransactionSeconds() {
        return transactions.userTransactionSeconds();
    }

    /** Seconds the reminder of the open transaction has counted: since it opened, or since the last reset. */
    public int dirtySeconds() {
        return transactions.dirtySeconds();
    }

    public void resetDirtySeconds() {
        transactions.resetDirtySeconds();
    }
}
