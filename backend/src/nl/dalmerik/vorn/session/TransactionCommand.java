package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The session's kind of work for the user's Commit and Rollback: ends the open transaction under the lock,
 * after reading to its end a result whose cursor still reads in it; the schema in effect and the list of
 * schemas follow, as a rollback may take back a switch or a schema made in it.
 */
public final class TransactionCommand {
    private final Session session;

    TransactionCommand(Session session) {
        this.session = session;
    }

    /**
     * Commits or rolls back; answers whether the result open in the transaction was read to its end first
     * (the rows it shows may have changed). forgetStop: a Stop that came for an earlier action is forgotten.
     */
    public boolean end(boolean commit, boolean forgetStop) throws SQLException, BackendException {
        return session.run(connection -> {
            if (forgetStop)
                session.runningStatement().resetCancel();
            boolean open = session.transactionOpen();
            boolean finished = open && session.finishOpenResult();
            if (open)
                session.endTransaction(commit);
            session.transactionEnded();
            session.followSchemas(true, true);
            return finished;
        });
    }
}
