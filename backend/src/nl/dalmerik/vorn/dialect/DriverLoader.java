package nl.dalmerik.vorn.dialect;

import java.sql.Driver;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;

/**
 * Loads a database type's JDBC driver by its class name, from the class path the program started with (the
 * bundled drivers and those the user put in the drivers folder).
 */
final class DriverLoader {
    private DriverLoader() {}

    static Driver load(String typeName, String driverClassName) throws BackendException {
        Class<?> driverClass;
        try {
            driverClass = Class.forName(driverClassName, true, ClassLoader.getSystemClassLoader());
        } catch (ClassNotFoundException | LinkageError e) {
            throw new BackendException(missingDriverMessage(typeName, driverClassName));
        }
        try {
            return (Driver) driverClass.getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException | ClassCastException e) {
            throw new BackendException("The " + typeName + " JDBC driver (" + driverClassName
                                       + ") could not be loaded: " + Errors.message(e));
        }
    }

    /** Names the driver class and the folder its jar goes in; the class path is read only at start. */
    private static String missingDriverMessage(String typeName, String driverClassName) {
        String folder = System.getProperty("vorn.drivers.folder");
        String missing = "No " + typeName + " JDBC driver (" + driverClassName + ") was found. ";
        if (folder == null || folder.isEmpty())
            return missing + "Add the driver's jar to Vorn's Java libraries and restart Vorn.";
        return missing + "Put the driver's jar in the folder " + folder + " and restart Vorn.";
    }
}
