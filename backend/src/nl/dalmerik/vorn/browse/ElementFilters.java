package nl.dalmerik.vorn.browse;

import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.function.Supplier;
import nl.dalmerik.vorn.errors.BackendException;

/**
 * The filters of the browser's elements: whether each was last loaded filtered or sorted, the stored filter
 * the shown rows were loaded with (any other load forgets it), and the stored filters of an element's table
 * (see StoredFilters), addressed by name. Comparing conditions ignores rows of a quick filter that ask nothing.
 */
public final class ElementFilters {
    private final Supplier<String> supportFolder;
    private final Supplier<String> connection;
    private final Map<String, Boolean> filteredOrSorted = new ConcurrentHashMap<>();
    private volatile String current;

    /** Stored filters are kept in the support folder, apart for each connection's words (server, user...). */
    public ElementFilters(Supplier<String> supportFolder, Supplier<String> connection) {
        this.supportFolder = supportFolder;
        this.connection = connection;
    }

    public void noteLoaded(String schema, String type, String name, boolean filteredOrSortedNow) {
        filteredOrSorted.put(LoadedElement.key(schema, type, name), filteredOrSortedNow);
    }

    public boolean lastLoadedFilteredOrSorted(String schema, String type, String name) {
        return filteredOrSorted.getOrDefault(LoadedElement.key(schema, type, name), false);
    }

    /** The stored filter the shown rows were loaded with; null when none. */
    public String current() {
        return current;
    }

    public void setCurrent(String name) {
        current = name;
    }

    /** Whether the quick filter asks something other than the element's rows were read with. */
    public static boolean asksOtherThan(LoadedElement<?> element, List<String> columns, List<String> operators,
                                        List<?> values) {
        return !QuickFilterLists.asked(columns, operators, values)
                    .equals(QuickFilterLists.asked(element.quickFilterColumns, element.quickFilterOperators,
                                                   element.quickFilterValues));
    }

    public List<String> storedNames(LoadedElement<?> element) {
        return storedFilters(element).names();
    }

    /** The element's rows were read with other conditions or another sort than the current stored filter's. */
    public boolean differsFromCurrent(LoadedElement<?> element) {
        String name = current;
        StoredFilters.Stored stored = name == null ? null : storedFilters(element).find(name);
        if (stored == null)
            return false;
        return asksOtherThan(element, stored.columns, stored.operators, stored.values)
            || !QuickFilterLists.sortText(element.sort).equals(QuickFilterLists.sortText(stored.sort));
    }

    /** Keeps the element's conditions and sort under the name, which becomes the current stored filter. */
    public void store(LoadedElement<?> element, String name) throws BackendException {
        storedFilters(element).store(QuickFilterLists.stored(name, element));
        current = name;
    }

    public void rename(LoadedElement<?> element, String name, String newName) throws BackendException {
        storedFilters(element).rename(name, newName);
        if (name != null && name.equals(current))
            current = newName;
    }

    public void remove(LoadedElement<?> element, String name) throws BackendException {
        storedFilters(element).remove(name);
        if (name != null && name.equals(current))
            current = null;
    }

    /** The element with the conditions and sort of its stored filter of the name; null when there is none. */
    public <R> LoadedElement<R> withStored(LoadedElement<R> element, String name) {
        StoredFilters.Stored stored = storedFilters(element).find(name);
        return stored == null ? null
                              : element.withConditions(stored.columns, stored.operators, stored.values, stored.sort);
    }

    private StoredFilters storedFilters(LoadedElement<?> element) {
        return new StoredFilters(supportFolder.get(), connection.get(), element.schema, element.name);
    }
}
