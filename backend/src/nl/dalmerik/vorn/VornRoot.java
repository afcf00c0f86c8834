package nl.dalmerik.vorn;

import java.sql.SQLException;
import java.util.Hashtable;
import java.util.Vector;
import nl.dalmerik.vorn.browse.MetaDataCheck;
import nl.dalmerik.vorn.browse.SchemaCatalog;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.Dialects;
import nl.dalmerik.vorn.document.Action;
import nl.dalmerik.vorn.document.DocumentConnect;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.moment.TimestampFormat;
import nl.dalmerik.vorn.session.Activity;
import nl.dalmerik.vorn.session.RootSettings;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.session.VornConnectionMetaData;

/**
 * The native side's face of the backend of one document (or one connection test): connects and ends the
 * connection, hands out the other faces, and answers what the document's state holds (DocumentState: the
 * session, the reservation that lets one action in at a time, the object shown and the outcome of the last
 * action), through which those faces act.
 *
 * Every public method catches its own failures: an action leaves lastActionSuccessful and
 * lastErrorMessage behind instead of throwing (see DocumentState). State getters, cancelConnecting and
 * sqlConnection().cancelQuery() never wait for a running action.
 */
public class VornRoot {
    private final Object stateLock = new Object();
    private final DocumentState<VornResultset, VornProcedure> document =
        new DocumentState<>(this, new ShownResults(), this::lost);
    private final VornSqlConnection sqlConnection = new VornSqlConnection(document);
    private final VornRecyclebin recyclebin = new VornRecyclebin(document);
    private final VornAssistant assistant = new VornAssistant(document, sqlConnection);
    private final VornAnalyser analyser = new VornAnalyser(document);
    private final VornImporter importer = new VornImporter(document);
    private final DocumentConnect connect = new DocumentConnect(document, new Connecting());
    private volatile boolean needsRefreshAfterCommit;
    // Written under stateLock, read without it.
    private volatile VornBrowser browser;
    /** The root's entry with the activity controller, from the first initRoot to deInitialize; 0 outside. */
    private volatile int activityUid;

    public VornRoot() {}

    /**
     * Prepares the root. The numbers: LIKE for quick filters on text, LIKE also on numbers, round midnight
     * (a timestamp at 00:00:00 shows as a date), the row limit of a result (0 or less: none), and one
     * reserved for later use.
     */
    public void initRoot(String supportFolder, String timestampPattern, Integer quickFilterUseLike,
                         Integer quickFilterUseLikeMatchOnNumeric, Integer timestampRoundMidnight,
                         Integer rowLimit, Integer reserved) {
        perform(null, () -> {
            boolean noPattern = timestampPattern == null || timestampPattern.isBlank();
            String pattern = noPattern ? TimestampFormat.DEFAULT_PATTERN : timestampPattern;
            TimestampFormat format;
            try {
                format = new TimestampFormat(pattern, isSet(timestampRoundMidnight));
            } catch (IllegalArgumentException e) {
                throw new BackendException("The timestamp format '" + pattern + "' is not valid: "
                                           + e.getMessage());
            }
            synchronized (stateLock) {
                document.setSettings(new RootSettings(supportFolder, format, isSet(quickFilterUseLike),
                                            isSet(quickFilterUseLikeMatchOnNumeric),
                                            rowLimit == null ? 0 : rowLimit));
                if (activityUid == 0)
                    activityUid = VornActivityController.getInstance().register(this, null, null);
            }
            connect.open();
        });
    }

    private static boolean isSet(Integer flag) {
        return flag != null && flag != 0;
    }

    /** Ends the connection and any connect in progress; the root does nothing more until initialised again. */
    public void deInitialize() {
        perform(null, () -> {
            connect.close();
            end();
            int uid;
            synchronized (stateLock) {
                uid = activityUid;
                activityUid = 0;
            }
            VornActivityController.getInstance().unregister(uid);
        });
    }

    /**
     * Connects, blocking until connected, failed, timed out ("TIME_OUT"; 0 seconds waits without limit)
     * or cancelled ("CANCEL_CONNECT"). Flags: 1 auto-commit, 2 keep the connection alive, 4 index hints.
     */
    public void startNewConnection(String server, String port, String database, String user, String password,
                                   String databaseType, String clientName, int timeoutSeconds, int flags) {
        perform(null, () -> {
            ConnectionTarget target = new ConnectionTarget(server, port, database, user, password, clientName,
                                                           timeoutSeconds);
            connect.connect(databaseType, target, flags);
        });
    }

    /** Where a session of this root shows its work: the root's entry with the activity controller. */
    private Activity shownActivity() {
        int uid = activityUid;
        return uid == 0 ? Activity.NONE
                        : (state, text) -> VornActivityController.getInstance().update(uid, state, text, null);
    }

    /** What the root does around its connect: ends the connection before, shows it, keeps what it made. */
    private final class Connecting implements DocumentConnect.Face {
        @Override
        public void endConnection() {
            end();
        }

        @Override
        public void showTarget(String described) {
            VornActivityController.getInstance().setConnectionInfo(activityUid, described);
        }

        @Override
        public void showActivity(String state) {
            VornActivityController.getInstance().update(activityUid, state, null, null);
        }

        @Override
        public void adopt(Session opened) {
            synchronized (stateLock) {
                opened.runningStatement().showActivityIn(shownActivity());
                document.adopt(opened);
                browser = new VornBrowser(document, opened, sqlConnection);
                needsRefreshAfterCommit = false;
            }
        }
    }

    /** Gives up a connect in progress; it then fails with "CANCEL_CONNECT". */
    public void cancelConnecting() {
        connect.cancel();
    }

    /** Closes the connection (after the running statement, which is cancelled); safe without one. */
    public void endConnection() {
        perform(null, this::end);
    }

    private void end() {
        connect.giveUp();
        VornResultset shown = document.resultset();
        Session ended = takeSession();
        if (ended != null) {
            VornActivityController activity = VornActivityController.getInstance();
            activity.update(activityUid, "DISCONNECT", null, null);
            ended.end();
            // After the end, which stops what the import's writer is running: it then fails at once.
            importer.endRun();
            if (shown != null)
                shown.releaseForEndedSession();
            activity.setConnectionInfo(activityUid, null);
            activity.update(activityUid, Activity.IDLE, null, null);
        }
    }

    /**
     * Drops the connection at once, without waiting on the server: for a statement whose server answers no
     * cancel. The statement fails as stopped, and the root has no connection afterwards.
     */
    public void dropConnection() {
        perform(null, () -> {
            Session dropped = takeSession();
            if (dropped != null) {
                dropped.drop();
                importer.endRun();
            }
        });
    }

    private Session takeSession() {
        synchronized (stateLock) {
            browser = null;
            return document.takeSession();
        }
    }

    /** The document let go of a session that could no longer be used: what the root kept of it goes. */
    private void lost(Session gone) {
        synchronized (stateLock) {
            VornBrowser shown = browser;
            if (shown != null && shown.session() == gone)
                browser = null;
        }
        importer.endRun();
        VornActivityController.getInstance().setConnectionInfo(activityUid, null);
    }

    public boolean hasConnection() {
        return document.session() != null;
    }

    /** Whether the connection has not been found broken; answered without a round trip. */
    public boolean isConnected() {
        Session current = document.session();
        return current != null && !current.broken();
    }

    /**
     * Takes the root for one action; refused only while another action holds it. A Stop (cancelQuery) that
     * comes while the root is reserved belongs to the action: it stops the action's statement also when it
     * comes before the statement reached the server.
     */
    public boolean reserveRoot(String activity) {
        return document.reserve(activity);
    }

    public void releaseReservedRoot() {
        document.release();
    }

    public boolean reserved() {
        return document.reserved();
    }

    public boolean lastActionSuccessful() {
        return document.lastActionSuccessful();
    }

    public String lastErrorMessage() {
        return document.lastErrorMessage();
    }

    public boolean localDatabaseFileConnection() {
        Session current = document.session();
        return current != null && current.dialect.connector().localDatabaseFile();
    }

    /** "Oracle", "MySQL", "PostgreSQL", "SQL Server" or "SQLite"; null without a connection. */
    public String connectionType() {
        Session current = document.session();
        return current == null ? null : current.dialect.typeName();
    }

    public String server() {
        Session current = document.session();
        return current == null ? null : current.target.server;
    }

    public String database() {
        Session current = document.session();
        return current == null ? null : current.target.database;
    }

    public String username() {
        Session current = document.session();
        return current == null ? null : current.target.user;
    }

    /** Facts for the connection details sheet ("connectedAs", "connectedTo", "dbDriverName", ...). */
    public Hashtable<String, Object> connectionInfo() {
        Session current = document.session();
        return current == null ? null : new Hashtable<>(current.info);
    }

    /** Uncommitted changes are waiting. */
    public boolean dirty() {
        Session current = document.session();
        return current != null && current.transactionState().dirty();
    }

    /**
     * A failure ended the open transaction: the database refuses every statement until the rollback, and a
     * commit commits nothing.
     */
    public boolean transactionAborted() {
        Session current = document.session();
        return current != null && current.transactionState().aborted();
    }

    /**
     * A transaction in which a statement of the user's ran is open (manual-commit mode): whatever it holds
     * (changes, a row locked FOR UPDATE, a table lock, an isolation level, only reads), it stays open until
     * the user commits or rolls back.
     */
    public boolean transactionOpen() {
        Session current = document.session();
        return current != null && current.transactionState().userTransactionOpen();
    }

    /** Seconds since the user's open transaction began; -1 while none is open. */
    public int transactionSeconds() {
        Session current = document.session();
        return current == null ? -1 : current.transactionState().userTransactionSeconds();
    }

    /** Seconds the open-transaction reminder has counted: since the transaction began, or since the last reset. */
    public int dirtySeconds() {
        Session current = document.session();
        return current == null ? 0 : current.transactionState().dirtySeconds();
    }

    public void resetDirtySeconds() {
        Session current = document.session();
        if (current != null)
            current.transactionState().resetDirtySeconds();
    }

    public void commit() {
        Session current = document.session();
        perform(current, () -> endTransaction(current, true));
    }

    public void rollback() {
        Session current = document.session();
        perform(current, () -> endTransaction(current, false));
    }

    private void endTransaction(Session current, boolean commit) throws SQLException, BackendException {
        requireConnection(current);
        boolean finished = current.transactionCommand().end(commit, !reserved());
        if (commit)
            needsRefreshAfterCommit = finished;
    }

    public boolean dataDefinitionCausesTransactionCommit() {
        Session current = document.session();
        return current != null && current.dialect.sessionRules().dataDefinitionCommits();
    }

    /** The last commit changed the shown result set (it read the rest of its rows). */
    public boolean needsRefreshAfterCommit() {
        return needsRefreshAfterCommit;
    }

    /** Forgets the cached schema contents and reads the list of schemas again. */
    public void reloadConnectionMetaDataCache() {
        Session current = document.session();
        perform(current, () -> {
            requireConnection(current);
            current.run(connection -> {
                current.metaData.catalog.clear();
                current.schemas().reload();
                return null;
            });
        });
    }

    /** Edited stored code that is neither built nor reverted keeps the focus, so the edits are not lost. */
    public boolean allowFocusChange() {
        VornProcedure current = document.procedure();
        boolean allowed = current == null || !current.sourceIsDirty();
        perform(null, () -> {
            if (!allowed)
                throw new BackendException("PROCEDURE_NEEDS_COMMIT_OR_REVERT");
        });
        return allowed;
    }

    /** Drops the current result set; its cursor is closed as soon as the connection is free. */
    public void clearResultset() {
        perform(null, () -> {
            VornResultset cleared = document.clear();
            if (cleared != null) {
                cleared.letGoOfIdentities();
                cleared.discard();
            }
        });
    }

    public VornResultset resultset() {
        return document.resultset();
    }

    public VornSqlConnection sqlConnection() {
        return sqlConnection;
    }

    /** The connection's metadata; without a connection, one with the standard reserved words only. */
    public VornConnectionMetaData connectionMetaData() {
        Session current = document.session();
        return current == null ? VornConnectionMetaData.DISCONNECTED : current.metaData;
    }

    public VornBrowser browser() {
        return browser;
    }

    public boolean fullyLoadedForSchema(String schema) {
        Session current = document.session();
        return current != null && current.metaData.catalog.fullyLoaded(schemaOrDefault(current, schema));
    }

    /** Reads the tables and views of the schema with their columns into the metadata cache. */
    public void fullyLoadForSchema(String schema) {
        Session current = document.session();
        perform(current, () -> {
            requireConnection(current);
            new SchemaCatalog(current).loadColumns(schemaOrDefault(current, schema));
        });
    }

    private static String schemaOrDefault(Session current, String schema) {
        return schema == null || schema.isEmpty() ? current.defaultSchema : schema;
    }

    public boolean supportsRecycleBin() {
        return connectionMetaData().supportsRecycleBin();
    }

    /**
     * For the background checker: whether the recycle bin holds objects. A root that an action holds is not
     * asked (false), so the check never waits for or disturbs the user's work.
     */
    public boolean backgroundCheckRecycleBin(String activity) {
        Session current = document.session();
        if (current == null || !supportsRecycleBin() || reserved())
            return false;
        VornActivityController activities = VornActivityController.getInstance();
        activities.update(activityUid, "CHECK_RECYCLEBIN", activity, null);
        try {
            return recyclebin.backgroundIsFilled(current);
        } finally {
            activities.update(activityUid, Activity.IDLE, null, null);
        }
    }

    /**
     * For the background checker: reads the given schemas' tables and columns again and stores what changed
     * in the connection's metadata (shared by every root on the same target); answers whether anything was
     * renewed. With dirtyOnly the caller knows the schemas changed, so their cached elements are read again
     * in any case. The reading runs on a connection of its own, listed as a child of this root's: the user's
     * connection, and any transaction open on it, is never touched, and a failing query ends only this check.
     */
    public boolean backgroundCheckValidAndUpdateMetaData(String activity, Vector<Object> schemas,
                                                         boolean dirtyOnly) {
        Session current = document.session();
        if (current == null || current.ended())
            return false;
        // Not an action of the root: its outcome must not become the one the user's threads read.
        return MetaDataCheck.run(current, schemas, dirtyOnly, () -> {
            VornActivityController activities = VornActivityController.getInstance();
            int uid = activities.register(null, activityUid == 0 ? null : activityUid, current.metaData.toString());
            activities.update(uid, "CHECK_META_DATA", activity, null);
            return () -> activities.unregister(uid);
        });
    }

    /** Whether the connected database explains statements. */
    public boolean analysisSupported() {
        Session current = document.session();
        return current != null && current.dialect.executionPlans().supported();
    }

    public VornAnalyser analyse() {
        return analyser;
    }

    /**
     * Whether the browser loaded an object that is shown as its text (an index, a constraint, a trigger, a
     * sequence, ...) rather than as rows or as editable stored code; statements never are.
     */
    public boolean hasContentDescription() {
        return document.contentDescription() != null;
    }

    /** The loaded object's text; null once rows, stored code or a statement's result took its place. */
    public String contentDescription() {
        return document.contentDescription();
    }

    /** The stored code the browser loaded last; null once rows or a statement's result took its place. */
    public VornProcedure procedure() {
        return document.procedure();
    }

    public VornRecyclebin recyclebin() {
        return recyclebin;
    }

    /** The create assistants' questions about the connected database. */
    public VornAssistant assistant() {
        return assistant;
    }

    /** Writes imported rows into a table of the connection. */
    public VornImporter importer() {
        return importer;
    }

    public static boolean databaseTypeHasLocalDatabaseFileConnection(String databaseType) {
        Dialect dialect = Dialects.forType(databaseType);
        return dialect != null && dialect.connector().localDatabaseFile();
    }

    public static boolean databaseTypeHasDedicatedTransactionSupport(String databaseType) {
        Dialect dialect = Dialects.forType(databaseType);
        return dialect != null && dialect.sessionRules().dedicatedTransactionSupport();
    }

    /** The document's state, which the faces this root hands out act through. */
    DocumentState<VornResultset, VornProcedure> document() {
        return document;
    }

    private static void requireConnection(Session current) throws BackendException {
        if (current == null)
            throw new BackendException("Not connected to a database.");
    }

    private void perform(Session current, Action action) {
        document.perform(current, action);
    }

    /** How the document lets go of a result it no longer shows. */
    private static final class ShownResults implements DocumentState.Results<VornResultset> {
        @Override
        public Session sessionOf(VornResultset result) {
            return result.session();
        }

        @Override
        public void discard(VornResultset result) {
            result.discard();
        }

        @Override
        public void close(VornResultset result) {
            result.close(true);
        }
    }
}
