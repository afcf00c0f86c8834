package nl.dalmerik.vorn.session;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicLong;

/**
 * The session's idle task (an open result's close), built without a server: it runs once, never before
 * the delay after it was last asked for; asking again moves it on and replaces it; a cancel takes back only
 * its own task; and the timer is set again for a task asked for after one ran, or while one was running.
 * A result whose close is lost keeps its transaction open on the server.
 */
public final class IdleTimerTest {
    private static final List<String> failures = new ArrayList<>();
    /** Long beside the steps between two asks, so that a loaded machine cannot let a task run between them. */
    private static final long DELAY = 400;
    /** How long a task that must run may take to, on a loaded machine. */
    private static final long PATIENCE = 10_000;

    public static void main(String[] args) throws Exception {
        askedAgainRunsTheLastOnceFromTheLastAsk();
        cancelTakesBackOnlyItsOwnTask();
        askedAfterOneRanRunsToo();
        askedWhileOneRunsRunsToo();
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "idle timer as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void askedAgainRunsTheLastOnceFromTheLastAsk() throws InterruptedException {
        ConcurrentLinkedQueue<String> ran = new ConcurrentLinkedQueue<>();
        AtomicLong ranAt = new AtomicLong();
        IdleTimer timer = new IdleTimer(task -> {
            ranAt.set(System.nanoTime());
            task.run(null);
        });
        timer.runAfter(DELAY, record(ran, "first"));
        Thread.sleep(DELAY / 8);
        long lastAsked = System.nanoTime();
        timer.runAfter(DELAY, record(ran, "second"));
        awaitRuns(ran, 1);
        expectRan("asked again", ran, List.of("second"));
        if (!ran.isEmpty() && ranAt.get() - lastAsked < TimeUnit.MILLISECONDS.toNanos(DELAY))
            failures.add("asked again: ran before its delay from the last ask");
    }

    private static void cancelTakesBackOnlyItsOwnTask() throws InterruptedException {
        ConcurrentLinkedQueue<String> ran = new ConcurrentLinkedQueue<>();
        IdleTimer timer = new IdleTimer(task -> task.run(null));
        timer.runAfter(DELAY / 8, record(ran, "cancelled")).cancel();
        Thread.sleep(DELAY);
        expectRan("cancelled", ran, List.of());

        IdleTimer.Pending replaced = timer.runAfter(DELAY, record(ran, "replaced"));
        timer.runAfter(DELAY, record(ran, "kept"));
        replaced.cancel();
        awaitRuns(ran, 1);
        expectRan("a replaced task cancelled", ran, List.of("kept"));
    }

    private static void askedAfterOneRanRunsToo() throws InterruptedException {
        ConcurrentLinkedQueue<String> ran = new ConcurrentLinkedQueue<>();
        IdleTimer timer = new IdleTimer(task -> task.run(null));
        List<String> names = List.of("one", "two", "three");
        for (int i = 0; i < names.size(); i++) {
            timer.runAfter(DELAY / 8, record(ran, names.get(i)));
            awaitRuns(ran, i + 1);
        }
        expectRan("one after another", ran, names);
    }

    /** A task asked for while the one before runs finds the timer still set: it must run all the same. */
    private static void askedWhileOneRunsRunsToo() throws InterruptedException {
        ConcurrentLinkedQueue<String> ran = new ConcurrentLinkedQueue<>();
        CountDownLatch running = new CountDownLatch(1);
        CountDownLatch asked = new CountDownLatch(1);
        IdleTimer timer = new IdleTimer(task -> {
            running.countDown();
            await(asked);
            task.run(null);
        });
        timer.runAfter(0, record(ran, "running"));
        await(running);
        timer.runAfter(DELAY / 8, record(ran, "asked meanwhile"));
        asked.countDown();
        awaitRuns(ran, 2);
        expectRan("asked while one runs", ran, List.of("running", "asked meanwhile"));
    }

    /** Waits until as many tasks have run, then a while longer for any that must not run. */
    private static void awaitRuns(ConcurrentLinkedQueue<String> ran, int count) throws InterruptedException {
        long giveUp = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(PATIENCE);
        while (ran.size() < count && System.nanoTime() < giveUp)
            Thread.sleep(5);
        Thread.sleep(DELAY / 2);
    }

    /** A task that notes its run; built without a server, the timer's runner hands it no connection. */
    private static IdleWork record(ConcurrentLinkedQueue<String> ran, String name) {
        return connection -> ran.add(name);
    }

    private static void await(CountDownLatch latch) {
        try {
            if (!latch.await(5, TimeUnit.SECONDS))
                failures.add("a latch was never opened");
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void expectRan(String what, ConcurrentLinkedQueue<String> ran, List<String> expected) {
        List<String> names = new ArrayList<>(ran);
        if (!names.equals(expected))
            failures.add(what + ": ran " + names + ", expected " + expected);
    }
}
