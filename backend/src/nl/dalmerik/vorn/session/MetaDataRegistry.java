package nl.dalmerik.vorn.session;

import java.sql.DatabaseMetaData;
import java.sql.SQLException;
import java.util.HashMap;
import java.util.Map;
import nl.dalmerik.vorn.connection.ConnectionTarget;

/**
 * The connection metadata of each target that open sessions connect to, shared by the sessions to it that
 * are open together: what one of them (or the background checker) learns of the schemas is what all of them
 * show. Once the last of them has ended, the next session to the target starts afresh.
 */
final class MetaDataRegistry {
    /** A target's metadata and the open sessions that use it. */
    private static final class Shared {
        final VornConnectionMetaData metaData;
        int users;

        Shared(VornConnectionMetaData metaData) {
            this.metaData = metaData;
        }
    }

    /** By the target's identity; guarded by itself. */
    private static final Map<String, Shared> SHARED = new HashMap<>();

    private MetaDataRegistry() {}

    /** The metadata of the target, made from the driver's when no open session shares one. */
    static VornConnectionMetaData take(String type, ConnectionTarget target, DatabaseMetaData driver)
        throws SQLException {
        String identity = VornConnectionMetaData.identityOf(type, target);
        synchronized (SHARED) {
            Shared shared = SHARED.get(identity);
            if (shared == null) {
                shared = new Shared(new VornConnectionMetaData(type, target, driver));
                SHARED.put(identity, shared);
            }
            shared.users++;
            return shared.metaData;
        }
    }

    /** A session that took the metadata has ended. */
    static void release(VornConnectionMetaData metaData) {
        synchronized (SHARED) {
            Shared shared = SHARED.get(metaData.identity());
            if (shared != null && shared.metaData == metaData && --shared.users == 0)
                SHARED.remove(metaData.identity());
        }
    }
}
