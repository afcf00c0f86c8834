/**
 * A result's rows as the grid and the editor take them: rows read in portions and packed as encoded
 * text ({@code EncodedRows}), cells kept exactly as the database wrote them to find a row again, values
 * read by the dialect's rules, and a value the user typed, bound as its column's type
 * ({@code EditedValue}). Depends on {@code dialect}, {@code values}, {@code identity} and {@code moment}.
 */
package nl.dalmerik.vorn.rows;
