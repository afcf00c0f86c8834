#include "tabs/TabInterfaceStates.h"

#include "kit/CommandRouter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// A window with a field and a table; the state is the field's text.
class TabInterfaceStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field = new QLineEdit);
        layout->addWidget(table = new QTableView);
        model.setRowCount(2);
        model.setColumnCount(2);
        table->setModel(&model);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QStringList log;
    QWidget window;
    QLineEdit *field = nullptr;
    QTableView *table = nullptr;
    QStandardItemModel model;
    TabInterfaceStates states{{[this](QVariantMap &state) { state.insert("field", field->text()); },
                               [this](const QVariantMap &state) {
                                   log << "decode";
                                   field->setText(state.value("field").toString());
                               },
                               [this] {
                                   log << "default";
                                   field->clear();
                               }}};
};

// A tab left while a cell was being edited gets its table back, not the editor that ended.
TEST_F(TabInterfaceStatesTest, CellEditLeftBehindComesBackAsItsTable)
{
    table->setCurrentIndex(model.index(1, 1));
    table->edit(model.index(1, 1));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, table);
    ASSERT_TRUE(table->isAncestorOf(editor));
    QTest::keyClicks(editor, "typed");
    field->setText("first");

    states.sendBack(1, &window, true);
    EXPECT_EQ(model.index(1, 1).data().toString(), "typed") << "leaving ends the edit";
    EXPECT_EQ(states.focus().value(1), table);
    field->setText("second");
    field->setFocus();
    states.bringForward(1, &window);
    EXPECT_EQ(log, QStringList{"decode"});
    EXPECT_EQ(field->text(), "first");
    EXPECT_EQ(QApplication::focusWidget(), table);
}

// Escape out of an open menu leaves the keyboard with the menu bar for a while; a tab left then comes
// back with the widget the user was in, whose commands the menus offer, not with the menu bar.
TEST_F(TabInterfaceStatesTest, MenuBarHoldingTheKeyboardGivesTheTabTheWidgetBeforeIt)
{
    CommandRouter::shared(); // watches the menu bar take the keyboard
    auto *bar = new QMenuBar(&window);
    bar->addMenu("Query");
    bar->show();
    field->setFocus();
    bar->setFocus(Qt::MenuBarFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), bar);

    states.sendBack(1, &window, true);
    EXPECT_EQ(states.focus().value(1), field);
    table->setFocus();
    states.bringForward(1, &window);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// Without a state of its own (never stored, not stored on the way out, or data of another kind) a
// tab comes forward with the default state; a widget of another window never gets the focus.
TEST_F(TabInterfaceStatesTest, TabWithoutItsOwnStateGetsTheDefault)
{
    field->setText("kept?");
    field->setFocus();
    states.sendBack(2, &window, false);
    EXPECT_TRUE(states.states().isEmpty());
    EXPECT_TRUE(states.focus().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "the focus leaves all the same";
    states.bringForward(2, &window);
    states.setState(3, "bplist00 something else");
    states.bringForward(3, &window);
    EXPECT_EQ(log, (QStringList{"default", "default"}));

    // The remembered field has moved to another window meanwhile.
    field->setText("alpha");
    field->setFocus();
    states.sendBack(4, &window, true);
    QWidget other;
    field->setParent(&other);
    table->setFocus();
    states.bringForward(4, &window);
    EXPECT_EQ(field->text(), "alpha");
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "the window's focus is cleared instead";
}

} // namespace
