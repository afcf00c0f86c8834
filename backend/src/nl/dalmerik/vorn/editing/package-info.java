/**
 * Editing a table's rows in the grid: the row editor ({@code RowEditor}), which keeps one row's edit and hands
 * its writes to the statements that write the row by its primary key and read it back
 * ({@code KeyedRowStatements}), a new row copied from another ({@code CopiedRow}), the rows it keeps the
 * identities of ({@code EditedRows}, which the bridge's result set hands it) and the column a refused write
 * is marked on ({@code RefusedColumn}). Depends on {@code session}, {@code rows} and the packages below them.
 */
package nl.dalmerik.vorn.editing;
