package nl.dalmerik.vorn;

import java.sql.SQLException;
import java.util.ArrayList;
import java.util.Hashtable;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Objects;
import java.util.Set;
import java.util.Vector;
import java.util.concurrent.ConcurrentHashMap;
import nl.dalmerik.vorn.browse.ColumnSort;
import nl.dalmerik.vorn.browse.ElementActions;
import nl.dalmerik.vorn.browse.ElementFilters;
import nl.dalmerik.vorn.browse.ElementQuery;
import nl.dalmerik.vorn.browse.FilterConditions;
import nl.dalmerik.vorn.browse.LoadedElement;
import nl.dalmerik.vorn.browse.ManagementQuery;
import nl.dalmerik.vorn.browse.ObjectDescription;
import nl.dalmerik.vorn.browse.QuickFilterColumns;
import nl.dalmerik.vorn.browse.SchemaCatalog;
import nl.dalmerik.vorn.browse.SessionLiteralMode;
import nl.dalmerik.vorn.browse.TableColumns;
import nl.dalmerik.vorn.browse.TableKey;
import nl.dalmerik.vorn.catalog.SchemaElements;
import nl.dalmerik.vorn.dialect.ReadAgainGuard;
import nl.dalmerik.vorn.dialect.TextQuery;
import nl.dalmerik.vorn.dialect.TypedValues;
import nl.dalmerik.vorn.document.DocumentState;
import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.errors.Errors;
import nl.dalmerik.vorn.moment.DateInput;
import nl.dalmerik.vorn.session.Session;
import nl.dalmerik.vorn.values.ResultColumn;

/**
 * The native side's face of the browser of a connection: the schema selected and the element whose rows
 * the root shows (loaded with their filter and sort, read again, stopped while they run), and the sequences
 * offered for its columns. The catalogue's answers come from SchemaCatalog, the filters' bookkeeping and the
 * stored filters from ElementFilters, the statements that read an element's rows from ElementQuery and
 * ManagementQuery.
 */
public class VornBrowser {
    /** The schema the controller passes for management views; the name is then the view's query. */
    private static final String MANAGEMENT_SCHEMA = "__VORN__MANAGEMENT__|__VORN__MANAGEMENT__";
    /** The failure of a filtered load whose values the database could not use; the caller loads unfiltered. */
    private static final String INVALID_INPUT = "INVALID_INPUT";
    private static final Set<String> ROW_TYPES = Set.of("TABLE", "VIEW", "SYSTEM TABLE", "SYSTEM VIEW");
    private static final Set<String> STORED_CODE_TYPES = Set.of("FUNCTION", "PROCEDURE", "PACKAGE");

    private final DocumentState<VornResultset, VornProcedure> document;
    private final Session session;
    private final VornSqlConnection sqlConnection;
    private volatile String selectedSchema;
    private volatile LoadedElement<VornResultset> loaded;
    private final Map<String, String> lastSequences = new ConcurrentHashMap<>();
    private final SchemaCatalog catalog;
    private final ElementFilters filters;

    VornBrowser(DocumentState<VornResultset, VornProcedure> document, Session session,
                VornSqlConnection sqlConnection) {
        this.document = document;
        this.sqlConnection = sqlConnection;
        this.session = session;
        this.selectedSchema = session.defaultSchema;
        this.catalog = new SchemaCatalog(session);
        this.filters = new ElementFilters(() -> document.settings().supportFolder,
                                          () -> session.dialect.typeName() + "\n" + session.target.server + "\n"
                                                + session.target.database + "\n" + session.target.user);
    }

    /** The root that handed this out. */
    public Object root() {
        return document.face();
    }

    Session session() {
        return session;
    }

    public Vector<String> schemas() {
        return new Vector<>(session.schemas().list());
    }

    /** The connection's own schema until another is chosen. */
    public String selectedSchema() {
        return selectedSchema;
    }

    // The schema's elements. Loading them is an action with an outcome; the questions after it answer from
    // what is cached, and what they may read themselves they read only while no action holds the connection,
    // so that a question from the interface never waits for a running statement.

    /** Null or empty: the connection's own schema. */
    public void setSelectedSchema(String schema) {
        selectedSchema = schema == null || schema.isEmpty() ? session.defaultSchema : schema;
    }

    public boolean hasCachedTypesOfSchema(String schema) {
        return catalog.cachedElements(schemaOrSelected(schema)) != null;
    }

    /** Reads the schema's elements when they are not cached; the types that have elements, in display order. */
    public Vector<String> typesInSchema(String schema) {
        Vector<String> types = new Vector<>();
        document.perform(session, () -> types.addAll(catalog.elements(schemaOrSelected(schema)).types()));
        return types;
    }

    /** The cached types only; empty while the schema's elements have not been read. */
    public Vector<String> typesInSchema(String schema, Integer unused) {
        SchemaElements cached = catalog.cachedElements(schemaOrSelected(schema));
        return cached == null ? new Vector<>() : new Vector<>(cached.types());
    }

    /**
     * The names of the type's elements in display order, from the cache (empty when not read yet). An empty
     * pattern is every name; otherwise the names that contain it, in any case.
     */
    public Vector<String> elementsOfTypeInSchemaLike(String type, String schema, String pattern) {
        return catalog.namesLike(schemaOrSelected(schema), type, pattern);
    }

    /** The type of what a synonym refers to; null when none is known. */
    public String referringTypeOfElementOfTypeInSchemaWithName(String schema, String type, String name) {
        SchemaElements cached = catalog.cachedElements(schemaOrSelected(schema));
        return cached == null ? null : cached.referringType(name);
    }

    /**
     * Reads the schema's elements into the cache unless they are there; only while no action holds the
     * connection, so completion never waits behind a statement. Whether they are cached now.
     */
    public boolean readElementsOfSchemaWhenFree(String schema) {
        return catalog.readElementsWhenFree(schemaOrSelected(schema));
    }

    public Vector<String> allColumnsInTable(String schema, String table) {
        return catalog.columnsOfTable(schemaOrSelected(schema), table);
    }

    /** The column names of every table and view of the schema, each once. */
    public Vector<String> allColumnsInSchema(String schema) {
        return catalog.columnsOfSchema(schemaOrSelected(schema));
    }

    /** The tables and views with a column of the name (in any case): "name" and "type". */
    public Vector<Hashtable<String, Object>> tablesWithColumnsNamed(String schema, String column) {
        return catalog.tablesWithColumnsNamed(schemaOrSelected(schema), column);
    }

    /**
     * The foreign keys between a column of the table (null or empty: any table) and another table, from
     * either side: "column" is the asked table's column, "foreignname" and "foreigncolumn" the other's.
     */
    public Vector<Hashtable<String, Object>> exportedKeysForColumnInSchemaAndTable(String column, String schema,
                                                                                   String table) {
        return catalog.foreignKeys(schemaOrSelected(schema), table, column);
    }

    public Vector<Hashtable<String, Object>> exportedKeysInSchemaAndTable(String schema, String table) {
        return catalog.foreignKeys(schemaOrSelected(schema), table, null);
    }

    /**
     * The name as the session's statements write it: bare where the session's unqualified names resolve in
     * its schema, otherwise qualified. The schema shown in the browser is not enough: a database that
     * cannot switch schemas (SQLite's attached databases) still resolves bare names elsewhere first.
     */
    public String qualifiedTableNameOfElement(String type, String schema, String name) {
        if (name == null)
            return null;
        return session.dialect.sqlForms().nameInSession(schema, name, sqlConnection.currentSchema(),
                                             session.metaData.reservedWordSet());
    }

    /** The name as SQL writes it, always with its schema. */
    public String fullyQualifiedTableNameOfElement(String type, String schema, String name) {
        if (name == null)
            return null;
        return session.dialect.sqlForms().qualifiedName(schemaOrSelected(schema), name, session.metaData.reservedWordSet());
    }

    // Loading an element's rows as the root's current result set.

    public void selectElement(String schema, String type, String name) {
        load(schema, type, name, query -> {}, null, null, null, null);
    }

    /**
     * Rows whose column holds the value (a single value), one of the values (a vector of two or more), or
     * null (null); negated when asked. A value the database cannot compare with the column fails the load
     * with "INVALID_INPUT".
     */
    public void selectElementWithFilter(String schema, String type, String name, String column, Object values,
                                        boolean negate) {
        load(schema, type, name, query -> query.whereColumn(column, values, negate), null, null, null, null);
    }

    /** Rows that meet every quick-filter condition (column, operator, value), in the order of the sorts. */
    public void selectElementWithQuickFiltersAndSort(String schema, String type, String name,
                                                     Vector<String> columns, Vector<String> operators,
                                                     Vector<Object> values, Vector<VornSort> sort) {
        List<String> filterColumns = columns == null ? List.of() : new ArrayList<>(columns);
        List<String> filterOperators = operators == null ? List.of() : new ArrayList<>(operators);
        List<Object> filterValues = values == null ? List.of() : new ArrayList<>(values);
        List<ColumnSort> sorts = columnSorts(sort);
        load(schema, type, name, query -> {
            if (filterColumns.size() != filterOperators.size() || filterColumns.size() != filterValues.size())
                throw new BackendException("Each quick filter needs a column, an operator and a value.");
            for (int i = 0; i < filterColumns.size(); i++)
                query.quickFilter(filterColumns.get(i), filterOperators.get(i), filterValues.get(i));
            for (ColumnSort one : sorts)
                query.orderBy(one);
        }, sorts, filterColumns, filterOperators, filterValues);
    }

    /** The element was last loaded with a filter or a sort. */
    public boolean previousStateHadFilterOrSort(String schema, String type, String name) {
        return filters.lastLoadedFilteredOrSorted(schemaOrSelected(schema), type, name);
    }

    private interface Conditions {
        void addTo(ElementQuery query) throws BackendException;
    }

    private void load(String schema, String type, String name, Conditions conditions, List<ColumnSort> sort,
                      List<String> quickFilterColumns, List<String> quickFilterOperators,
                      List<Object> quickFilterValues) {
        if (MANAGEMENT_SCHEMA.equals(schema)) {
            loadManagementView(type, name, sort, quickFilterColumns, quickFilterOperators, quickFilterValues);
            return;
        }
        document.perform(session, () -> {
            String schemaName = schemaOrSelected(schema);
            if (type != null && STORED_CODE_TYPES.contains(type.toUpperCase(Locale.ROOT))) {
                document.showProcedure(session, VornProcedure.load(document, session, schemaName, type, name));
                loaded = new LoadedElement<>(schemaName, type, name, null, sort, quickFilterColumns,
                                           quickFilterOperators, quickFilterValues, null);
                return;
            }
            if (!hasRows(schemaName, type, name)) {
                document.showContentDescription(session, ObjectDescription.read(session, schemaName,
                                                                            type.toUpperCase(Locale.ROOT), name));
                loaded = new LoadedElement<>(schemaName, type, name, null, sort, quickFilterColumns,
                                           quickFilterOperators, quickFilterValues, null);
                return;
            }
            ElementQuery query = new ElementQuery(session.dialect, session.metaData.reservedWordSet(),
                                                  () -> filterConditions(schemaName, name), schemaName, name);
            conditions.addTo(query);
            LoadedElement<VornResultset> before = shown();
            TableKey key = lookUpKey(schemaName, type, name);
            try {
                sqlConnection.run(session, query.sql(), query.parameters(), key, false);
            } catch (SQLException e) {
                showAgain(before, schemaName, type, name);
                if (query.bindsValues() && isDataException(e))
                    throw new BackendException(INVALID_INPUT);
                throw e;
            }
            filters.noteLoaded(schemaName, type, name, query.filteredOrSorted());
            loaded = new LoadedElement<>(schemaName, type, name, query.shownFilter(), sort, quickFilterColumns,
                                       quickFilterOperators, quickFilterValues, document.resultset());
            filters.setCurrent(null);
        });
    }

    /**
     * A refused filter or sort keeps the object's rows as they were shown, so the next condition still
     * applies to them (a custom condition is refused many times while it is being typed). When they
     * cannot be read again either, the first refusal is the one to report.
     */
    private void showAgain(LoadedElement<VornResultset> before, String schema, String type, String name) {
        if (before == null || !before.schema.equals(schema) || !before.name.equals(name)
            || !before.result.refreshable())
            return;
        try {
            TableKey key = lookUpKey(schema, type, name);
            sqlConnection.run(session, before.result.selectStatement(), before.result.parameters(), key,
                                     false);
            loaded = before.showing(document.resultset());
        } catch (SQLException | BackendException ignored) {
            // The refusal that brought us here is reported.
        }
    }

    private void loadManagementView(String type, String query, List<ColumnSort> sort, List<String> columns,
                                    List<String> operators, List<Object> values) {
        document.perform(session, () -> {
            ManagementQuery view = new ManagementQuery(session.dialect, session.metaData.reservedWordSet(), query);
            int filterCount = columns == null ? 0 : columns.size();
            int operatorCount = operators == null ? 0 : operators.size();
            if (filterCount != operatorCount || filterCount != (values == null ? 0 : values.size()))
                throw new BackendException("Each quick filter needs a column, an operator and a value.");
            for (int i = 0; i < filterCount; i++)
                view.filter(columns.get(i), operators.get(i), values.get(i));
            if (sort != null)
                for (ColumnSort one : sort)
                    view.orderBy(one);
            sqlConnection.run(session, view.sql(), view.parameters(), null, false);
            filters.noteLoaded(MANAGEMENT_SCHEMA, type, query, view.filteredOrSorted());
            loaded = new LoadedElement<>(MANAGEMENT_SCHEMA, type, query, view.shownFilter(), sort, columns, operators,
                                       values, document.resultset());
        });
    }

    /** Values are bound as the table's columns take them: the shown result's columns, else read. */
    private FilterConditions filterConditions(String schema, String name) {
        LoadedElement<VornResultset> element = shown();
        Map<String, ResultColumn> columns;
        if (element != null && element.schema.equals(schema) && element.name.equals(name)) {
            columns = new java.util.HashMap<>();
            for (ResultColumn column : element.result.columns())
                columns.put(column.name, column);
        } else {
            columns = new TableColumns(session, session.dialect.sqlForms().qualifiedName(schema, name,
                                                                              session.metaData.reservedWordSet()));
        }
        return new FilterConditions(session.dialect, session.metaData.reservedWordSet(), columns,
                                    document.settings().format.input(), SessionLiteralMode.of(session));
    }

    /**
     * Only tables and views, and synonyms of them, have rows to show; any other object is shown as its
     * definition.
     */
    private boolean hasRows(String schema, String type, String name) throws BackendException {
        if (name == null || name.isEmpty() || type == null)
            throw new BackendException("No element was given to load.");
        String kind = type.toUpperCase(Locale.ROOT);
        if (kind.equals("SYNONYM")) {
            String referred = referringTypeOfElementOfTypeInSchemaWithName(schema, type, name);
            kind = referred == null ? "TABLE" : referred;
        }
        return ROW_TYPES.contains(kind);
    }

    /** SQLSTATE class 22: the data does not suit the operation (a value the column's type cannot take). */
    private static boolean isDataException(SQLException error) {
        for (Throwable cause = error; cause != null; cause = cause.getCause()) {
            if (cause instanceof SQLException) {
                String state = ((SQLException) cause).getSQLState();
                if (state != null && state.startsWith("22"))
                    return true;
            }
        }
        return false;
    }

    /** The element's key, looked up with the connection held once the result the root shows has gone. */
    private TableKey lookUpKey(String schema, String type, String name) {
        return TableKey.lookUp(session, () -> document.replaceResultset(session, null), schema, type, name);
    }

    private String schemaOrSelected(String schema) {
        return schema == null || schema.isEmpty() ? selectedSchema : schema;
    }

    // Sequences offered for a column of the shown table; the one chosen last is remembered per column.

    /** The sequences of the shown element's schema; empty where the database has none. */
    public Vector<String> sequencesForColumn(String column) {
        LoadedElement<VornResultset> element = shown();
        SchemaElements cached = element == null ? null : catalog.cachedElements(element.schema);
        if (cached == null && element != null) {
            try {
                cached = catalog.elements(element.schema);
            } catch (SQLException | BackendException | RuntimeException e) {
                cached = null;
            }
        }
        return cached == null ? new Vector<>() : new Vector<>(cached.names("SEQUENCE"));
    }

    public String lastSequenceForColumn(String column) {
        LoadedElement<VornResultset> element = shown();
        return element == null ? null : lastSequences.get(sequenceKey(element, column));
    }

    public void storeLastSequenceForColumn(String column, String sequence) {
        LoadedElement<VornResultset> element = shown();
        if (element != null && column != null && sequence != null)
            lastSequences.put(sequenceKey(element, column), sequence);
    }

    /** Takes the sequence's next value (so the sequence moves on); null with the failure on the root. */
    public String nextValueForSequence(String sequence) {
        LoadedElement<VornResultset> element = shown();
        String[] value = new String[1];
        document.perform(session, () -> {
            if (element == null || sequence == null)
                throw new BackendException("There is no table to take a sequence value for.");
            String sql = session.dialect.sqlForms().nextValueSql(
                session.dialect.sqlForms().qualifiedName(element.schema, sequence, session.metaData.reservedWordSet()));
            if (sql == null)
                throw new BackendException("This database has no sequences.");
            value[0] = session.run(connection -> {
                document.startAction(session);
                return TextQuery.answer(connection, sql);
            });
        });
        return value[0];
    }

    private static String sequenceKey(LoadedElement<VornResultset> element, String column) {
        return LoadedElement.key(element.schema, element.type, element.name) + "\n" + column;
    }

    public boolean canStopStoppableStatement() {
        return session.runningStatement().running();
    }

    public void stopStoppableStatement() {
        session.runningStatement().cancel();
    }

    /**
     * The rows shown are the browser's object's own (a table or view it opened, with its filter and sort),
     * which the browser may read again by itself; a statement's result is not: running the user's statement
     * again is for the user to ask.
     */
    public boolean showsObjectRows() {
        return shown() != null;
    }

    /** Only results of statements that change nothing can be fetched again. */
    public boolean canRefresh() {
        VornResultset shown = document.resultset();
        return shown != null && shown.session() == session && shown.refreshable();
    }

    /** Runs the shown result's statement again; the new result replaces it. */
    public void refresh() {
        VornResultset shown = document.resultset();
        LoadedElement<VornResultset> element = loaded;
        document.perform(session, () -> {
            if (shown == null)
                throw new BackendException("There is no result to refresh.");
            if (!shown.refreshable())
                throw new BackendException("This result can't be refreshed: running its statement again would "
                                           + "change data.");
            boolean sameElement = element != null && element.result == shown;
            TableKey key =
                sameElement ? lookUpKey(element.schema, element.type, element.name) : null;
            // A statement's result read again at the user's word runs as their statement, and must change
            // nothing: where the database refuses what it writes, the rows shown stay and it is not offered
            // again.
            try {
                sqlConnection.run(session, shown.selectStatement(), shown.parameters(), key, !sameElement,
                                  !sameElement);
            } catch (SQLException e) {
                if (sameElement || !ReadAgainGuard.refusedWrite(e))
                    throw e;
                shown.refuseReadingAgain();
                document.showResultset(session, shown);
                throw new BackendException(Errors.message(e));
            }
            if (sameElement)
                loaded = element.showing(document.resultset());
        });
    }

    // The loaded element, while the root shows its rows; a statement's result has no element, no filter and
    // no sort.

    private LoadedElement<VornResultset> shown() {
        LoadedElement<VornResultset> element = loaded;
        return element != null && element.result != null && element.result == document.resultset() ? element : null;
    }

    /** The loaded element's name; null for a statement's result. */
    public String name() {
        LoadedElement<VornResultset> element = shown();
        return element == null ? null : element.name;
    }

    public String schema() {
        LoadedElement<VornResultset> element = shown();
        return element == null ? selectedSchema : element.schema;
    }

    /** The loaded element's type; null for a statement's result. */
    public String type() {
        LoadedElement<VornResultset> element = shown();
        return element == null ? null : element.type;
    }

    /** The conditions of the loaded element's rows as text, or null. */
    public String filter() {
        LoadedElement<VornResultset> element = shown();
        return element == null ? null : element.filter;
    }

    /** The sort of the loaded element (VornSort in priority order), or null. */
    public Vector<VornSort> sort() {
        LoadedElement<VornResultset> element = shown();
        if (element == null || element.sort == null)
            return null;
        Vector<VornSort> sort = new Vector<>();
        for (ColumnSort one : element.sort)
            sort.add(VornSort.of(one));
        return sort;
    }

    public Vector<Hashtable<String, Object>> quickFilterColumnInfo() {
        LoadedElement<VornResultset> element = shown();
        return element == null ? new Vector<>() : QuickFilterColumns.info(element.result.columns(), document.settings());
    }

    public Vector<String> quickFilterColumns() {
        LoadedElement<VornResultset> element = shown();
        return element == null || element.quickFilterColumns == null ? new Vector<>()
                                                                       : new Vector<>(element.quickFilterColumns);
    }

    public Vector<String> quickFilterOperators() {
        LoadedElement<VornResultset> element = shown();
        return element == null || element.quickFilterOperators == null
            ? new Vector<>()
            : new Vector<>(element.quickFilterOperators);
    }

    /** The values of the quick filter in force; null when none was applied to the shown element. */
    public Vector<Object> quickFilterValues() {
        LoadedElement<VornResultset> element = shown();
        return element == null ? new Vector<>() : LoadedElement.vector(element.quickFilterValues);
    }

    // Quick filters and sorts of the shown element: each change loads its rows again, keeping whichever of
    // the two did not change.

    /** Whether the conditions ask something other than the shown rows were read with. */
    public boolean needsUpdateForQuickFilter(Vector<String> columns, Vector<String> operators, Vector<Object> values) {
        LoadedElement<VornResultset> element = shown();
        if (element == null)
            return false;
        return ElementFilters.asksOtherThan(element, columns, operators, values);
    }

    public void updateQuickFilter(Vector<String> columns, Vector<String> operators, Vector<Object> values) {
        LoadedElement<VornResultset> element = shownOrFail();
        if (element != null)
            reload(element, columns, operators, values, element.sort, filters.current());
    }

    public void updateSort(Vector<VornSort> sort) {
        LoadedElement<VornResultset> element = shownOrFail();
        if (element == null)
            return;
        if (element.quickFilterColumns == null && element.filter != null)
            reload(element, List.of(ElementQuery.CUSTOM_FILTER), List.of(ElementQuery.CUSTOM_FILTER),
                   List.of(element.filter), columnSorts(sort), filters.current());
        else
            reload(element, element.quickFilterColumns, element.quickFilterOperators, element.quickFilterValues,
                   columnSorts(sort), filters.current());
    }

    /** Null filter: every row; otherwise the filter is an SQL condition, shown as one custom quick filter. */
    public void updateFilterAndSort(String filter, Vector<VornSort> sort) {
        LoadedElement<VornResultset> element = shownOrFail();
        if (element == null)
            return;
        if (filter == null || filter.isBlank())
            reload(element, List.of(), List.of(), List.of(), columnSorts(sort), null);
        else
            reload(element, List.of(ElementQuery.CUSTOM_FILTER), List.of(ElementQuery.CUSTOM_FILTER),
                   List.of(filter), columnSorts(sort), null);
    }

    /** The conditions of the last quick filter as text; null when it asked nothing. */
    public String lastFilterUsedForQuickFilter() {
        return filter();
    }

    /** Empty, or a number as the quick filter binds it. */
    public boolean isNumberCompleteOrEmpty(String value) {
        return value == null || value.isBlank() || FilterConditions.number(value) != null;
    }

    /**
     * Empty, or a moment in the pattern values are shown in (or its date part alone) or the database's words,
     * or a whole day before the common era the database keeps none of, which the filter refuses saying so.
     */
    public boolean isTimestampCompleteOrEmpty(String value) {
        DateInput dates = document.settings().format.input();
        if (value == null || value.isBlank() || dates.parse(value) != null)
            return true;
        TypedValues typed = session.dialect.transfers().typedValues();
        return typed.typedMomentText(value) != null || typed.namesDayNotHeld(value, dates);
    }

    private LoadedElement<VornResultset> shownOrFail() {
        LoadedElement<VornResultset> element = shown();
        if (element == null)
            document.perform(session, () -> {
                throw new BackendException("Only the rows of a table or view can be filtered and sorted.");
            });
        return element;
    }

    private void reload(LoadedElement<VornResultset> element, List<String> columns, List<String> operators,
                        List<?> values, List<ColumnSort> sort, String storedFilter) {
        Vector<String> filterColumns = columns == null ? new Vector<>() : new Vector<>(columns);
        Vector<String> filterOperators = operators == null ? new Vector<>() : new Vector<>(operators);
        Vector<Object> filterValues = values == null ? new Vector<>() : new Vector<>(values);
        Vector<VornSort> sorts = new Vector<>();
        if (sort != null)
            sort.forEach(one -> sorts.add(VornSort.of(one)));
        selectElementWithQuickFiltersAndSort(element.schema, element.type, element.name, filterColumns,
                                             filterOperators, filterValues, sorts);
        if (document.lastActionSuccessful())
            filters.setCurrent(storedFilter);
    }

    private static List<ColumnSort> columnSorts(List<VornSort> sort) {
        List<ColumnSort> sorts = new ArrayList<>();
        if (sort != null)
            sort.stream().filter(Objects::nonNull).map(VornSort::sort).forEach(sorts::add);
        return sorts;
    }

    // Stored filters of the shown element (see ElementFilters), addressed by name.

    public String currentStoredFilter() {
        return shown() == null ? null : filters.current();
    }

    public Vector<String> getCompatibleStoredFiltersNames() {
        LoadedElement<VornResultset> element = shown();
        return element == null ? new Vector<>() : new Vector<>(filters.storedNames(element));
    }

    /** The shown rows were read with other conditions or another sort than the current stored filter's. */
    public boolean currentFilterContainsChanges() {
        LoadedElement<VornResultset> element = shown();
        return element != null && filters.differsFromCurrent(element);
    }

    /** Keeps the shown rows' conditions and sort under the name, which becomes the current stored filter. */
    public void storeFilter(String name) {
        LoadedElement<VornResultset> element = shown();
        document.perform(session, () -> {
            if (element == null)
                throw new BackendException("Only the filter of a table or view can be stored.");
            filters.store(element, name);
        });
    }

    public void updateCompatibleFilterName(String name, String newName) {
        LoadedElement<VornResultset> element = shown();
        document.perform(session, () -> {
            if (element == null)
                throw new BackendException("There is no table whose stored filters could be renamed.");
            filters.rename(element, name, newName);
        });
    }

    public void removeCompatibleFilter(String name) {
        LoadedElement<VornResultset> element = shown();
        document.perform(session, () -> {
            if (element == null)
                throw new BackendException("There is no table whose stored filters could be removed.");
            filters.remove(element, name);
        });
    }

    /** Saves the shown rows' conditions and sort into the current stored filter. */
    public void overwriteCurrentFilter() {
        String name = filters.current();
        if (name == null) {
            document.perform(session, () -> {
                throw new BackendException("No stored filter is loaded.");
            });
            return;
        }
        storeFilter(name);
    }

    /** Loads the shown element's rows with the stored filter's conditions and sort. */
    public void loadStoredFilter(String name) {
        LoadedElement<VornResultset> element = shownOrFail();
        if (element == null)
            return;
        LoadedElement<VornResultset> stored = filters.withStored(element, name);
        if (stored == null) {
            document.perform(session, () -> {
                throw new BackendException("There is no stored filter named '" + name + "'.");
            });
            return;
        }
        reload(element, stored.quickFilterColumns, stored.quickFilterOperators, stored.quickFilterValues,
               stored.sort, name);
    }

    /** A new description of the object for the info column; null without a connection. No database work. */
    public VornInfo elementDescription(String schema, String type, String name) {
        return VornInfo.describe(document, schema, type, name);
    }

    /**
     * A new description of the object the synonym stands for; null when the database has no synonyms, the
     * target is unknown, or the connection is busy (the synonym's own description then stands).
     */
    /** A new info object for the pages of one database session. */
    public VornInfo elementDescriptionForSessionInfo() {
        return VornInfo.describeSession(document);
    }

    public VornInfo elementDescriptionForReferringElement(String schema, String type, String name) {
        return VornInfo.describeSynonymTarget(document, schema, name);
    }

    // Emptying and dropping objects; the outcome is on the root.

    /** Empties the table; cascade also empties the tables whose foreign keys refer to it, where it can. */
    public void truncateElement(String schema, String type, String name, boolean cascade) {
        document.perform(session, () -> ElementActions.truncate(session, schema, type, name, cascade, actionStarts()));
    }

    public void dropElement(String schema, String type, String name) {
        document.perform(session, () -> ElementActions.drop(session, schema, type, name, actionStarts()));
    }

    /**
     * The root's start of an action that runs a statement of the user's: the result it showed goes, closed
     * before the action takes the connection. Answers whether a Stop that came before is forgotten.
     */
    private boolean actionStarts() {
        document.showResultset(session, null);
        return !document.reserved();
    }
}
