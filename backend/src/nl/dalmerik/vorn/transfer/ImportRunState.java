package nl.dalmerik.vorn.transfer;

/**
 * Whether an import's run goes on, as each of its threads (the caller's, the writer's, the user's stop) sets
 * and reads it: a batch is begun, and a row written, only while nothing here ended the run.
 */
final class ImportRunState {
    /** A step of the run failed: nothing more is written. */
    volatile boolean failed;
    /** The run stops at the first refused row. */
    volatile boolean stopOnError;
    /** The run stopped at a refused row. */
    volatile boolean stopped;
    /** The user stopped the run. */
    volatile boolean stopAsked;
    /** Given up: a batch the writer has not begun is dropped. */
    volatile boolean abandoned;

    /** Whether rows are still written: the run neither stopped at a refused row nor was stopped. */
    boolean writes() {
        return !stopped && !stopAsked;
    }
}
