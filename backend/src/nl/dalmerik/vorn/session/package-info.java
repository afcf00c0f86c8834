/**
 * One open database connection and its rules ({@code Session}): connecting ({@code ConnectAttempt}), the
 * kinds of work it runs ({@code StatementRun} with its {@code StatementRunner} for a statement,
 * {@code TransactionCommand} for Commit and Rollback, {@code ProgramChanges} for the program's own changes,
 * {@code BatchWrite} for an import's batch, {@code OwnTransaction} for an import's transaction,
 * {@code RunningStatement} for the statement a cancel stops), and the parts below them, which know nothing of
 * the session: the lock that lends the connection ({@code ConnectionLock}), the user's and the program's
 * transactions, the result still open, the schemas, how its literals read a backslash
 * ({@code LiteralEscaping}), the connection's metadata that the editor and the browser read
 * ({@code VornConnectionMetaData}, which the native side reaches through the root) and the server's answers
 * about the session. It asks the dialect; it shows its activity, and makes and finishes the
 * result of a statement's rows, through hooks its callers fill in ({@code Activity}, {@code ResultOpener},
 * {@code OpenResult}). Depends on {@code dialect} and the packages below it.
 */
package nl.dalmerik.vorn.session;
