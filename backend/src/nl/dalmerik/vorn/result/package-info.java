/**
 * A statement's result read from its cursor: the portions read under the session's lock, never past the
 * row limit, and the next one read ahead on a thread of its own ({@code ResultCursor}), and the rows read
 * and not yet taken by the native side, with the identity of each row while they can be edited
 * ({@code ResultRows}). The bridge's {@code VornResultset} owns both, and the cursor finds its result again
 * as the session's open result ({@code session.OpenResult}). Depends on {@code session}, {@code rows} and
 * the packages below them.
 */
package nl.dalmerik.vorn.result;
