package nl.dalmerik.vorn.session;

/**
 * What a statement did: the rows its first part counted (-1 when it reports none) and the result its rows
 * are read by, or null when it produced none.
 */
public record StatementOutcome<R extends OpenResult>(int count, R rows) {}
