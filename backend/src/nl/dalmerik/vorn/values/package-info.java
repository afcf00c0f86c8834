/**
 * A value as the driver hands it over: the kind of values a column holds, a result column's description
 * and declared type, the readers that turn a driver's value into what a cell holds (text, wrapped
 * characters and bytes), unpaired surrogates, and rows streamed as text. A column's types come from the
 * dialect through {@code ColumnTypes}. Depends on {@code moment}.
 */
package nl.dalmerik.vorn.values;
