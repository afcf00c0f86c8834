package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The session's kind of work for the user's Commit and Rollback: ends the open transaction under the lock,
 * after reading to its end a result whose cursor still reads in it; the schema in effect and the list of
 * schemas follow, as a rollback may take back a switch or a schema made in it, and so does how the session's
 * literals read a backslash, as it may take back a SET.
 */
public final class TransactionCommand {
    private final ConnectionLock lock;
    private final SessionTransactions transactions;
    private final RunningStatement runningStatement;
    private final OpenResultSlot openResult;
    private final SessionSchemas schemas;
    private final LiteralEscaping literalEscaping;

    TransactionCommand(ConnectionLock lock, SessionTransactions transactions, RunningStatement runningStatement,
                       OpenResultSlot openResult, SessionSchemas schemas, LiteralEscaping literalEscaping) {
        this.lock = lock;
        this.transactions = transactions;
        this.runningStatement = runningStatement;
        this.openResult = openResult;
        this.schemas = schemas;
        this.literalEscaping = literalEscaping;
    }

    /**
     * Commits or rolls back; answers whether the result open in the transaction was read to its end first
     * (the rows it shows may have changed). forgetStop: a Stop that came for an earlier action is forgotten.
     */
    public boolean end(boolean commit, boolean forgetStop) throws SQLException, BackendException {
        return lock.run(connection -> {
            if (forgetStop)
                runningStatement.resetCancel();
            boolean open = transactions.open();
            try {
                boolean finished = open && openResult.finish();
                if (open)
                    transactions.end(commit);
                transactions.ended();
                schemas.follow(true, true);
                return finished;
            } finally {
                literalEscaping.follow();
            }
        });
    }
}
