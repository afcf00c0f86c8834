/**
 * What differs between database types: {@code Dialect}, one subclass per product (made by
 * {@code Dialects.forType}), and the hooks they hand out: info queries, assistant rules, stored code,
 * execution plans, object descriptions and the bulk-load writers and copies of imports and exports.
 * Depends on {@code errors}, {@code values}, {@code connection}, {@code catalog}, {@code plans},
 * {@code sql} and {@code moment}; the session and everything above it ask the dialect.
 */
package nl.dalmerik.vorn.dialect;
