package nl.dalmerik.vorn.session;

import java.util.List;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * A statement accepted to run (StatementRun.accept): its text, its verb, the values of its "?" markers and
 * whose it is.
 */
public final class AcceptedStatement {
    final String sql;
    final String type;
    final List<Object> parameters;
    final boolean users;
    /** Run again to show its rows once more: it must change nothing (see ReadAgainGuard). */
    final boolean readsAgain;

    AcceptedStatement(String sql, List<Object> parameters, boolean users, boolean readsAgain) {
        this.sql = sql;
        this.type = StatementText.type(sql);
        this.parameters = parameters;
        this.users = users;
        this.readsAgain = readsAgain;
    }

    /**
     * The same statement, run again to show the rows it showed: a query reads where the database refuses
     * its writes, and inside an open transaction whatever it did is taken back once its rows are read.
     */
    public AcceptedStatement readingAgain() {
        return new AcceptedStatement(sql, parameters, users, true);
    }

    /** The statement's verb in upper case, e.g. "INSERT". */
    public String type() {
        return type;
    }
}
