package nl.dalmerik.vorn.dialect;

import java.lang.invoke.CallSite;
import java.lang.invoke.LambdaConversionException;
import java.lang.invoke.LambdaMetafactory;
import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;

/**
 * Reaches a driver's method that is not public through an interface of ours, whose one method takes the
 * driver's object (as Object) and then the method's own parameters. The implementation calls the method
 * directly, as the driver's own code does: a method handle would run its adapters interpreted at every call
 * while the process is young, which costs more than the driver's work for a cell. Made once per process.
 */
final class DriverMethods {
    private DriverMethods() {}

    /** The driver's class of that name, not initialised; null where this version of the driver has none. */
    static Class<?> driverClass(String name, ClassLoader driverLoader) {
        try {
            return Class.forName(name, false, driverLoader);
        } catch (ClassNotFoundException | LinkageError e) {
            return null;
        }
    }

    /**
     * The interface's implementation by the owner's method of that name and type; null where the owner has no
     * such method (another driver version).
     */
    static <T> T implement(Class<T> face, String faceMethod, Class<?> owner, String name, MethodType type) {
        CallSite site;
        try {
            MethodHandles.Lookup lookup = MethodHandles.privateLookupIn(owner, MethodHandles.lookup());
            MethodHandle method = lookup.findVirtual(owner, name, type);
            MethodType erased = type.insertParameterTypes(0, Object.class);
            site = LambdaMetafactory.metafactory(lookup, faceMethod, MethodType.methodType(face), erased, method,
                                                 method.type());
        } catch (ReflectiveOperationException | LambdaConversionException | RuntimeException | LinkageError e) {
            return null;
        }
        try {
            return face.cast(site.getTarget().invoke());
        } catch (Error e) {
            throw e;
        } catch (Throwable e) {
            return null; // the factory makes an object of a class of its own: nothing else can fail
        }
    }
}
