// A value no key changed is never written: each of the grid's editors (the cell's own line, the popup
// editor, the record editor) opened on a row of long, CR LF and number-like texts and left with Return or
// Escape writes nothing, on every database, committing each statement or not. A trigger counts the
// table's updates; the count and the values' bytes are read by the database's own client. The record
// editor opens on a row of a megabyte while the event loop goes on turning.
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
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace
{
const QString table = QStringLiteral("untouched");
const QString writes = QStringLiteral("untouched_writes");
const QStringList textColumns = {"long_text", "crlf", "breaks", "code"};

// 40,004 characters of words on one line.
QString longText()
{
    QString text;
    while (text.size() < 40000)
        text += QStringLiteral("lorem ipsum dolor ");
    return text.left(40000) + QStringLiteral("END!");
}

// The row's values: a long line, CR LF lines, a lone CR and a paragraph separator, a code that looks like
// a number and ends in a blank.
const QStringList values = {longText(), QStringLiteral("l1\r\nl2\r\nl3"), QStringLiteral("a\rb\u2029c\r\n"),
                            QStringLiteral("007 ")};

enum class Mode { AutoCommit = 1, Manual = 0 };

class ResultsetUntouchedValuesTest : public ShownGridDatabaseTest
{
public:
    // The roads reach the grid through the test.
    using ShownGridDatabaseTest::grid_;

    // The table with the values in row 1 and a second row to move to, its updates counted by a trigger.
    void showTable(Mode mode, const QStringList &rowValues)
    {
        grid_.setResultsetController(nullptr);
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, int(mode));
        TestRootClient &root = fixture_->root;
        const QString type = GetParam();
        const QString text = type == "MySQL" ? "LONGTEXT" : "TEXT";
        root.execute("DROP TABLE " + table);
        root.execute("DROP TABLE " + writes);
        ASSERT_TRUE(root.run("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, long_text " + text +
                             ", crlf " + text + ", breaks " + text + ", code VARCHAR(20))"));
        ASSERT_TRUE(root.run("CREATE TABLE " + writes + " (n INTEGER)"));
        ASSERT_TRUE(root.run("INSERT INTO " + writes + " VALUES (0)"));
        const QString count = "UPDATE " + writes + " SET n = n + 1";
        if (type == "PostgreSQL") {
            ASSERT_TRUE(root.run("CREATE OR REPLACE FUNCTION untouched_count() RETURNS trigger AS $$ BEGIN " +
                                 count + "; RETURN NEW; END $$ LANGUAGE plpgsql"));
            ASSERT_TRUE(root.run("CREATE TRIGGER untouched_counted AFTER UPDATE ON " + table +
                                 " FOR EACH ROW EXECUTE FUNCTION untouched_count()"));
        } else if (type == "MySQL") {
            ASSERT_TRUE(root.run("CREATE TRIGGER untouched_counted AFTER UPDATE ON " + table +
                                 " FOR EACH ROW " + count));
        } else {
            ASSERT_TRUE(root.run("CREATE TRIGGER untouched_counted AFTER UPDATE ON " + table + " BEGIN " +
                                 count + "; END"));
        }
        ASSERT_TRUE(root.run("INSERT INTO " + table + " VALUES (1, ?, ?, ?, ?)",
                             {rowValues[0], rowValues[1], rowValues[2], rowValues[3]}));
        ASSERT_TRUE(root.run("INSERT INTO " + table + " VALUES (2, 'x', 'x', 'x', 'x')"));
        if (mode == Mode::Manual) {
            ASSERT_TRUE(root.commit());
        }
        ASSERT_TRUE(fixture_->showTable(table));
        ASSERT_NO_FATAL_FAILURE(showGrid(900));
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_TRUE(fixture_->controller->canEditResultSet());
    }

    QModelIndex cell(int row, const QString &column) const
    {
        return grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier(column));
    }

    // The popup once it holds the whole value; null when it did not open.
    CellEditorControllerViewController *openedPopup() const
    {
        VORN_WAIT_UNTIL(grid_.cellEditor() && grid_.cellEditor()->isVisible() &&
                            !grid_.cellEditor()->textView()->isFilling(),
                        20000);
        CellEditorControllerViewController *popup = grid_.cellEditor();
        return popup && popup->isVisible() && !popup->textView()->isFilling() ? popup : nullptr;
    }

    // Presses the key in the open popup; the popup must close from it (else it is closed, as a click
    // outside does, so that what it holds is seen).
    void leavePopup(Qt::Key key)
    {
        CellEditorControllerViewController *popup = openedPopup();
        ASSERT_NE(popup, nullptr) << "the popup did not open";
        EXPECT_EQ(popup->keysLine()->text(), "Return closes, Shift+Return starts a new line");
        QTest::keyClick(popup->textView(), key);
        EXPECT_FALSE(popup->isVisible()) << "the key did not close the popup";
        popup->hide();
    }

    // The cell's own editor as F2 opens it, left with Return.
    void leaveLine()
    {
        const auto editor = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
        VORN_WAIT_UNTIL(editor() != nullptr, 5000);
        ASSERT_NE(editor(), nullptr) << "no editor in the cell";
        QTest::keyClick(editor(), Qt::Key_Return);
    }

    // The record editor as Ctrl+I opens it, ended with Return in the field that has the keyboard.
    void leaveRecordEditor()
    {
        QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_NE(grid_.recordEditController(), nullptr);
        QDialog *sheet = grid_.recordEditController()->inputPanelController()->window();
        ASSERT_NE(sheet, nullptr);
        ASSERT_WAIT_FOR(sheet->isVisible() && QApplication::activeWindow() == sheet);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && sheet->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_FALSE(sheet->isVisible()) << "Return did not end the record editor";
    }

    // Moves to the second row, which ends the first one's edit, and commits where the connection does not.
    void leaveRow(Mode mode)
    {
        grid_.tableView()->setFocus();
        grid_.tableView()->selectRow(1);
        ASSERT_TRUE(fixture_->waitForIdle());
        EXPECT_EQ(fixture_->controller->rowEdits().editingRowNumber(), -1);
        if (mode == Mode::Manual) {
            EXPECT_TRUE(fixture_->root.commit());
        }
    }

    QString storedHex(const QString &column) const
    {
        const QString hex = GetParam() == "PostgreSQL" ? "encode(convert_to(" + column + ", 'UTF8'), 'hex')"
                                                       : "hex(" + column + ")";
        return readWithDatabaseClient(target_, "SELECT " + hex + " FROM " + table + " WHERE id = 1")
            .toLower();
    }

    QString storedWrites() const { return readWithDatabaseClient(target_, "SELECT n FROM " + writes); }

    static QString hexOf(const QString &value) { return QString::fromLatin1(value.toUtf8().toHex()); }
};

VORN_FOR_EVERY_DATABASE(ResultsetUntouchedValuesTest);
} // namespace

TEST_P(ResultsetUntouchedValuesTest, AnEditorOpenedAndLeftWritesNothing)
{
    using Road = std::function<void(ResultsetUntouchedValuesTest &)>;
    const auto f2Then = [](const QString &column, bool popup) -> Road {
        return [column, popup](ResultsetUntouchedValuesTest &test) {
            test.goTo(column);
            QTest::keyClick(test.grid_.tableView(), Qt::Key_F2);
            if (popup)
                test.leavePopup(Qt::Key_Return);
            else
                test.leaveLine();
        };
    };
    const auto ctrlEThen = [](const QString &column, Qt::Key key) -> Road {
        return [column, key](ResultsetUntouchedValuesTest &test) {
            test.goTo(column);
            QTest::keyClick(test.grid_.tableView(), Qt::Key_E, Qt::ControlModifier);
            test.leavePopup(key);
        };
    };
    const struct {
        const char *name;
        Road road;
    } roads[] = {
        {"F2 Return on the long text (popup)", f2Then("long_text", true)},
        {"F2 Return on CR LF lines (popup)", f2Then("crlf", true)},
        {"F2 Return on CR and U+2029 (popup)", f2Then("breaks", true)},
        {"F2 Return on the code (the cell's line)", f2Then("code", false)},
        {"Ctrl+E Return on the code (popup)", ctrlEThen("code", Qt::Key_Return)},
        {"Ctrl+E Escape on the long text (popup)", ctrlEThen("long_text", Qt::Key_Escape)},
        {"Ctrl+I Return (record editor)",
         [](ResultsetUntouchedValuesTest &test) {
             test.goTo("id");
             test.leaveRecordEditor();
         }},
    };
    for (const Mode mode : {Mode::AutoCommit, Mode::Manual}) {
        SCOPED_TRACE(mode == Mode::AutoCommit ? "auto-commit" : "manual commit");
        ASSERT_NO_FATAL_FAILURE(showTable(mode, values));
        for (const auto &road : roads) {
            SCOPED_TRACE(road.name);
            road.road(*this);
            ASSERT_NO_FATAL_FAILURE(leaveRow(mode));
            EXPECT_EQ(storedWrites(), "0") << "an update reached the table";
            for (qsizetype k = 0; k < textColumns.size(); ++k)
                EXPECT_EQ(storedHex(textColumns[k]), hexOf(values[k])) << textColumns[k].toStdString();
            // Each road starts from the table as it was.
            if (storedWrites() != "0") {
                ASSERT_NO_FATAL_FAILURE(showTable(mode, values));
            }
        }
    }
}

// A typed change in the record editor is written, and the fields nobody typed in keep their bytes.
TEST_P(ResultsetUntouchedValuesTest, TheRecordEditorWritesOnlyTheFieldTypedIn)
{
    ASSERT_NO_FATAL_FAILURE(showTable(Mode::AutoCommit, values));
    goTo("id");
    QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(grid_.recordEditController(), nullptr);
    InputPanelController *panel = grid_.recordEditController()->inputPanelController();
    ASSERT_WAIT_FOR(panel->window() && panel->window()->isVisible());
    ValueTextEdit *breaks = nullptr;
    for (const InputPanelControllerFieldPtr &field : panel->getFields())
        breaks = field->name() == "breaks" ? qobject_cast<ValueTextEdit *>(field->inputField()) : breaks;
    ASSERT_NE(breaks, nullptr) << "a value of several lines gets a field of several lines";
    ASSERT_WAIT_FOR(!breaks->isFilling());
    breaks->setFocus();
    QTest::keyClick(breaks, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(breaks, "Z");
    QTest::keyClick(breaks, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(breaks, Qt::Key_Return);
    EXPECT_FALSE(panel->window()->isVisible());
    ASSERT_NO_FATAL_FAILURE(leaveRow(Mode::AutoCommit));
    EXPECT_EQ(storedWrites(), "1");
    EXPECT_EQ(storedHex("breaks"), hexOf("Z\n" + values[2])) << "typed: a line feed; the rest as it was";
    for (const QString &column :
         {QStringLiteral("long_text"), QStringLiteral("crlf"), QStringLiteral("code")})
        EXPECT_EQ(storedHex(column), hexOf(values[textColumns.indexOf(column)])) << column.toStdString();
}

// Ctrl+I on a row holding a megabyte opens the record editor while the event loop goes on turning, and
// Return leaves the value as it was.
TEST_P(ResultsetUntouchedValuesTest, TheRecordEditorOpensOnAMegabyteWithoutHoldingTheWindowUp)
{
    QString megabyte;
    while (megabyte.size() < (1 << 20))
        megabyte += QStringLiteral("lorem ipsum \U0001F600 dolor sit amet ");
    megabyte = megabyte.left(1 << 20);
    QStringList rowValues = values;
    rowValues[0] = megabyte;
    ASSERT_NO_FATAL_FAILURE(showTable(Mode::AutoCommit, rowValues));
    goTo("id");

    int turns = 0;
    ValueTextEdit *shown = nullptr;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        RecordEditController *editor = grid_.recordEditController();
        InputPanelController *panel = editor ? editor->inputPanelController() : nullptr;
        if (!panel || !panel->window() || !panel->window()->isVisible())
            return;
        for (const InputPanelControllerFieldPtr &field : panel->getFields()) {
            if (field->name() == "long_text")
                shown = qobject_cast<ValueTextEdit *>(field->inputField());
        }
        if (shown && shown->isFilling())
            ++turns;
    });
    ticks.start();
    QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_WAIT_FOR_MS(shown && !shown->isFilling(), 30000);
    EXPECT_GE(turns, 2) << "the event loop turns while the value is laid in";
    EXPECT_EQ(shown->value(), megabyte);
    ticks.stop();

    QDialog *sheet = grid_.recordEditController()->inputPanelController()->window();
    ASSERT_WAIT_FOR(QApplication::activeWindow() == sheet);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_NO_FATAL_FAILURE(leaveRow(Mode::AutoCommit));
    EXPECT_EQ(storedWrites(), "0");
    EXPECT_EQ(storedHex("long_text"), hexOf(megabyte));
}
