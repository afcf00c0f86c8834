/*
 * Drives a shown ConnectionEditForm against a real ConnectionEditor. Each test has the editor
 * create a new connection and calls write() to fill the widgets from the editor's form. It then
 * types, clicks or picks a type, and checks either the widgets or the editor's form, which read()
 * or typing fills back. Four of the owner's five actions log a word into asked, so clicks can be
 * checked in order. The fifth answers hasConnections, which decides the explanation shown.
 */
#include "connection/ConnectionEditForm.h"
#include "WaitFor.h"

#include "BackendTestSupport.h"
#include "connection/ConnectionEditor.h"
#include "connection/ConnectionListModel.h"
#include "connection/DatabaseTypeTraits.h"
#include "connection/SavedConnections.h"
#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class ConnectionEditFormTest : public ::testing::Test
{
protected:
    // The fixture uses the plain DatabaseTypeTraits, not a stub, so the backend must be running
    // once before any test of the suite.
    static void SetUpTestSuite() { ASSERT_NE(startedBackend(), nullptr); }

    void SetUp() override
    {
        // Each test starts with no saved connections in the user defaults.
        UserDefaults::standard().removeObjectForKey(SavedConnections::allConnectionsKey);
        form = std::make_unique<ConnectionEditForm>(
            editor, ConnectionEditForm::Actions{[this] { asked << "cancel"; }, [this] { asked << "test"; },
                                                [this] { asked << "save"; }, [this] { asked << "browse"; },
                                                [this] { return hasConnections; }});
        form->view()->resize(480, 420);
        form->view()->show();
        form->view()->activateWindow();
        // Waiting for the window to be active lets the focus checks and simulated key clicks below
        // reach the widgets.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->view()));
    }
    // Only the view is deleted here; the form itself goes when the fixture's unique_ptr is
    // destroyed after this.
    void TearDown() override { delete form->view(); }

    void chooseType(const QString &title)
    {
        QComboBox *type = form->databaseType();
        type->setCurrentIndex(type->findText(title));
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction,
        // so it is emitted by hand to run the form's type-change handling.
        emit type->activated(type->currentIndex());
    }

    // The explanation labels shown, by their first word.
    QStringList explanations() const
    {
        QStringList shown;
        for (QLabel *label : form->view()->findChildren<QLabel *>())
            if (label->wordWrap() && label->isVisible())
                shown << label->text().section(' ', 0, 0);
        return shown;
    }

    ConnectionListModel list;
    DatabaseTypeTraits traits;
    // Declared after list and traits so both exist before the editor that takes them is
    // constructed.
    ConnectionEditor editor{list, traits};
    bool hasConnections = false;
    QStringList asked;
    std::unique_ptr<ConnectionEditForm> form;
};

// Mixed values go from the editor's form into the fields and back unchanged, both variants keep
// their own auto-commit choice and label, and a label beyond the popup shows as its last entry.
TEST_F(ConnectionEditFormTest, FieldsAndTheEditorsFormStayInStepBothWays)
{
    editor.createNew();
    ConnectionForm &values = editor.form();
    values.name = QStringLiteral("Lager 🐘 \"Ost\"");
    values.type = "PostgreSQL";
    values.server = "db.example.com";
    values.port = "6543";
    values.database = "";
    values.userName = "o'brien";
    values.password = "pa\rss word";
    values.autoCommit = 2;
    // 12 lies past the colour popup's entries; the form shows it as the last entry, index 9, and
    // read() stores that 9 back.
    values.label = 12;
    values.localFile = "file:///tmp/a%20b.db";
    values.autoCommitLocal = 1;
    values.labelLocal = 3;
    form->write();

    EXPECT_EQ(form->connectionName()->text(), values.name);
    EXPECT_EQ(form->databaseType()->currentData().toString(), "PostgreSQL");
    EXPECT_EQ(form->password()->text(), "pa\rss word");
    EXPECT_EQ(form->autocommit()->checkedId(), 2);
    EXPECT_EQ(form->colorLabel()->currentIndex(), 9);
    EXPECT_TRUE(form->regularDatabaseOptions()->isVisible());
    EXPECT_FALSE(form->fileDatabaseOptions()->isVisible());

    const ConnectionForm before = values;
    // The editor's form is cleared so every value checked below must come from the widgets; only
    // the type is put back.
    values = ConnectionForm();
    values.type = "PostgreSQL";
    form->read();
    EXPECT_EQ(values.name, before.name);
    EXPECT_EQ(values.server, before.server);
    EXPECT_EQ(values.port, before.port);
    EXPECT_EQ(values.database, "");
    EXPECT_EQ(values.userName, before.userName);
    EXPECT_EQ(values.password, before.password);
    EXPECT_EQ(values.autoCommit, 2u);
    EXPECT_EQ(values.label, 9u);
    EXPECT_EQ(values.localFile, before.localFile);
    EXPECT_EQ(values.autoCommitLocal, 1u);
    EXPECT_EQ(values.labelLocal, 3u);
}

// Typing is read at once and Save and Test follow the form's completeness; the buttons and the
// browse button ask the owner.
TEST_F(ConnectionEditFormTest, TypingValidatesAndTheButtonsAskTheOwner)
{
    editor.createNew();
    form->write();
    chooseType("PostgreSQL");
    // Choosing PostgreSQL fills in its default port and moves focus to the server field.
    EXPECT_EQ(form->port()->text(), "5432");
    EXPECT_EQ(form->server(), QApplication::focusWidget());
    QTest::keyClicks(form->server(), "dwh");
    QTest::keyClicks(form->database(), "sales");
    EXPECT_FALSE(form->createSaveButton()->isEnabled()) << "no user name yet";
    QTest::keyClicks(form->username(), "analyst");
    EXPECT_EQ(editor.form().userName, "analyst");
    EXPECT_TRUE(form->createSaveButton()->isEnabled());
    EXPECT_TRUE(form->testConnectionButton()->isEnabled());
    // clear() is not typing, so a typed key and a Backspace empty the field the way a user would,
    // through the form's edit handling.
    form->username()->clear();
    QTest::keyClick(form->username(), Qt::Key_A);
    QTest::keyClick(form->username(), Qt::Key_Backspace);
    EXPECT_FALSE(form->testConnectionButton()->isEnabled()) << "an emptied field makes the form incomplete";

    QTest::keyClicks(form->username(), "analyst");
    // Clicked in this order so asked records cancel, test and save before the browse click below.
    for (QPushButton *button :
         {form->cancelCreationButton(), form->testConnectionButton(), form->createSaveButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    chooseType("SQLite");
    EXPECT_EQ(form->databaseLocal(), QApplication::focusWidget());
    // Every push button in the file variant is clicked; the expected log below has one more entry,
    // for browse.
    for (QPushButton *button : form->fileDatabaseOptions()->findChildren<QPushButton *>())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList{"cancel", "test", "save", "browse"}));
}

// Without a type the form explains itself: as a welcome while no connection is saved yet.
TEST_F(ConnectionEditFormTest, ExplanationWithoutATypeWelcomesOnlyTheFirstConnection)
{
    editor.createNew();
    form->write();
    EXPECT_EQ(explanations(), QStringList{"Welcome"});
    EXPECT_FALSE(form->regularDatabaseOptions()->isVisible());
    EXPECT_FALSE(form->fileDatabaseOptions()->isVisible());
    // The welcome depends on the owner's answer, so write() is called again to pick up the changed
    // hasConnections.
    hasConnections = true;
    form->write();
    EXPECT_EQ(explanations(), QStringList{"Give"});
    chooseType("SQLite");
    EXPECT_TRUE(explanations().isEmpty());
    EXPECT_TRUE(form->fileDatabaseOptions()->isVisible());
    // Picking the placeholder entry returns the form to having no type, and the explanation comes
    // back.
    chooseType("Choose a database type");
    EXPECT_EQ(explanations(), QStringList{"Give"});
}

// Name and Type line up with the fields of either variant below them.
TEST_F(ConnectionEditFormTest, NameAndTypeLineUpWithTheFieldsBelow)
{
    editor.createNew();
    form->write();
    // x of a field's top-left corner in the view's coordinates, so fields under different parents
    // compare.
    const auto left = [this](const QWidget *field) { return field->mapTo(form->view(), QPoint(0, 0)).x(); };
    for (const auto &[type, below] : {std::pair<QString, QWidget *>{"PostgreSQL", form->server()},
                                      std::pair<QString, QWidget *>{"SQLite", form->databaseLocal()}}) {
        SCOPED_TRACE(type.toStdString());
        chooseType(type);
        // Lets the layout settle after the variant switch before positions are measured.
        QCoreApplication::processEvents();
        ASSERT_TRUE(below->isVisible());
        EXPECT_EQ(left(form->connectionName()), left(below));
        EXPECT_EQ(left(form->databaseType()), left(below));
    }
}

} // namespace
