/**
 * The text of SQL statements as the user writes them: their words, their type and whether they hold
 * anything to run, past comments and quoted text. Depends on nothing else of the backend.
 */
package nl.dalmerik.vorn.sql;
