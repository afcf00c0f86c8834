package nl.dalmerik.vorn.browse;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.List;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * Runs the statements of one create (the object, then its comment) in order, stopping at the first that
 * fails. Where DDL is transactional they succeed or fail together: in a transaction of their own in
 * auto-commit mode, behind a savepoint inside the user's open transaction, so a failed comment leaves no
 * object behind. Elsewhere each statement commits by itself and what ran before a failure stays. Each way
 * is one kind of the session's work; the caller has let go of the result it showed before.
 */
public final class DdlScript {
    private DdlScript() {}

    /**
     * Runs them; standing[0] is then the number of statements whose effect remains, also on failure.
     * forgetStop: a Stop that came for an earlier action is forgotten.
     */
    public static void run(Session session, List<String> statements, int[] standing, boolean forgetStop)
        throws SQLException, BackendException {
        if (session == null)
            throw new BackendException("Not connected to a database.");
        if (session.dialect.sessionRules().dataDefinitionCommits())
            runEach(session, statements, standing, forgetStop);
        else if (session.autoCommit)
            runInOwnTransaction(session, statements, standing, forgetStop);
        else
            runInUserTransaction(session, statements, standing, forgetStop);
    }

    private static void runEach(Session session, List<String> statements, int[] standing, boolean forgetStop)
        throws SQLException, BackendException {
        session.run(connection -> {
            starts(session, forgetStop);
            try {
                for (String sql : statements) {
                    execute(session, connection, sql);
                    standing[0]++;
                }
            } finally {
                if (standing[0] > 0 && !session.autoCommit)
                    session.userStatements().markClean(); // the DDL committed the open transaction
            }
            return null;
        });
    }

    private static void runInOwnTransaction(Session session, List<String> statements, int[] standing,
                                            boolean forgetStop) throws SQLException, BackendException {
        session.changes().changeWhole(connection -> {
            starts(session, forgetStop);
            for (String sql : statements)
                execute(session, connection, sql);
            return null;
        });
        standing[0] = statements.size();
    }

    private static void runInUserTransaction(Session session, List<String> statements, int[] standing,
                                             boolean forgetStop) throws SQLException, BackendException {
        session.changes().change(connection -> {
            starts(session, forgetStop);
            for (String sql : statements)
                execute(session, connection, sql);
            return null;
        }, true);
        standing[0] = statements.size();
    }

    /** Under the session's lock, before the first statement. */
    private static void starts(Session session, boolean forgetStop) {
        if (forgetStop)
            session.runningStatement().resetCancel();
    }

    private static void execute(Session session, Connection connection, String sql) throws SQLException {
        session.userStatements().note(StatementText.type(sql), sql);
        try (Statement statement = connection.createStatement()) {
            session.runningStatement().startStatement(statement);
            try {
                statement.execute(sql);
            } finally {
                session.runningStatement().endStatement();
            }
        }
    }
}
