package nl.dalmerik.vorn.dialect;

import org.mariadb.jdbc.LocalInfileInterceptor;

/**
 * Refuses every file on this computer that a LOAD DATA LOCAL statement names: run from a script written
 * elsewhere, such a statement could send the server any file the user can read. The MariaDB driver finds
 * this class through its service list and asks it only about a file a statement names; the import's rows
 * come from a stream handed to its own statement, which the driver sends without asking.
 */
public final class LocalFilesRefused implements LocalInfileInterceptor {
    @Override
    public boolean validate(String fileName) {
        return false;
    }
}
