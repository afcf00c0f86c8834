package nl.dalmerik.vorn.session;

import java.sql.Connection;

/**
 * Work that waits until no other work holds the session's connection (a cursor's close, a schema switch),
 * then runs under the lock with the connection handed to it: it begins no other work of the session, and
 * keeps its own failures.
 */
public interface IdleWork {
    void run(Connection connection);
}
