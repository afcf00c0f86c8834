// A day before the common era, typed with its era in the shown pattern or as ISO 8601's year with a minus,
// into a DATE or DATETIME cell or a filter of MariaDB, which keeps no dates before year 1: refused before the
// database is asked, with the reason and the column, on every road (the cell's own line, the popup editor,
// the record editor, the quick filter). A session that is not strict would store the same day of the common
// era, or a zero date, with no more than a warning; a strict one is refused alike. The edit stays open with
// the typed text, and the database's own client reads the row unchanged. PostgreSQL keeps such days
// (ResultsetDateRoadsTest).
#include "TypedRoads.h"

#include "resultset/FilterAndSort.h"
#include "status/StatusManager.h"

#include <functional>

namespace
{
const QString table = QStringLiteral("era_days");
const QString reason =
    QStringLiteral("is a date before the common era, and this database keeps no dates before "
                   "year 1.");
const QString storedRow = QStringLiteral("2024-03-01|2024-03-01 10:20:30.000000");

struct Typed {
    QString column;
    QString text;
};

const Typed typedDays[] = {{"d", "15-03-0044 BC"},
                           {"ts", "15-03-0044 12:00:00.0 BC"},
                           {"d", "-0044-03-15"},
                           {"ts", "-0044-03-15 12:00:00"}};

const QString sqlModes[] = {QStringLiteral("''"), QStringLiteral("'STRICT_ALL_TABLES'")};

class ResultsetDaysBeforeCommonEraTest : public TypedRoadsTest
{
public:
    void showDays(const QString &sqlMode, int connectionFlags = 1)
    {
        ASSERT_NO_FATAL_FAILURE(
            showTable(table,
                      {"SET SESSION sql_mode = " + sqlMode,
                       "CREATE TABLE " + table + " (id INT PRIMARY KEY, d DATE, ts DATETIME(6))",
                       "INSERT INTO " + table +
                           " VALUES (1, '2024-03-01', '2024-03-01 10:20:30'), (2, '2024-03-02', NULL)"},
                      connectionFlags));
    }

    QString stored() const
    {
        return readWithDatabaseClient(target_, "SELECT d, ts FROM " + table + " WHERE id = 1");
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, ResultsetDaysBeforeCommonEraTest, ::testing::Values("MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });
} // namespace

TEST_P(ResultsetDaysBeforeCommonEraTest, ATypedDayBeforeYearOneIsRefusedOnEveryEditorRoad)
{
    using Road = std::function<void(ResultsetDaysBeforeCommonEraTest &, const Typed &)>;
    const std::pair<const char *, Road> roads[] = {
        {"cell line",
         [](ResultsetDaysBeforeCommonEraTest &test, const Typed &typed) {
             ASSERT_NO_FATAL_FAILURE(test.editInLine(0, typed.column, typed.text, false));
         }},
        {"popup",
         [](ResultsetDaysBeforeCommonEraTest &test, const Typed &typed) {
             ASSERT_NO_FATAL_FAILURE(test.editInPopup(0, typed.column, typed.text));
         }},
        {"record editor",
         [](ResultsetDaysBeforeCommonEraTest &test, const Typed &typed) {
             ASSERT_NO_FATAL_FAILURE(
                 test.editInRecordEditor(0, QMap<QString, QString>{{typed.column, typed.text}}));
         }},
    };
    // Auto-commit, and manual commit, where a value written would wait unseen in the session's transaction:
    // there the transaction must hold no change of the row.
    for (const int connectionFlags : {1, 0}) {
        for (const QString &sqlMode : sqlModes) {
            for (const auto &[road, typeIn] : roads) {
                for (const Typed &typed : typedDays) {
                    SCOPED_TRACE(QString("%1, sql_mode %2, %3, %4 into %5")
                                     .arg(connectionFlags ? "auto-commit" : "manual commit", sqlMode, road,
                                          typed.text, typed.column)
                                     .toStdString());
                    ASSERT_NO_FATAL_FAILURE(showDays(sqlMode, connectionFlags));
                    ASSERT_NO_FATAL_FAILURE(typeIn(*this, typed));
                    leave(0);
                    ASSERT_TRUE(fixture_->waitForIdle());
                    ASSERT_TRUE(grid_.hasRefusedEdit()) << "the row was written: " << stored().toStdString();
                    const std::optional<RefusedEdit> &refused =
                        fixture_->controller->rowEdits().refusedEdit();
                    ASSERT_TRUE(refused);
                    EXPECT_EQ(refused->row, 1);
                    EXPECT_EQ(refused->columnName, typed.column);
                    EXPECT_TRUE(refused->message.contains(typed.column + ": \u201c" + typed.text + "\u201d " +
                                                          reason))
                        << refused->message.toStdString();
                    EXPECT_EQ(shown(0, typed.column), typed.text) << "the typed text stays to be corrected";
                    EXPECT_EQ(stored().toStdString(), storedRow.toStdString());
                    EXPECT_FALSE(fixture_->root.dirty())
                        << "nothing was written in the session's transaction";
                    QTest::keyClick(grid_.tableView(), Qt::Key_Escape);
                    EXPECT_FALSE(grid_.hasRefusedEdit());
                }
            }
        }
    }
    fixture_->root.execute("DROP TABLE " + table);
}

TEST_P(ResultsetDaysBeforeCommonEraTest, ADayBeforeYearOneAsAFilterValueIsRefusedWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(showDays(sqlModes[0]));
    ResultsetController &model = *fixture_->controller;
    for (const Typed &typed : typedDays) {
        for (const char *op : {"=", "<"}) {
            SCOPED_TRACE(QString("%1 %2 %3").arg(typed.column, op, typed.text).toStdString());
            model.filterAndSort().updateQuickFilterWithColumns({typed.column}, {op}, {typed.text});
            ASSERT_TRUE(fixture_->waitForIdle());
            EXPECT_FALSE(model.filterAndSort().quickFilterValid());
            EXPECT_TRUE(fixture_->status->connectionStatusText().contains(reason))
                << fixture_->status->connectionStatusText().toStdString();
        }
    }
    // A date still being typed is incomplete, not a day before year 1.
    model.filterAndSort().updateQuickFilterWithColumns({"d"}, {"="}, {"-0044-03"});
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(fixture_->status->connectionStatusText(), "QuickFilter is invalid");
    // A day of the common era still filters.
    model.filterAndSort().updateQuickFilterWithColumns({"d"}, {"="}, {"01-03-2024"});
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_TRUE(model.filterAndSort().quickFilterValid()) << fixture_->alerts().join('\n').toStdString();
    EXPECT_EQ(grid_.tableModel()->rowCount(), 1);
    fixture_->root.execute("DROP TABLE " + table);
}
