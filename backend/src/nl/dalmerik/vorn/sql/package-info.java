/**
 * The text of SQL statements as the user writes them: their words, their type and whether they hold
 * anything to run, past comments and quoted text, and the reserved words of standard SQL. Depends on
 * nothing else of the backend.
 */
package nl.dalmerik.vorn.sql;
