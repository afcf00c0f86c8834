package nl.dalmerik.vorn.session;

import java.util.List;
import java.util.Set;
import nl.dalmerik.vorn.sql.StatementText;

/** The user's statements that begin, mark, set up or end a transaction, told by their words. */
public final class TransactionControl {
    private static final Set<String> BEGINNING = Set.of("BEGIN", "START");
    private static final Set<String> OPENING = Set.of("BEGIN", "START", "SAVEPOINT");
    private static final Set<String> CONTROLLING =
        Set.of("BEGIN", "START", "SAVEPOINT", "RELEASE", "COMMIT", "END", "ROLLBACK", "ABORT");

    private TransactionControl() {}

    public static boolean opens(String type) {
        return OPENING.contains(type);
    }

    /** Whether the statement begins a transaction (a savepoint only marks one). */
    public static boolean begins(String type) {
        return BEGINNING.contains(type);
    }

    /**
     * Whether the statement acts on the transaction itself, so that no savepoint may surround it: a savepoint
     * would be gone after a COMMIT, would release the user's own savepoints with it, or come before a SET
     * TRANSACTION that must be the transaction's first statement.
     */
    public static boolean controls(String type, String sql) {
        if (CONTROLLING.contains(type))
            return true;
        if (!type.equals("SET") && !type.equals("PREPARE"))
            return false;
        List<String> words = StatementText.topLevelWords(sql, 2);
        return words.size() == 2 && words.get(1).equals("TRANSACTION");
    }
}
