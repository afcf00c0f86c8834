package nl.dalmerik.vorn.session;

import java.lang.reflect.Proxy;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;

/**
 * The statement a session counts as running, built without a server: one refused at its start because a
 * stop came first is not left running. Its caller's end never comes then (the start failed), and a session
 * that counted it running would have Stop and the close of its tab ask about a statement that never ran.
 */
public final class RunningStatementTest {
    private static final List<String> failures = new ArrayList<>();

    public static void main(String[] args) {
        aStartRefusedAfterAStopLeavesNothingRunning();
        aStartedStatementRunsUntilItsEnd();
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "running statement as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void aStartRefusedAfterAStopLeavesNothingRunning() {
        RunningStatement running = new RunningStatement(null, null, null, null, null, new ServerSilence(null, 0));
        running.stopRequested();
        try {
            running.startStatement(statement(), RunningStatement.LOADING_RESULTSET);
            failures.add("a start after a stop was not refused");
        } catch (SQLException e) {
            expect("the refusal says it was cancelled", "57014".equals(e.getSQLState()));
        }
        expect("a refused start leaves nothing running", !running.running());
        running.resetCancel();
        try {
            running.startStatement(statement(), RunningStatement.LOADING_RESULTSET);
        } catch (SQLException e) {
            failures.add("a start after the next action's reset was refused: " + e.getMessage());
        }
        expect("the next action's statement runs", running.running());
    }

    private static void aStartedStatementRunsUntilItsEnd() {
        RunningStatement running = new RunningStatement(null, null, null, null, null, new ServerSilence(null, 0));
        try {
            running.startStatement(statement(), RunningStatement.LOADING_RESULTSET);
        } catch (SQLException e) {
            failures.add("a start was refused: " + e.getMessage());
        }
        expect("a started statement runs", running.running());
        running.endStatement();
        expect("an ended statement no longer runs", !running.running());
    }

    /** A statement that is never executed: only its identity counts. */
    private static Statement statement() {
        return (Statement) Proxy.newProxyInstance(Statement.class.getClassLoader(), new Class<?>[] {Statement.class},
                                                  (proxy, method, args) -> {
                                                      if (method.getName().equals("hashCode"))
                                                          return System.identityHashCode(proxy);
                                                      if (method.getName().equals("equals"))
                                                          return proxy == args[0];
                                                      return null;
                                                  });
    }

    private static void expect(String what, boolean holds) {
        if (!holds)
            failures.add(what);
    }
}
