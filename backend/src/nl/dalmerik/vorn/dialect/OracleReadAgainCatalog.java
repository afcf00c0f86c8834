package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * What Oracle knows of the routines a statement read again may call. A function called from a query may not
 * write but in an autonomous transaction, which commits on its own, and may take a sequence's next value or a
 * lock of DBMS_LOCK's that the session keeps: every function and package of the users' own counts, and so do
 * the server's packages whose work outlasts a rollback. A sequence's NEXTVAL, which a view's query may not
 * hold, counts where the statement names it.
 */
final class OracleReadAgainCatalog implements ReadAgainCalls.Catalog {
    private static final Set<String> LASTING_BUILT_IN =
        Set.of("nextval", "dbms_lock", "dbms_pipe", "dbms_alert", "dbms_aq", "dbms_scheduler", "dbms_job",
               "utl_http", "utl_tcp", "utl_smtp", "utl_mail", "utl_file");
    private static final String ROUTINES =
        "SELECT DISTINCT LOWER(OBJECT_NAME) FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('FUNCTION', 'PACKAGE') "
        + "AND ORACLE_MAINTAINED = 'N' AND LOWER(OBJECT_NAME) IN (%s)";
    private static final String VIEWS = "SELECT TEXT FROM ALL_VIEWS WHERE LOWER(VIEW_NAME) IN (%s)";

    @Override
    public Set<String> lastingRoutines(Connection connection, Set<String> names) throws SQLException {
        Set<String> lasting = new HashSet<>(LASTING_BUILT_IN);
        lasting.addAll(ReadAgainCalls.stringsOfNames(connection, ROUTINES, names));
        return lasting;
    }

    @Override
    public List<String> definitions(Connection connection, Set<String> names) throws SQLException {
        return ReadAgainCalls.stringsOfNames(connection, VIEWS, names);
    }
}
