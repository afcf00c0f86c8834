package nl.dalmerik.vorn.session;

import java.sql.Connection;
import java.sql.DatabaseMetaData;
import java.sql.SQLException;
import java.sql.Timestamp;
import java.util.Hashtable;
import java.util.concurrent.Executor;
import java.util.concurrent.atomic.AtomicBoolean;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.moment.TimestampFormat;

/** What the connection's information shows: who is connected where and since when, the driver, the server. */
final class ConnectionFacts {
    private static final AtomicBoolean momentPrepared = new AtomicBoolean();

    private ConnectionFacts() {}

    /**
     * The moment of connecting is written in the system's zone, whose rules take long to read the first
     * time in a process: the first connect has them read on a thread of their own while its driver connects.
     */
    static void prepareAside(TimestampFormat format, Executor executor) {
        if (momentPrepared.compareAndSet(false, true))
            executor.execute(() -> format.formatFull(new Timestamp(System.currentTimeMillis())));
    }

    static Hashtable<String, Object> describe(Dialect dialect, Connection connection, ConnectionTarget target,
                                              TimestampFormat format) throws SQLException {
        DatabaseMetaData driver = connection.getMetaData();
        Hashtable<String, Object> facts = new Hashtable<>();
        facts.put("connectedAs", target.user);
        facts.put("connectedTo", dialect.connector().describeTarget(target));
        facts.put("connectedSince", format.formatFull(new Timestamp(System.currentTimeMillis())));
        putIfPresent(facts, "dbDriverName", driver.getDriverName());
        putIfPresent(facts, "dbDriverVersion", driver.getDriverVersion());
        putIfPresent(facts, "dbProductName", driver.getDatabaseProductName());
        putIfPresent(facts, "dbProductVersion", driver.getDatabaseProductVersion());
        dialect.connector().addConnectionFacts(connection, facts);
        return facts;
    }

    private static void putIfPresent(Hashtable<String, Object> table, String key, String value) {
        if (value != null)
            table.put(key, value);
    }
}
