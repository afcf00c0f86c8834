package nl.dalmerik.vorn.browse;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.Vector;
import nl.dalmerik.vorn.catalog.SchemaElements;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Activity;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.session.VornConnectionMetaData;

/**
 * The background checker's validation of a connection's cached metadata. It reads on a connection of its
 * own, listed with the activity viewer by the caller as a child of the root's connection, so the user's
 * connection and its open transaction are never touched; any failure ends the check quietly.
 */
public final class MetaDataCheck {
    /** Lists the check's own connection with the activity viewer while it reads. */
    public interface Listing {
        /** Lists it, showing that it checks; answers how it leaves the list again. */
        Runnable list();
    }

    private MetaDataCheck() {}

    public static boolean run(Session session, Vector<Object> schemas, boolean dirtyOnly, Listing listing) {
        if (session.dialect.connector().localDatabaseFile())
            return onOwnConnection(session, schemas, dirtyOnly);
        Runnable unlist = listing.list();
        try (Connection connection = session.dialect.connector().connect(session.target)) {
            readOnly(connection);
            return renewAll(session, connection, schemas, dirtyOnly);
        } catch (SQLException | BackendException | RuntimeException e) {
            return false;
        } finally {
            unlist.run();
        }
    }

    /** The check only reads; a driver that cannot say so beforehand (SQLite) reads all the same. */
    private static void readOnly(Connection connection) {
        try {
            connection.setReadOnly(true);
        } catch (SQLException e) {
            // Nothing it writes anyway.
        }
    }

    /**
     * A database file: a second connection would only contend for the file's locks with the user's, so the
     * check reads on the session's own connection, and only while no action holds it and no transaction is
     * open there.
     */
    private static boolean onOwnConnection(Session session, Vector<Object> schemas, boolean dirtyOnly) {
        if (session.transactionState().userTransactionOpen())
            return false;
        try {
            return session.runIfFree(connection -> {
                session.runningStatement().showActivity("CHECK_META_DATA", null);
                try {
                    return renewAll(session, connection, schemas, dirtyOnly);
                } finally {
                    session.runningStatement().showActivity(Activity.IDLE, null);
                }
            }, false);
        } catch (SQLException | BackendException | RuntimeException e) {
            return false;
        }
    }

    /**
     * Renews the schemas shown. When definitions are known to have changed, they may have changed in a
     * schema not shown (an assistant creates in the schema it is given): what is cached of the others is
     * forgotten, so that they are read afresh when the user goes there.
     */
    private static boolean renewAll(Session session, Connection connection, Vector<Object> schemas,
                                    boolean dirtyOnly) throws SQLException {
        Set<String> shown = names(session, schemas);
        if (dirtyOnly)
            session.metaData.catalog.forgetSchemasBut(shown);
        boolean renewed = false;
        for (String schema : shown)
            renewed |= renew(session, connection, schema, dirtyOnly);
        return renewed;
    }

    private static Set<String> names(Session session, Vector<Object> schemas) {
        Set<String> names = new LinkedHashSet<>();
        if (schemas != null) {
            for (Object schema : schemas) {
                if (schema instanceof String && !((String) schema).isEmpty())
                    names.add((String) schema);
            }
        }
        if (names.isEmpty() && session.defaultSchema != null)
            names.add(session.defaultSchema);
        return names;
    }

    /**
     * Element lists already known are read and renewed too, so the browser shows them again without taking
     * the user's connection, and a new function or index counts as a change as much as a new table; keys are
     * read again when next asked for.
     */
    private static boolean renew(Session session, Connection connection, String schema, boolean dirtyOnly)
        throws SQLException {
        VornConnectionMetaData metaData = session.metaData;
        Map<String, List<String>> read = session.dialect.catalogue().reader().schemaObjects(connection, schema, metaData.reservedWordSet());
        Map<String, List<String>> cached = metaData.catalog.schemaObjects(schema);
        SchemaElements cachedElements = metaData.catalog.elements(schema);
        SchemaElements readElements = cachedElements == null
            ? null
            : session.dialect.catalogue().reader().schemaElements(connection, schema, metaData.reservedWordSet());
        boolean changed = dirtyOnly || !read.equals(cached)
                          || (readElements != null && !readElements.equals(cachedElements));
        if (!changed)
            return false;
        metaData.catalog.storeSchema(schema, read);
        if (readElements != null) {
            metaData.catalog.storeElements(schema, readElements);
            metaData.catalog.forgetForeignKeys(schema);
        }
        return true;
    }
}
