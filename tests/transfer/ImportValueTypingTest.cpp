// How an import reads the values of a file into typed columns, on every database: numbers keep their
// value whatever their length, a date or time column never takes a text the database would have to
// guess at, and a file of one column of timestamps is one column.
#include "ImportTableFixture.h"

using namespace ExportTestSupport;

namespace
{

class ImportValueTypingTest : public ImportTableFixture
{
protected:
    QString table() const override { return "vtt_rows"; }
    QString columns() const override
    {
        const QString stamp = isMySQL() ? "DATETIME(6)" : "TIMESTAMP";
        return "id INTEGER PRIMARY KEY, amount NUMERIC(65,10), day DATE, stamp " + stamp;
    }
};

VORN_FOR_EVERY_DATABASE(ImportValueTypingTest);

TEST_P(ImportValueTypingTest, LongNumbersAndSmallFractionsKeepTheirValue)
{
    // A value longer than a preview cell shows sits among small fractions.
    const QByteArray longNumber = "123456789012345678901234567890123456789012345678901234.5";
    importFile(writeFile("id,amount\n1,0.1\n2," + longNumber + "\n3,2.25\n4,0.100\n"));
    // Detected on the whole values: the long one is a number too.
    EXPECT_EQ(controller_->importOptions().import_columns[1]->input_column_type, "N");
    EXPECT_EQ(controller_->rowsImported(), 4) << controller_->importResultErrorLog().toStdString();
    const QString amount = isPostgres() ? "amount::text" : isMySQL() ? "CAST(amount AS CHAR)" : "amount";
    const QStringList amounts = rowsOf(*root_, "SELECT " + amount + " FROM vtt_rows ORDER BY id");
    ASSERT_EQ(amounts.size(), 4);
    EXPECT_DOUBLE_EQ(amounts[0].toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(amounts[2].toDouble(), 2.25);
    EXPECT_DOUBLE_EQ(amounts[3].toDouble(), 0.1);
    if (GetParam() != "SQLite") {
        EXPECT_TRUE(amounts[1].startsWith(longNumber)) << amounts[1].toStdString();
    }
}

TEST_P(ImportValueTypingTest, ADayAndMonthInEitherOrderIsRefusedNamingRowAndValue)
{
    // The column mixes forms, so no date format fits it: its texts go to the date column as they are.
    importFile(writeFile("id,day\n1,2024-03-05\n2,01-03-2024\n3,2024-12-31 00:00:00\n"));
    EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
    EXPECT_EQ(controller_->rowsNotImported(), 1);
    const QString log = controller_->importResultErrorLog();
    EXPECT_TRUE(log.contains("01-03-2024")) << log.toStdString();
    EXPECT_TRUE(log.contains("(2, ")) << log.toStdString();
    EXPECT_TRUE(log.contains("read without guessing")) << log.toStdString();
    EXPECT_EQ(rowsOf(*root_, "SELECT id, day FROM vtt_rows ORDER BY id").size(), 2);
    EXPECT_EQ(rowsOf(*root_, "SELECT id FROM vtt_rows WHERE day IS NULL OR id = 2"), QStringList());
}

TEST_P(ImportValueTypingTest, OneColumnOfTimestampsIsOneColumn)
{
    controller_->setSelectedFilePath(writeFile("2024-03-01 10:20:30.123\n"
                                               "2024-03-02 11:21:31.456\n"
                                               "2024-03-03 12:22:32.789\n"
                                               "2024-03-04 13:23:33.012\n"));
    controller_->setSelectedTable(QString(), "vtt_rows");
    ASSERT_WAIT_FOR(controller_->hadInitialPreview());
    const ImportOptions &options = controller_->importOptions();
    EXPECT_FALSE(options.fixed_width);
    ASSERT_EQ(options.import_columns.size(), 1);
    EXPECT_EQ(options.import_columns[0]->input_column_type, "D");
    EXPECT_EQ(controller_->dataRowPreview(0).value(options.import_columns[0]->column_name),
              "2024-03-01 10:20:30.123");
}

} // namespace
