package nl.dalmerik.vorn;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A root whose making the test holds at its constructor until it lets it go on, and that counts the
 * roots of its class being made and ended.
 */
public class HeldMakingTestRoot extends VornRoot {
    private static volatile CountDownLatch gate = new CountDownLatch(0);
    private static final AtomicInteger held = new AtomicInteger();
    private static final AtomicInteger ended = new AtomicInteger();

    public HeldMakingTestRoot() {
        held.incrementAndGet();
        try {
            // Bounded, so that a test that fails to let go does not hang its run.
            gate.await(20, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } finally {
            held.decrementAndGet();
        }
    }

    /** Roots made from now on wait at their constructor. */
    public static void holdMaking() {
        gate = new CountDownLatch(1);
    }

    public static void letMakingGoOn() {
        gate.countDown();
    }

    /** Constructors waiting now. */
    public static int heldCount() {
        return held.get();
    }

    /** Roots of this class de-initialised so far. */
    public static int endedCount() {
        return ended.get();
    }

    @Override
    public void deInitialize() {
        ended.incrementAndGet();
        super.deInitialize();
    }
}
