package nl.dalmerik.vorn.document;

import java.sql.SQLException;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Activity;
import nl.dalmerik.vorn.session.ConnectAttempt;
import nl.dalmerik.vorn.session.Session;

/**
 * Connects a document's session, one attempt at a time: the attempt in progress is given up by a cancel,
 * by the document's end of its connection and once the document is closed, and a session that arrives after
 * its attempt was given up is ended again. The document's face hears of the attempt and of the session
 * adopted through its Face.
 */
public final class DocumentConnect {
    /** What the document's face does around a connect. */
    public interface Face {
        /** Ends the document's connection before a new one is made. */
        void endConnection();

        /** The connection being made, as the activity viewer names it; null once none is. */
        void showTarget(String described);

        /** What the connect is doing: "CONNECT" while it waits, Activity.IDLE once it is done. */
        void showActivity(String state);

        /**
         * Makes the opened session the document's (DocumentState.adopt), with what the face keeps of it;
         * called under the connect's lock, so that no give-up comes in between.
         */
        void adopt(Session opened);
    }

    private final Object lock = new Object();
    private final DocumentState<?, ?> document;
    private final Face face;
    // Guarded by lock.
    private ConnectAttempt attempt;
    private boolean closed;

    public DocumentConnect(DocumentState<?, ?> document, Face face) {
        this.document = document;
        this.face = face;
    }

    /** The document takes connects again. */
    public void open() {
        synchronized (lock) {
            closed = false;
        }
    }

    /** The document takes no connect any more; one in progress fails once its session arrives. */
    public void close() {
        synchronized (lock) {
            closed = true;
        }
    }

    /**
     * Connects, blocking until connected, failed, timed out ("TIME_OUT"; 0 seconds waits without limit)
     * or cancelled ("CANCEL_CONNECT"). Flags: 1 auto-commit, 2 keep the connection alive, 4 index hints.
     */
    public void connect(String databaseType, ConnectionTarget target, int flags)
        throws SQLException, BackendException {
        ConnectAttempt started = ConnectAttempt.to(databaseType, target, flags, document.settings().format);
        face.endConnection();
        started.checkAddress();
        synchronized (lock) {
            if (closed)
                throw new BackendException("This connection has been closed.");
            attempt = started;
        }
        face.showTarget(started.described());
        face.showActivity("CONNECT");
        try {
            adopt(started, started.open());
        } catch (SQLException | BackendException | RuntimeException e) {
            forget(started);
            face.showTarget(null);
            throw e;
        } finally {
            face.showActivity(Activity.IDLE);
        }
    }

    /** Makes the new session the document's, unless its attempt was given up meanwhile. */
    private void adopt(ConnectAttempt started, Session opened) throws BackendException {
        boolean keep;
        synchronized (lock) {
            keep = attempt == started && !closed;
            if (keep)
                face.adopt(opened);
        }
        forget(started);
        if (!keep) {
            opened.end();
            throw new BackendException(ConnectAttempt.CANCEL_CONNECT);
        }
    }

    private void forget(ConnectAttempt started) {
        synchronized (lock) {
            if (attempt == started)
                attempt = null;
        }
    }

    /** Gives up a connect in progress; it then fails with "CANCEL_CONNECT". Never waits. */
    public void cancel() {
        ConnectAttempt current;
        synchronized (lock) {
            current = attempt;
        }
        if (current != null)
            current.cancel();
    }

    /** Gives up a connect in progress for good: its session, should it still arrive, is not the document's. */
    public void giveUp() {
        ConnectAttempt current;
        synchronized (lock) {
            current = attempt;
            attempt = null;
        }
        if (current != null)
            current.cancel();
    }
}
