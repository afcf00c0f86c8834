package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * What MariaDB knows of the routines a statement read again may call: a stored function may do anything (the
 * server does not hold it to what it declares), and inside an open transaction nothing keeps it from taking
 * a cached sequence's next value, which no row count shows; the server's user locks outlast any rollback.
 * Views are read through.
 */
final class MySQLReadAgainCatalog implements ReadAgainCalls.Catalog {
    private static final Set<String> LASTING_BUILT_IN =
        Set.of("get_lock", "release_lock", "release_all_locks", "nextval", "setval");
    private static final String FUNCTIONS = "SELECT DISTINCT LOWER(ROUTINE_NAME) FROM information_schema.ROUTINES "
                                            + "WHERE ROUTINE_TYPE = 'FUNCTION' AND LOWER(ROUTINE_NAME) IN (%s)";
    private static final String VIEWS =
        "SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE LOWER(TABLE_NAME) IN (%s)";

    @Override
    public Set<String> lastingRoutines(Connection connection, Set<String> names) throws SQLException {
        Set<String> lasting = new HashSet<>(LASTING_BUILT_IN);
        lasting.addAll(ReadAgainCalls.stringsOfNames(connection, FUNCTIONS, names));
        return lasting;
    }

    @Override
    public List<String> definitions(Connection connection, Set<String> names) throws SQLException {
        return ReadAgainCalls.stringsOfNames(connection, VIEWS, names);
    }
}
