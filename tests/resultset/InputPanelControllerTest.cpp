// The input sheet's size rules and its run, and the statement-parameter form on it.
#include "resultset/InputPanelController.h"
#include "WaitFor.h"
#include "resultset/ParameterInputController.h"
#include "resultset/ValueTextEdit.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
QLineEdit *lineEdit(const InputPanelControllerFieldPtr &field)
{
    // Null when the field's control is not a QLineEdit.
    return qobject_cast<QLineEdit *>(field->inputField());
}

class InputPanelControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent window is shown so that sheets run on it can become visible and active.
        window_.resize(800, 600);
        window_.show();
    }
    QWidget window_;
};
} // namespace

TEST_F(InputPanelControllerTest, FieldSectionWidthFollowsTheWidestLabel)
{
    struct Case {
        QList<int> labels;
        int width;
    };
    // Width is the widest label plus 328, capped at 600, so 272 + 328 reaches the cap exactly.
    // With no fields the width is 260.
    const Case cases[] = {
        {{}, 260},      // no fields
        {{10}, 338},    // 10 + 32 + 16 + 280
        {{30, 5}, 358}, // the widest label counts
        {{272}, 600},   // exactly at the top
        {{400}, 600},   // wider labels get no more room
    };
    for (const Case &c : cases)
        EXPECT_EQ(InputPanelController::fieldSectionWidth(c.labels), c.width) << c.labels.size();
    // Height is 4 for no fields. Otherwise it is each field's height with 8 between them, plus 4.
    EXPECT_EQ(InputPanelController::fieldSectionHeight({}), 4);
    EXPECT_EQ(InputPanelController::fieldSectionHeight({20}), 24);
    EXPECT_EQ(InputPanelController::fieldSectionHeight({20, 200, 0}), 20 + 8 + 200 + 8 + 0 + 4);
}

TEST_F(InputPanelControllerTest, SheetSizeWithoutHeaderAndWithManyFields)
{
    InputPanelController panel;
    int ended = -1;
    panel.setDefaultButtonAction([&](InputPanelController *) { ended = 1; });
    // First run: no fields, no title and no cancel title.
    panel.runPanelOnWindow(&window_);
    QDialog *sheet = panel.window();
    ASSERT_TRUE(sheet);
    // The input view takes the field-section size for no fields, 260 by 4.
    EXPECT_EQ(panel.inputView()->size(), QSize(260, 4));
    const int buttonHeight = panel.defaultButton()->sizeHint().height();
    // No title or subtitle: 24 above the fields, the button row and 24 below them.
    EXPECT_EQ(sheet->minimumSize(), QSize(260, 4 + 24 + buttonHeight + 24));
    // No cancel title was set, so the cancel button stays hidden.
    EXPECT_FALSE(panel.cancelButton()->isVisible());

    // 40 fields make the input view taller than 400. Running again rebuilds the sheet, so window()
    // is fetched anew.
    for (int i = 0; i < 40; ++i)
        panel.addField(InputPanelControllerField::fieldWithName(QString("p%1").arg(i), 0, QVariant()));
    panel.setTitle("Title");
    panel.runPanelOnWindow(&window_);
    sheet = panel.window();
    const int fieldHeight = panel.inputView()->height();
    EXPECT_GT(fieldHeight, 400);
    // The scroll view keeps 400 as its minimum. The sheet may grow past its minimum by the rest of
    // the fields' height, but never wider than 600.
    EXPECT_EQ(panel.scrollView()->minimumHeight(), 400);
    EXPECT_EQ(sheet->maximumSize().height(), sheet->minimumSize().height() + fieldHeight - 400);
    EXPECT_EQ(sheet->maximumSize().width(), 600);
    ASSERT_WAIT_FOR(sheet->isVisible());
    // A new sheet opens scrolled to its top.
    EXPECT_EQ(panel.scrollView()->verticalScrollBar()->value(), 0);
}

TEST_F(InputPanelControllerTest, ButtonsCopyTheTypedTextBeforeTheirCallback)
{
    InputPanelController panel;
    // Setting a cancel title is what gives the sheet a cancel button.
    panel.setCancelButtonTitle("Cancel");
    QStringList seen;
    int defaults = 0;
    int cancels = 0;
    // Both callbacks read the fields' values, so they show whether the typed text was copied in
    // before they ran.
    panel.setDefaultButtonAction([&](InputPanelController *p) {
        ++defaults;
        for (const auto &field : p->getFields())
            seen << field->value().toString();
    });
    panel.setCancelButtonAction([&](InputPanelController *p) {
        ++cancels;
        seen << p->getFields().first()->value().toString();
    });
    panel.addField(InputPanelControllerField::fieldWithName("a", 0, "first"));
    panel.addField(InputPanelControllerField::fieldWithName("b", 0, QVariant()));
    panel.runPanelOnWindow(&window_);
    ASSERT_WAIT_FOR(panel.window()->isVisible());
    // A preset value shows in its line edit, and a null value shows as empty.
    EXPECT_EQ(lineEdit(panel.getFields()[0])->text(), "first");
    EXPECT_EQ(lineEdit(panel.getFields()[1])->text(), "");
    lineEdit(panel.getFields()[1])->setText("typed");
    // Return in a line edit triggers the default action and closes the sheet.
    QTest::keyClick(lineEdit(panel.getFields()[1]), Qt::Key_Return);
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(seen, QStringList({"first", "typed"}));
    EXPECT_FALSE(panel.window()->isVisible());

    seen.clear();
    panel.runPanelOnWindow(&window_);
    ASSERT_WAIT_FOR(panel.window()->isVisible());
    lineEdit(panel.getFields()[0])->setText("changed");
    // Escape triggers the cancel action. Its callback already sees the changed text, while the
    // default action stays at one call.
    QTest::keyClick(lineEdit(panel.getFields()[0]), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(seen, QStringList({"changed"}));
}

// Typed keys go to whichever widget has the focus, as a user's keys do.
TEST_F(InputPanelControllerTest, TypingGoesIntoTheFirstFieldAndReturnEndsWithIt)
{
    const struct {
        const char *name;
        QVariant firstValue;
        int firstType;
    } cases[] = {
        {"empty first field", QVariant(), InputPanelControllerField::Text},
        {"prefilled first field is replaced", "earlier", InputPanelControllerField::Text},
        {"a field without input control is passed over", QVariant(), 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InputPanelController panel;
        QStringList values;
        panel.setCancelButtonTitle("Cancel");
        panel.setTitle("Parameters");
        panel.setDefaultButtonAction([&](InputPanelController *p) {
            for (const auto &field : p->getFields())
                values << field->value().toString();
        });
        // The first field varies with the case. The second is preset to "kept".
        panel.addField(InputPanelControllerField::fieldWithName("first", c.firstType, c.firstValue));
        panel.addField(InputPanelControllerField::fieldWithName("second", 0, "kept"));
        panel.runPanelOnWindow(&window_);
        // Waiting for activation makes sure the focus widget belongs to the sheet before keys are
        // sent.
        ASSERT_WAIT_FOR(panel.window()->isVisible() && QApplication::activeWindow() == panel.window());
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, "42");
        QTest::keyClick(focus, Qt::Key_Return);
        // A first field of type 0 takes the typed 42 in place of any preset value. A first field
        // of type 7 is passed over, so 42 replaces "kept" and the first field hands back its own
        // value.
        const QStringList expected =
            c.firstType == 0 ? QStringList{"42", "kept"} : QStringList{c.firstValue.toString(), "42"};
        EXPECT_EQ(values, expected);
        EXPECT_FALSE(panel.window()->isVisible());
    }
}

// A field nobody typed in hands back the value it was given, every line end as it was; Return ends the
// sheet also from a field of several lines, where Shift+Return starts a new line.
TEST_F(InputPanelControllerTest, FieldsNobodyTypedInKeepTheirValuesExactly)
{
    // Every kind of line end, plus a non-breaking space, and a single 40000-character line.
    const QString lines = QStringLiteral("l1\r\nl2\rl3\u2029l4\u2028l5\u00a0");
    const QString line = QString(40000, u'x');
    InputPanelController panel;
    QStringList values;
    panel.setCancelButtonTitle("Cancel");
    panel.setDefaultButtonAction([&](InputPanelController *p) {
        for (const auto &field : p->getFields())
            values << field->value().toString();
    });
    // Fields of type 2 are edited in several lines.
    panel.addField(InputPanelControllerField::fieldWithName("lines", 2, lines));
    panel.addField(InputPanelControllerField::fieldWithName("long", 0, line));
    panel.addField(InputPanelControllerField::fieldWithName("typed", 2, lines));
    panel.runPanelOnWindow(&window_);
    ASSERT_WAIT_FOR(panel.window()->isVisible() && QApplication::activeWindow() == panel.window());
    auto *typed = qobject_cast<ValueTextEdit *>(panel.getFields()[2]->inputField());
    ASSERT_NE(typed, nullptr);
    // Typing starts only after the field has finished filling, so the keys land after the whole
    // value.
    ASSERT_WAIT_FOR(!typed->isFilling());
    typed->setFocus();
    // Ctrl+End moves to the end, and Shift+Return adds a line break before the z.
    QTest::keyClick(typed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(typed, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(typed, "z");
    panel.getFields()[0]->inputField()->setFocus();
    // Return in a multi-line field still ends the sheet.
    QTest::keyClick(panel.getFields()[0]->inputField(), Qt::Key_Return);
    EXPECT_FALSE(panel.window()->isVisible());
    // The two untouched fields come back exactly. The typed one gets \n and z added to its
    // original text.
    EXPECT_EQ(values, QStringList({lines, line, lines + "\nz"}));
}

TEST_F(InputPanelControllerTest, ReadOnlyFieldsCannotBeChanged)
{
    InputPanelController panel;
    // Read-only is set before the run, and every line edit then comes up read-only.
    panel.setReadOnly(true);
    panel.setDefaultButtonAction([](InputPanelController *) {});
    panel.addField(InputPanelControllerField::fieldWithName("a", 0, "value"));
    panel.runPanelOnWindow(&window_);
    EXPECT_TRUE(lineEdit(panel.getFields()[0])->isReadOnly());
}

TEST_F(InputPanelControllerTest, ParameterFormHandsBackNamesAndValues)
{
    ParameterInputController form;
    QList<QVariant> results;
    const auto action = [&](const QVariant &result) { results << result; };
    // Names are given out of alphabetical order, and the cache holds a value for a only.
    form.runForSqlParameters({"b", "a", "c"}, &window_, QVariant(), action, {{"a", "cached"}});
    InputPanelController *panel = form.inputPanelController();
    EXPECT_EQ(panel->title(), "SQL Input Parameters");
    ASSERT_WAIT_FOR(panel->window()->isVisible());
    const auto fields = panel->getFields();
    ASSERT_EQ(fields.size(), 3);
    // Fields follow the order of the names given: b starts empty and a shows its cached value.
    EXPECT_EQ(lineEdit(fields[0])->text(), "");
    EXPECT_EQ(lineEdit(fields[1])->text(), "cached");
    lineEdit(fields[0])->setText("1");
    // endSheet(1) acts as the default button and passes the form's result to the action.
    panel->endSheet(1);
    ASSERT_EQ(results.size(), 1);
    const QVariantMap result = results[0].toMap();
    EXPECT_EQ(result.keys(), QStringList({"parameterNames", "parameterValues"}));
    // Names keep the given order, and values are keyed by name. The untouched c gives an empty
    // string.
    EXPECT_EQ(result["parameterNames"].toStringList(), QStringList({"b", "a", "c"}));
    const QVariantMap values = result["parameterValues"].toMap();
    EXPECT_EQ(values["b"].toString(), "1");
    EXPECT_EQ(values["a"].toString(), "cached");
    EXPECT_EQ(values["c"].toString(), "");

    // For procedures the userInfo passed in comes back inside the result.
    form.runForProcedureParameters({"x"}, &window_, QVariantMap{{"statement", 2}}, action, {});
    EXPECT_EQ(panel->title(), "Procedure Input Parameters");
    panel->endSheet(1);
    EXPECT_EQ(results[1].toMap()["userInfo"].toMap()["statement"].toInt(), 2);

    // runForParameters keeps the procedure title.
    form.runForParameters({"x"}, &window_, QVariant(), action, {});
    EXPECT_EQ(panel->title(), "Procedure Input Parameters");
    // endSheet(0) hands the action an invalid QVariant instead of a result map.
    panel->endSheet(0);
    ASSERT_EQ(results.size(), 3);
    EXPECT_FALSE(results[2].isValid());
}
