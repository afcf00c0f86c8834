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
 * object behind. Elsewhere each statement commits by itself and what ran before a failure stays. The
 * caller's actionStarts runs first under the session's lock: the root begins its action there.
 */
public final class DdlScript {
    private DdlScript() {}

    /** Runs them; standing[0] is then the number of statements whose effect remains, also on failure. */
    public static void run(Session session, List<String> statements, int[] standing, Runnable actionStarts)
        throws SQLException, BackendException {
        if (session == null)
            throw new BackendException("Not connected to a database.");
        session.run(connection -> {
            actionStarts.run();
            if (session.dialect.sessionRules().dataDefinitionCommits())
                runEach(session, connection, statements, standing);
            else if (session.autoCommit)
                runInOwnTransaction(session, statements, standing);
            else
                runInUserTransaction(session, statements, standing);
            return null;
        });
    }

    private static void runEach(Session session, Connection connection, List<String> statements, int[] standing)
        throws SQLException {
        try {
            for (String sql : statements) {
                execute(session, connection, sql);
                standing[0]++;
            }
        } finally {
            if (standing[0] > 0 && !session.autoCommit)
                session.markClean(); // the DDL committed the open transaction
        }
    }

    private static void runInOwnTransaction(Session session, List<String> statements, int[] standing)
        throws SQLException, BackendException {
        session.changes().changeWhole(connection -> {
            for (String sql : statements)
                execute(session, connection, sql);
            return null;
        });
        standing[0] = statements.size();
    }

    private static void runInUserTransaction(Session session, List<String> statements, int[] standing)
        throws SQLException, BackendException {
        session.changes().change(connection -> {
            for (String sql : statements)
                execute(session, connection, sql);
            return null;
        }, true);
        standing[0] = statements.size();
    }

    private static void execute(Session session, Connection connection, String sql) throws SQLException {
        session.noteUserStatement(StatementText.type(sql), sql);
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
