package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.util.Hashtable;
import java.util.Properties;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.errors.BackendException;

/** Microsoft SQL Server through jTDS. */
final class SQLServerConnector extends Connector {
    SQLServerConnector() {
        super("SQL Server");
    }

    @Override
    String driverClassName() {
        return "net.sourceforge.jtds.jdbc.Driver";
    }

    @Override
    public String url(ConnectionTarget target) throws BackendException {
        // The database goes in the properties: jTDS would read a ';' in its name as a property. Its address
        // parser knows no brackets, so no IPv6 address either.
        return "jdbc:jtds:sqlserver://" + target.urlHost(false) + ":" + target.portOr(1433);
    }

    @Override
    Properties properties(ConnectionTarget target) {
        Properties properties = credentials(target);
        properties.setProperty("APPNAME", target.clientName);
        if (!target.database.isEmpty())
            properties.setProperty("DATABASENAME", target.database);
        // jTDS takes no socket factory and limits silence for statements too: the system's keep-alive is
        // what it can have.
        properties.setProperty("SOCKETKEEPALIVE", "true");
        if (target.driverTimeoutSeconds() > 0)
            properties.setProperty("LOGINTIMEOUT", Integer.toString(target.driverTimeoutSeconds()));
        return properties;
    }

    @Override
    public void addConnectionFacts(Connection connection, Hashtable<String, Object> info) {
        // Vorn logs in with the server's own user names.
        info.put("connectedUsingWindowsAuthentication", false);
    }
}
