package nl.dalmerik.vorn.session;

import java.sql.SQLException;
import java.sql.Statement;

/**
 * Makes the result of a statement that produced rows, as its caller reads and shows them; the statement run
 * asks for it under the session's lock and then has it read its first rows. On a failure here nothing of
 * the statement is taken: the statement run closes it.
 */
public interface ResultOpener<R extends OpenResult> {
    /** The result of the statement's rows; holdsTransaction: its cursor streams in a transaction of its own. */
    R open(Statement statement, boolean holdsTransaction) throws SQLException;
}
