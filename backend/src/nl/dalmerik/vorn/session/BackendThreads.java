package nl.dalmerik.vorn.session;

import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.atomic.AtomicBoolean;

/** The backend's own threads: the timer, and the pool for work that talks to the server aside. */
public final class BackendThreads {
    /** Schedules keep-alive pings and repeated cancels. */
    static final ScheduledExecutorService TIMER =
        Executors.newSingleThreadScheduledExecutor(daemonThreads("Vorn backend timer"));
    /**
     * Runs cancels and deferred closes, which talk to the server: the threads that ask for them (the main
     * thread among them) never wait for the database.
     */
    static final ExecutorService BACKGROUND = Executors.newCachedThreadPool(daemonThreads("Vorn backend"));
    private static final AtomicBoolean TIMER_STARTED = new AtomicBoolean();

    private BackendThreads() {}

    /**
     * The timer makes its thread for its first task: started aside while the first session connects, so
     * that neither the keep-alive its constructor schedules nor the idle close its first result's rows ask
     * for waits for the thread to start.
     */
    static void startTimerAside() {
        if (TIMER_STARTED.compareAndSet(false, true))
            BACKGROUND.execute(() -> TIMER.execute(() -> {}));
    }

    public static ThreadFactory daemonThreads(String name) {
        return task -> {
            Thread thread = new Thread(task, name);
            thread.setDaemon(true);
            return thread;
        };
    }
}
