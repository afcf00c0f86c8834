/**
 * Import and export: the values an import binds, its rows packed as text, its INSERT writer and the
 * sequences a column may take its values from, and the SQL literals an export writes. Depends on
 * {@code session}, {@code dialect}, {@code rows} and the packages below them.
 */
package nl.dalmerik.vorn.transfer;
