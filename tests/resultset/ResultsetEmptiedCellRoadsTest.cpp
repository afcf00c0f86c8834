// A cell emptied in any of the grid's editors (the cell's own line, the popup editor, the record editor)
// holds no value once written (NULL) when its column's type holds no text, such as MariaDB's JSON (a
// checked LONGTEXT) and an ENUM that does not list '', PostgreSQL's uuid and json, SQLite's DATE and
// BOOLEAN; a text column keeps the empty text, committing each statement or not. Read by the database's
// own client.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "ShownGridDatabaseTest.h"
#include "WaitFor.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/RecordEditController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "resultset/ValueTextEdit.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace
{
const QString table = QStringLiteral("emptied_roads");

struct Column {
    QString name;
    QString type;
    QString value;
    bool holdsText;
};

class ResultsetEmptiedCellRoadsTest : public ShownGridDatabaseTest
{
public:
    using ShownGridDatabaseTest::grid_;

    std::vector<Column> columns() const
    {
        const QString type = GetParam();
        if (type == "MySQL")
            return {{"j", "JSON", "'{\"a\": 1}'", false},
                    {"m", "ENUM('calm', 'glad')", "'calm'", false},
                    {"t", "VARCHAR(10)", "'x'", true}};
        if (type == "PostgreSQL")
            return {{"u", "UUID", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", false},
                    {"j", "JSON", "'{\"a\": 1}'", false},
                    {"t", "VARCHAR(10)", "'x'", true}};
        return {{"d", "DATE", "'2024-01-01'", false},
                {"b", "BOOLEAN", "1", false},
                {"t", "VARCHAR(10)", "'x'", true}};
    }

    // The table with the values in row 1 and a second row to move to, shown in the grid of a connection
    // that commits each statement by itself or not.
    void showTable(bool autoCommit)
    {
        grid_.setResultsetController(nullptr);
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, autoCommit ? 1 : 0);
        TestRootClient &root = fixture_->root;
        QStringList definitions{"id INTEGER PRIMARY KEY"};
        QStringList values{"1"};
        for (const Column &c : columns()) {
            definitions << c.name + " " + c.type;
            values << c.value;
        }
        root.execute("DROP TABLE " + table);
        ASSERT_TRUE(root.run("CREATE TABLE " + table + " (" + definitions.join(", ") + ")"));
        ASSERT_TRUE(root.run("INSERT INTO " + table + " VALUES (" + values.join(", ") + ")"));
        values[0] = "2";
        ASSERT_TRUE(root.run("INSERT INTO " + table + " VALUES (" + values.join(", ") + ")"));
        if (!autoCommit) {
            ASSERT_TRUE(root.commit());
        }
        ASSERT_TRUE(fixture_->showTable(table));
        ASSERT_NO_FATAL_FAILURE(showGrid(900));
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_TRUE(fixture_->controller->canEditResultSet());
    }

    // Selects all the editor holds and deletes it.
    static void clear(QWidget *editor)
    {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
    }

    // F2 opens the cell's own line; emptied, Return ends it.
    void emptyInLine(const QString &column)
    {
        ASSERT_NO_FATAL_FAILURE(goTo(column));
        QTest::keyClick(grid_.tableView(), Qt::Key_F2);
        const auto editor = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
        VORN_WAIT_UNTIL(editor() != nullptr, 5000);
        ASSERT_NE(editor(), nullptr) << "no editor in the cell";
        clear(editor());
        QTest::keyClick(editor(), Qt::Key_Return);
        // Return in the cell's line writes the row and moves to the next one.
        ASSERT_WAIT_FOR(grid_.tableView()->currentIndex().row() == 1);
        ASSERT_TRUE(fixture_->waitForIdle());
    }

    // Ctrl+E opens the popup editor; emptied, Return closes it.
    void emptyInPopup(const QString &column)
    {
        ASSERT_NO_FATAL_FAILURE(goTo(column));
        QTest::keyClick(grid_.tableView(), Qt::Key_E, Qt::ControlModifier);
        VORN_WAIT_UNTIL(grid_.cellEditor() && grid_.cellEditor()->isVisible() &&
                            !grid_.cellEditor()->textView()->isFilling(),
                        20000);
        CellEditorControllerViewController *popup = grid_.cellEditor();
        ASSERT_TRUE(popup && popup->isVisible()) << "the popup did not open";
        clear(popup->textView());
        QTest::keyClick(popup->textView(), Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible()) << "Return did not close the popup";
    }

    // Ctrl+I opens the record editor; every field but the key emptied, Return ends it.
    void emptyInRecordEditor()
    {
        ASSERT_NO_FATAL_FAILURE(goTo("id"));
        QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_NE(grid_.recordEditController(), nullptr);
        InputPanelController *panel = grid_.recordEditController()->inputPanelController();
        ASSERT_WAIT_FOR(panel->window() && panel->window()->isVisible() &&
                        QApplication::activeWindow() == panel->window());
        QWidget *last = nullptr;
        for (const InputPanelControllerFieldPtr &field : panel->getFields()) {
            if (field->name() == "id")
                continue;
            QWidget *input = field->inputField();
            ASSERT_NE(input, nullptr) << field->name().toStdString();
            if (auto *text = qobject_cast<ValueTextEdit *>(input)) {
                ASSERT_WAIT_FOR(!text->isFilling());
            }
            input->setFocus();
            clear(input);
            last = input;
        }
        ASSERT_NE(last, nullptr);
        QTest::keyClick(last, Qt::Key_Return);
        EXPECT_FALSE(panel->window()->isVisible()) << "Return did not end the record editor";
    }

    // Moves to the second row, which ends the first one's edit, and commits where the connection does not.
    void leaveRow(bool autoCommit)
    {
        grid_.tableView()->setFocus();
        grid_.tableView()->selectRow(1);
        ASSERT_TRUE(fixture_->waitForIdle());
        EXPECT_EQ(fixture_->controller->rowEdits().editingRowNumber(), -1)
            << fixture_->alerts().join('\n').toStdString();
        if (!autoCommit) {
            EXPECT_TRUE(fixture_->root.commit());
        }
    }

    QString stored(const Column &c) const
    {
        const QString type = GetParam();
        const QString asText = type == "PostgreSQL" ? c.name + "::text"
                               : type == "MySQL"    ? "CAST(" + c.name + " AS CHAR)"
                                                    : c.name;
        return readWithDatabaseClient(
            target_, QString("SELECT CASE WHEN %1 IS NULL THEN 'null' WHEN %2 = '' THEN 'empty' ELSE 'value' "
                             "END FROM %3 WHERE id = 1")
                         .arg(c.name, asText, table));
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetEmptiedCellRoadsTest);
} // namespace

TEST_P(ResultsetEmptiedCellRoadsTest, AnEmptiedCellIsNullUnlessItsTypeHoldsTextOnEveryEditor)
{
    using Road = std::function<void(ResultsetEmptiedCellRoadsTest &)>;
    const struct {
        const char *name;
        Road road;
    } roads[] = {
        {"F2 (the cell's line)",
         [](ResultsetEmptiedCellRoadsTest &test) {
             for (const Column &c : test.columns())
                 test.emptyInLine(c.name);
         }},
        {"Ctrl+E (popup)",
         [](ResultsetEmptiedCellRoadsTest &test) {
             for (const Column &c : test.columns())
                 test.emptyInPopup(c.name);
         }},
        {"Ctrl+I (record editor)", [](ResultsetEmptiedCellRoadsTest &test) { test.emptyInRecordEditor(); }},
    };
    for (const bool autoCommit : {true, false}) {
        SCOPED_TRACE(autoCommit ? "auto-commit" : "manual commit");
        for (const auto &road : roads) {
            SCOPED_TRACE(road.name);
            ASSERT_NO_FATAL_FAILURE(showTable(autoCommit));
            road.road(*this);
            ASSERT_NO_FATAL_FAILURE(leaveRow(autoCommit));
            for (const Column &c : columns())
                EXPECT_EQ(stored(c), c.holdsText ? "empty" : "null") << c.type.toStdString();
        }
    }
    // The schema is shared with tests that list its tables.
    fixture_->root.execute("DROP TABLE " + table);
}
