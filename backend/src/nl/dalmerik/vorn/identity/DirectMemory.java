package nl.dalmerik.vorn.identity;

import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.lang.reflect.Field;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Memory outside the Java heap, for what a result keeps as long as it lives (its row identities): the
 * collector never copies, marks or moves its contents, where tens of megabytes of arrays kept every young
 * collection copying and every full one moving them. It counts against the VM's limit of direct memory (as
 * large as the heap unless set), and running out of it is an OutOfMemoryError like the heap's.
 *
 * Fresh buffers are as large as asked, to the page: the VM zeroes all of a buffer, so every page of it is
 * faulted in at once, and a page fault costs more than reading the rows it holds. One given back is kept for
 * the next result, up to MOST_KEPT bytes in all, and freed beyond that; it serves any later request it is
 * large enough for, up to four times its size. A buffer no one gives back goes when the collector finds it
 * unreachable, and all of it with the process.
 *
 * A young process has nothing kept, and faulting in fresh pages took a reader of a large table more time
 * than packing its rows' identities. So once a large request finds nothing kept, one more buffer of its size
 * is made on a thread of its own and kept (within MADE_AHEAD_MOST): the reader's next request of that size,
 * which comes a portion of rows later, finds its pages already there.
 */
final class DirectMemory {
    /**
     * The most bytes kept for reuse: the identities of a million and a half rows of five columns, and never
     * more than a quarter of what the VM may have, so that the drivers' and the VM's own I/O buffers, which
     * take direct memory from the same limit, always find room beside those kept.
     */
    private static final long MOST_KEPT = Math.min(64L << 20, Runtime.getRuntime().maxMemory() / 4);
    private static final int PAGE = 1 << 12;
    private static final int LARGEST_SHIFT = 30;
    /** Requests from this size on have their next buffer made ahead: a block of a large portion, a chunk. */
    static final int MADE_AHEAD_FROM = 64 << 10;
    /**
     * Buffers are made ahead only while those kept stay below this (the next block and chunk of a large
     * read), and while all taken and kept stay below half of what the VM may have: the drivers and the
     * VM's own I/O take direct memory from the same limit, and one they cannot have fails a connection.
     */
    private static final long MADE_AHEAD_MOST = 2L << 20;

    /** The buffers kept, by the power of two at or below their size. */
    private static final List<ArrayDeque<ByteBuffer>> kept = new ArrayList<>();
    private static long keptBytes;
    private static long takenBytes;
    /** The sizes of the buffers being made ahead, and their bytes. */
    private static final List<Integer> makingAhead = new ArrayList<>();
    private static long aheadBytes;

    static {
        for (int shift = 0; shift <= LARGEST_SHIFT; shift++)
            kept.add(new ArrayDeque<>());
    }

    private DirectMemory() {
    }

    /** A buffer of at least the bytes given, in the machine's byte order; what it holds is not defined. */
    static synchronized ByteBuffer take(int bytes) {
        int size = pageRounded(bytes);
        ByteBuffer buffer = keptBuffer(size);
        if (buffer != null) {
            keptBytes -= buffer.capacity();
        } else {
            buffer = allocate(size);
        }
        takenBytes += buffer.capacity();
        if (size >= MADE_AHEAD_FROM)
            makeAhead(size);
        return buffer;
    }

    /**
     * Has a buffer of the size made on the thread of its own and kept, unless one that serves the size is
     * kept or being made already, or it would not be kept.
     */
    private static void makeAhead(int size) {
        long wouldKeep = keptBytes + aheadBytes + size;
        if (wouldKeep > MADE_AHEAD_MOST || takenBytes + wouldKeep > Runtime.getRuntime().maxMemory() / 2
            || makingAhead.contains(size) || fits(size))
            return;
        makingAhead.add(size);
        aheadBytes += size;
        Ahead.MAKER.execute(() -> {
            ByteBuffer made = null;
            try {
                made = ByteBuffer.allocateDirect(size).order(ByteOrder.nativeOrder());
            } catch (OutOfMemoryError e) {
                // Then the next request makes its own, or finds the VM out of memory itself.
            }
            keepMadeAhead(size, made);
        });
    }

    private static synchronized void keepMadeAhead(int size, ByteBuffer made) {
        makingAhead.remove(Integer.valueOf(size));
        aheadBytes -= size;
        if (made == null)
            return;
        if (keptBytes + size > MADE_AHEAD_MOST) {
            free(made);
            return;
        }
        kept.get(31 - Integer.numberOfLeadingZeros(size)).push(made);
        keptBytes += size;
    }

    /** Whether a kept buffer serves the size (see keptBuffer). */
    private static boolean fits(int size) {
        int shift = 31 - Integer.numberOfLeadingZeros(size);
        for (ByteBuffer buffer : kept.get(shift)) {
            if (buffer.capacity() >= size)
                return true;
        }
        return size != 1 << shift && !kept.get(shift + 1).isEmpty();
    }

    /** Waits until no buffer is being made ahead (for tests). */
    static void awaitMadeAhead() throws InterruptedException, ExecutionException {
        Ahead.MAKER.submit(() -> {}).get();
    }

    /**
     * A kept buffer of at least the size, at most four times as large, taken from those kept; null when
     * none fits. Buffers are kept by the power of two at or below their size.
     */
    private static ByteBuffer keptBuffer(int size) {
        int shift = 31 - Integer.numberOfLeadingZeros(size);
        // Removed by the iterator: a buffer's equals compares contents, and two may hold the same.
        for (Iterator<ByteBuffer> buffers = kept.get(shift).iterator(); buffers.hasNext();) {
            ByteBuffer buffer = buffers.next();
            if (buffer.capacity() >= size) {
                buffers.remove();
                return buffer;
            }
        }
        return size == 1 << shift ? null : kept.get(shift + 1).poll();
    }

    /** Gives back a buffer of take; nothing may read or write it (or a view of it) afterwards. */
    static synchronized void give(ByteBuffer buffer) {
        takenBytes -= buffer.capacity();
        if (keptBytes + buffer.capacity() > MOST_KEPT) {
            free(buffer);
            return;
        }
        kept.get(31 - Integer.numberOfLeadingZeros(buffer.capacity())).push(buffer);
        keptBytes += buffer.capacity();
    }

    /** The bytes taken and not given back. */
    static synchronized long taken() {
        return takenBytes;
    }

    /** The bytes kept for reuse. */
    static synchronized long kept() {
        return keptBytes;
    }

    /** Frees every buffer kept. */
    static synchronized void freeKept() {
        for (ArrayDeque<ByteBuffer> buffers : kept) {
            while (!buffers.isEmpty())
                free(buffers.pop());
        }
        keptBytes = 0;
    }

    /** A new buffer; when the VM's direct memory is spent, again once those kept are freed. */
    private static ByteBuffer allocate(int bytes) {
        try {
            return ByteBuffer.allocateDirect(bytes).order(ByteOrder.nativeOrder());
        } catch (OutOfMemoryError e) {
            if (keptBytes == 0)
                throw e;
            freeKept();
            return ByteBuffer.allocateDirect(bytes).order(ByteOrder.nativeOrder());
        }
    }

    private static int pageRounded(int bytes) {
        if (bytes > 1 << LARGEST_SHIFT)
            throw new OutOfMemoryError("No buffer outside the heap holds " + bytes + " bytes");
        return Math.max(PAGE, (bytes + PAGE - 1) & -PAGE);
    }

    private static void free(ByteBuffer buffer) {
        if (Freeing.FREE == null)
            return;
        try {
            Freeing.FREE.invokeExact(buffer);
        } catch (Throwable e) {
            // Then the collector frees it, once nothing refers to it.
        }
    }

    /**
     * Makes buffers ahead, one at a time, off the thread that will take them. Started by the first large
     * request: the small ones of a first portion, read while the user waits for the first rows, need none.
     */
    private static final class Ahead {
        static final ExecutorService MAKER = Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, "Vorn identity memory");
            thread.setDaemon(true);
            return thread;
        });
    }

    /**
     * The JDK's own way of freeing a direct buffer at once; null where it is not to be had. Looked up when
     * a buffer is first freed: a young process pays for the lookup with milliseconds, and the first rows
     * of its first table need memory here long before any is freed.
     */
    private static final class Freeing {
        static final MethodHandle FREE = freeing();
    }

    private static MethodHandle freeing() {
        try {
            Class<?> unsafeClass = Class.forName("sun.misc.Unsafe");
            Field instance = unsafeClass.getDeclaredField("theUnsafe");
            instance.setAccessible(true);
            return MethodHandles.lookup()
                .findVirtual(unsafeClass, "invokeCleaner", MethodType.methodType(void.class, ByteBuffer.class))
                .bindTo(instance.get(null));
        } catch (ReflectiveOperationException | RuntimeException e) {
            return null;
        }
    }
}
