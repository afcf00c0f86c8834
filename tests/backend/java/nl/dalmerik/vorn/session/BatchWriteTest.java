package nl.dalmerik.vorn.session;

import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialects;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;

/**
 * One batch of the session's work as an import writes it, on a SQLite file and the test servers, in both
 * commit modes: a batch the database refuses is undone and written again row by row, each row behind a
 * savepoint, and only the row at fault is refused; the session's lock stays taken from the batch's start to
 * its end, also between its parts, so no other work slips in; the rows commit in the batch's own
 * transaction, or wait in the user's (a second session sees none of them, and on PostgreSQL the session
 * still holds its lock on the table, pg_locks says) until the user's Commit. A batch's calls outside its
 * write, and the session's work begun inside it, are refused. A server that is not started is skipped (failed in CI).
 */
public final class BatchWriteTest {
    private static final String TABLE = "vorn_batch_write";
    private static final List<String> failures = new ArrayList<>();

    /** A database to write on, and the second session that watches it. */
    private record Target(String type, ConnectionTarget target, String watcherUrl, String user, String password) {}

    public static void main(String[] args) throws Exception {
        Path folder = Files.createTempDirectory("vorn-batch-write");
        try {
            List<Target> targets = new ArrayList<>();
            Path file = folder.resolve("batch.db");
            targets.add(new Target("SQLite", new ConnectionTarget("", "", file.toString(), "", "", "test", 10),
                                   "jdbc:sqlite:" + file, "", ""));
            serverTarget(targets, "PostgreSQL", "VORN_PG_");
            serverTarget(targets, "MySQL", "VORN_MY_");
            for (Target target : targets) {
                for (boolean autoCommit : new boolean[] {true, false})
                    refusedBatch(target, autoCommit);
            }
        } finally {
            try (var files = Files.walk(folder)) {
                files.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "batch writes as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void serverTarget(List<Target> targets, String type, String prefix) {
        String host = env(prefix, "HOST");
        if (host.isEmpty()) {
            if ("true".equals(System.getenv("CI")))
                failures.add(type + ": test server missing: run scripts/test-servers start");
            else
                System.out.println(type + ": test server not started, skipped");
            return;
        }
        ConnectionTarget target = new ConnectionTarget(host, env(prefix, "PORT"), env(prefix, "DATABASE"),
                                                       env(prefix, "USER"), env(prefix, "PASSWORD"), "test", 10);
        targets.add(new Target(type, target, env(prefix, "URL"), env(prefix, "USER"), env(prefix, "PASSWORD")));
    }

    private static String env(String prefix, String key) {
        String value = System.getenv(prefix + key);
        return value == null ? "" : value;
    }

    /**
     * Rows 1 to 5 in one statement, while row 3 is in the table already: the batch is refused, undone and
     * written again row by row, and only row 3 is refused.
     */
    private static void refusedBatch(Target target, boolean autoCommit) throws Exception {
        String mode = target.type + (autoCommit ? " auto-commit: " : " manual commit: ");
        try (Connection watcher = DriverManager.getConnection(target.watcherUrl, target.user, target.password);
             Statement watch = watcher.createStatement()) {
            watch.execute("DROP TABLE IF EXISTS " + TABLE);
            watch.execute("CREATE TABLE " + TABLE + " (id INTEGER NOT NULL PRIMARY KEY)");
            watch.execute("INSERT INTO " + TABLE + " VALUES (3)");
            Session session = Session.open(Dialects.forType(target.type), target.target,
                                           autoCommit ? Session.FLAG_AUTO_COMMIT : 0,
                                           new TimestampFormat(TimestampFormat.DEFAULT_PATTERN, false));
            try {
                refusedBatch(mode, session, watch, target.type.equals("PostgreSQL"));
            } finally {
                session.end();
                watch.execute("DROP TABLE IF EXISTS " + TABLE);
            }
        }
    }

    private static void refusedBatch(String mode, Session session, Statement watch, boolean locksShown)
        throws Exception {
        BatchWrite batch = session.batchWrite();
        refusedOutsideItsWrite(mode, session, batch);
        String pid = locksShown ? session.run(connection -> valueOf(connection, "SELECT pg_backend_pid()")) : null;
        boolean own = session.run(connection -> session.ownTransaction().possible() && session.ownTransaction().begin());
        expect(mode + "a transaction of the batch's own", own, session.autoCommit);

        List<Integer> refused = new ArrayList<>();
        List<Boolean> othersLockedOut = new ArrayList<>();
        int written = batch.write(connection -> {
            int rows = batch.attempt(lent -> insert(lent, "(1), (2), (3), (4), (5)"), failure -> {
                int one = 0;
                for (int id = 1; id <= 5; id++) {
                    othersLockedOut.add(lockedOut(session));
                    int row = id;
                    one += batch.attempt(lent -> insert(lent, "(" + row + ")"), rowFailure -> {
                        refused.add(row);
                        return 0;
                    });
                }
                return one;
            });
            if (own)
                batch.commitOwnTransaction();
            else
                batch.wroteInUsersTransaction();
            return rows;
        });
        if (own)
            session.ownTransaction().end();

        expect(mode + "rows written", written, 4);
        expect(mode + "rows refused", refused, List.of(3));
        expect(mode + "other work locked out between the batch's parts", othersLockedOut,
               List.of(true, true, true, true, true));
        expect(mode + "the lock given back after the batch", lockedOut(session), false);
        expect(mode + "uncommitted work shown", session.transactionState().dirty(), !own);
        expect(mode + "rows a second session sees after the batch", rows(watch), own ? "1,2,3,4,5" : "3");
        if (locksShown)
            expect(mode + "the session's locks on the table after the batch", tableLocks(watch, pid), own ? 0 : 1);
        if (!own)
            session.transactionCommand().end(true, true);
        expect(mode + "rows a second session sees after the commit", rows(watch), "1,2,3,4,5");
        if (locksShown)
            expect(mode + "the session's locks on the table after the commit", tableLocks(watch, pid), 0);
    }

    /**
     * A batch's calls outside its write, and the session's work begun inside it (another write among it), are
     * refused: nothing nests in a batch's work.
     */
    private static void refusedOutsideItsWrite(String mode, Session session, BatchWrite batch) throws Exception {
        List<String> refused = new ArrayList<>();
        refusedIf(refused, "attempt", () -> batch.attempt(lent -> 1, failure -> 0));
        refusedIf(refused, "commit", () -> batch.commitOwnTransaction());
        refusedIf(refused, "write inside a write", () -> batch.write(connection -> batch.write(inner -> 1)));
        refusedIf(refused, "run inside a write", () -> batch.write(connection -> session.run(inner -> 1)));
        refusedIf(refused, "run if free inside a write",
                  () -> batch.write(connection -> session.runIfFree(inner -> 1, 0)));
        refusedIf(refused, "the own transaction's commit inside a write",
                  () -> batch.write(connection -> {
                      session.ownTransaction().commitWritten();
                      return null;
                  }));
        AtomicBoolean otherThreadRefused = new AtomicBoolean();
        batch.write(connection -> {
            Thread other = new Thread(() -> {
                try {
                    batch.attempt(lent -> 1, failure -> 0);
                } catch (IllegalStateException expected) {
                    otherThreadRefused.set(true);
                } catch (SQLException | RuntimeException | BackendException e) {
                    // not refused as it must be
                }
            });
            other.start();
            joined(other);
            return null;
        });
        if (otherThreadRefused.get())
            refused.add("attempt from another thread");
        expect(mode + "calls refused outside a batch's write", refused,
               List.of("attempt", "commit", "write inside a write", "run inside a write", "run if free inside a write",
                       "the own transaction's commit inside a write", "attempt from another thread"));
    }

    private interface Call {
        void run() throws Exception;
    }

    private static void refusedIf(List<String> refused, String name, Call call) throws Exception {
        try {
            call.run();
        } catch (IllegalStateException expected) {
            refused.add(name);
        }
    }

    /** Whether work of another thread finds the session's lock taken. */
    private static boolean lockedOut(Session session) {
        AtomicBoolean busy = new AtomicBoolean();
        Thread other = new Thread(() -> {
            try {
                busy.set(session.runIfFree(connection -> false, true));
            } catch (SQLException | RuntimeException | BackendException e) {
                // counted as not locked out
            }
        });
        other.start();
        joined(other);
        return busy.get();
    }

    private static void joined(Thread thread) {
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static int insert(Connection connection, String values) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            return statement.executeUpdate("INSERT INTO " + TABLE + " VALUES " + values);
        }
    }

    private static String valueOf(Connection connection, String query) throws SQLException {
        try (Statement statement = connection.createStatement(); ResultSet row = statement.executeQuery(query)) {
            row.next();
            return row.getString(1);
        }
    }

    private static String rows(Statement watch) throws SQLException {
        List<String> ids = new ArrayList<>();
        try (ResultSet rows = watch.executeQuery("SELECT id FROM " + TABLE + " ORDER BY id")) {
            while (rows.next())
                ids.add(rows.getString(1));
        }
        return String.join(",", ids);
    }

    private static int tableLocks(Statement watch, String pid) throws SQLException {
        try (ResultSet row = watch.executeQuery("SELECT COUNT(*) FROM pg_locks WHERE pid = " + pid
                                                + " AND relation = '" + TABLE + "'::regclass")) {
            row.next();
            return row.getInt(1);
        }
    }

    private static void expect(String what, Object actual, Object expected) {
        if (!expected.equals(actual))
            failures.add(what + ": expected " + expected + ", got " + actual);
    }
}
