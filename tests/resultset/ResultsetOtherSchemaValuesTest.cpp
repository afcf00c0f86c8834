// Values of a table outside the connection's own schema (a PostgreSQL schema of its own, a second MariaDB
// database), found by a text key, a timestamp key or a key of two columns, beside a table of the same name
// in the connection's own schema: dates before and at the Gregorian reform, the first day of the common
// era, PostgreSQL's dates before it and its infinities, the largest and smallest doubles, BIGINT beyond
// 2^53 and decimals of forty digits. Each shown text typed into an empty row through the cell's line stores
// the value of its source row, in that table only; as a quick filter's value, and typed as a statement's
// parameter, it finds its rows. Compared by the database's own client.
#include "TypedRoads.h"

#include "client/VornBrowserClient.h"
#include "resultset/FilterAndSort.h"

#include <functional>

namespace
{
const QStringList valueColumns{"d", "ts", "dbl", "big", "num"};

struct Source {
    QString tag;
    QString date;
    QString timestamp;
    QString dbl;
    QString big;
    QString num;
};

struct KeyKind {
    QString table;
    QString columns;
    QString key;
    // The key's values of the row with the tag, as SQL literals.
    std::function<QString(int row, const QString &tag)> keyValues;
};

class ResultsetOtherSchemaValuesTest : public TypedRoadsTest
{
public:
    void TearDown() override
    {
        TypedRoadsTest::TearDown();
        fixture_.reset();
        TestRootClient setup;
        if (!made_.isEmpty() && setup.connect(target_, 10, 1)) {
            for (const QString &table : std::as_const(made_))
                setup.execute("DROP TABLE " + table);
        }
    }

    bool postgres() const { return GetParam() == "PostgreSQL"; }

    // The schema the tables go in: not the connection's own, where the database has another.
    QString schema() const { return postgres() ? "vorn_side" : GetParam() == "MySQL" ? "test" : QString(); }
    QString qualified(const QString &table) const
    {
        return schema().isEmpty() ? table : schema() + "." + table;
    }

    std::vector<Source> sources() const
    {
        std::vector<Source> all{{"v1", "0001-01-01", "0001-01-01 00:00:01", "1.7976931348623157e308",
                                 "9007199254740993", "12345678901234567890.12345678901234567890"},
                                {"v2", "1582-10-04", "1582-10-04 23:59:59.5", "4.9e-324",
                                 "-9223372036854775808", "-0.00000000000000000001"},
                                {"v3", "1582-10-10", "1582-10-10 12:00:00", "-2.2250738585072014e-308",
                                 "9223372036854775807", "0.1"},
                                {"v4", "1582-10-15", "1582-10-15 00:00:00.25", "0.1", "1", "1"}};
        if (postgres()) {
            all.push_back({"v5", "0044-03-15 BC", "0044-03-15 12:00:00 BC", "1e-300", "2", "2"});
            all.push_back({"v6", "infinity", "infinity", "3", "3", "3"});
            all.push_back({"v7", "-infinity", "-infinity", "4", "4", "4"});
        }
        return all;
    }

    std::vector<KeyKind> keyKinds() const
    {
        const QString stamp = GetParam() == "MySQL" ? "DATETIME(6)" : "TIMESTAMP(6)";
        return {
            {"osv_text_key", "k VARCHAR(40)", "k",
             [](int, const QString &tag) { return "'k " + tag + "\r\n'"; }},
            {"osv_stamp_key", "k " + stamp, "k",
             [](int row, const QString &) {
                 return QString("'2024-03-01 10:00:00.%1'").arg(row, 6, 10, QChar('0'));
             }},
            {"osv_pair_key", "k1 INTEGER, k2 VARCHAR(40)", "k1, k2",
             [](int row, const QString &tag) { return QString("%1, '%2'").arg(row % 2).arg(tag); }},
        };
    }

    QString definition(const KeyKind &kind, const QString &table) const
    {
        const QString type = GetParam();
        const QString moment = postgres() ? "TIMESTAMP(6)" : type == "MySQL" ? "DATETIME(6)" : "DATETIME";
        const QString dbl = postgres() ? "DOUBLE PRECISION" : type == "MySQL" ? "DOUBLE" : "REAL";
        return QString("CREATE TABLE %1 (%2, tag VARCHAR(10), d DATE, ts %3, dbl %4, big BIGINT, "
                       "num NUMERIC(40, 20), PRIMARY KEY (%5))")
            .arg(table, kind.columns, moment, dbl, kind.key);
    }

    // The table in the side schema with a row of each source and an empty row for each ("v1c" for "v1"),
    // and a table of the same name and rows in the connection's own schema; the side one in the grid.
    void showSide(const KeyKind &kind)
    {
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->document.grid = nullptr;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 1);
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(target_, 10, 1)) << setup.lastErrorMessage().toStdString();
        if (postgres()) {
            ASSERT_TRUE(setup.run("CREATE SCHEMA IF NOT EXISTS " + schema()));
        }
        QStringList tables{qualified(kind.table)};
        if (!schema().isEmpty())
            tables << kind.table;
        for (const QString &table : tables) {
            setup.execute("DROP TABLE " + table);
            ASSERT_TRUE(setup.run(definition(kind, table)));
            made_ << table;
            int row = 0;
            for (const Source &s : sources()) {
                ASSERT_TRUE(setup.run(
                    QString(
                        "INSERT INTO %1 (%2, tag, d, ts, dbl, big, num) VALUES (%3, '%4', '%5', '%6', %7, "
                        "%8, %9)")
                        .arg(table, kind.key, kind.keyValues(++row, s.tag), s.tag, s.date, s.timestamp, s.dbl,
                             s.big, s.num)));
                ASSERT_TRUE(setup.run(QString("INSERT INTO %1 (%2, tag) VALUES (%3, '%4c')")
                                          .arg(table, kind.key, kind.keyValues(++row, s.tag + "c"), s.tag)));
            }
        }
        ASSERT_NO_FATAL_FAILURE(showInGrid(kind.table));
    }

    // The side schema's table in the grid, editable.
    void showInGrid(const QString &table)
    {
        const std::shared_ptr<VornBrowserClient> browser = fixture_->root.browser();
        const QString in = schema().isEmpty() ? browser->selectedSchema() : schema();
        const BackendOutcome outcome = browser->selectElement(in, "TABLE", table);
        ASSERT_TRUE(outcome.successful) << outcome.errorMessage.toStdString();
        fixture_->controller->resetResultsetFromRoot();
        ASSERT_TRUE(fixture_->controller->canEditResultSet()) << table.toStdString();
        ASSERT_NO_FATAL_FAILURE(showGrid(1400));
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_TRUE(fixture_->waitForIdle());
        VORN_WAIT_EVENTS_HANDLED();
    }

    // The values of the rows whose tags end so, in the order of their tags, by the database's own client.
    QString held(const QString &table, const QString &tagEnd) const
    {
        const QString type = GetParam();
        QString sql;
        if (postgres())
            sql = "SELECT string_agg(concat_ws('/', d, ts, dbl, big, num), ' ' ORDER BY tag) FROM %1 "
                  "WHERE tag LIKE '%2'";
        else if (type == "MySQL")
            sql = "SELECT group_concat(concat_ws('/', d, ts, dbl, big, num) ORDER BY tag SEPARATOR ' ') "
                  "FROM %1 WHERE tag LIKE '%2'";
        else
            sql =
                "SELECT group_concat(quote(d) || '/' || quote(ts) || '/' || quote(dbl) || '/' || quote(big) "
                "|| '/' || quote(num), ' ') FROM (SELECT * FROM %1 WHERE tag LIKE '%2' ORDER BY tag)";
        return readWithDatabaseClient(target_, sql.arg(table, "v_" + tagEnd));
    }

    int rowTagged(const QString &tag) const
    {
        const QList<int> rows = rowsShowing("tag", tag);
        return rows.size() == 1 ? rows.first() : -1;
    }

    QStringList made_;
};

VORN_FOR_EVERY_DATABASE(ResultsetOtherSchemaValuesTest);
} // namespace

TEST_P(ResultsetOtherSchemaValuesTest, AShownValueTypedBackFilteredOrBoundIsTheValueHeld)
{
    for (const KeyKind &kind : keyKinds()) {
        SCOPED_TRACE(kind.table.toStdString());
        ASSERT_NO_FATAL_FAILURE(showSide(kind));
        const QString emptyRows = held(kind.table, "c");
        for (const Source &s : sources()) {
            SCOPED_TRACE(s.tag.toStdString());
            const int source = rowTagged(s.tag);
            const int target = rowTagged(s.tag + "c");
            ASSERT_GE(source, 0);
            ASSERT_GE(target, 0);
            for (const QString &column : valueColumns)
                ASSERT_NO_FATAL_FAILURE(typeInLine(target, column, shown(source, column)));
        }
        const QString sourcesHeld = held(qualified(kind.table), "");
        EXPECT_FALSE(sourcesHeld.isEmpty());
        EXPECT_EQ(held(qualified(kind.table), "c").toStdString(), sourcesHeld.toStdString());
        if (!schema().isEmpty()) {
            EXPECT_EQ(held(kind.table, "c").toStdString(), emptyRows.toStdString())
                << "the table of the same name in the connection's own schema";
        }

        // Each shown value as the quick filter's value finds its row and its copy.
        std::vector<std::pair<QString, QString>> filters;
        for (const Source &s : sources()) {
            for (const QString &column : valueColumns)
                filters.emplace_back(column, shown(rowTagged(s.tag), column));
        }
        ResultsetController &model = *fixture_->controller;
        for (const auto &[column, text] : filters) {
            SCOPED_TRACE((column + " = " + text).toStdString());
            model.filterAndSort().updateQuickFilterWithColumns({column}, {"="}, {text});
            ASSERT_TRUE(fixture_->waitForIdle());
            EXPECT_TRUE(model.filterAndSort().quickFilterValid())
                << fixture_->alerts().join('\n').toStdString();
            EXPECT_EQ(rowsShowing(column, text).size(), 2);
            EXPECT_EQ(grid_.tableModel()->rowCount(), 2);
        }

        // Each value typed as a statement's parameter, as the database writes it, finds the same rows.
        TestRootClient parameters;
        ASSERT_TRUE(parameters.connect(target_, 10, 1)) << parameters.lastErrorMessage().toStdString();
        for (const Source &s : sources()) {
            const QStringList typed{s.date, s.timestamp, s.dbl, s.big, s.num};
            for (qsizetype i = 0; i < valueColumns.size(); ++i) {
                SCOPED_TRACE((valueColumns[i] + " = " + typed[i]).toStdString());
                ASSERT_TRUE(parameters.run(QString("SELECT tag FROM %1 WHERE %2 = ? ORDER BY tag")
                                               .arg(qualified(kind.table), valueColumns[i]),
                                           {typed[i]}));
                const std::shared_ptr<VornResultset> rows = parameters.resultset();
                ASSERT_TRUE(rows);
                QStringList tags;
                for (int row = 1; row <= rows->rowCount(); ++row)
                    tags << rows->rowValues(row).value("tag").toString();
                EXPECT_EQ(tags.join(' ').toStdString(), (s.tag + " " + s.tag + "c").toStdString());
            }
        }
    }
}

// A copy of a row (Ctrl+D) leaves out what the side schema's table computes, beside a table of the same
// name in the connection's own schema whose column of that name is a plain one.
TEST_P(ResultsetOtherSchemaValuesTest, ACopyLeavesOutWhatTheTableOfItsOwnSchemaComputes)
{
    const QString type = GetParam();
    const QString key = postgres()        ? "id SERIAL PRIMARY KEY"
                        : type == "MySQL" ? "id INT AUTO_INCREMENT PRIMARY KEY"
                                          : "id INTEGER PRIMARY KEY";
    const QString generated = type == "MySQL" ? "gen INTEGER AS (a * 2) PERSISTENT"
                                              : "gen INTEGER GENERATED ALWAYS AS (a * 2) STORED";
    const QString table = "osv_computed";
    grid_.setResultsetController(nullptr);
    fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 1);
    TestRootClient setup;
    ASSERT_TRUE(setup.connect(target_, 10, 1)) << setup.lastErrorMessage().toStdString();
    if (postgres()) {
        ASSERT_TRUE(setup.run("CREATE SCHEMA IF NOT EXISTS " + schema()));
    }
    QStringList tables{qualified(table)};
    if (!schema().isEmpty())
        tables << table;
    for (const QString &name : tables) {
        setup.execute("DROP TABLE " + name);
        const QString gen = name == qualified(table) ? generated : "gen INTEGER";
        ASSERT_TRUE(setup.run(QString("CREATE TABLE %1 (%2, a INTEGER, %3)").arg(name, key, gen)));
        made_ << name;
    }
    ASSERT_TRUE(setup.run("INSERT INTO " + qualified(table) + " (a) VALUES (5)"));
    ASSERT_NO_FATAL_FAILURE(showInGrid(table));

    ASSERT_NO_FATAL_FAILURE(duplicate(0, "a"));
    EXPECT_EQ(readWithDatabaseClient(target_, "SELECT count(*), min(id) < max(id), min(gen), max(gen) FROM " +
                                                  qualified(table))
                  .toStdString(),
              type == "PostgreSQL" ? "2|t|10|10" : "2|1|10|10");
}
