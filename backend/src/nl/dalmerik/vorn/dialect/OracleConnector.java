package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.util.Hashtable;
import java.util.Properties;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.errors.BackendException;

/** Oracle through an Oracle JDBC driver, when one is on the class path. */
final class OracleConnector extends Connector {
    OracleConnector() {
        super("Oracle");
    }

    @Override
    String driverClassName() {
        return "oracle.jdbc.OracleDriver";
    }

    @Override
    public String url(ConnectionTarget target) throws BackendException {
        return "jdbc:oracle:thin:@//" + target.urlHost(true) + ":" + target.portOr(1521) + "/"
            + serviceName(target.database);
    }

    /** The address takes the service name as it is, so only a name's own characters may be in it. */
    private static String serviceName(String database) throws BackendException {
        for (char c : database.toCharArray()) {
            boolean allowed = c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || c >= '0' && c <= '9'
                              || "._-$#".indexOf(c) >= 0;
            if (!allowed)
                throw new BackendException("The service name '" + database + "' is not a valid Oracle service "
                                           + "name.");
        }
        return database;
    }

    @Override
    Properties properties(ConnectionTarget target) {
        Properties properties = credentials(target);
        properties.setProperty("v$session.program", target.clientName);
        properties.setProperty("oracle.net.keepAlive", "true");
        // The keep-alive timing of the other server connections, for drivers that know these properties.
        properties.setProperty("oracle.net.TCP_KEEPIDLE",
                               Integer.toString(ConnectionSockets.KEEP_ALIVE_IDLE_SECONDS));
        properties.setProperty("oracle.net.TCP_KEEPINTERVAL",
                               Integer.toString(ConnectionSockets.KEEP_ALIVE_INTERVAL_SECONDS));
        properties.setProperty("oracle.net.TCP_KEEPCOUNT", Integer.toString(ConnectionSockets.KEEP_ALIVE_PROBES));
        int timeout = target.driverTimeoutSeconds();
        if (timeout > 0)
            properties.setProperty("oracle.net.CONNECT_TIMEOUT", Integer.toString(timeout * 1000));
        return properties;
    }

    @Override
    public void addConnectionFacts(Connection connection, Hashtable<String, Object> info) {
        // Connections go to a service name; TNS aliases are not offered.
        info.put("connectedUsingTns", false);
    }
}
