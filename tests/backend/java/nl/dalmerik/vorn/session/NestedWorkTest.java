package nl.dalmerik.vorn.session;

import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialects;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;

/**
 * Each kind of the session's work begun inside another on the same thread, on a real SQLite file: refused
 * loudly (an IllegalStateException, never a quiet second entry), with nothing of the inner work run and the
 * lock given back, so the next piece of work runs. Work queued for an idle moment is handed the connection;
 * one that begins the session's work instead is refused as loudly.
 */
public final class NestedWorkTest {
    private static final List<String> failures = new ArrayList<>();

    private interface Inner {
        Object begin(Session session) throws Exception;
    }

    /** A kind of work, as a caller begins it, writing one row. */
    private record Kind(String name, Inner inner) {}

    public static void main(String[] args) throws Exception {
        Path folder = Files.createTempDirectory("vorn-nested-work");
        try {
            Path file = folder.resolve("nested.db");
            try (Connection setup = DriverManager.getConnection("jdbc:sqlite:" + file);
                 Statement statement = setup.createStatement()) {
                statement.execute("CREATE TABLE t (id INTEGER PRIMARY KEY)");
            }
            Session session = Session.open(Dialects.forType("SQLite"),
                                           new ConnectionTarget("", "", file.toString(), "", "", "test", 10),
                                           Session.FLAG_AUTO_COMMIT,
                                           new TimestampFormat(TimestampFormat.DEFAULT_PATTERN, false));
            try {
                List<Kind> kinds = List.of(
                    new Kind("run", s -> s.run(connection -> insert(connection))),
                    new Kind("run if free", s -> s.runIfFree(connection -> insert(connection), 0)),
                    new Kind("read in the transaction", s -> s.readInTransaction(connection -> insert(connection))),
                    new Kind("a change of the program's own", s -> s.changes().change(connection -> insert(connection), true)),
                    new Kind("a user's statement", s -> s.userStatements().run(connection -> insert(connection))),
                    new Kind("a batch's write", s -> s.batchWrite().write(connection -> insert(connection))),
                    new Kind("the user's Commit", s -> s.transactionCommand().end(true, true)));
                for (Kind kind : kinds)
                    nestedIsRefused(session, file, kind);
                idleWorkThatEntersAgain(session, file);
            } finally {
                session.end();
            }
            learningInsideWork(file);
        } finally {
            try (var files = Files.walk(folder)) {
                files.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "nested work refused as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    /** The kind begun inside the session's run, and inside a batch's write: refused, and the lock given back. */
    private static void nestedIsRefused(Session session, Path file, Kind kind) throws Exception {
        for (boolean inBatch : new boolean[] {false, true}) {
            String name = kind.name + (inBatch ? " inside a batch's write" : " inside run");
            Inner inner = kind.inner;
            AtomicReference<Throwable> refusal = new AtomicReference<>();
            ConnectionWork<Object, RuntimeException> outer = connection -> {
                try {
                    return inner.begin(session);
                } catch (IllegalStateException e) {
                    refusal.set(e);
                } catch (Exception e) {
                    failures.add(name + ": failed otherwise: " + e);
                }
                return null;
            };
            if (inBatch)
                session.batchWrite().write(outer);
            else
                session.run(outer);
            if (refusal.get() == null)
                failures.add(name + ": not refused");
            expect(name + ": rows the refused work wrote", SqliteFileRows.count(file, "t"), 0);
            expect(name + ": the next work runs", session.run(connection -> 1), 1);
        }
    }

    /**
     * Idle work is handed the connection; one that begins the session's run instead is refused, on whichever
     * thread it runs (the next work's or the background's).
     */
    private static void idleWorkThatEntersAgain(Session session, Path file) throws Exception {
        AtomicReference<Connection> handed = new AtomicReference<>();
        CountDownLatch ran = new CountDownLatch(1);
        session.runWhenIdle(connection -> {
            handed.set(connection);
            ran.countDown();
        });
        session.run(connection -> null);
        awaitIdleWork(ran);
        if (handed.get() == null)
            failures.add("idle work: handed no connection");

        AtomicReference<Throwable> refusal = new AtomicReference<>();
        CountDownLatch tried = new CountDownLatch(1);
        session.runWhenIdle(connection -> {
            try {
                session.run(inner -> insert(inner));
            } catch (IllegalStateException e) {
                refusal.set(e);
            } catch (SQLException | BackendException e) {
                failures.add("idle work entering again: refused as a database error: " + e);
            } finally {
                tried.countDown();
            }
        });
        session.run(connection -> null);
        awaitIdleWork(tried);
        if (refusal.get() == null)
            failures.add("idle work entering again: not refused");
        expect("idle work entering again: rows it wrote", SqliteFileRows.count(file, "t"), 0);
        expect("idle work entering again: the next work runs", session.run(connection -> 1), 1);
    }

    /**
     * In manual-commit mode the server is asked after an action what its statement left in the transaction;
     * asked from inside the session's run on the same thread, the question is refused, not passed over.
     */
    private static void learningInsideWork(Path file) throws Exception {
        Session session = Session.open(Dialects.forType("SQLite"),
                                       new ConnectionTarget("", "", file.toString(), "", "", "test", 10), 0,
                                       new TimestampFormat(TimestampFormat.DEFAULT_PATTERN, false));
        try {
            AtomicReference<Throwable> refusal = new AtomicReference<>();
            session.run(connection -> {
                try (Statement statement = connection.createStatement()) {
                    session.runningStatement().startStatement(statement);
                    session.runningStatement().endStatement();
                    session.learnAfterAction(false);
                } catch (IllegalStateException e) {
                    refusal.set(e);
                }
                return null;
            });
            if (refusal.get() == null)
                failures.add("learning after an action inside run: not refused");
            expect("learning after an action inside run: the next work runs", session.run(connection -> 1), 1);
        } finally {
            session.end();
        }
    }

    private static void awaitIdleWork(CountDownLatch latch) throws InterruptedException {
        if (!latch.await(30, TimeUnit.SECONDS))
            failures.add("idle work never ran");
    }

    private static int insert(Connection connection) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            return statement.executeUpdate("INSERT INTO t VALUES (1)");
        }
    }

    private static void expect(String what, Object actual, Object expected) {
        if (!expected.equals(actual))
            failures.add(what + ": " + actual + ", expected " + expected);
    }
}
