package nl.dalmerik.vorn.bridgetest;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Holds a thread inside the loading of HeldWhileLoading (its static initializer waits here) until
 * the test opens the gate, so the test can see what other threads do meanwhile.
 */
public class ClassGate {
    private static final CountDownLatch held = new CountDownLatch(1);
    private static final CountDownLatch opened = new CountDownLatch(1);

    static void holdLoading() {
        held.countDown();
        try {
            opened.await(60, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** True once a thread is held inside the loading, false after the seconds given. */
    public static boolean awaitHeld(int seconds) throws InterruptedException {
        return held.await(seconds, TimeUnit.SECONDS);
    }

    public static void open() {
        opened.countDown();
    }
}
