package nl.dalmerik.vorn.dialect;

import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;
import java.sql.Connection;
import java.sql.SQLException;
import java.util.Hashtable;
import java.util.Properties;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.errors.BackendException;

/** PostgreSQL through pgjdbc. */
final class PostgreSQLConnector extends Connector {
    PostgreSQLConnector() {
        super("PostgreSQL");
    }

    @Override
    String driverClassName() {
        return "org.postgresql.Driver";
    }

    @Override
    public String url(ConnectionTarget target) throws BackendException {
        // The driver URL-decodes the database name.
        String database = URLEncoder.encode(target.database, StandardCharsets.UTF_8).replace("+", "%20");
        return "jdbc:postgresql://" + target.urlHost(true) + ":" + target.portOr(5432) + "/" + database;
    }

    @Override
    Properties properties(ConnectionTarget target) {
        Properties properties = credentials(target);
        properties.setProperty("ApplicationName", target.clientName);
        // Parameters arrive as text; let the server type them as it would a literal.
        properties.setProperty("stringtype", "unspecified");
        // Values cross as the server's own text, however often a statement runs: once the driver prepares a
        // statement on the server it would read some in binary and write them otherwise (a time to the
        // millisecond, an array's numbers quoted, a point's 2 as 2.0), and a row read again would no
        // longer match the row as shown. The geometric types ask for binary even then, unless refused.
        properties.setProperty("binaryTransfer", "false");
        properties.setProperty("binaryTransferDisable", "point,box");
        properties.setProperty("socketFactory", ConnectionSockets.FACTORY);
        properties.setProperty("tcpKeepAlive", "true");
        if (target.driverTimeoutSeconds() > 0) {
            properties.setProperty("connectTimeout", Integer.toString(target.driverTimeoutSeconds()));
            properties.setProperty("loginTimeout", Integer.toString(target.driverTimeoutSeconds()));
            properties.setProperty("socketTimeout", Integer.toString(target.silenceLimitSeconds()));
        }
        return properties;
    }

    @Override
    public boolean limitsSilence() {
        return true;
    }

    /**
     * The driver's calls asked around every statement and every result are found and made once now, which
     * generates the code that makes them: the connection's work rather than the user's first queries'.
     */
    @Override
    public void prepareConnection(Connection connection, ConnectionTarget target) {
        PostgreSQLTransactionState.of(connection);
        PostgreSQLTypeNames.prepare(connection.getClass().getClassLoader());
        PostgreSQLTextColumns.prepare(connection.getClass().getClassLoader());
    }

    @Override
    public void addConnectionFacts(Connection connection, Hashtable<String, Object> info) {
        try {
            String ssl = TextQuery.answer(connection, "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
            if (ssl != null)
                info.put("connectedUsingSsl", ssl.startsWith("t"));
        } catch (SQLException e) {
            // Only a detail of the connection details sheet; leave it out.
        }
    }
}
