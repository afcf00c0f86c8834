// A text that names no number, typed into a number column with a text column changed after it, over the
// cell's own line, the popup editor and the record editor: the database judges it. PostgreSQL and MariaDB
// refuse it, in their own words, and the grid marks the number column though the text column was typed
// into last; nothing is written, and the typed text stays in the row to correct. SQLite's INTEGER column
// keeps it as text, by its affinity; a STRICT table refuses it in SQLite's words. Read by the database's
// own client.
#include "TypedRoads.h"

#include <functional>

namespace
{
const QString table = QStringLiteral("refused_values");

struct Outcome {
    QString definition;
    // The database's words, where it refuses the row; empty where it stores it.
    QString refusal;
    // What the database's own client reads of the row afterwards.
    QString stored;
};

class ResultsetRefusedValuesTest : public TypedRoadsTest
{
public:
    std::vector<Outcome> outcomes() const
    {
        const QString columns = "(id INTEGER PRIMARY KEY, qty INTEGER, note TEXT)";
        const QString type = GetParam();
        if (type == "PostgreSQL")
            return {{columns, "invalid input syntax for type integer: \"abc\"", "5|x"}};
        if (type == "MySQL")
            return {{columns, "Incorrect integer value: 'abc' for column", "5|x"}};
        return {{columns, "", "text:abc|z"},
                {columns + " STRICT", "cannot store TEXT value in INTEGER column", "integer:5|x"}};
    }

    QString storedRow() const
    {
        const QString qty = GetParam() == "SQLite" ? "typeof(qty) || ':' || qty" : "qty";
        return readWithDatabaseClient(target_,
                                      QString("SELECT %1, note FROM %2 WHERE id = 1").arg(qty, table));
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetRefusedValuesTest);
} // namespace

TEST_P(ResultsetRefusedValuesTest, TheDatabaseJudgesATypedNumberAndTheGridMarksTheCellItRefused)
{
    // qty then note of the first row typed in, the row then left: on the cell's own line the first is
    // handed over as the grid takes the keyboard back, so that the row is written only once left.
    const std::pair<const char *, std::function<void()>> roads[] = {
        {"cell line",
         [this] {
             ASSERT_NO_FATAL_FAILURE(editInLine(0, "qty", "abc", false));
             ASSERT_NO_FATAL_FAILURE(editInLine(0, "note", "z"));
         }},
        {"popup",
         [this] {
             ASSERT_NO_FATAL_FAILURE(editInPopup(0, "qty", "abc"));
             ASSERT_NO_FATAL_FAILURE(editInPopup(0, "note", "z"));
         }},
        {"record editor",
         [this] {
             ASSERT_NO_FATAL_FAILURE(
                 editInRecordEditor(0, QMap<QString, QString>{{"qty", "abc"}, {"note", "z"}}));
         }},
    };
    for (const Outcome &outcome : outcomes()) {
        for (const auto &[road, typeIn] : roads) {
            SCOPED_TRACE(std::string(road) + " " + outcome.definition.toStdString());
            ASSERT_NO_FATAL_FAILURE(showTable(
                table, {"CREATE TABLE " + table + " " + outcome.definition,
                        "INSERT INTO " + table + " (id, qty, note) VALUES (1, 5, 'x'), (2, 6, 'y')"}));
            ASSERT_NO_FATAL_FAILURE(typeIn());
            leave(0);
            ASSERT_TRUE(fixture_->waitForIdle());
            if (outcome.refusal.isEmpty()) {
                EXPECT_FALSE(grid_.hasRefusedEdit()) << grid_.refusedEditMessage().toStdString();
                EXPECT_EQ(storedRow().toStdString(), outcome.stored.toStdString());
                continue;
            }
            ASSERT_TRUE(grid_.hasRefusedEdit()) << "the row was written";
            const std::optional<RefusedEdit> &refused = fixture_->controller->rowEdits().refusedEdit();
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->row, 1);
            EXPECT_EQ(refused->columnName, "qty");
            EXPECT_TRUE(refused->message.contains(outcome.refusal)) << refused->message.toStdString();
            EXPECT_FALSE(refused->message.contains("invalid value"))
                << "judged before the database was asked";
            EXPECT_EQ(shown(0, "qty"), "abc") << "the typed text stays to be corrected";
            EXPECT_EQ(shown(0, "note"), "z");
            EXPECT_EQ(storedRow().toStdString(), outcome.stored.toStdString());
            QTest::keyClick(grid_.tableView(), Qt::Key_Escape);
            EXPECT_FALSE(grid_.hasRefusedEdit());
        }
    }
    fixture_->root.execute("DROP TABLE " + table);
}
