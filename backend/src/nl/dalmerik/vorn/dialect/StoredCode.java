package nl.dalmerik.vorn.dialect;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.ResultSetMetaData;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.Vector;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;

/**
 * How one database reads, replaces and runs its stored code: the text of a function, procedure or package,
 * its parameters and the call that runs it. Each method is called while the caller holds the session's lock.
 */
public abstract class StoredCode {
    /** The most rows of a routine's result a run shows; the message says when more followed. */
    private static final int ROWS_SHOWN = 1000;

    /** One parameter of a routine as the database declares it; the return value is a parameter too. */
    public static final class Parameter {
        public enum Direction { IN, OUT, INOUT, RETURN }

        public final String name;
        public final Direction direction;
        public final String typeName;

        public Parameter(String name, Direction direction, String typeName) {
            this.name = name;
            this.direction = direction;
            this.typeName = typeName;
        }

        public boolean isInput() {
            return direction == Direction.IN || direction == Direction.INOUT;
        }

        public boolean isOutput() {
            return direction == Direction.OUT || direction == Direction.INOUT;
        }
    }

    /**
     * What a build made: the messages the database still has to say about it, and the name the built object
     * goes by; null when the build made an object of another name, schema or kind.
     */
    public record Built(List<Hashtable<String, Object>> warnings, String name) {}

    /** Header (or the whole source) and package body; the body is empty for anything but a package. */
    public abstract String[] source(Connection connection, String schema, String type, String name)
        throws SQLException, BackendException;

    /**
     * Replaces the stored object with the texts. A failure that the database reports as a compile error
     * throws.
     */
    public abstract Built replace(Connection connection, String schema, String type, String name,
                                  String header, String body)
        throws SQLException, BackendException;

    /** Whether the object still exists under its name (a replaced text may have renamed it). */
    public abstract boolean exists(Connection connection, String schema, String type, String name)
        throws SQLException;

    /** The parameters of the routine, or of the package's member, in the order of the call. */
    public abstract List<Parameter> parameters(Connection connection, String schema, String type, String name,
                                        String member) throws SQLException, BackendException;

    /** One result of rows a routine returned: its columns' names, the rows read, and whether more followed. */
    public record ReturnedRows(List<String> columns, List<String[]> rows, boolean more) {}

    /**
     * What a run gave: the output values by parameter index, and the rows of each result the routine returned,
     * in order (none when it returned no rows).
     */
    public record Run(String[] values, List<ReturnedRows> results) {}

    /** Runs the routine with the input values (by parameter index). */
    public abstract Run execute(StatementWatch watch, Connection connection, String schema, String type, String name,
                              String member, List<Parameter> parameters, String[] values)
        throws SQLException, BackendException;

    /**
     * The DROP of exactly the routine the name names, where the name alone may not say which (routines that
     * share a name); null where the type and the qualified name say it.
     */
    public String dropStatement(Connection connection, String schema, String type, String name)
        throws SQLException, BackendException {
        return null;
    }

    /** The members of a package that can be run; empty for anything else. */
    public List<String> packageMembers(Connection connection, String schema, String name) throws SQLException {
        return List.of();
    }

    /** Whether the package member is a function. */
    protected boolean memberIsFunction(Connection connection, String schema, String name, String member)
        throws SQLException {
        return false;
    }

    /** The warning a failed build gives: where the database places the error, and its message. */
    public List<Hashtable<String, Object>> warningsOf(SQLException error, String header) {
        return List.of(warning("0:0", Errors.message(error)));
    }

    /** The source of an object the user's rights do not show. */
    protected static BackendException unreadable(String name) {
        return new BackendException("The source of '" + name + "' cannot be read with this user's rights.");
    }

    /**
     * Parameters from catalogue rows of position, mode, name and type: position 0 is the return value
     * (named "RETURN"); the mode reads OUT, INOUT or IN/OUT for output, anything else for input.
     */
    protected static List<Parameter> parametersOf(List<String[]> rows) {
        List<Parameter> parameters = new ArrayList<>();
        for (String[] row : rows) {
            Parameter.Direction direction;
            if ("0".equals(row[0]))
                direction = Parameter.Direction.RETURN;
            else if ("OUT".equalsIgnoreCase(row[1]))
                direction = Parameter.Direction.OUT;
            else if ("INOUT".equalsIgnoreCase(row[1]) || "IN/OUT".equalsIgnoreCase(row[1]))
                direction = Parameter.Direction.INOUT;
            else
                direction = Parameter.Direction.IN;
            parameters.add(new Parameter(row[2] == null ? "RETURN" : row[2], direction, row[3]));
        }
        return parameters;
    }

    /** The argument marks of a call: one "?" per parameter but the return value. */
    protected static String argumentMarks(List<Parameter> parameters) {
        StringBuilder marks = new StringBuilder();
        for (Parameter parameter : parameters)
            if (parameter.direction != Parameter.Direction.RETURN)
                marks.append(marks.length() > 0 ? ", ?" : "?");
        return marks.toString();
    }

    /** Every column of the rows a routine returned, up to ROWS_SHOWN rows. */
    protected static ReturnedRows returnedRows(ResultSet result) throws SQLException {
        ResultSetMetaData metaData = result.getMetaData();
        int count = metaData.getColumnCount();
        List<String> columns = new ArrayList<>();
        for (int c = 1; c <= count; c++)
            columns.add(metaData.getColumnLabel(c));
        List<String[]> rows = new ArrayList<>();
        while (result.next()) {
            if (rows.size() == ROWS_SHOWN)
                return new ReturnedRows(columns, rows, true);
            String[] row = new String[count];
            for (int c = 0; c < count; c++)
                row[c] = result.getString(c + 1);
            rows.add(row);
        }
        return new ReturnedRows(columns, rows, false);
    }

    /** Whether the query with text parameters finds a row. */
    protected static boolean anyRow(Connection connection, String sql, String... parameters) throws SQLException {
        return !rows(connection, sql, parameters).isEmpty();
    }

    protected static Hashtable<String, Object> warning(String position, String message) {
        Hashtable<String, Object> warning = new Hashtable<>();
        warning.put("position", position);
        warning.put("message", message == null ? "" : message);
        return warning;
    }

    /**
     * A word on a build that went well, listed with the warnings ("notice" true); it keeps nothing from
     * running.
     */
    protected static Hashtable<String, Object> notice(String position, String message) {
        Hashtable<String, Object> notice = warning(position, message);
        notice.put("notice", Boolean.TRUE);
        return notice;
    }

    /** "line:column" of a 1-based character position in the text. */
    protected static String positionInText(String text, int position) {
        int line = 1;
        int column = 1;
        for (int i = 0; i < Math.min(position - 1, text.length()); i++) {
            if (text.charAt(i) == '\n') {
                line++;
                column = 1;
            } else {
                column++;
            }
        }
        return line + ":" + column;
    }

    /** The first number the pattern's first group captures in the text, or -1. */
    protected static int firstNumber(Pattern pattern, String text) {
        Matcher matcher = pattern.matcher(text == null ? "" : text);
        return matcher.find() ? Integer.parseInt(matcher.group(1)) : -1;
    }

    protected static String quoted(String identifier, char quote) {
        String doubled = String.valueOf(quote) + quote;
        return quote + identifier.replace(String.valueOf(quote), doubled) + quote;
    }

    /** The rows of a query with text parameters, each row as its columns' texts. */
    protected static List<String[]> rows(Connection connection, String sql, String... parameters) throws SQLException {
        List<String[]> rows = new ArrayList<>();
        try (PreparedStatement statement = connection.prepareStatement(sql)) {
            for (int i = 0; i < parameters.length; i++)
                statement.setString(i + 1, parameters[i]);
            try (ResultSet result = statement.executeQuery()) {
                int columns = result.getMetaData().getColumnCount();
                while (result.next()) {
                    String[] row = new String[columns];
                    for (int c = 0; c < columns; c++)
                        row[c] = result.getString(c + 1);
                    rows.add(row);
                }
            }
        }
        return rows;
    }

    public static Vector<Hashtable<String, Object>> vectorOf(List<Hashtable<String, Object>> list) {
        return new Vector<>(list);
    }
}
