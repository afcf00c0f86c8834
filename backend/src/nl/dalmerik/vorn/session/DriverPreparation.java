package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * Readies a database type's driver before its first connect, on a thread of the caller's, while the
 * document that will connect is still being built: the connect then finds the driver loaded and its
 * first-use work done. A failure is left for the connect, which meets and reports it again.
 */
public final class DriverPreparation {
    private DriverPreparation() {}

    public static void prepare(String databaseType) {
        Dialect dialect = Dialect.forType(databaseType);
        if (dialect == null)
            return;
        try {
            dialect.prepareDriver();
        } catch (SQLException | BackendException | RuntimeException | LinkageError e) {
            // The connect fails alike and says why.
        }
    }
}
