package nl.dalmerik.vorn.session;

import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialects;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;

/**
 * What a caller of the session's statement run may rely on, on a real SQLite file in both commit modes:
 * refused text runs nothing and never reaches the opener; a statement's count comes back; a statement's
 * rows come back as the opener's result, read first while the statement still runs under the lock; a
 * result still reading on the connection closes before the next statement; a first read that fails
 * closes the result, stops the statement and leaves the table as it was.
 */
public final class StatementRunTest {
    private static final List<String> failures = new ArrayList<>();

    public static void main(String[] args) throws Exception {
        Path folder = Files.createTempDirectory("vorn-statement-run");
        try {
            for (boolean autoCommit : new boolean[] {true, false}) {
                Path file = folder.resolve((autoCommit ? "auto" : "manual") + ".db");
                try (Connection setup = DriverManager.getConnection("jdbc:sqlite:" + file);
                     Statement statement = setup.createStatement()) {
                    statement.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
                    statement.execute("INSERT INTO t VALUES (1, 'one'), (2, 'two')");
                }
                Session session = Session.open(Dialects.forType("SQLite"),
                                               new ConnectionTarget("", "", file.toString(), "", "", "test", 10),
                                               autoCommit ? Session.FLAG_AUTO_COMMIT : 0,
                                               new TimestampFormat(TimestampFormat.DEFAULT_PATTERN, false));
                String mode = autoCommit ? "auto-commit: " : "manual commit: ";
                try {
                    refusals(mode, session, file);
                    countsAndRows(mode, session);
                    failedFirstRead(mode, session, file);
                } finally {
                    session.end();
                }
            }
        } finally {
            try (var files = Files.walk(folder)) {
                files.sorted(java.util.Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "statement run as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    /** Text the database would not run as written: refused, with nothing sent. */
    private static void refusals(String mode, Session session, Path file) throws SQLException {
        String[] refused = {"", "  -- only a comment\n", "DELETE FROM t WHERE id = 1\0", "SELECT 1; DELETE FROM t"};
        for (String sql : refused) {
            try {
                session.statements().accept(sql, List.of(), true, null);
                failures.add(mode + "accepted: " + printable(sql));
            } catch (BackendException expected) {
                // refused, as it must be
            }
        }
        expect(mode + "rows after the refusals", SqliteFileRows.count(file, "t"), 2);
    }

    private static void countsAndRows(String mode, Session session) throws Exception {
        List<String> events = new ArrayList<>();
        StatementRun statements = session.statements();
        StatementOutcome<Recorded> updated =
            statements.run(statements.accept("UPDATE t SET name = name || '!'", List.of(), true, null), 0, true,
                           (statement, holds) -> new Recorded(session, statement, events, "update", false));
        expect(mode + "update's count", updated.count(), 2);
        expect(mode + "update's rows", updated.rows() == null, true);

        StatementOutcome<Recorded> first =
            statements.run(statements.accept("SELECT * FROM t WHERE id > ?", List.of(0), false, null), 0, true,
                           (statement, holds) -> new Recorded(session, statement, events, "first", false));
        expect(mode + "query's result is the opener's", first.rows() != null && first.rows().name.equals("first"),
               true);
        expect(mode + "query's count", first.count(), -1);
        StatementOutcome<Recorded> second =
            statements.run(statements.accept("SELECT id FROM t", List.of(), true, null), 0, true,
                           (statement, holds) -> new Recorded(session, statement, events, "second", false));
        expect(mode + "events", String.join(", ", events),
               "first opened, first read under the lock while running, first closed complete, "
                   + "second opened, second read under the lock while running");
        session.run(connection -> {
            second.rows().close(true);
            return null;
        });
    }

    /** The first read fails: the result closes unread and the statement ends; the rows stay as they were. */
    private static void failedFirstRead(String mode, Session session, Path file) throws Exception {
        List<String> events = new ArrayList<>();
        StatementRun statements = session.statements();
        try {
            statements.run(statements.accept("SELECT * FROM t", List.of(), true, null), 0, true,
                           (statement, holds) -> new Recorded(session, statement, events, "failing", true));
            failures.add(mode + "a failed first read succeeded");
        } catch (SQLException expected) {
            // the read's failure is the statement's
        }
        expect(mode + "failed read's events", String.join(", ", events),
               "failing opened, failing read under the lock while running, failing closed incomplete");
        expect(mode + "statement running after the failure", session.runningStatement().running(), false);
        expect(mode + "open result after the failure", session.openResult().empty(), true);
        expect(mode + "rows after the failure", SqliteFileRows.count(file, "t"), 2);
    }

    /** A result that records what the statement run does with it, as the root's result set would be used. */
    private static final class Recorded implements OpenResult {
        final Session session;
        final Statement statement;
        final List<String> events;
        final String name;
        final boolean failsFirstRead;

        Recorded(Session session, Statement statement, List<String> events, String name, boolean failsFirstRead) {
            this.session = session;
            this.statement = statement;
            this.events = events;
            this.name = name;
            this.failsFirstRead = failsFirstRead;
            events.add(name + " opened");
            session.openResult().opened(this);
        }

        @Override
        public void readFirst() throws SQLException {
            boolean held = session.heldByCurrentThread();
            boolean running = session.runningStatement().running();
            events.add(name + " read" + (held ? " under the lock" : " without the lock")
                       + (running ? " while running" : " after the statement"));
            if (failsFirstRead)
                throw new SQLException("the first read fails");
            try (ResultSet rows = statement.getResultSet()) {
                rows.next();
            }
        }

        @Override
        public void finish() {}

        @Override
        public void close(boolean complete) {
            events.add(name + " closed " + (complete ? "complete" : "incomplete"));
            session.openResult().closed(this);
            Closing.quietly(statement);
        }
    }

    private static String printable(String sql) {
        return sql.replace("\0", "\\0").replace("\n", "\\n");
    }

    private static void expect(String what, Object actual, Object expected) {
        if (!expected.equals(actual))
            failures.add(what + ": expected " + expected + ", got " + actual);
    }
}
