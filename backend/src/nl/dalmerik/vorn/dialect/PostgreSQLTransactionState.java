package nl.dalmerik.vorn.dialect;

import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.sql.Connection;

/**
 * The state of the connection's transaction as pgjdbc keeps track of it, asked around every statement. The
 * driver's method is reached through a method handle, as the driver is loaded at run time and not compiled
 * against, and is first asked as the connection is made: called reflectively instead, the VM would stop after
 * some calls to generate code for the call, in the middle of one of the user's first queries.
 */
final class PostgreSQLTransactionState {
    private static final MethodType ASKING = MethodType.methodType(Object.class, Connection.class);
    // Per connection class: the driver's question; null where the driver has none.
    private static final ClassValue<MethodHandle> QUESTIONS = new ClassValue<>() {
        @Override
        protected MethodHandle computeValue(Class<?> connectionClass) {
            try {
                return MethodHandles.publicLookup()
                    .unreflect(connectionClass.getMethod("getTransactionState"))
                    .asType(ASKING);
            } catch (ReflectiveOperationException | RuntimeException e) {
                return null; // another driver version: the state is not known
            }
        }
    };

    private PostgreSQLTransactionState() {}

    /** IDLE, OPEN or FAILED; null when the driver does not say. */
    static String of(Connection connection) {
        MethodHandle question = QUESTIONS.get(connection.getClass());
        if (question == null)
            return null;
        try {
            Object state = question.invokeExact(connection);
            return state == null ? null : state.toString();
        } catch (Error e) {
            throw e;
        } catch (Throwable e) {
            return null;
        }
    }
}
