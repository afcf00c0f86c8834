package nl.dalmerik.vorn.browse;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import nl.dalmerik.vorn.catalog.ElementNames;
import nl.dalmerik.vorn.dialect.AssistantRules;
import nl.dalmerik.vorn.dialect.StoredCode;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * Empties or drops one schema object, with the statement its database takes, as a statement of the user's
 * (the session's userStatements()). The caller has let go of the result it showed before; forgetStop: a Stop
 * that came for an earlier action is forgotten.
 */
public final class ElementActions {
    private ElementActions() {}

    public static void truncate(Session session, String schema, String type, String name, boolean cascade,
                                boolean forgetStop) throws SQLException, BackendException {
        if (!"TABLE".equals(type))
            throw new BackendException("Only tables can be truncated.");
        AssistantRules rules = requireSession(session).dialect.catalogue().assistantRules();
        String sql = rules.truncateSql(qualified(session, schema, name), cascade);
        run(session, connection -> sql, forgetStop);
    }

    /**
     * Drops the object. A routine is dropped as exactly the one the name names: where routines share a name,
     * the database's stored code says which by its argument types, or refuses a name that names several.
     */
    public static void drop(Session session, String schema, String type, String name, boolean forgetStop)
        throws SQLException, BackendException {
        String sql = dropSql(requireSession(session), schema, type, name);
        StoredCode code = session.dialect.storedCode();
        if (code == null || !("FUNCTION".equals(type) || "PROCEDURE".equals(type))) {
            run(session, connection -> sql, forgetStop);
            return;
        }
        String owner = schema == null || schema.isEmpty() ? session.defaultSchema : schema;
        run(session, connection -> {
            String exact = code.dropStatement(connection, owner, type, name);
            return exact == null ? sql : exact;
        }, forgetStop);
    }

    /**
     * DROP of the type and the qualified name. Objects named per table (MySQL's and SQL Server's indexes)
     * arrive as "table.name" and are dropped ON their table.
     */
    private static String dropSql(Session session, String schema, String type, String name) throws BackendException {
        if (type == null || name == null || !type.matches("[A-Z][A-Z ]*"))
            throw new BackendException("Vorn cannot drop an object of type '" + type + "'.");
        String[] perTable = session.dialect.catalogue().namesPerTable(type) ? ElementNames.split(name) : null;
        if (perTable != null)
            return "DROP " + type + " " + session.dialect.sqlForms().quoteIdentifier(perTable[1], reserved(session)) + " ON "
                + qualified(session, schema, perTable[0]);
        return "DROP " + type + " " + qualified(session, schema, name);
    }

    private static String qualified(Session session, String schema, String name) {
        String owner = schema == null || schema.isEmpty() ? session.defaultSchema : schema;
        return session.dialect.sqlForms().qualifiedName(owner, name, reserved(session));
    }

    private static java.util.Set<String> reserved(Session session) {
        return session.metaData.reservedWordSet();
    }

    private static Session requireSession(Session session) throws BackendException {
        if (session == null)
            throw new BackendException("Not connected to a database.");
        return session;
    }

    /** The statement to run, as the connection tells it. */
    private interface StatementOf {
        String sql(Connection connection) throws SQLException, BackendException;
    }

    /** A drop or truncate that fails keeps the transaction and the changes before it. */
    private static void run(Session session, StatementOf statementOf, boolean forgetStop)
        throws SQLException, BackendException {
        session.userStatements().run(connection -> {
            if (forgetStop)
                session.runningStatement().resetCancel();
            String sql = statementOf.sql(connection);
            session.userStatements().note(StatementText.type(sql), sql);
            try (Statement statement = connection.createStatement()) {
                session.runningStatement().startStatement(statement);
                try {
                    statement.execute(sql);
                } finally {
                    session.runningStatement().endStatement();
                }
            }
            if (!session.autoCommit) {
                if (session.dialect.sessionRules().dataDefinitionCommits())
                    session.userStatements().markClean();
                else
                    session.userStatements().markDirty();
            }
            return null;
        });
    }
}
