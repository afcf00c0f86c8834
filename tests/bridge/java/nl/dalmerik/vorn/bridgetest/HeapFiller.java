package nl.dalmerik.vorn.bridgetest;

/**
 * Takes all of the VM's heap and keeps it until released: what the process meets when a result grows
 * past the heap, when the VM can no longer make even the Java side of a thread that asks to join it.
 */
public final class HeapFiller {
    // A chain of nodes, each holding the one before it and a block: no collection that must grow.
    private static Object[] held;

    private HeapFiller() {}

    /** Allocates blocks, smaller and smaller, until not even the smallest fits. */
    public static void fill() {
        for (int size = 1 << 20; size > 0;) {
            try {
                Object[] node = new Object[2];
                node[0] = held;
                held = node;
                node[1] = new byte[size];
            } catch (OutOfMemoryError e) {
                size /= 2;
            }
        }
    }

    /** A block more: with the heap filled, an OutOfMemoryError. */
    public static int grow() {
        return new byte[1 << 20].length;
    }

    public static boolean filled() {
        return held != null;
    }

    public static void release() {
        held = null;
    }
}
