package nl.dalmerik.vorn;

import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.Vector;
import nl.dalmerik.vorn.browse.AssistantCatalog;
import nl.dalmerik.vorn.browse.DdlScript;
import nl.dalmerik.vorn.browse.SessionLiteralMode;
import nl.dalmerik.vorn.dialect.AssistantRules;
import nl.dalmerik.vorn.dialect.AssistantRules.Subject;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.session.Session;

/**
 * What the create assistants ask of the connected database: its column types, what its indexes and
 * constraints can do, its advanced options and their clauses, names as its DDL must write them, and the
 * running of a finished create script. Without a connection every answer is neutral (empty, false, null).
 */
public class VornAssistant {
    private final DocumentState<VornResultset, VornProcedure> document;
    private final VornSqlConnection sqlConnection;

    VornAssistant(DocumentState<VornResultset, VornProcedure> document, VornSqlConnection sqlConnection) {
        this.document = document;
        this.sqlConnection = sqlConnection;
    }

    /** The root that handed this out. */
    public Object root() {
        return document.face();
    }

    private AssistantRules rules() {
        Session session = document.session();
        return session == null ? null : session.dialect.catalogue().assistantRules();
    }

    public Vector<String> types() {
        AssistantRules rules = rules();
        return rules == null ? new Vector<>() : new Vector<>(rules.types());
    }

    public String defaultColumnType() {
        AssistantRules rules = rules();
        return rules == null ? null : rules.defaultColumnType();
    }

    public boolean supportsAutoNumber() {
        return autoNumberClause() != null;
    }

    /** The clause that makes a column number itself; null where the database has none. */
    public String autoNumberClause() {
        AssistantRules rules = rules();
        return rules == null ? null : rules.autoNumberClause();
    }

    public boolean showSize(String type) {
        AssistantRules rules = rules();
        return rules != null && rules.takesSize(type);
    }

    public boolean showPrecision(String type) {
        AssistantRules rules = rules();
        return rules != null && rules.takesPrecision(type);
    }

    public boolean requireSize(String type) {
        AssistantRules rules = rules();
        return rules != null && rules.needsSize(type);
    }

    public boolean constraintsSupportConditions() {
        AssistantRules rules = rules();
        return rules != null && rules.constraintsSupportConditions();
    }

    public boolean constraintsSupportForeignKeys() {
        AssistantRules rules = rules();
        return rules != null && rules.constraintsSupportForeignKeys();
    }

    public boolean indexesSupportBitmap() {
        AssistantRules rules = rules();
        return rules != null && rules.indexesSupportBitmap();
    }

    public boolean indexesAreLocalOnTable() {
        AssistantRules rules = rules();
        return rules != null && rules.indexesAreLocalOnTable();
    }

    public boolean indexesSupportDirection() {
        AssistantRules rules = rules();
        return rules != null && rules.indexesSupportDirection();
    }

    public String identifierQuoteString() {
        AssistantRules rules = rules();
        return rules == null ? "" : rules.identifierQuoteString();
    }

    public Vector<String> advancedOptions() {
        return optionNames(Subject.TABLE);
    }

    public Vector<String> advancedIndexOptions() {
        return optionNames(Subject.INDEX);
    }

    public Vector<String> advancedConstraintOptions() {
        return optionNames(Subject.CONSTRAINT);
    }

    private Vector<String> optionNames(Subject subject) {
        AssistantRules rules = rules();
        return rules == null ? new Vector<>() : new Vector<>(rules.optionNames(subject));
    }

    /** The choice titles of a table, index or constraint option, the database's default first. */
    public Vector<String> choicesForAdvancedOption(String option) {
        AssistantRules rules = rules();
        return rules == null ? new Vector<>() : new Vector<>(rules.choices(option));
    }

    public String scriptForOptions3(Hashtable<String, Object> options) {
        return script(Subject.TABLE, options);
    }

    public String scriptForIndexOptions3(Hashtable<String, Object> options) {
        return script(Subject.INDEX, options);
    }

    public String scriptForConstraintOptions3(Hashtable<String, Object> options) {
        return script(Subject.CONSTRAINT, options);
    }

    private String script(Subject subject, Hashtable<String, Object> options) {
        AssistantRules rules = rules();
        return rules == null ? "" : rules.script(subject, options);
    }

    /**
     * The statement that sets the comment of the table (named as SQL writes it); null where none can. It runs
     * in this session, whose mode its literal follows; asked while the script is shown, it never waits for the
     * connection.
     */
    public String commentSql(String qualifiedTable, String comment) {
        Session session = document.session();
        if (session == null || qualifiedTable == null || comment == null)
            return null;
        return session.dialect.catalogue().assistantRules().commentSql(qualifiedTable, comment, session.defaultSchema,
                                                                       SessionLiteralMode.of(session));
    }

    /** A name as SQL writes it: quoted when it is a reserved word, starts with a digit or needs its case. */
    public String quotedIdentifier(String name) {
        Session session = document.session();
        if (session == null || name == null)
            return name;
        return session.dialect.sqlForms().quoteIdentifier(name, session.metaData.reservedWordSet());
    }

    /**
     * The name of an object of the schema as a create statement writes it: bare where the session's
     * unqualified names resolve in that schema, otherwise qualified; quoted as the database needs.
     */
    public String qualifiedNameOfElement(String type, String schema, String name) {
        Session session = document.session();
        if (session == null || name == null)
            return name;
        return session.dialect.sqlForms().nameInSession(schema, name, sqlConnection.currentSchema(),
                                             session.metaData.reservedWordSet());
    }

    /** The table after CREATE INDEX ... ON, as the database takes it there. */
    public String indexedTableName(String schema, String table) {
        AssistantRules rules = rules();
        if (rules == null)
            return table;
        if (rules.indexQualifiesIndexNotTable())
            return quotedIdentifier(table);
        return qualifiedNameOfElement("TABLE", schema, table);
    }

    /** One entry ("schema", "table", "column") per primary key column of the schema's tables, or the table's. */
    public Vector<Hashtable<String, Object>> primaryKeysForSchemaTable(String schema, String table) {
        Session session = document.session();
        Vector<Hashtable<String, Object>> keys = new Vector<>();
        document.perform(session, () -> {
            AssistantCatalog catalog = new AssistantCatalog(requireSession(session));
            String owner = catalog.schemaOrDefault(schema);
            catalog.primaryKeys(owner, table).forEach((name, columns) -> {
                for (String column : columns) {
                    Hashtable<String, Object> key = new Hashtable<>();
                    key.put("schema", owner);
                    key.put("table", name);
                    key.put("column", column);
                    keys.add(key);
                }
            });
        });
        return keys;
    }

    /** The table's column names in their order; empty when it has none or cannot be read. */
    public Vector<String> searchableColumnNamesForSchemaAndTable(String schema, String table) {
        Session session = document.session();
        Vector<String> columns = new Vector<>();
        document.perform(session, () ->
            columns.addAll(new AssistantCatalog(requireSession(session)).columnNames(schema, table)));
        return columns;
    }

    private static Session requireSession(Session session) throws BackendException {
        if (session == null)
            throw new BackendException("Not connected to a database.");
        return session;
    }

    /**
     * Runs the statements of one create in order and stops at the first failure, whose message is the
     * root's outcome. Answers how many statements' effects remain: where DDL is transactional all or none.
     */
    public int executeScript(Vector<String> statements) {
        Session session = document.session();
        int[] standing = {0};
        List<String> texts = statements == null ? List.of() : new ArrayList<>(statements);
        document.perform(session, () -> {
            document.showResultset(session, null);
            DdlScript.run(session, texts, standing, !document.reserved());
        });
        return standing[0];
    }
}
