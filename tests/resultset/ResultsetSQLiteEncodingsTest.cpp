// A SQLite file keeps its text in the encoding it was made with: UTF-8, or UTF-16 in either byte order
// (what a program opening its file with sqlite3_open16 makes). Its text shows as it is on every road that
// reads it (the browser's table, a statement's result), whatever the encoding, committing each statement
// or not, and an edit of one cell leaves the others' text as it was. The file is made, and what it holds
// read, with the sqlite3 client.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "resultset/ResultsetController.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace
{
const QString table = QString::fromUtf8("tæble ✓");
const QString quotedTable = "\"" + table + "\"";

// Each row's text and date column as the file holds them; NULL as an empty QString with `null` set.
const struct {
    const char *text;
    bool null;
    const char *date;
} rows[] = {
    {"héllo ✓", false, "2024-01-02 10:11:12"},
    {"Zoë ☃ 漢字 𝄞", false, "2024-01-02"},
    {"007", false, "someday"},
    {"", false, "2024-01-02 10:11:12"},
    {"", true, "2024-01-02 10:11:12"},
};

class ResultsetSQLiteEncodingsTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        const QString path = folder_.filePath("made-elsewhere.db");
        QString script = "PRAGMA encoding = '" + GetParam() + "'; CREATE TABLE " + quotedTable +
                         " (id INTEGER PRIMARY KEY, t TEXT, d TIMESTAMP);";
        for (int i = 0; i < int(std::size(rows)); ++i)
            script += QString(" INSERT INTO %1 VALUES (%2, %3, '%4');")
                          .arg(quotedTable)
                          .arg(i + 1)
                          .arg(rows[i].null ? "NULL" : "'" + QString::fromUtf8(rows[i].text) + "'",
                               QString::fromUtf8(rows[i].date));
        QProcess client;
        client.start("sqlite3", {path, script});
        if (!client.waitForFinished(60000) || client.exitCode() != 0)
            GTEST_SKIP() << "sqlite3 is needed to make the file";
        target_ = sqliteTarget(folder_, "made-elsewhere.db");
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 1, "dd-MM-yyyy HH:mm:ss.S");
        ASSERT_EQ(readWithDatabaseClient(target_, "PRAGMA encoding"), GetParam());
    }

    // Every row's cells as the grid shows them (its rows count from 1), NULL as no value.
    void expectShownRows(const char *road)
    {
        SCOPED_TRACE(road);
        ResultsetController *model = fixture_->controller.get();
        const QString shownDates[] = {"02-01-2024 10:11:12.0", "02-01-2024", "someday",
                                      "02-01-2024 10:11:12.0", "02-01-2024 10:11:12.0"};
        ASSERT_EQ(model->numberOfRowsInResultset(), qint64(std::size(rows)));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            const QVariant text = model->objectValueForColumn("t", i + 1);
            EXPECT_EQ(text.isNull(), rows[i].null) << "row " << i + 1;
            if (!rows[i].null) {
                EXPECT_EQ(text.toString(), QString::fromUtf8(rows[i].text)) << "row " << i + 1;
            }
            EXPECT_EQ(model->objectValueForColumn("d", i + 1).toString(), shownDates[i]) << "row " << i + 1;
        }
    }

    QTemporaryDir folder_;
    DatabaseTarget target_;
    std::unique_ptr<ResultsetFixture> fixture_;
};
} // namespace

TEST_P(ResultsetSQLiteEncodingsTest, TextShowsAsStoredOnEveryRoadAndAnEditKeepsTheRest)
{
    ASSERT_TRUE(fixture_->show("SELECT id, t, d FROM " + quotedTable + " ORDER BY id"));
    expectShownRows("a statement");
    ASSERT_TRUE(fixture_->showTable(table));
    expectShownRows("the browser's table");

    ResultsetController *model = fixture_->controller.get();
    ASSERT_TRUE(model->rowEdits().shouldEditColumn("t", 1));
    model->rowEdits().setValueOfColumn("t", 1, QString::fromUtf8("ändert ✓"));
    ASSERT_TRUE(model->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    EXPECT_EQ(readWithDatabaseClient(target_, "SELECT t, d FROM " + quotedTable + " WHERE id = 1"),
              QString::fromUtf8("ändert ✓|2024-01-02 10:11:12"));
    EXPECT_EQ(readWithDatabaseClient(target_, "SELECT t FROM " + quotedTable + " WHERE id = 2"),
              QString::fromUtf8(rows[1].text));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ResultsetSQLiteEncodingsTest,
                         ::testing::Values(QString("UTF-8"), QString("UTF-16le"), QString("UTF-16be")),
                         [](const auto &info) {
                             QString name = info.param;
                             return name.remove('-').toStdString();
                         });

// In manual commit the first text read asks the file's encoding inside the user's open transaction: the
// question neither ends it nor keeps its work, so the user's uncommitted change shows and rolls back.
TEST_P(ResultsetSQLiteEncodingsTest, TheFirstReadInManualCommitLeavesTheUsersTransactionOpen)
{
    fixture_.reset();
    fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 0, "dd-MM-yyyy HH:mm:ss.S");
    const QString changed = QString::fromUtf8("ändert ✓\r\nzeile 2");
    ASSERT_TRUE(fixture_->root.run("UPDATE " + quotedTable + " SET t = '" + changed + "' WHERE id = 1"));
    ASSERT_TRUE(fixture_->show("SELECT id, t, d FROM " + quotedTable + " ORDER BY id"));
    EXPECT_EQ(fixture_->controller->objectValueForColumn("t", 1).toString(), changed);
    ASSERT_TRUE(fixture_->root.run("ROLLBACK"));
    ASSERT_TRUE(fixture_->show("SELECT id, t, d FROM " + quotedTable + " ORDER BY id"));
    expectShownRows("after the rollback");
    EXPECT_EQ(readWithDatabaseClient(target_, "SELECT t FROM " + quotedTable + " WHERE id = 1"),
              QString::fromUtf8(rows[0].text));
}
