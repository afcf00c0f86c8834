package nl.dalmerik.vorn.dialect;

import java.lang.invoke.CallSite;
import java.lang.invoke.LambdaConversionException;
import java.lang.invoke.LambdaMetafactory;
import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;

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
     * such method (another driver version). A parameter of a driver's class is an Object in the interface.
     */
    static <T> T implement(Class<T> face, String faceMethod, Class<?> owner, String name, MethodType type) {
        CallSite site;
        try {
            MethodHandles.Lookup lookup = MethodHandles.privateLookupIn(owner, MethodHandles.lookup());
            MethodHandle method = lookup.findVirtual(owner, name, type);
            site = LambdaMetafactory.metafactory(lookup, faceMethod, MethodType.methodType(face),
                                                 faceType(face, faceMethod), method, method.type());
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

    /**
     * What makes the driver's interface of that name, implemented by the method of that name of ours (found
     * by the lookup in its class, taking the interface method's parameters with a driver's class as an
     * Object), for an object of that class: a handle of type (that class)Object, made once and called with
     * invokeExact. Null where the driver has no such interface.
     */
    static MethodHandle driverFaceMaker(String face, String faceMethod, ClassLoader driverLoader,
                                        MethodHandles.Lookup ours, String name) {
        try {
            Class<?> driverFace = driverClass(face, driverLoader);
            if (driverFace == null)
                return null;
            MethodType faceType = faceType(driverFace, faceMethod);
            Class<?> target = ours.lookupClass();
            MethodHandle method = ours.findVirtual(target, name, faceType.erase());
            CallSite site = LambdaMetafactory.metafactory(ours, faceMethod, MethodType.methodType(driverFace, target),
                                                          faceType, method, faceType);
            return site.getTarget().asType(MethodType.methodType(Object.class, target));
        } catch (ReflectiveOperationException | LambdaConversionException | RuntimeException | LinkageError e) {
            return null;
        }
    }

    /** The type of the interface's one method of that name. */
    private static MethodType faceType(Class<?> face, String faceMethod) throws NoSuchMethodException {
        for (Method method : face.getMethods()) {
            if (method.getName().equals(faceMethod) && Modifier.isAbstract(method.getModifiers()))
                return MethodType.methodType(method.getReturnType(), method.getParameterTypes());
        }
        throw new NoSuchMethodException(face.getName() + "." + faceMethod);
    }
}
