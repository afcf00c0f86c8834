/**
 * Editing a table's rows in the grid: the row editor ({@code RowEditor}), which writes one row's edits by
 * the row's primary key and reads the written row back, the rows it keeps the identities of
 * ({@code EditedRows}, which the bridge's result set hands it) and the column a refused write is marked
 * on ({@code RefusedColumn}). Depends on {@code session}, {@code rows} and the packages below them.
 */
package nl.dalmerik.vorn.editing;
