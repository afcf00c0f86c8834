// A copy of a row (Duplicate, Ctrl+D) leaves out what the database computes, as it leaves out the key:
// generated columns (virtual and stored), PostgreSQL's identity columns that take no value but their own. The
// copy shows them empty until it is written, and the database then fills them in.
#include "TypedRoads.h"

namespace
{
const QString table = QStringLiteral("dup_computed");

class ResultsetDuplicateComputedTest : public TypedRoadsTest
{
public:
    // The columns the database computes, after the key "id" and the plain "a".
    QStringList computed() const
    {
        return GetParam() == "PostgreSQL" ? QStringList{"gen", "num"} : QStringList{"gen", "sto"};
    }

    QStringList definition() const
    {
        const QString type = GetParam();
        if (type == "PostgreSQL")
            return {
                "CREATE TABLE dup_computed (id SERIAL PRIMARY KEY, a INTEGER, "
                "gen INTEGER GENERATED ALWAYS AS (a * 2) STORED, num INTEGER GENERATED ALWAYS AS IDENTITY)"};
        if (type == "MySQL")
            return {"CREATE TABLE dup_computed (id INT AUTO_INCREMENT PRIMARY KEY, a INTEGER, "
                    "gen INTEGER AS (a * 2) VIRTUAL, sto INTEGER AS (a + 1) PERSISTENT)"};
        return {"CREATE TABLE dup_computed (id INTEGER PRIMARY KEY, a INTEGER, "
                "gen INTEGER GENERATED ALWAYS AS (a * 2) VIRTUAL, sto INTEGER AS (a + 1) STORED)"};
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetDuplicateComputedTest);
} // namespace

TEST_P(ResultsetDuplicateComputedTest, ACopyLeavesOutWhatTheDatabaseComputes)
{
    ASSERT_NO_FATAL_FAILURE(showTable(table, definition() << "INSERT INTO dup_computed (a) VALUES (5)"));
    ASSERT_NO_FATAL_FAILURE(goToCell(0, "a"));
    grid_.duplicate(nullptr);
    ASSERT_WAIT_FOR(fixture_->controller->rowEdits().editingRowNumber() > 0);
    const int copy = int(fixture_->controller->rowEdits().editingRowNumber()) - 1;
    EXPECT_EQ(shown(copy, "a"), "5");
    // Empty, as the key is: not NULL, which would read as "stores NULL".
    for (const QString &column : QStringList{"id"} + computed()) {
        const QVariant value =
            grid_.tableModel()->index(copy, grid_.tableModel()->columnForIdentifier(column)).data();
        EXPECT_TRUE(value.isValid()) << column.toStdString() << " shows NULL";
        EXPECT_EQ(value.toString(), "") << column.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(leaveRow(copy));
    const QString type = GetParam();
    const QString last = computed().last();
    EXPECT_EQ(
        readWithDatabaseClient(target_, QString("SELECT count(*), count(DISTINCT id), min(gen), max(gen), "
                                                "count(DISTINCT %1) FROM dup_computed WHERE a = 5")
                                            .arg(last)),
        "2|2|10|10|" + QString(type == "PostgreSQL" ? "2" : "1"));
    fixture_->root.execute("DROP TABLE " + table);
}
