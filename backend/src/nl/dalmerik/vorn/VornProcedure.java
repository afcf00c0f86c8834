package nl.dalmerik.vorn;

import java.sql.Connection;
import java.sql.SQLException;
import java.util.Arrays;
import java.util.Hashtable;
import java.util.List;
import java.util.Locale;
import java.util.Vector;
import nl.dalmerik.vorn.dialect.StoredCode;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;

/**
 * The stored function, procedure or package the browser loaded: its source as stored and as edited, the
 * warnings of the last build, and a run with input values that gives the output values. The edited text is
 * held here until it is committed or reverted, so a failed build keeps the edits.
 */
public class VornProcedure {
    private final DocumentState<?, VornProcedure> document;
    private final Session session;
    private final StoredCode code;
    private final String schema;
    private final String type;
    /** The name the object goes by; a build may change it (a routine built with other argument types). */
    private volatile String name;
    private String storedSource = "";
    private String storedBody = "";
    private volatile String source = "";
    private volatile String body = "";
    private volatile List<Hashtable<String, Object>> warnings = List.of();
    private volatile List<StoredCode.Parameter> parameters = List.of();
    private volatile String[] values = new String[0];
    private volatile String[] results = new String[0];
    private volatile List<StoredCode.ReturnedRows> returnedResults = List.of();
    private volatile List<String> packageMembers = List.of();
    private volatile String selectedMember;
    private volatile boolean running;
    private volatile boolean cancelling;

    private VornProcedure(DocumentState<?, VornProcedure> document, Session session, StoredCode code, String schema, String type,
                          String name) {
        this.document = document;
        this.session = session;
        this.code = code;
        this.schema = schema;
        this.type = type.toUpperCase(Locale.ROOT);
        this.name = name;
    }

    /** Reads the object's source and parameters; the caller performs this as the root's action. */
    static VornProcedure load(DocumentState<?, VornProcedure> document, Session session, String schema, String type, String name)
        throws SQLException, BackendException {
        VornProcedure procedure = new VornProcedure(document, session, session.dialect.storedCode(), schema, type, name);
        if (procedure.code == null)
            return procedure;
        session.run(connection -> {
            procedure.readStored(connection);
            if (procedure.isPackage()) {
                procedure.packageMembers = procedure.code.packageMembers(connection, schema, name);
                if (!procedure.packageMembers.isEmpty())
                    procedure.selectedMember = procedure.packageMembers.get(0);
            }
            procedure.readParameters(connection);
            return null;
        });
        return procedure;
    }

    private void readStored(Connection connection) throws SQLException, BackendException {
        String[] texts = code.source(connection, schema, type, name);
        storedSource = texts[0];
        storedBody = texts[1];
        source = storedSource;
        body = storedBody;
    }

    private void readParameters(Connection connection) throws SQLException, BackendException {
        List<StoredCode.Parameter> read = isPackage() && selectedMember == null
                                              ? List.of()
                                              : code.parameters(connection, schema, type, name, selectedMember);
        parameters = read;
        values = new String[read.size()];
        results = new String[read.size()];
        returnedResults = List.of();
    }

    public String name() {
        return name;
    }

    public boolean supportSourceEdit() {
        return code != null;
    }

    public String getSource() {
        return source;
    }

    public String getBodySource() {
        return body;
    }

    public void updateSource(String text) {
        source = text == null ? "" : text;
    }

    public void updateBodySource(String text) {
        body = text == null ? "" : text;
    }

    public synchronized boolean sourceIsDirty() {
        return code != null && (!source.equals(storedSource) || !body.equals(storedBody));
    }

    /**
     * Builds the held text in the database. Refused, the edits stay held and the warnings say why; built, the
     * text of the object the build made is read back, and an object built under another name is no longer
     * the root's. A
     * build is committed at once, also in manual-commit mode and in the user's own transaction, as on
     * databases whose DDL commits by itself: once the editor reports it built, every session runs the new
     * text.
     */
    public void commitSource() {
        document.perform(session, () -> {
            if (code == null)
                throw new BackendException("The source of " + name + " cannot be edited.");
            String header = source;
            String bodyText = body;
            StoredCode.Built built = session.changes().changeCommitted(connection -> {
                try {
                    return code.replace(connection, schema, type, name, header, bodyText);
                } catch (SQLException e) {
                    warnings = code.warningsOf(e, header);
                    throw e;
                }
            });
            warnings = built.warnings();
            session.run(connection -> {
                if (built.name() == null || !code.exists(connection, schema, type, built.name())) {
                    document.forgetProcedure(this);
                    return null;
                }
                synchronized (this) {
                    name = built.name();
                    readStored(connection);
                }
                readParameters(connection);
                return null;
            });
        });
    }

    /**
     * The rows the open transaction changed, asked before a build that would commit them along: 0 without
     * changes, -1 where the database does not count them.
     */
    public long uncommittedRowChanges() {
        long[] count = {0};
        document.perform(session, () -> {
            if (!session.transactionState().dirty())
                return;
            count[0] = session.run(connection -> session.dialect.sessionRules().uncommittedRowChanges(connection));
        });
        return count[0];
    }

    public synchronized void revert() {
        source = storedSource;
        body = storedBody;
        warnings = List.of();
    }

    /** The messages of the last build, each with "position" ("line:column") and "message". */
    public Vector<Hashtable<String, Object>> getWarnings() {
        return StoredCode.vectorOf(warnings);
    }

    public boolean isFunction() {
        return type.equals("FUNCTION");
    }

    public boolean isProcedure() {
        return type.equals("PROCEDURE");
    }

    public boolean isPackage() {
        return type.equals("PACKAGE");
    }

    public boolean isPackageFunction() {
        return isPackage() && parameters.stream().anyMatch(p -> p.direction == StoredCode.Parameter.Direction.RETURN);
    }

    public boolean isPackageProcedure() {
        return isPackage() && selectedMember != null && !isPackageFunction();
    }

    public Vector<String> getPackageProcedures() {
        return new Vector<>(packageMembers);
    }

    public String getSelectedPackageProcedure() {
        return selectedMember;
    }

    public void setSelectedPackageProcedure(String member) {
        document.perform(session, () -> {
            if (!packageMembers.contains(member))
                throw new BackendException("The package " + name + " has no member " + member + ".");
            selectedMember = member;
            session.run(connection -> {
                readParameters(connection);
                return null;
            });
        });
    }

    /** One table per parameter in call order (the return value first): "name", "type" and "direction". */
    public Vector<Hashtable<String, Object>> inputOutputColumns() {
        Vector<Hashtable<String, Object>> columns = new Vector<>();
        for (StoredCode.Parameter parameter : parameters) {
            Hashtable<String, Object> column = new Hashtable<>();
            column.put("name", parameter.name);
            column.put("type", parameter.typeName == null ? "" : parameter.typeName);
            column.put("direction", parameter.direction.name());
            columns.add(column);
        }
        return columns;
    }

    public boolean isInputColumn(int index) {
        return index >= 0 && index < parameters.size() && parameters.get(index).isInput();
    }

    public boolean isOutputColumn(int index) {
        return index >= 0 && index < parameters.size() && parameters.get(index).isOutput();
    }

    public boolean isReturnColumn(int index) {
        return index >= 0 && index < parameters.size()
            && parameters.get(index).direction == StoredCode.Parameter.Direction.RETURN;
    }

    public void setValueForColumn(int index, Object value) {
        String[] current = values;
        if (index >= 0 && index < current.length)
            current[index] = value == null ? null : value.toString();
    }

    /** Runs the object (a package's selected member) with the values set; "INVALID_INPUT" for a bad value. */
    public void doExecute() {
        document.perform(session, () -> {
            if (code == null)
                throw new BackendException("This object cannot be run.");
            try {
                // A run that fails keeps the transaction and the changes before it.
                StoredCode.Run run = session.userStatements().run(connection -> {
                    running = true;
                    try {
                        session.runningStatement().resetCancel();
                        String[] given = values.clone();
                        session.userStatements().tookSnapshot();
                        return code.execute(session.runningStatement(), connection, schema, type, name, selectedMember,
                                            parameters, given);
                    } finally {
                        running = false;
                        cancelling = false;
                    }
                });
                results = run.values();
                returnedResults = run.results();
            } catch (SQLException e) {
                String state = e.getSQLState();
                if (state != null && state.startsWith("22"))
                    throw new BackendException("INVALID_INPUT");
                throw e;
            }
        });
    }

    /** The value of an output parameter or the return value after the last run; null when there is none. */
    public String value(int index) {
        String[] current = results;
        return index >= 0 && index < current.length ? current[index] : null;
    }

    /**
     * The results of rows the last run returned, in order, each a table of "columns" (their names), "rows"
     * (each a list of texts, null for NULL) and "more" (true when rows beyond those followed); empty when it
     * returned none.
     */
    public Vector<Hashtable<String, Object>> returnedResults() {
        Vector<Hashtable<String, Object>> results = new Vector<>();
        for (StoredCode.ReturnedRows returned : returnedResults) {
            Vector<Vector<String>> rows = new Vector<>();
            for (String[] row : returned.rows())
                rows.add(new Vector<>(Arrays.asList(row)));
            Hashtable<String, Object> table = new Hashtable<>();
            table.put("columns", new Vector<>(returned.columns()));
            table.put("rows", rows);
            table.put("more", returned.more());
            results.add(table);
        }
        return results;
    }

    public boolean running() {
        return running;
    }

    public boolean cancelling() {
        return cancelling;
    }

    /** Asks the running call to stop; callable while another thread runs it. */
    public void cancelQuery() {
        if (!running)
            return;
        cancelling = true;
        session.runningStatement().cancel();
    }
}
