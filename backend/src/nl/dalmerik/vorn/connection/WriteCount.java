package nl.dalmerik.vorn.connection;

/**
 * Where the server's count of rows the session wrote stood when its current transaction began, for a
 * dialect whose server says only the session's total (MariaDB): the transaction wrote once the count moved.
 * The session keeps one for its dialect; it is reached only under the session's lock.
 */
public final class WriteCount {
    private long atStart = -1;

    /** The count when the transaction began; -1 while unknown. */
    public long atStart() {
        return atStart;
    }

    public void startAt(long count) {
        atStart = count;
    }
}
