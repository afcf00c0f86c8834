/**
 * Browsing and describing a database's objects: the conditions of a table's filters and quick filters,
 * a table's columns, an object's definition and Oracle's recycle-bin statements, and emptying or dropping
 * an object. Depends on {@code session}, {@code dialect}, {@code rows} and the packages below them.
 */
package nl.dalmerik.vorn.browse;
