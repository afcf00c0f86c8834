package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.locks.ReentrantLock;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * Lends the session's connection to one piece of work at a time, under its lock. Work that must not run
 * while another holds the connection is queued, and runs on a background thread once the lock is free, or
 * first thing in the next piece of work. Once the session has ended the connection is lent no more; whether
 * it ended or broke is answered at once from any thread. Work is never begun inside other work on the same
 * thread: a nested entry is refused (NestedWork), so each kind of work the session offers stands alone, and
 * the queued work is handed the connection rather than entering again.
 */
final class ConnectionLock {
    private final Connection connection;
    /** Runs as the work gives the lock back, still holding it. */
    private final Runnable onRelease;
    private final ReentrantLock lock = new ReentrantLock();
    private final ConcurrentLinkedQueue<IdleWork> whenIdle = new ConcurrentLinkedQueue<>();
    private volatile boolean broken;
    private volatile boolean ended;
    /** The thread whose sealed work (a batch's write) holds the lock now; null otherwise. */
    private volatile Thread sealedBy;

    ConnectionLock(Connection connection, Runnable onRelease) {
        this.connection = connection;
        this.onRelease = onRelease;
    }

    /** Runs the work under the lock: one piece of work at a time on the connection. */
    <T, E extends Exception> T run(ConnectionWork<T, E> work) throws SQLException, BackendException, E {
        lock();
        try {
            return work.run(connection);
        } finally {
            unlock();
        }
    }

    /**
     * As run, but only when no work holds the connection now: otherwise, and once the session has ended,
     * it answers busy at once.
     */
    <T, E extends Exception> T runIfFree(ConnectionWork<T, E> work, T busy) throws SQLException, BackendException, E {
        if (!tryLock())
            return busy;
        try {
            return work.run(connection);
        } finally {
            unlock();
        }
    }

    /** As run, marking the work as sealed while it runs (see sealedByCurrentThread). */
    <T, E extends Exception> T runSealed(ConnectionWork<T, E> work) throws SQLException, BackendException, E {
        return run(lent -> {
            sealedBy = Thread.currentThread();
            try {
                return work.run(lent);
            } finally {
                sealedBy = null;
            }
        });
    }

    /** Whether this thread runs sealed work now. */
    boolean sealedByCurrentThread() {
        return sealedBy == Thread.currentThread();
    }

    /** Whether this thread holds the connection: work that waits for another piece of work must not. */
    boolean heldByCurrentThread() {
        return lock.isHeldByCurrentThread();
    }

    /**
     * Runs the task on a background thread as soon as no work holds the connection; the next piece of work
     * runs it first if it is still waiting.
     */
    void runWhenIdle(IdleWork task) {
        whenIdle.add(task);
        BackendThreads.BACKGROUND.execute(this::runQueuedIfIdle);
    }

    boolean ended() {
        return ended;
    }

    /** Lends the connection no more; answers false when the session had ended already. */
    boolean end() {
        if (ended)
            return false;
        ended = true;
        return true;
    }

    boolean broken() {
        return broken;
    }

    void markBroken() {
        broken = true;
    }

    /** Notes whether the connection still answers; asked on the failing thread after a failure. */
    void noteBroken(boolean isBroken) {
        broken = isBroken;
    }

    private void lock() throws SQLException {
        refuseNested();
        lock.lock();
        drainHolding();
        if (ended) {
            unlock();
            throw new SQLException("The connection has been closed.", "08003");
        }
    }

    /** Takes the connection only when no work holds it; false (and nothing taken) otherwise. */
    private boolean tryLock() {
        refuseNested();
        if (!lock.tryLock())
            return false;
        drainHolding();
        if (ended) {
            unlock();
            return false;
        }
        return true;
    }

    private void unlock() {
        try {
            onRelease.run();
        } finally {
            lock.unlock();
        }
        runQueuedIfIdle();
    }

    private void refuseNested() {
        if (lock.isHeldByCurrentThread())
            throw new NestedWork(sealedByCurrentThread() ? "a batch's write" : "other work");
    }

    /** Runs the queued work first thing in a piece of work; a nested entry among it gives the lock back. */
    private void drainHolding() {
        try {
            drain();
        } catch (NestedWork e) {
            unlock();
            throw e;
        }
    }

    private void runQueuedIfIdle() {
        while (!whenIdle.isEmpty() && lock.tryLock()) {
            try {
                drain();
                // A cursor closed when idle may have been the last read of the transaction.
                onRelease.run();
            } finally {
                lock.unlock();
            }
        }
    }

    private void drain() {
        for (IdleWork task = whenIdle.poll(); task != null; task = whenIdle.poll()) {
            try {
                task.run(connection);
            } catch (NestedWork e) {
                throw e;
            } catch (RuntimeException | Error e) {
                // Closing is best effort. A driver's complaint, or the memory running out while an idle
                // cursor reads on before it closes, must neither keep the lock taken for good (every later
                // action would wait on it) nor fail the unrelated action that found the task waiting.
            }
        }
    }

    /** Work begun inside other work on the same thread: a fault of the caller, never a database's refusal. */
    static final class NestedWork extends IllegalStateException {
        private static final long serialVersionUID = 1L;

        NestedWork(String outer) {
            super("The session's work was begun inside " + outer + " on the same thread.");
        }
    }
}
