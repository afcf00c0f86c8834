package nl.dalmerik.vorn.document;

import java.sql.SQLException;
import java.util.function.Consumer;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.session.Session;

/**
 * Performs the actions of one document and keeps their outcome: an action's failure becomes its message
 * instead of an exception. The outcome a thread reads is its own last action's, or, for a thread that made
 * none, the latest action of any thread; so a main-thread check cannot overwrite the outcome a worker is
 * about to read.
 */
final class ActionOutcome {
    static final String OUT_OF_MEMORY = "The result does not fit in the memory Vorn has for database work. "
                                        + "Fetch fewer rows (the row limit of the preferences) or narrower ones.";
    static final String CONNECTION_CLOSED = "The connection was closed, since its driver stopped in the middle "
                                            + "of its work. Reconnect to go on; changes not committed are lost.";
    static final String CHANGES_LOST = "The changes that were not committed are lost.";

    private static final Outcome SUCCESS = new Outcome(true, null);
    private static final Outcome OUT_OF_MEMORY_OUTCOME = new Outcome(false, OUT_OF_MEMORY);

    private final ThreadLocal<Outcome> threadOutcome = new ThreadLocal<>();
    private volatile Outcome lastOutcome = SUCCESS;
    /** Lets go of a session that can no longer be used. */
    private final Consumer<Session> lose;

    ActionOutcome(Consumer<Session> lose) {
        this.lose = lose;
    }

    void perform(Session current, Action action) {
        try {
            action.run();
            if (current != null)
                current.learnAfterAction(false);
            record(SUCCESS);
        } catch (SQLException e) {
            record(new Outcome(false, failureMessage(current, e)));
        } catch (BackendException e) {
            record(new Outcome(false, e.getMessage()));
        } catch (RuntimeException | Error e) {
            // An Error (out of memory, a stack overflow, a driver class that fails to load) fails the
            // action all the same: the caller must never read it as success.
            try {
                record(new Outcome(false, unexpectedFailureMessage(current, e)));
            } catch (OutOfMemoryError again) {
                // Telling the failure needs memory too: the words were made in advance.
                record(OUT_OF_MEMORY_OUTCOME);
            }
        }
    }

    boolean successful() {
        return outcome().successful;
    }

    String message() {
        return outcome().message;
    }

    /**
     * A failure no driver reports as a database error may leave the driver in the middle of the server's
     * answer, which every later statement would misread. A connection that no longer answers is let go at
     * once, with what it holds (the rows that filled the memory, for one): the document then shows it
     * disconnected, ready to reconnect.
     */
    private String unexpectedFailureMessage(Session current, Throwable error) {
        boolean lost = current != null && !current.usableAfterUnexpectedFailure();
        if (lost)
            lose.accept(current);
        if (error instanceof OutOfMemoryError)
            return lost ? OUT_OF_MEMORY + "\n" + CONNECTION_CLOSED : OUT_OF_MEMORY;
        String message = Errors.message(error);
        return lost ? message + "\n" + CONNECTION_CLOSED : message;
    }

    private static String failureMessage(Session current, SQLException error) {
        if (current == null)
            return Errors.message(error);
        String message = failureText(current, error);
        current.learnAfterAction(true);
        return message;
    }

    private static String failureText(Session current, SQLException error) {
        if (current.runningStatement().cancelRequested())
            return current.dialect.sessionRules().cancelledMessage(error);
        boolean hadChanges = current.transactionState().dirty();
        current.noteFailure(error);
        if (!current.broken())
            return Errors.message(error);
        String lost = Errors.connectionLost(error);
        return hadChanges ? lost + "\n" + CHANGES_LOST : lost;
    }

    private void record(Outcome outcome) {
        threadOutcome.set(outcome);
        lastOutcome = outcome;
    }

    private Outcome outcome() {
        Outcome own = threadOutcome.get();
        return own != null ? own : lastOutcome;
    }

    private static final class Outcome {
        final boolean successful;
        final String message;

        Outcome(boolean successful, String message) {
            this.successful = successful;
            this.message = message;
        }
    }
}
