// Rows of a table outside the connection's own schema (a PostgreSQL schema of its own, a second MariaDB
// database), found by a text key, a timestamp key or a key of two columns, with keys and values holding
// CR LF and emoji: a row opened for editing and left writes nothing, and a typed value lands on its own
// row only, through the model and through the grid's editors. Read by the database's own client.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "ShownGridDatabaseTest.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/RecordEditController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ValueTextEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace
{

class ResultsetOtherSchemaKeysTest : public ShownGridDatabaseTest
{
public:
    using ShownGridDatabaseTest::grid_;

    void TearDown() override
    {
        ShownGridDatabaseTest::TearDown();
        fixture_.reset();
        if (!made_.isEmpty()) {
            TestRootClient setup;
            if (setup.connect(target_, 10, 1)) {
                for (const QString &table : std::as_const(made_))
                    setup.execute("DROP TABLE " + table);
            }
        }
    }

    // The schema the tables go in: not the connection's own, where the database has another.
    QString schema() const
    {
        const QString type = GetParam();
        return type == "PostgreSQL" ? "vorn_side" : type == "MySQL" ? "test" : QString();
    }
    QString qualified(const QString &table) const
    {
        return schema().isEmpty() ? table : schema() + "." + table;
    }

    // Makes the table (its first columns, then "n" and "val") with a row for each of the first columns'
    // values, on a connection of its own.
    void makeTable(const QString &table, const QString &firstColumns, const QString &key,
                   const QList<QStringList> &firstValues)
    {
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->document.grid = nullptr;
        fixture_.reset();
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(target_, 10, 1)) << setup.lastErrorMessage().toStdString();
        if (GetParam() == "PostgreSQL") {
            ASSERT_TRUE(setup.run("CREATE SCHEMA IF NOT EXISTS " + schema()));
        }
        setup.execute("DROP TABLE " + qualified(table));
        ASSERT_TRUE(setup.run("CREATE TABLE " + qualified(table) + " (" + firstColumns +
                              ", n INTEGER, val TEXT, PRIMARY KEY (" + key + "))" +
                              (GetParam() == "MySQL" ? " DEFAULT CHARSET = utf8mb4" : "")));
        made_ << qualified(table);
        for (qsizetype i = 0; i < firstValues.size(); ++i) {
            QStringList marks;
            QVariantList parameters;
            for (const QString &part : firstValues[i]) {
                marks << "?";
                parameters << part;
            }
            parameters << int(i + 1) << rowValue(int(i + 1));
            ASSERT_TRUE(setup.run(
                "INSERT INTO " + qualified(table) + " VALUES (" + marks.join(", ") + ", ?, ?)", parameters));
        }
    }

    static QString rowValue(int n) { return QString("v%1\r\nline \U0001F600\r\n").arg(n); }

    void show(const QString &table)
    {
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->document.grid = nullptr;
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 1);
        const std::shared_ptr<VornBrowserClient> browser = fixture_->root.browser();
        const QString in = schema().isEmpty() ? browser->selectedSchema() : schema();
        const BackendOutcome outcome = browser->selectElement(in, "TABLE", table);
        ASSERT_TRUE(outcome.successful) << outcome.errorMessage.toStdString();
        fixture_->controller->resetResultsetFromRoot();
        ASSERT_TRUE(fixture_->controller->canEditResultSet()) << table.toStdString();
    }

    // The table in the grid on screen, the row of n selected and its value cell current, with the keyboard.
    void showInGrid(const QString &table, int n)
    {
        ASSERT_NO_FATAL_FAILURE(show(table));
        ASSERT_NO_FATAL_FAILURE(showGrid(900));
        grid_.setResultsetController(fixture_->controller.get());
        QTableView *view = grid_.tableView();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        view->setFocus();
        const int row = int(gridRow(n) - 1);
        view->selectRow(row);
        view->setCurrentIndex(grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier("val")));
    }

    // The popup editor as the key opens it on the current cell, once it holds the whole value.
    CellEditorControllerViewController *openPopup(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(grid_.tableView(), key, modifiers);
        VORN_WAIT_UNTIL(grid_.cellEditor() && grid_.cellEditor()->isVisible() &&
                            !grid_.cellEditor()->textView()->isFilling(),
                        20000);
        CellEditorControllerViewController *popup = grid_.cellEditor();
        return popup && popup->isVisible() && !popup->textView()->isFilling() ? popup : nullptr;
    }

    // The record editor as Ctrl+I opens it, and its value field once filled.
    ValueTextEdit *openRecordEditor()
    {
        QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier);
        InputPanelController *panel = grid_.recordEditController()->inputPanelController();
        VORN_WAIT_UNTIL(panel->window() && panel->window()->isVisible() &&
                            QApplication::activeWindow() == panel->window(),
                        5000);
        ValueTextEdit *value = nullptr;
        for (const InputPanelControllerFieldPtr &field : panel->getFields())
            value = field->name() == "val" ? qobject_cast<ValueTextEdit *>(field->inputField()) : value;
        if (value)
            VORN_WAIT_UNTIL(!value->isFilling(), 20000);
        return value;
    }

    // Moves to another row, which ends the edited one's edit.
    void leaveRow(int n)
    {
        grid_.tableView()->setFocus();
        grid_.tableView()->selectRow(int(gridRow(n == 1 ? 3 : 1) - 1));
        ASSERT_TRUE(fixture_->waitForIdle());
        EXPECT_EQ(fixture_->controller->rowEdits().editingRowNumber(), -1)
            << fixture_->alerts().join('\n').toStdString();
    }

    // The grid's row (1-based) of the table's row n.
    qint64 gridRow(int n) const
    {
        ResultsetController &model = *fixture_->controller;
        for (qint64 row = 1; row <= model.numberOfRowsInResultset(); ++row) {
            if (model.objectValueForColumn("n", row).toString() == QString::number(n))
                return row;
        }
        return -1;
    }

    // Every row's n and the bytes of its value, in the order of n, as the database's client reads them.
    QString stored(const QString &table) const
    {
        const QString type = GetParam();
        const QString from = qualified(table);
        if (type == "PostgreSQL")
            return readWithDatabaseClient(target_,
                                          "SELECT string_agg(n || ':' || encode(convert_to(val, 'UTF8'), "
                                          "'hex'), ',' ORDER BY n) FROM " +
                                              from);
        if (type == "MySQL")
            return readWithDatabaseClient(
                target_, "SELECT GROUP_CONCAT(CONCAT(n, ':', LOWER(HEX(val))) ORDER BY n) FROM " + from);
        return readWithDatabaseClient(target_, "SELECT group_concat(n || ':' || lower(hex(val)), ',') FROM "
                                               "(SELECT n, val FROM " +
                                                   from + " ORDER BY n)");
    }

    static QString expected(const QMap<int, QString> &changed)
    {
        QStringList rows;
        for (int n = 1; n <= 3; ++n)
            rows << QString("%1:%2").arg(n).arg(
                QString::fromLatin1(changed.value(n, rowValue(n)).toUtf8().toHex()));
        return rows.join(',');
    }

    QStringList made_;
    QString currentTable_;
};

VORN_FOR_EVERY_DATABASE(ResultsetOtherSchemaKeysTest);

// A table of each kind of key, with the keys of its three rows.
struct KeyedTable {
    QString table;
    QString columns;
    QString key;
    QList<QStringList> keys;
};

std::vector<KeyedTable> keyedTables(const QString &type)
{
    const QString stamp = type == "MySQL" ? "DATETIME(6)" : "TIMESTAMP(6)";
    return {
        {"side_text_key", "k VARCHAR(40)", "k", {{"a\r\nb"}, {"a\nb"}, {"\U0001F600 k"}}},
        {"side_stamp_key",
         "k " + stamp,
         "k",
         {{"2024-03-01 10:00:00.000001"}, {"2024-03-01 10:00:00.000002"}, {"2024-03-01 10:00:00"}}},
        {"side_pair_key",
         "k1 INTEGER, k2 VARCHAR(40)",
         "k1, k2",
         {{"1", "x\r\n"}, {"1", "x\n"}, {"2", "x\r\n"}}},
    };
}

} // namespace

TEST_P(ResultsetOtherSchemaKeysTest, AnUntouchedRowWritesNothingAndATypedValueLandsOnItsOwnRow)
{
    const std::vector<KeyedTable> tables = keyedTables(GetParam());
    const QString typed = QStringLiteral("typed\r\n\U0001F600 two");
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table.toStdString());
        ASSERT_NO_FATAL_FAILURE(makeTable(t.table, t.columns, t.key, t.keys));
        ASSERT_NO_FATAL_FAILURE(show(t.table));
        RowEdits &edits = fixture_->controller->rowEdits();
        for (int n = 1; n <= 3; ++n) {
            const qint64 row = gridRow(n);
            ASSERT_GT(row, 0) << n;
            EXPECT_EQ(fixture_->controller->objectValueForColumn("val", row).toString(), rowValue(n));
            // Opened on its value and left as it was.
            ASSERT_TRUE(edits.shouldEditColumn("val", row));
            ASSERT_TRUE(fixture_->controller->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
        }
        EXPECT_EQ(stored(t.table), expected({}));
        // A typed value on the second row only.
        const qint64 row = gridRow(2);
        ASSERT_TRUE(edits.shouldEditColumn("val", row));
        edits.setValueOfColumn("val", row, typed);
        ASSERT_TRUE(fixture_->controller->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
        EXPECT_EQ(stored(t.table), expected({{2, typed}}));
        EXPECT_EQ(fixture_->controller->objectValueForColumn("val", gridRow(2)).toString(), typed);
    }
}

// The type a table in another schema declares decides an emptied cell as in the connection's own: a JSON
// value (on MariaDB a checked LONGTEXT) is emptied to NULL, a text to ''.
TEST_P(ResultsetOtherSchemaKeysTest, AnEmptiedCellIsNullByTheTypeTheTableDeclares)
{
    const bool sqlite = GetParam() == "SQLite";
    ASSERT_NO_FATAL_FAILURE(makeTable("side_json", sqlite ? "k VARCHAR(40), j DATE" : "k VARCHAR(40), j JSON",
                                      "k", {{"a\r\n", sqlite ? "2024-03-01" : "{\"a\": 1}"}}));
    ASSERT_NO_FATAL_FAILURE(show("side_json"));
    RowEdits &edits = fixture_->controller->rowEdits();
    ASSERT_TRUE(edits.shouldEditColumn("j", 1));
    edits.setValueOfColumn("j", 1, "");
    edits.setValueOfColumn("val", 1, "");
    ASSERT_TRUE(fixture_->controller->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    const QString asText = GetParam() == "PostgreSQL" ? "j::text" : "j";
    EXPECT_EQ(
        readWithDatabaseClient(target_, "SELECT CASE WHEN j IS NULL THEN 'null' ELSE " + asText +
                                            " END, CASE WHEN val = '' THEN 'empty' ELSE 'value' END FROM " +
                                            qualified("side_json")),
        "null|empty");
}

// The grid's editors on the same rows: F2 (the popup, for a value of several lines) and Ctrl+I left with
// Return write nothing; a character typed in the popup or in the record editor lands on its row only.
TEST_P(ResultsetOtherSchemaKeysTest, TheGridsEditorsWriteNothingUntouchedAndATypedValueOnItsOwnRow)
{
    for (const KeyedTable &t : keyedTables(GetParam())) {
        SCOPED_TRACE(t.table.toStdString());
        ASSERT_NO_FATAL_FAILURE(makeTable(t.table, t.columns, t.key, t.keys));

        ASSERT_NO_FATAL_FAILURE(showInGrid(t.table, 1));
        CellEditorControllerViewController *popup = openPopup(Qt::Key_F2, Qt::NoModifier);
        ASSERT_NE(popup, nullptr) << "F2 did not open the popup";
        QTest::keyClick(popup->textView(), Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible());
        ASSERT_NO_FATAL_FAILURE(leaveRow(1));
        EXPECT_EQ(stored(t.table), expected({})) << "F2 Return";

        ASSERT_NO_FATAL_FAILURE(showInGrid(t.table, 1));
        ValueTextEdit *field = openRecordEditor();
        ASSERT_NE(field, nullptr) << "no value field in the record editor";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(leaveRow(1));
        EXPECT_EQ(stored(t.table), expected({})) << "Ctrl+I Return";

        ASSERT_NO_FATAL_FAILURE(showInGrid(t.table, 2));
        popup = openPopup(Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(popup, nullptr) << "Ctrl+E did not open the popup";
        QTest::keyClick(popup->textView(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(popup->textView(), Qt::Key_Y);
        QTest::keyClick(popup->textView(), Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(leaveRow(2));
        const QString second = "y" + rowValue(2);
        EXPECT_EQ(stored(t.table), expected({{2, second}})) << "typed in the popup";

        ASSERT_NO_FATAL_FAILURE(showInGrid(t.table, 3));
        field = openRecordEditor();
        ASSERT_NE(field, nullptr) << "no value field in the record editor";
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Z);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(leaveRow(3));
        EXPECT_EQ(stored(t.table), expected({{2, second}, {3, "z" + rowValue(3)}}))
            << "typed in the record editor";
    }
}

// A row another session changed since it was read is kept, whichever road removes it (the Delete key, the
// context menu's Remove record, the menu's and toolbar's Delete Row), with the reason; read again, it goes.
TEST_P(ResultsetOtherSchemaKeysTest, ARowChangedSinceItWasReadIsNotRemovedOnAnyRoad)
{
    using Road = std::function<void(ResultsetOtherSchemaKeysTest &, int)>;
    const struct {
        const char *name;
        Road road;
    } roads[] = {
        {"Delete key", [](ResultsetOtherSchemaKeysTest &test,
                          int) { QTest::keyClick(test.grid_.tableView(), Qt::Key_Delete); }},
        {"context menu",
         [](ResultsetOtherSchemaKeysTest &test, int row) { test.grid_.deleteRowFromContext(row); }},
        {"Delete Row", [](ResultsetOtherSchemaKeysTest &test, int) { test.grid_.deleteRow(nullptr); }},
    };
    const auto removeRowOf = [this](const Road &road, int n) {
        ASSERT_NO_FATAL_FAILURE(showInGrid(currentTable_, n));
        road(*this, int(gridRow(n) - 1));
        ASSERT_TRUE(confirmRemoval());
        ASSERT_TRUE(fixture_->waitForIdle());
    };
    for (const KeyedTable &t : keyedTables(GetParam())) {
        for (const auto &road : roads) {
            SCOPED_TRACE((t.table + " / " + road.name).toStdString());
            ASSERT_NO_FATAL_FAILURE(makeTable(t.table, t.columns, t.key, t.keys));
            currentTable_ = t.table;
            ASSERT_NO_FATAL_FAILURE(show(t.table));
            {
                TestRootClient theirs;
                ASSERT_TRUE(theirs.connect(target_, 10, 1)) << theirs.lastErrorMessage().toStdString();
                ASSERT_TRUE(theirs.run("UPDATE " + qualified(t.table) + " SET val = 'theirs' WHERE n = 2"));
            }
            // Shown before the change, removed after it.
            ASSERT_NO_FATAL_FAILURE(showGrid(900));
            grid_.setResultsetController(fixture_->controller.get());
            QTableView *view = grid_.tableView();
            view->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(view));
            view->setFocus();
            const int row = int(gridRow(2) - 1);
            view->selectRow(row);
            view->setCurrentIndex(
                grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier("val")));
            road.road(*this, row);
            ASSERT_TRUE(confirmRemoval());
            ASSERT_TRUE(fixture_->waitForIdle());
            EXPECT_TRUE(fixture_->alerts().join('\n').contains(
                "The row was changed by someone else since it was read. Refresh to see the current values."))
                << fixture_->alerts().join('\n').toStdString();
            EXPECT_EQ(stored(t.table), expected({{2, "theirs"}}));
            EXPECT_EQ(grid_.tableModel()->rowCount(), 3);

            // Read again, it goes.
            ASSERT_NO_FATAL_FAILURE(removeRowOf(road.road, 2));
            EXPECT_EQ(readWithDatabaseClient(target_, "SELECT COUNT(*) FROM " + qualified(t.table)), "2")
                << fixture_->alerts().join('\n').toStdString();
        }
    }
}
