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

    // qty then note of the first row typed in, through the cell's own line: F2 and the text, handed over
    // as the grid takes the keyboard back, the second one by Return; leaving the row writes it.
    void typeInLines()
    {
        const auto editor = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
        for (const auto &[column, text] : {std::pair{"qty", "abc"}, std::pair{"note", "z"}}) {
            ASSERT_NO_FATAL_FAILURE(goToCell(0, column));
            QTest::keyClick(grid_.tableView(), Qt::Key_F2);
            VORN_WAIT_UNTIL(editor() != nullptr, 5000);
            ASSERT_NE(editor(), nullptr) << "no editor in the cell";
            retype(editor(), text);
            if (QString(column) == "qty")
                grid_.tableView()->setFocus();
            else
                QTest::keyClick(editor(), Qt::Key_Return);
        }
        leave();
    }

    // qty then note of the first row typed in, each in the popup editor, which Return closes; leaving the
    // row writes it.
    void typeInPopups()
    {
        for (const auto &[column, text] : {std::pair{"qty", "abc"}, std::pair{"note", "z"}}) {
            ASSERT_NO_FATAL_FAILURE(goToCell(0, column));
            QTest::keyClick(grid_.tableView(), Qt::Key_E, Qt::ControlModifier);
            VORN_WAIT_UNTIL(grid_.cellEditor() && grid_.cellEditor()->isVisible() &&
                                !grid_.cellEditor()->textView()->isFilling(),
                            20000);
            CellEditorControllerViewController *popup = grid_.cellEditor();
            ASSERT_TRUE(popup && popup->isVisible()) << "the popup did not open";
            retype(popup->textView(), text);
            QTest::keyClick(popup->textView(), Qt::Key_Return);
            ASSERT_FALSE(popup->isVisible()) << "Return did not close the popup";
        }
        leave();
    }

    // qty and note of the first row typed in the record editor, in the order of its fields; Return ends it,
    // and leaving the row writes it.
    void typeInRecordEditor()
    {
        ASSERT_NO_FATAL_FAILURE(goToCell(0, "qty"));
        QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_NE(grid_.recordEditController(), nullptr);
        InputPanelController *panel = grid_.recordEditController()->inputPanelController();
        ASSERT_WAIT_FOR(panel->window() && panel->window()->isVisible() &&
                        QApplication::activeWindow() == panel->window());
        const QMap<QString, QString> texts{{"qty", "abc"}, {"note", "z"}};
        QWidget *last = nullptr;
        for (const InputPanelControllerFieldPtr &field : panel->getFields()) {
            if (!texts.contains(field->name()))
                continue;
            QWidget *input = field->inputField();
            ASSERT_NE(input, nullptr) << field->name().toStdString();
            if (auto *text = qobject_cast<ValueTextEdit *>(input)) {
                ASSERT_WAIT_FOR(!text->isFilling());
            }
            input->setFocus();
            retype(input, texts.value(field->name()));
            last = input;
        }
        ASSERT_NE(last, nullptr);
        QTest::keyClick(last, Qt::Key_Return);
        ASSERT_FALSE(panel->window()->isVisible()) << "Return did not end the record editor";
        leave();
    }

    void leave()
    {
        grid_.tableView()->setFocus();
        grid_.tableView()->selectRow(1);
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetRefusedValuesTest);
} // namespace

TEST_P(ResultsetRefusedValuesTest, TheDatabaseJudgesATypedNumberAndTheGridMarksTheCellItRefused)
{
    const std::pair<const char *, std::function<void(ResultsetRefusedValuesTest &)>> roads[] = {
        {"cell line", &ResultsetRefusedValuesTest::typeInLines},
        {"popup", &ResultsetRefusedValuesTest::typeInPopups},
        {"record editor", &ResultsetRefusedValuesTest::typeInRecordEditor},
    };
    for (const Outcome &outcome : outcomes()) {
        for (const auto &[road, typeIn] : roads) {
            SCOPED_TRACE(std::string(road) + " " + outcome.definition.toStdString());
            ASSERT_NO_FATAL_FAILURE(showTable(
                table, {"CREATE TABLE " + table + " " + outcome.definition,
                        "INSERT INTO " + table + " (id, qty, note) VALUES (1, 5, 'x'), (2, 6, 'y')"}));
            ASSERT_NO_FATAL_FAILURE(typeIn(*this));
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
