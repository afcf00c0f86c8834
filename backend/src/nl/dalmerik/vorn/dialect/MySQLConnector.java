package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Hashtable;
import java.util.Properties;
import nl.dalmerik.vorn.connection.ConnectionSockets;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.errors.BackendException;

/** MySQL and MariaDB through MariaDB Connector/J. */
final class MySQLConnector extends Connector {
    MySQLConnector() {
        super("MySQL");
    }

    @Override
    String driverClassName() {
        return "org.mariadb.jdbc.Driver";
    }

    @Override
    public String url(ConnectionTarget target) throws BackendException {
        // The database is chosen after connecting, so no name needs escaping inside the URL.
        return "jdbc:mariadb://" + target.urlHost(true) + ":" + target.portOr(3306) + "/";
    }

    @Override
    Properties properties(ConnectionTarget target) {
        Properties properties = credentials(target);
        properties.setProperty("connectionAttributes",
                               "program_name:" + target.clientName.replaceAll("[,:]", " "));
        // TINYINT(1) and YEAR hold numbers; show them as numbers, not as booleans and dates.
        properties.setProperty("tinyInt1isBit", "false");
        properties.setProperty("yearIsDateType", "false");
        properties.setProperty("socketFactory", ConnectionSockets.FACTORY);
        properties.setProperty("tcpKeepAlive", "true");
        // The import loads rows from a stream it hands the driver (LOAD DATA LOCAL), which needs the server told
        // that the client sends data. A statement that names a local file is refused (LocalFilesRefused).
        properties.setProperty("allowLocalInfile", "true");
        // The session takes the server's sql_mode below, as the mariadb client's does; the driver's own addition
        // to it would only be undone.
        properties.setProperty("jdbcCompliantTruncation", "false");
        if (target.driverTimeoutSeconds() > 0) {
            properties.setProperty("connectTimeout", Integer.toString(target.driverTimeoutSeconds() * 1000));
            properties.setProperty("socketTimeout", Integer.toString(target.silenceLimitSeconds() * 1000));
        }
        return properties;
    }

    @Override
    public boolean limitsSilence() {
        return true;
    }

    @Override
    public void prepareConnection(Connection connection, ConnectionTarget target) throws SQLException {
        // The driver's handshake asks for IGNORE_SPACE, which makes names such as COUNT reserved words. A
        // script runs, and stores its routines, in the server's default mode, as the mariadb client runs it.
        try (Statement statement = connection.createStatement()) {
            statement.execute("SET SESSION sql_mode = @@GLOBAL.sql_mode");
        }
        if (!target.database.isEmpty())
            connection.setCatalog(target.database);
    }

    @Override
    public void addConnectionFacts(Connection connection, Hashtable<String, Object> info) {
        try {
            String cipher = TextQuery.answer(connection, "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                                         + "WHERE VARIABLE_NAME = 'SSL_CIPHER'");
            if (cipher != null)
                info.put("connectedUsingSsl", !cipher.isEmpty());
            // The editor splits scripts by the session's escaping, as the database's own client does.
            info.put("noBackslashEscapes", !MySQLSessionRules.backslashEscapes(connection));
        } catch (SQLException e) {
            // Only a detail of the connection details sheet; leave it out.
        }
    }
}
