package nl.dalmerik.vorn.session;

import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Consumer;

/**
 * The session's one task that waits for the session to be left alone for a while: the open result's
 * close, asked for again after each of its reads. Asking again replaces the task and moves its moment
 * on. That happens for every statement's first rows, in a process whose timer code still runs
 * interpreted, so asking writes a field and sets the timer only when none is set: a timer that fires
 * before the moment sets itself again for the rest.
 *
 * One result at a time has its cursor open on a session, and a cursor's close takes its own task back,
 * so a task replaced by another's was already moot.
 *
 * The timer's task is a class of its own rather than a method reference: the class-data archive holds a
 * lambda's class but not the linking of its call site, which runs interpreted in a young process and would
 * cost the first statement's rows about a quarter of a millisecond.
 */
public final class IdleTimer {
    /** A task and the moment (System.nanoTime) from which it runs. */
    public final class Pending {
        private final long due;
        private final IdleWork task;

        private Pending(long due, IdleWork task) {
            this.due = due;
            this.task = task;
        }

        /** Drops the task unless it has run or another has replaced it. */
        public void cancel() {
            pending.compareAndSet(this, null);
        }
    }

    private final Consumer<IdleWork> runner;
    private final AtomicReference<Pending> pending = new AtomicReference<>();
    private final AtomicBoolean timerSet = new AtomicBoolean();
    private final Runnable fire = new Fire();

    /** Due tasks go to the runner (the session's runWhenIdle). */
    IdleTimer(Consumer<IdleWork> runner) {
        this.runner = runner;
    }

    /** Replaces the pending task by this one, due after the delay. */
    Pending runAfter(long milliseconds, IdleWork task) {
        long delay = TimeUnit.MILLISECONDS.toNanos(milliseconds);
        Pending next = new Pending(System.nanoTime() + delay, task);
        pending.set(next);
        setTimer(delay);
        return next;
    }

    private void setTimer(long delayNanos) {
        if (timerSet.compareAndSet(false, true))
            BackendThreads.TIMER.schedule(fire, delayNanos, TimeUnit.NANOSECONDS);
    }

    /** Runs the task once its moment has come, or sets the timer again for the rest. */
    private final class Fire implements Runnable {
        @Override
        public void run() {
            Pending due = pending.get();
            if (due != null) {
                long rest = due.due - System.nanoTime();
                if (rest > 0) {
                    BackendThreads.TIMER.schedule(fire, rest, TimeUnit.NANOSECONDS);
                    return;
                }
                if (pending.compareAndSet(due, null))
                    runner.accept(due.task);
            }
            timerSet.set(false);
            // A task asked for while this one ran found the timer still set, and set none.
            Pending later = pending.get();
            if (later != null)
                setTimer(Math.max(0, later.due - System.nanoTime()));
        }
    }
}
