/**
 * The classes the native side reaches through the bridge, by their names and their methods' names and
 * numbers of parameters: the root of a document ({@code VornRoot}) and what it hands out (the SQL
 * connection, result sets and their columns, the browser, info, importer, export cursor, analyser, stored
 * code, recycle bin, assistant, activity and connection metadata), the sort a result set keeps
 * ({@code VornSort}), the catalog schema and the reserved words ({@code ReservedWords}). Their names and
 * public methods are what the typed clients name; renaming one changes the clients too. A public method
 * has no overload of the same number of parameters, as the bridge could not tell them apart.
 *
 * <p>The backend's internals live in packages by concern below this one ({@code errors}, {@code values},
 * {@code connection}, {@code catalog}, {@code plans}, {@code sql}, {@code dialect}, {@code identity},
 * {@code moment}); they depend on each other in one direction and never on this package.
 */
package nl.dalmerik.vorn;
