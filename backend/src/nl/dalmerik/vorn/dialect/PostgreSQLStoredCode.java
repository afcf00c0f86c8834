package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Savepoint;
import java.sql.Statement;
import java.sql.Types;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.Hashtable;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;

/**
 * PostgreSQL functions and procedures: the text pg_get_functiondef gives, replaced as a whole. Routines share
 * a name when their argument types differ; such a routine goes by its name with its argument types, as
 * "twice(integer)", and a name alone names a routine only while no other shares it.
 */
final class PostgreSQLStoredCode extends StoredCode {
    /** A routine's name with its argument types, over rows of pg_proc p. */
    static final String SIGNATURE = "p.proname || '(' || oidvectortypes(p.proargtypes) || ')'";
    /** The name a routine goes by in its schema, over rows of pg_proc p. */
    static final String ROUTINE_NAME =
        "CASE WHEN count(*) OVER (PARTITION BY p.pronamespace, p.proname) > 1 THEN " + SIGNATURE
        + " ELSE p.proname END";
    /** The routines of pg_proc p that a name names, given twice. */
    static final String NAMED = "(p.proname = ? OR " + SIGNATURE + " = ?)";
    private static final String ROUTINE =
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ? AND " + NAMED + " ";
    private static final String USER_ROUTINES =
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        + "WHERE n.nspname <> 'information_schema' AND left(n.nspname, 3) <> 'pg_'";
    /** The transaction ids this session holds: its transaction's and those of its open savepoints. */
    private static final String OWN_TRANSACTION_IDS =
        "SELECT transactionid FROM pg_locks WHERE pid = pg_backend_pid() AND locktype = 'transactionid'";
    private static final String SEPARATOR = "\u0001";
    private static final Pattern POSITION = Pattern.compile("Position: (\\d+)");
    private static final Pattern BODY_LINE = Pattern.compile("PL/pgSQL function .* (?:near )?line (\\d+)");
    private static final Pattern BODY_START = Pattern.compile("(?i)\\bAS\\s+(\\$[A-Za-z_0-9]*\\$|')");

    /** Work on the connection that may fail. */
    private interface Work<T> {
        T run() throws SQLException, BackendException;
    }

    /** One routine as the catalogue has it: its oid and its own name. */
    private record Routine(String oid, String name) {}

    /** The one routine the name (with its argument types where others share it) names in the schema. */
    private static Routine routine(Connection connection, String schema, String name)
        throws SQLException, BackendException {
        List<String[]> rows = rows(connection,
                                   "SELECT p.oid::text, p.proname, CASE WHEN " + SIGNATURE
                                       + " = ? THEN 1 ELSE 0 END AS exact " + ROUTINE + "ORDER BY exact DESC, p.oid",
                                   name, schema, name, name);
        if (rows.isEmpty())
            throw new BackendException("The function or procedure '" + name + "' no longer exists.");
        String[] first = rows.get(0);
        if (rows.size() > 1 && !"1".equals(first[2]))
            throw new BackendException("More than one function or procedure is named '" + name
                                       + "': open the one you mean from the refreshed list of the schema.");
        return new Routine(first[0], first[1]);
    }

    @Override
    public String[] source(Connection connection, String schema, String type, String name) throws SQLException,
                                                                                          BackendException {
        Routine routine = routine(connection, schema, name);
        return new String[] {rows(connection, "SELECT pg_get_functiondef(?::oid)", routine.oid).get(0)[0], ""};
    }

    /**
     * Runs the text; what it wrote to pg_proc tells which routine it built. CREATE OR REPLACE with other
     * argument types makes a new routine beside the one opened: the build names the new one, and says that
     * the opened one is still there. The caller runs it inside a transaction, so that the rows the text
     * wrote carry one of this session's own transaction ids: a routine another session made meanwhile is
     * never taken for the one built.
     */
    @Override
    public Built replace(Connection connection, String schema, String type, String name, String header,
                         String body) throws SQLException, BackendException {
        return guarded(connection, () -> {
            Routine opened = routine(connection, schema, name);
            Map<String, String> before = new HashMap<>();
            for (String[] row : rows(connection, "SELECT p.oid::text, p.xmin::text " + USER_ROUTINES))
                before.put(row[0], row[1]);
            try (Statement statement = connection.createStatement()) {
                statement.execute(header);
            }
            return built(connection, schema, type, opened, before);
        });
    }

    private static Built built(Connection connection, String schema, String type, Routine opened,
                               Map<String, String> before) throws SQLException {
        List<String[]> after = rows(connection, "SELECT p.oid::text, p.xmin::text, n.nspname, p.proname, p.prokind, "
                                                    + ROUTINE_NAME + ", (p.xmin IN (" + OWN_TRANSACTION_IDS
                                                    + "))::text " + USER_ROUTINES + " ORDER BY p.oid");
        String[] built = null;
        String openedName = null;
        for (String[] row : after) {
            boolean written = "true".equals(row[6]) && !row[1].equals(before.get(row[0]));
            if (written && (built == null || row[0].equals(opened.oid)))
                built = row;
            if (row[0].equals(opened.oid))
                openedName = row[5];
        }
        if (built == null)
            return new Built(List.of(), openedName);
        boolean procedure = "p".equals(built[4]);
        if (!built[2].equals(schema) || !built[3].equals(opened.name)
            || procedure != "PROCEDURE".equalsIgnoreCase(type))
            return new Built(List.of(), null);
        if (built[0].equals(opened.oid) || openedName == null)
            return new Built(List.of(), built[5]);
        String kind = procedure ? "procedure" : "function";
        return new Built(List.of(notice("1:0", "Built as a new " + kind + " " + built[5] + "; the " + kind + " "
                                                    + openedName + " that was opened is still in the database.")),
                         built[5]);
    }

    @Override
    public List<Hashtable<String, Object>> warningsOf(SQLException error, String header) {
        String message = Errors.message(error);
        String position = "0:0";
        int at = firstNumber(POSITION, message);
        int bodyLine = firstNumber(BODY_LINE, message);
        if (at > 0) {
            position = positionInText(header, at);
        } else if (bodyLine > 0) {
            // The language counts lines from the start of the quoted body.
            Matcher start = BODY_START.matcher(header);
            if (start.find())
                position = (lineOf(header, start.end()) + bodyLine - 1) + ":0";
        }
        int detail = message.indexOf("\n");
        return List.of(warning(position, detail < 0 ? message : message.substring(0, detail)));
    }

    private static int lineOf(String text, int index) {
        int line = 1;
        for (int i = 0; i < index && i < text.length(); i++) {
            if (text.charAt(i) == '\n')
                line++;
        }
        return line;
    }

    @Override
    public boolean exists(Connection connection, String schema, String type, String name) throws SQLException {
        return anyRow(connection, "SELECT 1 " + ROUTINE, schema, name, name);
    }

    @Override
    public String dropStatement(Connection connection, String schema, String type, String name)
        throws SQLException, BackendException {
        Routine routine = routine(connection, schema, name);
        String arguments =
            rows(connection, "SELECT oidvectortypes(proargtypes) FROM pg_proc WHERE oid = ?::oid", routine.oid)
                .get(0)[0];
        return "DROP " + type + " " + quoted(schema, '"') + "." + quoted(routine.name, '"') + "(" + arguments + ")";
    }

    @Override
    public List<Parameter> parameters(Connection connection, String schema, String type, String name, String member)
        throws SQLException, BackendException {
        List<String[]> rows = rows(
            connection,
            "SELECT p.prokind, array_to_string(p.proargnames, ?, ''), array_to_string(p.proargmodes, ?), "
                + "(SELECT string_agg(format_type(a.t, NULL), ? ORDER BY a.i) "
                + "FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY AS a(t, i)), "
                + "format_type(p.prorettype, NULL) FROM pg_proc p WHERE p.oid = ?::oid",
            SEPARATOR, SEPARATOR, SEPARATOR, routine(connection, schema, name).oid);
        if (rows.isEmpty())
            throw new BackendException("The function or procedure '" + name + "' no longer exists.");
        String[] row = rows.get(0);
        String[] names = split(row[1]);
        String[] modes = split(row[2]);
        String[] types = split(row[3]);
        List<Parameter> parameters = new ArrayList<>();
        boolean hasOutput = false;
        for (int i = 0; i < types.length; i++) {
            String mode = i < modes.length ? modes[i] : "i";
            String argument = i < names.length && !names[i].isEmpty() ? names[i] : "$" + (i + 1);
            Parameter.Direction direction = switch (mode) {
                case "o", "t" -> Parameter.Direction.OUT;
                case "b" -> Parameter.Direction.INOUT;
                default -> Parameter.Direction.IN;
            };
            hasOutput |= direction != Parameter.Direction.IN;
            parameters.add(new Parameter(argument, direction, types[i]));
        }
        if ("f".equals(row[0]) && !hasOutput && !"void".equals(row[4]))
            parameters.add(0, new Parameter("RETURN", Parameter.Direction.RETURN, row[4]));
        return parameters;
    }

    private static String[] split(String joined) {
        return joined == null || joined.isEmpty() ? new String[0] : joined.split(SEPARATOR, -1);
    }

    @Override
    public Run execute(StatementWatch watch, Connection connection, String schema, String type, String name,
                       String member, List<Parameter> parameters, String[] values)
        throws SQLException, BackendException {
        boolean procedure = "PROCEDURE".equalsIgnoreCase(type);
        StringBuilder arguments = new StringBuilder();
        for (Parameter parameter : parameters) {
            if (parameter.direction == Parameter.Direction.RETURN)
                continue;
            String placeholder = parameter.isInput() ? "?" : procedure ? "NULL" : null;
            if (placeholder == null)
                continue;
            if (arguments.length() > 0)
                arguments.append(", ");
            arguments.append(placeholder).append("::").append(parameter.typeName);
        }
        Routine routine = routine(connection, schema, name);
        boolean returnsSet =
            "true".equals(rows(connection, "SELECT proretset::text FROM pg_proc WHERE oid = ?::oid", routine.oid)
                              .get(0)[0]);
        String called = quoted(schema, '"') + "." + quoted(routine.name, '"') + "(" + arguments + ")";
        String sql = procedure ? "CALL " + called : "SELECT * FROM " + called;
        Work<Run> run = () -> {
            String[] results = new String[parameters.size()];
            List<ReturnedRows> returned = new ArrayList<>();
            try (PreparedStatement statement = connection.prepareStatement(sql)) {
                int bound = 0;
                for (int i = 0; i < parameters.size(); i++) {
                    if (!parameters.get(i).isInput())
                        continue;
                    if (values[i] == null)
                        statement.setNull(++bound, Types.VARCHAR);
                    else
                        statement.setString(++bound, values[i]);
                }
                watch.startStatement(statement);
                try {
                    if (statement.execute()) {
                        try (ResultSet result = statement.getResultSet()) {
                            int outputs = outputCount(parameters);
                            int columns = result.getMetaData().getColumnCount();
                            if (!procedure && (returnsSet || (outputs > 0 && columns != outputs)))
                                returned.add(returnedRows(result));
                            else
                                readResults(result, parameters, results);
                        }
                    }
                } finally {
                    watch.endStatement();
                }
            }
            return new Run(results, returned);
        };
        try {
            return guarded(connection, run);
        } catch (SQLException e) {
            // The driver keeps the call prepared on the server; a routine made anew with another result
            // type refuses that plan once, inside a transaction (outside one the driver prepares again).
            // The failed run was undone to its savepoint, and the call is prepared anew.
            if (!"0A000".equals(e.getSQLState()) || !String.valueOf(e.getMessage()).contains("cached plan"))
                throw e;
            return guarded(connection, run);
        }
    }

    private static int outputCount(List<Parameter> parameters) {
        int count = 0;
        for (Parameter parameter : parameters)
            if (parameter.direction == Parameter.Direction.RETURN || parameter.isOutput())
                count++;
        return count;
    }

    /** The first row: the return value, or the output parameters in their order. */
    private static void readResults(ResultSet result, List<Parameter> parameters, String[] results)
        throws SQLException {
        if (!result.next())
            return;
        int columns = result.getMetaData().getColumnCount();
        int column = 0;
        for (int i = 0; i < parameters.size() && column < columns; i++) {
            Parameter parameter = parameters.get(i);
            if (parameter.direction == Parameter.Direction.RETURN || parameter.isOutput())
                results[i] = result.getString(++column);
        }
    }

    /** A failure inside an open transaction gives back only its own part, not the transaction. */
    private static <T> T guarded(Connection connection, Work<T> work) throws SQLException, BackendException {
        if (connection.getAutoCommit())
            return work.run();
        Savepoint savepoint = connection.setSavepoint();
        try {
            T result = work.run();
            connection.releaseSavepoint(savepoint);
            return result;
        } catch (SQLException | BackendException | RuntimeException e) {
            connection.rollback(savepoint);
            throw e;
        }
    }
}
