// What a run of statements says about a statement that ran: messages, timing, stops.
#include "editor/StatementRunMessages.h"

#include <gtest/gtest.h>

// Row-counting types (INSERT, DELETE, UPDATE) give a "No rows" text for 0, "row" for 1 and "rows"
// above that, and fall back to the generic text for a negative count such as -1 or -2. Other
// listed types name themselves whatever the count, so TRUNCATE with 5 still says "TRUNCATE
// statement executed successfully". GRANT and the empty type get the generic text.
TEST(StatementRunMessages, MessagePerStatementTypeAndRowCount)
{
    const struct {
        QString type;
        qint32 count;
        QString message;
    } cases[] = {
        {"INSERT", 0, "No rows inserted"},
        {"INSERT", 1, "Successfully inserted 1 row"},
        {"INSERT", 12, "Successfully inserted 12 rows"},
        {"INSERT", -1, "SQL statement executed successfully"},
        {"DELETE", 0, "No rows deleted"},
        {"DELETE", 1, "Successfully deleted 1 row"},
        {"DELETE", 3, "Successfully deleted 3 rows"},
        {"DELETE", -1, "SQL statement executed successfully"},
        {"UPDATE", 0, "No rows updated"},
        {"UPDATE", 1, "Successfully updated 1 row"},
        {"UPDATE", 2000, "Successfully updated 2000 rows"},
        {"UPDATE", -2, "SQL statement executed successfully"},
        {"DROP", -1, "DROP statement executed successfully"},
        {"CREATE", 0, "CREATE statement executed successfully"},
        {"TRUNCATE", 5, "TRUNCATE statement executed successfully"},
        {"ALTER", -1, "ALTER statement executed successfully"},
        {"COMMIT", 0, "COMMIT statement executed successfully"},
        {"ROLLBACK", 0, "ROLLBACK statement executed successfully"},
        {"GRANT", 0, "SQL statement executed successfully"},
        {"", -1, "SQL statement executed successfully"},
    };
    for (const auto &c : cases) {
        // The loop has no case names of its own, so the trace labels a failure with its type and
        // count, such as "UPDATE -2".
        SCOPED_TRACE((c.type + " " + QString::number(c.count)).toStdString());
        EXPECT_EQ(StatementRunMessages::messageForStatement(c.type, c.count), c.message);
    }
}

// The value is cut rather than rounded, and two decimals are always shown: 72.339 gives 72.33, not
// 72.34, and 100 gives 100.00.
TEST(StatementRunMessages, TimingIsCutToHundredths)
{
    const std::pair<double, QString> cases[] = {
        {0.009, "0.00 seconds"},   {0.042, "0.04 seconds"}, {1.5, "1.50 seconds"},
        {72.339, "72.33 seconds"}, {100, "100.00 seconds"}, {0, "0.00 seconds"},
    };
    // Streaming the seconds value shows which case failed.
    for (const auto &[seconds, timing] : cases)
        EXPECT_EQ(StatementRunMessages::timingText(seconds), timing) << seconds;
}

// A bare "CANCELLED" and an ORA-01013 cancel error both count as a stopped statement.
TEST(StatementRunMessages, StoppedStatementsOfEveryDatabaseAreRecognised)
{
    EXPECT_TRUE(StatementRunMessages::isStoppedStatementError("CANCELLED"));
    EXPECT_TRUE(StatementRunMessages::isStoppedStatementError(
        "ORA-01013: user requested cancel of current operation"));
    // The lower-case word "cancelled" inside an ordinary error message does not count, so the
    // check is not a case-insensitive search for the word.
    EXPECT_FALSE(
        StatementRunMessages::isStoppedStatementError("ERROR: relation \"cancelled\" does not exist"));
    EXPECT_FALSE(StatementRunMessages::isStoppedStatementError(""));
}
