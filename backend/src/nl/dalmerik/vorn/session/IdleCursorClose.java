package nl.dalmerik.vorn.session;

import java.util.concurrent.TimeUnit;

/**
 * The close of the open result's cursor once the connection has been left alone for a while after its last
 * read. A read only moves the deadline: the timer is scheduled when none is on its way, and one that comes
 * early waits on until the deadline, so reading result after result schedules nothing per read.
 */
final class IdleCursorClose {
    private final Session session;
    // Under this: the close waiting for its deadline (System.nanoTime), and whether the timer is on its way.
    private Runnable close;
    private long deadline;
    private boolean timerOn;

    IdleCursorClose(Session session) {
        this.session = session;
    }

    /** The close runs when idle once the delay has passed from now, in place of any close waiting. */
    synchronized void postpone(long milliseconds, Runnable task) {
        close = task;
        deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(milliseconds);
        if (!timerOn) {
            timerOn = true;
            Session.TIMER.schedule(this::expire, milliseconds, TimeUnit.MILLISECONDS);
        }
    }

    /** The close no longer runs, unless it was already handed to the session. */
    synchronized void forget(Runnable task) {
        if (close == task)
            close = null;
    }

    private void expire() {
        Runnable due;
        synchronized (this) {
            long left = deadline - System.nanoTime();
            if (close != null && left > 0) {
                Session.TIMER.schedule(this::expire, left, TimeUnit.NANOSECONDS);
                return;
            }
            due = close;
            close = null;
            timerOn = false;
        }
        if (due != null)
            session.runWhenIdle(() -> runUnlessPostponed(due));
    }

    /**
     * Under the session lock: a read between the deadline and now postponed the close again (the timer then
     * on its way runs it), so it waits.
     */
    private void runUnlessPostponed(Runnable due) {
        synchronized (this) {
            if (close != null)
                return;
        }
        due.run();
    }
}
