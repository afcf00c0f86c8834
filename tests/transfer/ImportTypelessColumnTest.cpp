// A SQLite column declared without a type, or with one of BLOB affinity, takes each field of a file as the
// text it is, as sqlite3's own .import does: codes that look like numbers keep their leading zeros, and a
// quoted empty field into either column is the empty text. Both imports of one file are read back with
// sqlite3.
#include "DatabaseClientRows.h"
#include "ImportTableFixture.h"

#include <QProcess>

using namespace ExportTestSupport;

namespace
{

class ImportTypelessColumnTest : public ImportTableFixture
{
protected:
    QString table() const override { return "itc_rows"; }
    QString columns() const override { return "n INTEGER, a, b BLOB"; }

    // The rows' values with their storage classes, in the order they came.
    QString held(const QString &name) const
    {
        return DatabaseClient::rows(target_,
                                    "SELECT group_concat(typeof(a) || ':' || a || '/' || typeof(b) || "
                                    "':' || b, ' ') FROM (SELECT * FROM " +
                                        name + " ORDER BY rowid)")
            .value(0)
            .value(0);
    }
};

INSTANTIATE_TEST_SUITE_P(SQLite, ImportTypelessColumnTest, ::testing::Values("SQLite"),
                         [](const auto &info) { return info.param.toStdString(); });

TEST_P(ImportTypelessColumnTest, EachFieldIsTheTextItIsAsSqliteImportsIt)
{
    const QString path =
        writeFile("n,a,b\r\n1,007,007\r\n2,08123,\"\"\r\n3,x1,x1\r\n4,1.50,-0\r\n5,\"\",\"\"\r\n");
    ASSERT_NO_FATAL_FAILURE(importFile(path));
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    EXPECT_EQ(controller_->rowsImported(), 5);

    ASSERT_TRUE(run(*root_, "CREATE TABLE itc_by_sqlite (" + columns() + ")"));
    QProcess sqlite;
    sqlite.start("sqlite3", {target_.database, ".import --csv --skip 1 " + path + " itc_by_sqlite"});
    ASSERT_TRUE(sqlite.waitForFinished(60000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().constData();

    const QString bySqlite = held("itc_by_sqlite");
    EXPECT_EQ(bySqlite, "text:007/text:007 text:08123/text: text:x1/text:x1 text:1.50/text:-0 text:/text:");
    EXPECT_EQ(held(table()), bySqlite);
    run(*root_, "DROP TABLE itc_by_sqlite");
}

} // namespace
