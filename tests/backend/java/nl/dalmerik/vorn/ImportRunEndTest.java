package nl.dalmerik.vorn;

import static nl.dalmerik.vorn.ImportTestRows.columns;
import static nl.dalmerik.vorn.ImportTestRows.packed;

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
import java.util.Map;
import java.util.function.BooleanSupplier;
import nl.dalmerik.vorn.transfer.ImportRun;

/**
 * Every way an import run ends while its writer has a batch waiting for the connection: the run closed, a
 * new run prepared over it, the connection ended, the root let go, the connection dropped. Another action
 * holds the connection meanwhile (a statement waiting on a lock the test holds in a connection of its own),
 * so that the batch waits; the end must neither hang nor leave the writer's thread behind, and the table
 * holds exactly the rows that were committed. The same ends come while a batch is still filling, which
 * the writer may be writing already (holding the connection while it waits for the batch's next rows).
 * On PostgreSQL and MariaDB, whose runs write on a writer thread; skipped for a server that is not started
 * (scripts/test-servers start), failed in CI.
 */
public final class ImportRunEndTest {
    /** Rows that make the run hand a batch to its writer (ImportRun.COMMITTED_BATCH_ROWS). */
    private static final int BATCH = ImportRun.COMMITTED_BATCH_ROWS;
    /** The run's part that writes a batch, inside the session's work, on the writer's thread. */
    private static final String BATCH_WRITER = ImportRun.class.getPackageName() + ".ImportBatchWriter";
    /** Longest wait for anything that must happen: beyond it the import hangs. */
    private static final long PATIENCE_MILLIS = 30_000;
    private static final String TABLE = "vorn_import_end";
    private static final List<String> failures = new ArrayList<>();

    private enum End { CLOSE, PREPARE_AGAIN, END_CONNECTION, DEINITIALIZE, DROP_CONNECTION }

    /**
     * How a database holds a lock the root's statement waits for, and shows that it waits: a lock of each
     * case's own, so that a case that hangs holds none the next one takes.
     */
    private static final class Server {
        final String type;
        final String prefix;
        final String take;
        final String release;
        final String waiting;

        Server(String type, String prefix, String take, String release, String waiting) {
            this.type = type;
            this.prefix = prefix;
            this.take = take;
            this.release = release;
            this.waiting = waiting;
        }

        String take(End end) {
            return String.format(take, end.ordinal());
        }

        String release(End end) {
            return String.format(release, end.ordinal());
        }

        String waiting() {
            return String.format(waiting);
        }

        String env(String key) {
            String value = System.getenv(prefix + key);
            return value == null ? "" : value;
        }
    }

    public static void main(String[] args) throws Exception {
        Server[] servers = {
            new Server("PostgreSQL", "VORN_PG_", "SELECT pg_advisory_lock(4711%d)", "SELECT pg_advisory_unlock(4711%d)",
                       "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"),
            new Server("MySQL", "VORN_MY_", "SELECT GET_LOCK('vorn_import_end_%d', 60)",
                       "SELECT RELEASE_LOCK('vorn_import_end_%d')",
                       "SELECT count(*) FROM information_schema.processlist WHERE state LIKE 'User lock%%'"),
        };
        boolean required = "true".equals(System.getenv("CI"));
        for (Server server : servers) {
            if (server.env("HOST").isEmpty()) {
                if (required)
                    failures.add(server.type + ": test server missing: run scripts/test-servers start");
                else
                    System.out.println(server.type + ": test server not started, skipped");
                continue;
            }
            for (End end : End.values()) {
                endWithBatchWaiting(server, end);
                endWithBatchFilling(server, end);
            }
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "import runs end as expected" : failures.size() + " failed");
        // A run that hung leaves its threads behind: the test ends all the same.
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void endWithBatchWaiting(Server server, End end) throws Exception {
        String name = server.type + " " + end;
        onFreshTable(server, name, (root, own) -> endWithBatchWaiting(name, root, own, server, end));
    }

    /** What a case does with a connected root and a second session of its own over the fresh table. */
    private interface Case {
        void run(VornRoot root, Statement own) throws Exception;
    }

    /**
     * Runs the case on a fresh table, with a root connected for it and a second session that made the table;
     * the root lets go of its connection afterwards (and so of any lock its statement took in the end).
     */
    private static void onFreshTable(Server server, String name, Case body) throws Exception {
        String url = server.env("URL");
        try (Connection second = DriverManager.getConnection(url, server.env("USER"), server.env("PASSWORD"));
             Statement own = second.createStatement()) {
            own.execute("DROP TABLE IF EXISTS " + TABLE);
            own.execute("CREATE TABLE " + TABLE + " (id INTEGER NOT NULL PRIMARY KEY, label VARCHAR(40))");
            Path support = Files.createTempDirectory("vorn-import-end");
            try {
                VornRoot root = connectedRoot(server, support);
                if (root == null) {
                    failures.add(name + ": cannot connect");
                    return;
                }
                try {
                    body.run(root, own);
                } finally {
                    root.dropConnection();
                    root.deInitialize();
                }
            } finally {
                removeFolder(support);
            }
        }
    }

    private static void removeFolder(Path folder) throws Exception {
        try (var contents = Files.walk(folder)) {
            for (Path path : contents.sorted(Comparator.reverseOrder()).toList())
                Files.delete(path);
        }
    }

    private static void endWithBatchWaiting(String name, VornRoot root, Statement own, Server server, End end)
        throws Exception {
        VornImporter importer = root.importer();
        if (!importer.prepareImport("", TABLE, columns())) {
            failures.add(name + ": prepareImport: " + root.lastErrorMessage());
            return;
        }
        // Another action holds the connection, waiting for the lock the test holds.
        own.execute(server.take(end));
        Thread holder = started("holder", () -> root.sqlConnection().executeQuery(server.take(end), null));
        if (!waitUntil(() -> firstValueQuietly(own, server.waiting()) > 0)) {
            failures.add(name + ": the holding statement never waited for the lock");
            return;
        }
        Thread ending = null;
        boolean[] endAnswer = {false};
        if (end == End.PREPARE_AGAIN) {
            // Waiting for the connection before the writer does: it takes the connection first.
            ending = started("ending", () -> endAnswer[0] = importer.prepareImport("", TABLE, columns()));
            Thread prepare = ending;
            if (!waitUntil(() -> waitsForConnection(prepare))) {
                failures.add(name + ": the new prepare never waited for the connection");
                return;
            }
        }
        int taken = importer.addRows(packed(1, BATCH));
        if (taken == BATCH && !waitUntil(ImportRunEndTest::writerWaitsForConnection)) {
            failures.add(name + ": the batch never waited for the connection");
            return;
        }
        if (ending == null)
            ending = started("ending", () -> endAnswer[0] = endRun(root, end));
        boolean sessionEnds = end != End.CLOSE && end != End.PREPARE_AGAIN;
        // A session that ends stops the holding statement itself: the lock is let go only after, so that
        // the batch never finds the connection free.
        if (!sessionEnds)
            own.execute(server.release(end));
        ending.join(PATIENCE_MILLIS);
        if (sessionEnds)
            own.execute(server.release(end));
        if (ending.isAlive()) {
            failures.add(name + ": hangs");
            return;
        }
        holder.join(PATIENCE_MILLIS);
        long expected = 0;
        if (end == End.CLOSE) {
            expect(name + ": closeImport", endAnswer[0], true);
            expected = BATCH;
        } else if (end == End.PREPARE_AGAIN) {
            // The new run takes rows and commits them as if it were the only one.
            expect(name + ": prepareImport over the unclosed run", endAnswer[0], true);
            int more = BATCH + 10;
            expect(name + ": rows taken by the new run", importer.addRows(packed(BATCH + 1, BATCH + more)), more);
            expect(name + ": closeImport of the new run", importer.closeImport(), true);
            expected = more;
            expect(name + ": the first run's rows are not kept",
                   firstValue(own, "SELECT count(*) FROM " + TABLE + " WHERE id <= " + BATCH), 0L);
        }
        expect(name + ": rows imported", importer.rowsImported(), expected);
        expect(name + ": rows in the table", firstValue(own, "SELECT count(*) FROM " + TABLE), expected);
        expect(name + ": no writer is left", waitUntil(() -> !writerAlive()), true);
    }

    /**
     * Ends the run while its batch holds a few rows: the run closed commits them; a run given up (a new run
     * prepared over it, the session ended) keeps none.
     */
    private static void endWithBatchFilling(Server server, End end) throws Exception {
        String name = server.type + " " + end + " while a batch fills";
        onFreshTable(server, name, (root, own) -> endWithBatchFilling(name, root, own, end));
    }

    private static void endWithBatchFilling(String name, VornRoot root, Statement own, End end) throws Exception {
        VornImporter importer = root.importer();
        if (!importer.prepareImport("", TABLE, columns())) {
            failures.add(name + ": prepareImport: " + root.lastErrorMessage());
            return;
        }
        int few = 100;
        expect(name + ": rows taken", importer.addRows(packed(1, few)), few);
        // Where the writer writes the batch as it fills, it is ended while it waits for more rows.
        if (!waitUntil(() -> !writerAlive() || writerWaitsForRows())) {
            failures.add(name + ": the writer never waited for more rows");
            return;
        }
        boolean[] endAnswer = {false};
        Thread ending = started("ending", () -> endAnswer[0] = end == End.PREPARE_AGAIN
                                                                  ? importer.prepareImport("", TABLE, columns())
                                                                  : endRun(root, end));
        ending.join(PATIENCE_MILLIS);
        if (ending.isAlive()) {
            failures.add(name + ": hangs");
            return;
        }
        long expected = 0;
        if (end == End.CLOSE) {
            expect(name + ": closeImport", endAnswer[0], true);
            expected = few;
        } else if (end == End.PREPARE_AGAIN) {
            expect(name + ": prepareImport over the unclosed run", endAnswer[0], true);
            expect(name + ": rows taken by the new run", importer.addRows(packed(few + 1, few + 10)), 10);
            expect(name + ": closeImport of the new run", importer.closeImport(), true);
            expected = 10;
            expect(name + ": the first run's rows are not kept",
                   firstValue(own, "SELECT count(*) FROM " + TABLE + " WHERE id <= " + few), 0L);
        }
        expect(name + ": rows imported", importer.rowsImported(), expected);
        expect(name + ": rows in the table", firstValue(own, "SELECT count(*) FROM " + TABLE), expected);
        expect(name + ": no writer is left", waitUntil(() -> !writerAlive()), true);
    }

    /** Ends the run the way given, on the calling thread; answers what the ending call answered. */
    private static boolean endRun(VornRoot root, End end) {
        switch (end) {
        case CLOSE:
            return root.importer().closeImport();
        case END_CONNECTION:
            root.endConnection();
            return true;
        case DEINITIALIZE:
            root.deInitialize();
            return true;
        case DROP_CONNECTION:
            root.dropConnection();
            return true;
        default:
            throw new IllegalArgumentException(end.name());
        }
    }

    private static VornRoot connectedRoot(Server server, Path support) throws Exception {
        VornRoot root = new VornRoot();
        root.initRoot(support.toString(), "", 0, 0, 0, 0, 0);
        root.startNewConnection(server.env("HOST"), server.env("PORT"), server.env("DATABASE"), server.env("USER"),
                                server.env("PASSWORD"), server.type, "Vorn", 10, 1);
        return root.hasConnection() ? root : null;
    }

    private static Thread started(String name, Runnable work) {
        Thread thread = new Thread(work, "ImportRunEndTest " + name);
        thread.setDaemon(true);
        thread.start();
        return thread;
    }

    /** Whether the thread waits for the session's lock. */
    private static boolean waitsForConnection(Thread thread) {
        return thread.getState() == Thread.State.WAITING && inSessionLock(thread.getStackTrace());
    }

    private static boolean writerWaitsForConnection() {
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.getName().equals("Import writer") && waitsForConnection(thread))
                return true;
        }
        return false;
    }

    /** Whether the writer is writing a batch, holding the connection, and waits for something else. */
    private static boolean writerWaitsForRows() {
        for (Map.Entry<Thread, StackTraceElement[]> thread : Thread.getAllStackTraces().entrySet()) {
            if (!thread.getKey().getName().equals("Import writer") || thread.getKey().getState() != Thread.State.WAITING
                || inSessionLock(thread.getValue()))
                continue;
            for (StackTraceElement frame : thread.getValue()) {
                if (frame.getClassName().equals(BATCH_WRITER) && frame.getMethodName().equals("writeBatch"))
                    return true;
            }
        }
        return false;
    }

    private static boolean writerAlive() {
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.getName().equals("Import writer") && thread.isAlive())
                return true;
        }
        return false;
    }

    private static boolean inSessionLock(StackTraceElement[] stack) {
        for (StackTraceElement frame : stack) {
            if (frame.getClassName().equals("nl.dalmerik.vorn.session.ConnectionLock")
                && frame.getMethodName().equals("lock"))
                return true;
        }
        return false;
    }

    private static boolean waitUntil(BooleanSupplier condition) throws InterruptedException {
        long deadline = System.currentTimeMillis() + PATIENCE_MILLIS;
        while (!condition.getAsBoolean()) {
            if (System.currentTimeMillis() > deadline)
                return false;
            Thread.sleep(10);
        }
        return true;
    }

    private static long firstValue(Statement statement, String sql) throws SQLException {
        try (ResultSet rows = statement.executeQuery(sql)) {
            rows.next();
            return rows.getLong(1);
        }
    }

    private static long firstValueQuietly(Statement statement, String sql) {
        try {
            return firstValue(statement, sql);
        } catch (SQLException e) {
            return -1;
        }
    }

    private static void expect(String what, Object actual, Object expected) {
        if (!expected.equals(actual))
            failures.add(what + ": expected " + expected + ", got " + actual);
    }
}
