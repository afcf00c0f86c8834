package nl.dalmerik.vorn.browse;

import java.sql.SQLException;
import java.util.Locale;
import nl.dalmerik.vorn.catalog.ElementNames;
import nl.dalmerik.vorn.dialect.InfoQueries;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;

/**
 * The text the content pane shows for a loaded object that has neither rows nor editable code (an index,
 * a constraint, a trigger, a sequence, a synonym of such an object): its definition as the database keeps
 * it. Oracle and SQL Server texts, and MySQL's constraints, are put together from their catalogue views;
 * the others come from what the database itself answers (SHOW CREATE, pg_get_*def, the SQLite schema table).
 */
public final class ObjectDescription {
    private ObjectDescription() {}

    /**
     * The definition, read on the session's connection under its lock; an object the database cannot
     * describe (or that is gone) fails with a message that names it. In an open transaction a failed
     * read must not end the user's transaction: a savepoint takes it back where a failure would.
     */
    public static String read(Session session, String schema, String type, String name)
        throws SQLException, BackendException {
        String[] parts = session.dialect.catalogue().namesPerTable(type) ? ElementNames.split(name) : null;
        String ownName = parts == null ? name : parts[1];
        String table = parts == null ? null : parts[0];
        String text = session.readInTransaction(connection -> session.dialect.catalogue().objectDefinition(
            new InfoQueries.Target(connection, schema, type, ownName, table)));
        if (text == null || text.isBlank())
            throw new BackendException("The definition of the " + type.toLowerCase(Locale.ROOT) + " '" + ownName
                                       + "' could not be read.");
        return text.strip();
    }
}
