// SQLite keeps dates as whatever text it was given. Columns declared DATE, DATETIME and TIMESTAMP show
// the text that reads as a date in the user's pattern and any other text as it is; a date typed into one
// is written in the shape of the text the cell held, and any other text as it is typed; a value the user
// did not change is never rewritten.
// What the file holds is read with the sqlite3 command-line client.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "resultset/ResultsetController.h"

#include <gtest/gtest.h>

namespace
{
const QString table = QStringLiteral("moments");

class ResultsetSQLiteDatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target_ = sqliteTarget(folder_);
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 1, "dd-MM-yyyy HH:mm:ss.S");
        ASSERT_TRUE(
            fixture_->root.run("CREATE TABLE " + table +
                               " (id INTEGER PRIMARY KEY, d DATE, dt DATETIME, ts TIMESTAMP(3), t TEXT)"));
        ASSERT_TRUE(fixture_->root.run("INSERT INTO " + table +
                                       " VALUES (1, '2024-01-02', '2024-01-02 10:11:12', "
                                       "'2024-01-02 10:11:12.123', '2024-01-02 10:11:12')"));
        ASSERT_TRUE(
            fixture_->root.run("INSERT INTO " + table +
                               " VALUES (2, 'someday', '2024-01-02T10:11:12', '2024-01-02 10:11', NULL)"));
        ASSERT_TRUE(fixture_->showTable(table));
        model_ = fixture_->controller.get();
    }

    QString shown(const QString &column, int row) const
    {
        return model_->objectValueForColumn(column, row).toString();
    }

    // The row as the file holds it, its columns' text joined by "|".
    QString stored(int id) const
    {
        return readWithDatabaseClient(
            target_, QString("SELECT d, dt, ts, t FROM %1 WHERE id = %2").arg(table).arg(id));
    }

    ::testing::AssertionResult write(int row, const QString &column, const QString &typed)
    {
        if (!model_->rowEdits().shouldEditColumn(column, row))
            return ::testing::AssertionFailure() << "the cell cannot be edited";
        model_->rowEdits().setValueOfColumn(column, row, typed);
        if (!model_->shouldEndEdit())
            return ::testing::AssertionFailure() << fixture_->alerts().join('\n').toStdString();
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir folder_;
    DatabaseTarget target_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetController *model_ = nullptr;
};
} // namespace

TEST_F(ResultsetSQLiteDatesTest, DateTextIsShownInThePatternAndOtherTextAsItIs)
{
    const struct {
        int row;
        const char *column;
        const char *shown;
    } cells[] = {
        {1, "d", "02-01-2024"},
        {1, "dt", "02-01-2024 10:11:12.0"},
        {1, "ts", "02-01-2024 10:11:12.123"},
        {1, "t", "2024-01-02 10:11:12"}, // a text column keeps its text
        {2, "d", "someday"},
        {2, "dt", "02-01-2024 10:11:12.0"},
        {2, "ts", "02-01-2024 10:11:00.0"},
    };
    for (const auto &c : cells)
        EXPECT_EQ(shown(c.column, c.row), c.shown) << c.column << " of row " << c.row;
}

// Each typed value is written alone; the row's other cells keep their text byte for byte.
TEST_F(ResultsetSQLiteDatesTest, ATypedDateKeepsTheShapeOfTheTextTheCellHeld)
{
    const struct {
        int row;
        const char *column;
        const char *typed;
        const char *stored;
    } edits[] = {
        // A date alone stays a date alone; a time typed into it is kept.
        {1, "d", "05-01-2024", "2024-01-05|2024-01-02 10:11:12|2024-01-02 10:11:12.123|2024-01-02 10:11:12"},
        {1, "d", "06-01-2024 08:30:00.0",
         "2024-01-06 08:30:00|2024-01-02 10:11:12|2024-01-02 10:11:12.123|"
         "2024-01-02 10:11:12"},
        {1, "dt", "05-01-2024 08:00:00.0",
         "2024-01-06 08:30:00|2024-01-05 08:00:00|2024-01-02 10:11:12.123|"
         "2024-01-02 10:11:12"},
        // Three fraction digits stay three.
        {1, "ts", "05-01-2024 08:00:00.5",
         "2024-01-06 08:30:00|2024-01-05 08:00:00|2024-01-05 08:00:00.500|"
         "2024-01-02 10:11:12"},
        // The ISO 8601 'T', and minutes without seconds, stay.
        {2, "dt", "05-01-2024 09:30:00.0", "someday|2024-01-05T09:30:00|2024-01-02 10:11|"},
        {2, "ts", "05-01-2024 09:45:00.0", "someday|2024-01-05T09:30:00|2024-01-05 09:45|"},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(QString("%1 of row %2 typed as %3").arg(e.column).arg(e.row).arg(e.typed).toStdString());
        ASSERT_TRUE(write(e.row, e.column, e.typed));
        EXPECT_EQ(stored(e.row), e.stored);
    }
    // Text that reads as no date is kept as typed, as SQLite keeps any text a date column is given.
    EXPECT_TRUE(write(2, "d", "later"));
    EXPECT_EQ(stored(2), "later|2024-01-05T09:30:00|2024-01-05 09:45|");
}

TEST_F(ResultsetSQLiteDatesTest, AnEditOfAnotherCellLeavesTheDatesAsTheyWere)
{
    ASSERT_TRUE(write(1, "t", "changed"));
    ASSERT_TRUE(write(2, "t", "changed"));
    EXPECT_EQ(stored(1), "2024-01-02|2024-01-02 10:11:12|2024-01-02 10:11:12.123|changed");
    EXPECT_EQ(stored(2), "someday|2024-01-02T10:11:12|2024-01-02 10:11|changed");
}

// A new row has no text to follow: a DATE column gets a day, the others a day and a time to the second.
TEST_F(ResultsetSQLiteDatesTest, ANewRowsDatesHaveTheCommonShape)
{
    ASSERT_EQ(model_->rowEdits().addRecordAtRow(1), 1);
    model_->rowEdits().setValueOfColumn("id", 1, "3");
    model_->rowEdits().setValueOfColumn("d", 1, "07-01-2024");
    model_->rowEdits().setValueOfColumn("dt", 1, "07-01-2024 11:00:00.0");
    model_->rowEdits().setValueOfColumn("ts", 1, "07-01-2024 11:00:00.25");
    ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    EXPECT_EQ(stored(3), "2024-01-07|2024-01-07 11:00:00|2024-01-07 11:00:00.25|");
}
