// Values of every SQLite storage class in tables opened from the browser, whose rows are read whole with the
// identities they are edited by: keys of every class in a column without a type and in one declared DATE,
// beside values of every class in columns of every affinity. Each row's edit lands in that row's own record,
// also where rows show alike, and a cell the database's own client changed between the read and the edit
// refuses the edit. What was written is read back with sqlite3 itself.
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace
{
const QString changedByOthers = "The row was changed by someone else since it was read. "
                                "Refresh to see the current values.";

// The rows, in the order o: a key of every class (7, '7', '007', 7.5 and X'07' are five keys), and values
// that look like numbers, the ends of a long, doubles, blobs, NULL beside empty text, text not ASCII, and
// dates as stored in several forms.
const char *const valuesTable =
    "CREATE TABLE sw_values (k PRIMARY KEY, o INTEGER, n INTEGER, t TEXT, r REAL, u, d DATE, s DATETIME, "
    "e TEXT);"
    "INSERT INTO sw_values VALUES ('007', 1, 'abc', '007', 0.1, '007', '2024-01-01', '2026-01-02 10:00:00', "
    "'x');"
    "INSERT INTO sw_values VALUES (7, 2, 7, '7', 1e308, 7, 20240101, '2026-01-02 10:00:00.5', 'x');"
    "INSERT INTO sw_values VALUES ('7', 3, -9223372036854775808, '', -0.0, NULL, CAST('2024-01-01' AS BLOB), "
    "'2024-02-29T13:45:00', 'x');"
    "INSERT INTO sw_values VALUES (7.5, 4, 9223372036854775807, 'Zoë ☃ 漢字 𝄞', 1.5, X'00FF', 'not a date', "
    "NULL, 'x');"
    "INSERT INTO sw_values VALUES (X'07', 5, 2147483648, NULL, 4.9e-324, 'Zoë', 1.5, '24:00', 'x');"
    "INSERT INTO sw_values VALUES (-9223372036854775808, 6, NULL, ' 7', NULL, 1e308, '2024-01-01 00:00:00', "
    "20240101, 'x');"
    "INSERT INTO sw_values VALUES ('Zoë ☃', 7, 0.5, 'line\nbreak', 2147483647, -0.0, '2024-01-01', "
    "'2024-01-01', 'x');";

// Dates as text, as a number, as a blob of the same text and as text that is none: the first and the third
// show alike.
const char *const datesTable = "CREATE TABLE sw_dates (k DATE PRIMARY KEY, o INTEGER, e TEXT);"
                               "INSERT INTO sw_dates VALUES ('2024-01-01', 1, 'x');"
                               "INSERT INTO sw_dates VALUES (20240101, 2, 'x');"
                               "INSERT INTO sw_dates VALUES (CAST('2024-01-01' AS BLOB), 3, 'x');"
                               "INSERT INTO sw_dates VALUES ('2024-01-01 00:00:00', 4, 'x');"
                               "INSERT INTO sw_dates VALUES ('not a date', 5, 'x');"
                               "INSERT INTO sw_dates VALUES (1.5, 6, 'x');";

class BackendSQLiteEditedValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startedBackend();
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(sqlite3(QString(valuesTable) + datesTable).has_value());
        // Shown to the minute: a change of seconds is one the user did not see.
        root_ = std::make_unique<TestRootClient>(2000, "dd-MM-yyyy HH:mm");
        ASSERT_TRUE(root_->connect(sqliteTarget(folder_, "values.db"), 10, 1))
            << root_->lastErrorMessage().toStdString();
        browser_ = root_->browser();
        ASSERT_TRUE(browser_);
    }

    // The database's own shell on the file; its output, or nothing when it failed.
    std::optional<QString> sqlite3(const QString &sql) const
    {
        QProcess shell;
        shell.start("sqlite3", {folder_.filePath("values.db"), sql});
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0) {
            ADD_FAILURE() << shell.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    }

    ::testing::AssertionResult load(const QString &table)
    {
        browser_->selectElement(browser_->selectedSchema(), "TABLE", table);
        if (!root_->lastActionSuccessful())
            return ::testing::AssertionFailure() << root_->lastErrorMessage().toStdString();
        rows_ = root_->resultset();
        if (!rows_ || rows_->rowCount() == 0)
            return ::testing::AssertionFailure() << "no rows";
        return ::testing::AssertionSuccess();
    }

    // The grid's row whose o is shown as given; 0 when none is.
    int rowOf(int o) const { return rowShowing(*rows_, "o", QString::number(o)); }

    // Starts editing the row, sets the column and writes the row; the root's outcome.
    ::testing::AssertionResult write(int row, const QString &column, const QString &value) const
    {
        return writeCell(*rows_, *root_, row, column, value);
    }

    QTemporaryDir folder_;
    std::unique_ptr<TestRootClient> root_;
    std::shared_ptr<VornBrowserClient> browser_;
    VornResultsetPtr rows_;
};

TEST_F(BackendSQLiteEditedValuesTest, EachRowsEditLandsInItsOwnRecordWhateverItsValuesClasses)
{
    const struct {
        const char *table;
        int rows;
    } tables[] = {{"sw_values", 7}, {"sw_dates", 6}};
    const QString everyOtherValue =
        "SELECT group_concat(quote(k) || quote(n) || quote(t) || quote(r) || quote(u) "
        "|| quote(d) || quote(s), ';') FROM (SELECT * FROM sw_values ORDER BY o)";
    const std::optional<QString> before = sqlite3(everyOtherValue);
    for (const auto &table : tables) {
        SCOPED_TRACE(table.table);
        ASSERT_TRUE(load(table.table));
        ASSERT_EQ(rows_->rowCount(), table.rows);
        QStringList expected;
        for (int o = 1; o <= table.rows; ++o) {
            const QString edited = QString("é %1 ✓").arg(o);
            EXPECT_TRUE(write(rowOf(o), "e", edited)) << o;
            expected << QString("%1|%2").arg(o).arg(edited);
        }
        EXPECT_EQ(sqlite3(QString("SELECT o, e FROM %1 ORDER BY o").arg(table.table)), expected.join("\n"));
    }
    // The edits wrote nothing else.
    EXPECT_EQ(sqlite3(everyOtherValue), before);
}

TEST_F(BackendSQLiteEditedValuesTest, ACellChangedByTheDatabasesClientRefusesTheEdit)
{
    const struct {
        int o;
        const char *column;
        const char *theirs; // the client's change, to a value the row did not hold when it was read
        const char *stored; // what the column then holds, of its class
        const char *mine;
    } cases[] = {
        {1, "n", "'abd'", "'abd'", "8"},
        {1, "t", "7", "'7'", "mine"}, // '007' read, a text that shows otherwise
        {1, "u", "7", "7", "mine"},
        {1, "r", "0.1000000000000001", "0.1000000000000001", "2.5"},
        {1, "s", "'2026-01-02 10:00:30'", "'2026-01-02 10:00:30'", "03-01-2026 11:00"},
        {1, "d", "'2024-01-02'", "'2024-01-02'", "03-01-2026 11:00"},
        {4, "t", "'Zoë ☃ 漢字'", "'Zoë ☃ 漢字'", "mine"},
        {2, "n", "8", "8", "9"}, // key 7, beside the row of key '7'
        {3, "r", "1.0", "1.0", "2.5"},
        {3, "d", "'2024-01-02'", "'2024-01-02'", "03-01-2026 11:00"}, // a blob read, another date's text now
        {6, "n", "''", "''", "8"},                                    // NULL read, empty text now
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("o = %1, %2 = %3").arg(c.o).arg(c.column, c.theirs).toStdString());
        ASSERT_TRUE(sqlite3(QString("DROP TABLE sw_values; DROP TABLE sw_dates;") + valuesTable + datesTable)
                        .has_value());
        ASSERT_TRUE(load("sw_values"));
        const int row = rowOf(c.o);
        ASSERT_TRUE(
            sqlite3(QString("UPDATE sw_values SET %1 = %2 WHERE o = %3").arg(c.column, c.theirs).arg(c.o))
                .has_value());

        EXPECT_FALSE(write(row, c.column, c.mine)) << "the client's change was overwritten";
        EXPECT_EQ(root_->lastErrorMessage(), changedByOthers);
        EXPECT_EQ(sqlite3(QString("SELECT %1 IS %2 AND typeof(%1) = typeof(%2) FROM sw_values WHERE o = %3")
                              .arg(c.column, c.stored)
                              .arg(c.o)),
                  "1");
        // The rows beside it, read at the same time, still take the edit.
        rows_->cancel();
        const int other = c.o == 3 ? 2 : 3;
        EXPECT_TRUE(write(rowOf(other), c.column, c.mine)) << other;
    }
}
} // namespace
