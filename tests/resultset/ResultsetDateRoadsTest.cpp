// A date or timestamp the grid shows, typed back on any road (the cell's line, the popup editor, the record
// editor), copied with its row, or used as a filter value, is the same day the database holds: days before
// the Gregorian reform (the databases count them in the proleptic calendar), the first day of the common
// era, PostgreSQL's dates before it and its infinities. Compared by the database's own client.
#include "TypedRoads.h"

#include "resultset/FilterAndSort.h"

#include <functional>

namespace
{
// The table each test creates and drops at its end.
const QString table = QStringLiteral("date_roads");

// A row's tag, and the date and timestamp literals written into it.
struct Moment {
    QString tag;
    QString date;
    QString timestamp;
};

class ResultsetDateRoadsTest : public TypedRoadsTest
{
public:
    bool postgres() const { return GetParam() == "PostgreSQL"; }

    // v1 is the first day of the common era. v2 is the last day before the reform, v3 one of the
    // ten days it skipped, and v4 the first day after. PostgreSQL alone adds a date before the
    // common era and both infinities.
    std::vector<Moment> moments() const
    {
        std::vector<Moment> all{{"v1", "0001-01-01", "0001-01-01 00:00:01"},
                                {"v2", "1582-10-04", "1582-10-04 23:59:59.5"},
                                {"v3", "1582-10-10", "1582-10-10 12:00:00"},
                                {"v4", "1582-10-15", "1582-10-15 00:00:00.25"}};
        if (postgres()) {
            all.push_back({"v5", "0044-03-15 BC", "0044-03-15 12:00:00 BC"});
            all.push_back({"v6", "infinity", "infinity"});
            all.push_back({"v7", "-infinity", "-infinity"});
        }
        return all;
    }

    // Only PostgreSQL gets the zoned column tz.
    QStringList columns() const { return postgres() ? QStringList{"d", "ts", "tz"} : QStringList{"d", "ts"}; }

    // The table with a row of each moment; with an empty row to type into for each ("v1c" for "v1").
    void showMoments(bool withEmptyRows)
    {
        const QString type = GetParam();
        // Auto-numbered keys give ids in the order of insertion: the moments take 1 to the number
        // of moments, and any copies or empty rows come after.
        const QString key = type == "PostgreSQL" ? "id SERIAL PRIMARY KEY"
                            : type == "MySQL"    ? "id INT AUTO_INCREMENT PRIMARY KEY"
                                                 : "id INTEGER PRIMARY KEY";
        const QString moment = type == "PostgreSQL" ? "TIMESTAMP(6), tz TIMESTAMPTZ"
                               : type == "MySQL"    ? "DATETIME(6)"
                                                    : "DATETIME";
        QStringList statements{
            QString("CREATE TABLE %1 (%2, tag VARCHAR(10), d DATE, ts %3)").arg(table, key, moment)};
        for (const Moment &m : moments()) {
            QString values = QString("'%1', '%2', '%3'").arg(m.tag, m.date, m.timestamp);
            if (postgres()) {
                // The zone +00 goes before a trailing " BC" and at the end otherwise; for example,
                // "0044-03-15 12:00:00 BC" becomes "0044-03-15 12:00:00+00 BC". The infinities
                // carry no zone.
                QString zoned = m.timestamp;
                if (m.timestamp.endsWith(" BC"))
                    zoned.insert(zoned.size() - 3, "+00");
                else if (!m.timestamp.contains("infinity"))
                    zoned += "+00";
                values += ", '" + zoned + "'";
            }
            statements
                << QString("INSERT INTO %1 (tag, %2) VALUES (%3)").arg(table, columns().join(", "), values);
        }
        // The empty rows are inserted after all source rows, so their ids exceed the number of
        // moments and their tags sort next to their sources.
        if (withEmptyRows) {
            for (const Moment &m : moments())
                statements << QString("INSERT INTO %1 (tag) VALUES ('%2c')").arg(table, m.tag);
        }
        ASSERT_NO_FATAL_FAILURE(showTable(table, statements));
    }

    // The values of the rows, by the database's own client, in the order of their tags.
    QString held(const QString &rows) const
    {
        // Each backend's aggregate joins the rows' values with spaces, in tag order. SQLite has no
        // ORDER BY inside group_concat, so it orders in a subquery instead.
        const QString type = GetParam();
        QString sql;
        if (type == "PostgreSQL")
            sql = "SELECT string_agg(concat_ws('/', d, ts, tz), ' ' ORDER BY tag) FROM %1 WHERE %2";
        else if (type == "MySQL")
            sql = "SELECT group_concat(concat_ws('/', d, ts) ORDER BY tag SEPARATOR ' ') FROM %1 WHERE %2";
        else
            sql = "SELECT group_concat(d || '/' || ts, ' ') FROM (SELECT * FROM %1 WHERE %2 ORDER BY tag)";
        return readWithDatabaseClient(target_, sql.arg(table, rows));
    }

    // The rows first written hold what the rows written since hold.
    void expectCopiesHoldTheMoments()
    {
        // Since sources and copies both come out in tag order, "v1" pairs with "v1c" and the two
        // strings must be equal.
        const QString count = QString::number(moments().size());
        const QString sources = held("id <= " + count);
        EXPECT_FALSE(sources.isEmpty());
        EXPECT_EQ(held("id > " + count).toStdString(), sources.toStdString());
    }

    int rowTagged(const QString &tag) const
    {
        // Returns -1 when no row, or more than one row, shows the tag; callers assert against
        // that.
        const QList<int> rows = rowsShowing("tag", tag);
        return rows.size() == 1 ? rows.first() : -1;
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetDateRoadsTest);
} // namespace

TEST_P(ResultsetDateRoadsTest, AShownMomentTypedBackOrCopiedIsTheDayHeld)
{
    using Road = std::function<void(ResultsetDateRoadsTest &, const Moment &)>;
    // Turns a typing function over a source row and a target row into a road, looking the rows up
    // by their tags.
    const auto intoEmptyRow = [](auto type) {
        return [type](ResultsetDateRoadsTest &test, const Moment &m) {
            const int source = test.rowTagged(m.tag);
            const int target = test.rowTagged(m.tag + "c");
            ASSERT_GE(source, 0);
            ASSERT_GE(target, 0);
            type(test, source, target);
        };
    };
    // A copy of a row makes its own new row, so that road needs no empty rows.
    const struct {
        const char *name;
        bool withEmptyRows;
        Road road;
    } roads[] = {
        {"F2 (the cell's line)", true, intoEmptyRow([](ResultsetDateRoadsTest &test, int source, int target) {
             for (const QString &column : test.columns())
                 ASSERT_NO_FATAL_FAILURE(test.typeInLine(target, column, test.shown(source, column)));
         })},
        {"Ctrl+E (popup)", true, intoEmptyRow([](ResultsetDateRoadsTest &test, int source, int target) {
             for (const QString &column : test.columns())
                 ASSERT_NO_FATAL_FAILURE(test.typeInPopup(target, column, test.shown(source, column)));
         })},
        {"Ctrl+I (record editor)", true,
         intoEmptyRow([](ResultsetDateRoadsTest &test, int source, int target) {
             QMap<QString, QString> texts;
             for (const QString &column : test.columns())
                 texts.insert(column, test.shown(source, column));
             ASSERT_NO_FATAL_FAILURE(test.typeInRecordEditor(target, texts));
         })},
        {"Ctrl+D (a copy of the row)", false,
         [](ResultsetDateRoadsTest &test, const Moment &m) {
             const int source = test.rowTagged(m.tag);
             ASSERT_GE(source, 0);
             ASSERT_NO_FATAL_FAILURE(test.duplicate(source, "tag"));
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(showMoments(road.withEmptyRows));
        for (const Moment &m : moments()) {
            SCOPED_TRACE(m.date.toStdString());
            ASSERT_NO_FATAL_FAILURE(road.road(*this, m));
        }
        expectCopiesHoldTheMoments();
    }
    // The table is dropped so the next test and the next backend start without it.
    fixture_->root.execute("DROP TABLE " + table);
}

TEST_P(ResultsetDateRoadsTest, AShownMomentAsAFilterValueFindsItsRow)
{
    ASSERT_NO_FATAL_FAILURE(showMoments(false));
    // All shown texts are gathered before any filter is applied, because each filter leaves a
    // single row in the grid and the other rows could no longer be read.
    std::vector<std::pair<QString, QString>> filters;
    for (const Moment &m : moments()) {
        const int row = rowTagged(m.tag);
        ASSERT_GE(row, 0);
        for (const QString &column : columns())
            filters.emplace_back(column, shown(row, column));
    }
    ResultsetController &model = *fixture_->controller;
    for (const auto &[column, text] : filters) {
        SCOPED_TRACE((column + " = " + text).toStdString());
        // Each filter replaces the previous one, and must leave exactly the row showing that text.
        model.filterAndSort().updateQuickFilterWithColumns({column}, {"="}, {text});
        ASSERT_TRUE(fixture_->waitForIdle());
        EXPECT_TRUE(model.filterAndSort().quickFilterValid()) << fixture_->alerts().join('\n').toStdString();
        EXPECT_EQ(rowsShowing(column, text).size(), 1);
        EXPECT_EQ(grid_.tableModel()->rowCount(), 1);
    }
    fixture_->root.execute("DROP TABLE " + table);
}

// A date before the common era shows in the pattern the other dates show in, with its era, and its column
// is as wide as it is.
TEST_P(ResultsetDateRoadsTest, ADateBeforeTheCommonEraShowsInThePatternWithItsEra)
{
    // Only PostgreSQL has the v5 row.
    if (!postgres())
        GTEST_SKIP() << "only PostgreSQL keeps dates before the common era";
    ASSERT_NO_FATAL_FAILURE(showMoments(false));
    const int common = rowTagged("v3");
    const int before = rowTagged("v5");
    ASSERT_GE(common, 0);
    ASSERT_GE(before, 0);
    // Dates show as day-month-year, and timestamps add a ".0" fraction; the era follows after a
    // space.
    EXPECT_EQ(shown(common, "d"), "10-10-1582");
    EXPECT_EQ(shown(before, "d"), "15-03-0044 BC");
    EXPECT_EQ(shown(common, "ts"), "10-10-1582 12:00:00.0");
    EXPECT_EQ(shown(before, "ts"), "15-03-0044 12:00:00.0 BC");
    EXPECT_TRUE(shown(before, "tz").endsWith(" BC")) << shown(before, "tz").toStdString();
    QTableView *view = grid_.tableView();
    ResultsetTableModel *model = grid_.tableModel();
    // Each column must be at least as wide as the BC cell's size hint, so the longer text with its
    // era is not cut off.
    for (const QString &column : columns()) {
        SCOPED_TRACE(column.toStdString());
        const QModelIndex cell = model->index(before, model->columnForIdentifier(column));
        EXPECT_GE(view->columnWidth(cell.column()), view->sizeHintForIndex(cell).width());
    }
    fixture_->root.execute("DROP TABLE " + table);
}
