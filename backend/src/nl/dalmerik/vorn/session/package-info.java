/**
 * One open database connection and its rules ({@code Session}): connecting ({@code ConnectAttempt}), the
 * lock each action runs under and the kinds of work it runs, the user's and the program's transactions,
 * the schema in effect, the connection's metadata that the editor and the browser read
 * ({@code VornConnectionMetaData}, which the native side reaches through the root) and the server's
 * answers about the session. It asks the dialect and shows its activity and finishes its open result
 * through hooks ({@code Activity}, {@code OpenResult}). Depends on {@code dialect} and the packages below it.
 */
package nl.dalmerik.vorn.session;
