/*
 * Drives the connection list and editor through their widgets against a real backend and an
 * in-memory keychain. Saved connections are written straight into UserDefaults, and a controller
 * is built inside a shown window. RecordingHost logs each delegate call, so tests can check the
 * order of the list, edit and connect hand-offs. Tests cover grouping and key moves in the list,
 * search filtering, labels and passwords from the keyring or the edit form. They also cover
 * keyring refusal and absence, removal questions, type switches in the form, and connection tests
 * against local files or a server that never answers. Modal alerts are answered by a zero-delay
 * timer that fires inside the alert's own event loop.
 */
#include "connection/ConnectionViewController.h"
#include "WaitFor.h"

#include "BackendTestSupport.h"
#include "InMemoryKeychainScope.h"
#include "RefusingKeychain.h"
#include "connection/ConnectionHelper.h"
#include "connection/ConnectionViewControllerDelegate.h"
#include "connection/SavedConnections.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// Records each delegate call as a short word in arrival order, and keeps the parameters of the
// last connect so tests can read the handed-over password.
class RecordingHost : public ConnectionViewControllerDelegate
{
public:
    void connectionViewControllerWantsToCancel(ConnectionViewController *) override
    {
        calls.append("cancel");
    }
    void connectionViewControllerWantsToConnect(ConnectionViewController *,
                                                const ConnectionParametersPtr &parameters) override
    {
        calls.append("connect");
        connected = parameters;
    }
    void connectionViewControllerEnteredListMode(ConnectionViewController *) override
    {
        calls.append("list");
    }
    void connectionViewControllerEnteredEditMode(ConnectionViewController *) override
    {
        calls.append("edit");
    }

    QStringList calls;
    ConnectionParametersPtr connected;
};

// Builds one saved-connection dictionary as the store keeps it. The port is 1521 for Oracle and
// 5432 for every other type; database and user are fixed, so keyring lookups in the tests can name
// them.
QVariantMap saved(const QString &name, const QString &type, const QString &server, quint64 label)
{
    ConnectionParameters connection;
    connection.setConnectionName(name);
    connection.setDatabaseType(type);
    connection.setServer(server);
    connection.setPort(type == "Oracle" ? "1521" : "5432");
    connection.setDatabase("SALES");
    connection.setUserName("scott");
    connection.setLabel(label);
    return connection.dictionary();
}

// Writes the picture for a look by eye next to the test binary.
void savePicture(QWidget *widget, const QString &name)
{
    // Pictures go under VORN_BUILD_DIR when it is set, otherwise under the system temporary
    // folder.
    const QString folder = qEnvironmentVariable("VORN_BUILD_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(folder);
    QCoreApplication::processEvents(); // pending layout requests
    // A failed grab or save counts as a test failure instead of passing silently.
    EXPECT_TRUE(widget->grab().save(folder + "/" + name + ".png"));
}

class ConnectionViewControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_NE(startedBackend(), nullptr); }

    void SetUp() override
    {
        // Clears the stored list, last selection and last grouping so each test starts empty.
        // Grouping is remembered across controllers (see the check after a new controller below),
        // so without this one test's choice would leak into the next.
        for (const QString &key :
             {SavedConnections::allConnectionsKey, SavedConnections::lastSelectedConnectionKey,
              SavedConnections::lastSelectedConnectionGroupingKey})
            UserDefaults::standard().removeObjectForKey(key);
    }

    void saveConnections(const QVariantList &connections)
    {
        // The controller reads this list when it is built, so it must be written before show().
        UserDefaults::standard().setObject(connections, SavedConnections::allConnectionsKey);
    }

    // A controller in a shown window.
    std::unique_ptr<ConnectionViewController> show()
    {
        // The delegate is set before the window shows, so the first mode change is recorded. The
        // fixed 480 by 420 size keeps row heights and saved pictures comparable between runs.
        auto controller = std::make_unique<ConnectionViewController>();
        controller->setDelegate(&host);
        window = std::make_unique<QWidget>();
        window->resize(480, 420);
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(controller->view());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return controller;
    }

    static void typeInto(QLineEdit *field, const QString &text)
    {
        // Clearing first makes the typed text replace the field. keyClicks sends real key events,
        // so the handlers that validate the form run as they would for a user.
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Waits for the running test's result.
    static bool waitForResult(ConnectionViewController &controller)
    {
        // Testing can take up to 60000 ms; false means the result title never appeared.
        return QTest::qWaitFor([&] { return controller.testTitle()->text() == "Connection test results"; },
                               60000);
    }

    // The in-memory keychain lasts for the whole test, so stored passwords never leave the run.
    InMemoryKeychainScope keychain;
    RecordingHost host;
    std::unique_ptr<QWidget> window;
    // Temporary folder for the database files the tests create; it is removed with the fixture.
    QTemporaryDir folder;
};

TEST_F(ConnectionViewControllerTest, GroupedListShowsSpannedHeaderRowsAndLabelDots)
{
    saveConnections({saved("Production", "Oracle", "dbhost", 1), saved("Staging", "PostgreSQL", "pghost", 4),
                     saved("Reporting", "PostgreSQL", "pghost", 0), saved("Archive", "Oracle", "dbhost", 7),
                     saved("Scratch", "Oracle", "", 5)});
    // Three servers give three header rows over five connections: eight rows in all, with headers
    // at 0, 2 and 5. The empty server's group comes first, so row 1 is Scratch, and pghost's group
    // comes last, with Staging at 6 and Reporting at 7.
    auto controller = show();
    QComboBox *grouping = controller->groupBySelection();
    grouping->setCurrentIndex(grouping->findData(ConnectionListModel::ServerGrouping));
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand to act like a
    // user's choice.
    emit grouping->activated(grouping->currentIndex());

    QTableView *table = controller->connectionList();
    ASSERT_EQ(table->model()->rowCount(), 8);
    for (int row : {0, 2, 5}) {
        EXPECT_EQ(table->columnSpan(row, 0), 3) << row;
        // Header rows span all three columns and are 19 pixels high; connection rows are 17.
        EXPECT_EQ(table->rowHeight(row), 19) << row;
    }
    EXPECT_EQ(table->columnSpan(1, 0), 1);
    EXPECT_EQ(table->rowHeight(1), 17);
    // Scratch has label 5, so its row shows a dot.
    EXPECT_FALSE(table->model()->index(1, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_TRUE(table->model()->index(7, 0).data(Qt::DecorationRole).isNull()); // Reporting: no label
    // The selection (the second row of the ungrouped list) stays with its connection.
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 6);
    EXPECT_EQ(controller->selectedConnection()->connectionName(), "Staging");
    EXPECT_TRUE(controller->connectButton()->isEnabled());
    savePicture(window.get(), "connection-list-grouped");

    // A remembered grouping comes back with a new list.
    ConnectionViewController again;
    EXPECT_EQ(again.groupBySelection()->currentData().toInt(), int(ConnectionListModel::ServerGrouping));
}

// Home, End, Page Up and Page Down move the selection in the list of connections, as the arrows do, and
// every key passes over a group's header row.
TEST_F(ConnectionViewControllerTest, ListKeysMoveFromConnectionToConnection)
{
    saveConnections({saved("Production", "Oracle", "dbhost", 1), saved("Staging", "PostgreSQL", "pghost", 4),
                     saved("Reporting", "PostgreSQL", "pghost", 0), saved("Archive", "Oracle", "dbhost", 7),
                     saved("Scratch", "Oracle", "", 5)});
    auto controller = show();
    QTableView *table = controller->connectionList();
    const auto selectedRow = [table] {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    // Ungrouped, rows 0 to 4 are all connections. Grouped, rows 0, 2 and 5 are headers, so Home
    // lands on 1 rather than 0, and Down from 1 skips header 2 to reach 3. Up from 6 skips header
    // 5 to reach 4, and Up from 1 stays on 1 because only a header lies above it.
    const struct {
        int grouping;
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {ConnectionListModel::NoGrouping, 2, Qt::Key_Home, 0},
        {ConnectionListModel::NoGrouping, 2, Qt::Key_End, 4},
        {ConnectionListModel::NoGrouping, 2, Qt::Key_PageUp, 0},
        {ConnectionListModel::NoGrouping, 2, Qt::Key_PageDown, 4},
        // Headers at rows 0, 2 and 5 of eight.
        {ConnectionListModel::ServerGrouping, 4, Qt::Key_Home, 1},
        {ConnectionListModel::ServerGrouping, 3, Qt::Key_End, 7},
        {ConnectionListModel::ServerGrouping, 4, Qt::Key_PageUp, 1},
        {ConnectionListModel::ServerGrouping, 1, Qt::Key_PageDown, 7},
        {ConnectionListModel::ServerGrouping, 1, Qt::Key_Down, 3},
        {ConnectionListModel::ServerGrouping, 6, Qt::Key_Up, 4},
        {ConnectionListModel::ServerGrouping, 1, Qt::Key_Up, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.grouping) + ": " + std::to_string(c.from) + " " +
                     QKeySequence(c.key).toString().toStdString());
        QComboBox *grouping = controller->groupBySelection();
        grouping->setCurrentIndex(grouping->findData(c.grouping));
        emit grouping->activated(grouping->currentIndex());
        // Keys move from the current index, not from the selection, so both are set along with
        // focus.
        table->setFocus();
        table->selectRow(c.from);
        table->setCurrentIndex(table->model()->index(c.from, ConnectionListModel::NameColumn));
        ASSERT_EQ(selectedRow(), c.from);
        QTest::keyClick(table, c.key);
        EXPECT_EQ(selectedRow(), c.to);
        // The controller's selected connection must follow the keyboard, so its name is matched
        // against the name in the landed row.
        const ConnectionParametersPtr selected = controller->selectedConnection();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->connectionName(),
                  table->model()->index(c.to, ConnectionListModel::NameColumn).data().toString());
    }
}

TEST_F(ConnectionViewControllerTest, SearchWithoutResultDisablesRowButtonsAndDownArrowMovesToTheList)
{
    saveConnections(
        {saved("Production", "Oracle", "dbhost", 1), saved("Staging", "PostgreSQL", "pghost", 4)});
    auto controller = show();
    controller->searchField()->setFocus();
    // A filter that matches nothing empties the model, which leaves no row for the row buttons to
    // act on.
    QTest::keyClicks(controller->searchField(), "nothing");
    EXPECT_EQ(controller->connectionList()->model()->rowCount(), 0);
    for (QWidget *button : {static_cast<QWidget *>(controller->connectButton()),
                            static_cast<QWidget *>(controller->editButton()),
                            static_cast<QWidget *>(controller->duplicateButton()),
                            static_cast<QWidget *>(controller->removeButton()),
                            static_cast<QWidget *>(controller->optionsButton())})
        EXPECT_FALSE(button->isEnabled());
    typeInto(controller->searchField(), "stag");
    // A filter leaving one match selects it without a click, which turns the Connect button back
    // on.
    EXPECT_EQ(controller->selectedConnection()->connectionName(), "Staging");
    EXPECT_TRUE(controller->connectButton()->isEnabled());
    // Down from the search field hands focus to the list.
    QTest::keyClick(controller->searchField(), Qt::Key_Down);
    EXPECT_TRUE(controller->connectionList()->hasFocus());
}

// Typing a filter and pressing Return (or keypad Enter) connects to the one connection it left, or
// to the selected one of several; a filter that left none connects nothing.
TEST_F(ConnectionViewControllerTest, ReturnInTheSearchConnectsToTheSingleOrSelectedMatch)
{
    saveConnections({saved("Production", "PostgreSQL", "dbhost", 1),
                     saved("Staging", "PostgreSQL", "pghost", 0),
                     saved("Stage two", "PostgreSQL", "pg2", 0)});
    // Every connection has a stored password, so Return hands over a connection instead of opening
    // the edit form.
    for (const char *server : {"dbhost", "pghost", "pg2"})
        ConnectionHelper::storePasswordInKeychainType("PostgreSQL", server, "5432", "SALES", "scott", "pw");
    auto controller = show();
    window->activateWindow();
    // Key clicks need focus, and focus needs an active window.
    ASSERT_WAIT_FOR(QApplication::activeWindow() == window.get());
    const struct {
        const char *filter;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *connected; // nullptr: nothing
    } cases[] = {
        {"prod", Qt::Key_Return, Qt::NoModifier, "Production"},
        {"two", Qt::Key_Enter, Qt::KeypadModifier, "Stage two"},
        {"nothing", Qt::Key_Return, Qt::NoModifier, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        // Reset each round so a connection from an earlier case cannot satisfy the check.
        host.connected = nullptr;
        controller->searchField()->setFocus();
        ASSERT_WAIT_FOR(controller->searchField()->hasFocus());
        typeInto(controller->searchField(), c.filter);
        QTest::keyClick(controller->searchField(), c.key, c.modifiers);
        if (!c.connected) {
            EXPECT_EQ(host.connected, nullptr);
            continue;
        }
        ASSERT_NE(host.connected, nullptr);
        EXPECT_EQ(host.connected->connectionName(), c.connected);
    }
    // Several matches: the selected one.
    typeInto(controller->searchField(), "stag");
    controller->connectionList()->selectRow(1);
    ASSERT_EQ(controller->selectedConnection()->connectionName(), "Stage two");
    controller->searchField()->setFocus();
    QTest::keyClick(controller->searchField(), Qt::Key_Return);
    ASSERT_NE(host.connected, nullptr);
    EXPECT_EQ(host.connected->connectionName(), "Stage two");
}

TEST_F(ConnectionViewControllerTest, LabelMenuRecoloursTheSelectedConnection)
{
    saveConnections(
        {saved("Production", "Oracle", "dbhost", 1), saved("Staging", "PostgreSQL", "pghost", 0)});
    auto controller = show();
    QStringList titles;
    for (QAction *item : controller->changeLabelMenu()->actions())
        titles.append(item->text());
    // The menu's order matters: an item's position is the label value it stores.
    EXPECT_EQ(titles, QStringList({"No label", "Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Black",
                                   "Gray", "White"}));
    ASSERT_EQ(controller->selectedConnection()->connectionName(), "Staging");
    // Item 4 is Green, so the stored label becomes 4; Staging is the second saved connection.
    controller->changeLabelMenu()->actions().at(4)->trigger();
    EXPECT_EQ(SavedConnections::allConnections().at(1)->label(), 4u);
    // Relabelling keeps the same connection selected.
    EXPECT_EQ(controller->selectedConnection()->connectionName(), "Staging");
    EXPECT_FALSE(controller->connectionList()->model()->index(1, 0).data(Qt::DecorationRole).isNull());
}

TEST_F(ConnectionViewControllerTest, ConnectingHandsOverThePasswordOrOpensTheEditorWithoutKeyringItem)
{
    saveConnections(
        {saved("Production", "Oracle", "dbhost", 1), saved("Staging", "PostgreSQL", "pghost", 0)});
    // Only Staging gets a keyring item; Production has none.
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "SALES", "scott", "pw");
    auto controller = show();
    QTableView *table = controller->connectionList();

    // Double-clicking row 1 connects with the keyring's password and remembers row 1 as the last
    // selection.
    controller->connectionListDoubleClick(1);
    EXPECT_EQ(host.calls, QStringList({"connect"}));
    ASSERT_NE(host.connected, nullptr);
    EXPECT_EQ(host.connected->connectionName(), "Staging");
    EXPECT_EQ(host.connected->password(), "pw");
    EXPECT_EQ(UserDefaults::standard().integerForKey(SavedConnections::lastSelectedConnectionKey), 1);

    // No keyring item: the edit form instead, to type the password.
    table->selectRow(0);
    // Production has no keyring item, so Connect opens the edit form with an empty password. Its
    // save button reads Save and Connect, so one press saves and connects.
    QTest::mouseClick(controller->connectButton(), Qt::LeftButton);
    EXPECT_EQ(host.calls, QStringList({"connect", "edit"}));
    EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::Edit);
    EXPECT_EQ(controller->connectionNameField()->text(), "Production");
    EXPECT_EQ(controller->serverField()->text(), "dbhost");
    EXPECT_EQ(controller->passwordField()->text(), "");
    EXPECT_EQ(controller->createSaveButton()->text(), "Save and Connect");

    // Escape from the host leaves the form unchanged.
    controller->externalCancelEdit();
    // The host is told of the return to list mode.
    EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::List);
    EXPECT_EQ(host.calls.last(), "list");
}

TEST_F(ConnectionViewControllerTest, PasswordTheKeyringRefusesIsToldAndTheNextConnectUsesIt)
{
    RefusingKeychainScope refusing;
    saveConnections({saved("Staging", "PostgreSQL", "pghost", 0)});
    // The keyring gets the old password before it starts refusing, so it still holds the old one
    // afterwards.
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "SALES", "scott", "old");
    refusing.keychain().refuses = true;
    auto controller = show();
    controller->connectionList()->selectRow(0);
    QTest::mouseClick(controller->editButton(), Qt::LeftButton);
    typeInto(controller->passwordField(), "new");
    // Saving the new password hits the refusing keyring, which raises the alert checked below.
    QTest::mouseClick(controller->createSaveButton(), Qt::LeftButton);

    ASSERT_WAIT_FOR(window->findChild<QMessageBox *>() && window->findChild<QMessageBox *>()->isVisible());
    QMessageBox *alert = window->findChild<QMessageBox *>();
    EXPECT_EQ(alert->text(), "The password of the 'Staging' connection could not be stored in the keyring.");
    EXPECT_EQ(alert->informativeText(),
              "The connection is saved without it. Vorn keeps the password until you quit, so connecting "
              "again does not ask for it; after that Vorn asks again.");
    // The alert is window-modal, tied to the connection's window, not to the whole application.
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    savePicture(window.get(), "connection-password-not-stored");
    // Dismissing the alert leaves the form and returns to the list.
    alert->button(QMessageBox::Ok)->click();
    EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::List);

    // Connecting uses the typed password, never the older one the keyring still holds.
    host.calls.clear();
    // The refused password is kept in memory, so this connect neither asks for it nor falls back
    // to the keyring's old one.
    controller->connectionListDoubleClick(0);
    EXPECT_EQ(host.calls, QStringList({"connect"}));
    ASSERT_NE(host.connected, nullptr);
    EXPECT_EQ(host.connected->password(), "new");
}

// A connect that finds no password opens the edit form to type it; its save connects with what was
// typed, also when the keyring refuses it, and the next connect does not ask again.
// Without any keyring the desktop's keychain tells the user in a notice of its own, once for the run:
// saving a new connection adds no second alert over it, whether the save or an earlier lookup (a
// restored connection, a connect) found the keyring missing.
TEST_F(ConnectionViewControllerTest, MissingKeyringIsToldOnceNotAgainByTheForm)
{
    // Runs once with the keyring first found missing by the save, and once by a lookup made before
    // the form opens.
    for (const bool foundMissingEarlier : {false, true}) {
        SCOPED_TRACE(foundMissingEarlier ? "found missing by an earlier lookup"
                                         : "found missing by the save");
        RefusingKeychainScope refusing;
        refusing.keychain().refuses = true;
        refusing.keychain().missing = true;
        int told = 0;
        // Counts the keychain's unavailable notices; the lambda holds told by reference.
        const NotificationCenter::ObserverId observer = NotificationCenter::defaultCenter().addObserver(
            SecretServiceKeychain::unavailableNotification, nullptr,
            [&told](const Notification &) { ++told; });
        if (foundMissingEarlier) {
            // A missing keyring gives no password. In the second round this lookup is the first to
            // find the keyring missing.
            EXPECT_EQ(
                ConnectionHelper::passwordFromKeychainType("PostgreSQL", "other", "5432", "SALES", "ann"),
                std::nullopt);
        }
        auto controller = show();
        controller->createNew();
        QComboBox *type = controller->databaseTypePopup();
        type->setCurrentIndex(type->findText("PostgreSQL"));
        emit type->activated(type->currentIndex());
        typeInto(controller->connectionNameField(), "Warehouse");
        typeInto(controller->serverField(), "pghost");
        typeInto(controller->databaseField(), "SALES");
        typeInto(controller->usernameField(), "scott");
        typeInto(controller->passwordField(), "secret");
        ASSERT_TRUE(controller->createSaveButton()->isEnabled());
        QTest::mouseClick(controller->createSaveButton(), Qt::LeftButton);
        // The observer is removed before told goes out of scope at the end of the round, since
        // later notices would otherwise write through a dangling reference.
        NotificationCenter::defaultCenter().removeObserver(observer);
        // One notice in both rounds, whichever call found the keyring missing first.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::List);
        // Events are pumped so a queued alert would have been created before the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->findChild<QMessageBox *>(), nullptr) << "the keyring's notice is the one";
    }
}

TEST_F(ConnectionViewControllerTest, SaveAndConnectConnectsWithTheTypedPassword)
{
    for (const bool keyringRefuses : {false, true}) {
        SCOPED_TRACE(keyringRefuses ? "keyring refuses" : "keyring stores");
        RefusingKeychainScope refusing;
        // The keyring either stores or refuses the password; the outcome seen by the host must be
        // the same.
        refusing.keychain().refuses = keyringRefuses;
        // The list is saved again each round, because the previous round's edit saved over it and
        // SetUp does not rerun inside the loop.
        saveConnections({saved("Staging", "PostgreSQL", "pghost", 0)});
        host.calls.clear();
        auto controller = show();
        controller->connectionList()->selectRow(0);
        // Staging has no keyring item, so Connect opens the form in Save and Connect mode.
        QTest::mouseClick(controller->connectButton(), Qt::LeftButton);
        ASSERT_EQ(controller->mode(), ConnectionViewController::Mode::Edit);
        EXPECT_EQ(controller->createSaveButton()->text(), "Save and Connect");
        EXPECT_TRUE(controller->passwordField()->hasFocus()) << "the keyboard is where the password goes";
        typeInto(controller->passwordField(), "p@ss word");
        QTest::mouseClick(controller->createSaveButton(), Qt::LeftButton);
        // The host sees the form open, the return to the list, then the connect, in that order.
        EXPECT_EQ(host.calls, QStringList({"edit", "list", "connect"}));
        ASSERT_NE(host.connected, nullptr);
        EXPECT_EQ(host.connected->connectionName(), "Staging");
        EXPECT_EQ(host.connected->password(), "p@ss word");
        // Connecting, nothing takes the keyboard from the connection's window.
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMessageBox *>(top) && top->isVisible());

        host.calls.clear();
        // The typed password is held from the save, so connecting again skips the form.
        controller->connectionListDoubleClick(0);
        EXPECT_EQ(host.calls, QStringList({"connect"})) << "the password is not asked for again";
        EXPECT_EQ(host.connected->password(), "p@ss word");

        // Editing on purpose saves without connecting.
        host.calls.clear();
        // Opening the editor on purpose switches the button to a plain Save that does not connect.
        QTest::mouseClick(controller->editButton(), Qt::LeftButton);
        EXPECT_EQ(controller->createSaveButton()->text(), "Save");
        QTest::mouseClick(controller->createSaveButton(), Qt::LeftButton);
        EXPECT_FALSE(host.calls.contains("connect"));
        // Closes any alert raised when the keyring refused the save, so the next round starts
        // without one.
        if (QMessageBox *alert = window->findChild<QMessageBox *>())
            alert->close();
    }
}

// The removal question names the place where the password stays, as Linux has it, and only when
// there is one there.
TEST_F(ConnectionViewControllerTest, RemovalQuestionNamesTheKeyringOnlyWhenItHoldsThePassword)
{
    // Three cases: a server connection with a keyring item, one without, and a SQLite file, which
    // takes no password.
    saveConnections({saved("Stored", "PostgreSQL", "pghost", 0), saved("Unstored", "PostgreSQL", "other", 0),
                     QVariantMap{{"name", "Shop"},
                                 {"databaseType", "SQLite"},
                                 {"server", ""},
                                 {"port", ""},
                                 {"database", "file:///data/shop.db"},
                                 {"username", ""}}});
    // Only the pghost connection gets a password, so only row 0 should name the keyring.
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "SALES", "scott", "pw");
    const struct {
        int row;
        QString informative;
    } cases[] = {
        {0, "Removing a connection cannot be undone. Note that the password for the 'Stored' connection will "
            "remain in the desktop's keyring; to remove it use the keyring's manager (e.g. Passwords and "
            "Keys)."},
        {1, "Removing a connection cannot be undone."},
        {2, "Removing a connection cannot be undone."},
    };
    auto controller = show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        controller->connectionList()->selectRow(c.row);
        QString informative;
        // The removal question is modal, so the click below blocks. This timer fires inside the
        // question's own event loop, reads its text and presses Cancel.
        QTimer::singleShot(0, [&] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(alert, nullptr);
            informative = alert->informativeText();
            for (QAbstractButton *button : alert->buttons())
                if (button->text() == "Cancel")
                    button->click();
        });
        QTest::mouseClick(controller->removeButton(), Qt::LeftButton);
        EXPECT_EQ(informative, c.informative);
    }
    // All three connections remain because every question was cancelled.
    EXPECT_EQ(SavedConnections::allConnections().size(), 3) << "each was cancelled";
}

// MariaDB users find their server under the MySQL type, which is stored as it always was.
TEST_F(ConnectionViewControllerTest, MySqlTypeIsShownForMariaDbAndStoredAsMySql)
{
    auto controller = show();
    controller->createNew();
    QComboBox *type = controller->databaseTypePopup();
    QStringList titles;
    // Item 0 is skipped: it is the entry a new form starts on, before any type is chosen.
    for (int item = 1; item < type->count(); ++item)
        titles << type->itemText(item);
    EXPECT_EQ(titles, (QStringList{"Oracle", "MySQL / MariaDB", "PostgreSQL", "SQL Server", "SQLite"}));
    type->setCurrentIndex(type->findText("MySQL / MariaDB"));
    emit type->activated(type->currentIndex());
    // Choosing the combined MySQL entry fills in port 3306.
    EXPECT_EQ(controller->portField()->text(), "3306");
    typeInto(controller->connectionNameField(), "Shop");
    typeInto(controller->serverField(), "mariadb.example");
    typeInto(controller->databaseField(), "shop");
    typeInto(controller->usernameField(), "clerk");
    QTest::mouseClick(controller->createSaveButton(), Qt::LeftButton);
    ASSERT_EQ(SavedConnections::allConnections().size(), 1);
    // It is stored under the plain MySQL type but shown in the list with the combined title.
    EXPECT_EQ(SavedConnections::allConnections().first()->databaseType(), "MySQL");
    EXPECT_EQ(controller->connectionList()->model()->index(0, ConnectionListModel::TypeColumn).data(),
              "MySQL / MariaDB");

    QTest::mouseClick(controller->editButton(), Qt::LeftButton);
    // Reopening the connection maps the stored type back to the combined entry.
    EXPECT_EQ(type->currentText(), "MySQL / MariaDB");
}

TEST_F(ConnectionViewControllerTest, DatabaseFileConnectsWithoutAKeyringItem)
{
    saveConnections({QVariantMap{{"name", "Shop"},
                                 {"databaseType", "SQLite"},
                                 {"server", ""},
                                 {"port", ""},
                                 {"database", "file:///data/shop.db"},
                                 {"username", ""}}});
    auto controller = show();
    // A SQLite file needs no password, so connecting goes straight to the host with an empty one.
    controller->connectionListDoubleClick(0);
    EXPECT_EQ(host.calls, QStringList({"connect"}));
    ASSERT_NE(host.connected, nullptr);
    EXPECT_EQ(host.connected->password(), "");
}

TEST_F(ConnectionViewControllerTest, EditFormSwitchesVariantsValidatesAndSaves)
{
    auto controller = show();
    controller->createNew();
    EXPECT_EQ(host.calls, QStringList({"edit"}));
    EXPECT_EQ(controller->connectionNameField()->text(), "New connection");
    EXPECT_EQ(controller->databaseTypePopup()->currentIndex(), 0);
    EXPECT_FALSE(controller->regularDatabaseOptions()->isVisible());
    EXPECT_FALSE(controller->fileDatabaseOptions()->isVisible());
    // With no type chosen, no options are shown and Create stays disabled.
    EXPECT_FALSE(controller->createSaveButton()->isEnabled());
    EXPECT_EQ(controller->createSaveButton()->text(), "Create");

    QComboBox *type = controller->databaseTypePopup();
    type->setCurrentIndex(type->findText("PostgreSQL"));
    emit type->activated(type->currentIndex());
    EXPECT_TRUE(controller->regularDatabaseOptions()->isVisible());
    // Choosing PostgreSQL fills in its default port.
    EXPECT_EQ(controller->portField()->text(), "5432");
    typeInto(controller->connectionNameField(), "Warehouse");
    typeInto(controller->serverField(), "dwh.example.com");
    typeInto(controller->databaseField(), "warehouse");
    EXPECT_FALSE(controller->testConnectionButton()->isEnabled()); // no user name yet
    typeInto(controller->usernameField(), "analyst");
    typeInto(controller->passwordField(), "secret");
    // The form is complete once the name, server, database and user are filled in; the password is
    // typed as well here.
    EXPECT_TRUE(controller->createSaveButton()->isEnabled());
    EXPECT_TRUE(controller->testConnectionButton()->isEnabled());
    // The colour label is chosen the way a user would choose it, including the activated signal.
    controller->colorLabelPopup()->setCurrentIndex(5);
    emit controller->colorLabelPopup()->activated(5);
    savePicture(window.get(), "connection-editor-server");

    type->setCurrentIndex(type->findText("SQLite"));
    emit type->activated(type->currentIndex());
    EXPECT_FALSE(controller->regularDatabaseOptions()->isVisible());
    EXPECT_TRUE(controller->fileDatabaseOptions()->isVisible());
    // The switch to SQLite hides the server fields, and Create stays off until a file is chosen.
    EXPECT_FALSE(controller->createSaveButton()->isEnabled());
    controller->chooseLocalDatabaseFile(QUrl::fromLocalFile(folder.filePath("shop.db")));
    // The field shows the chosen file as a URL string, not as a plain path.
    EXPECT_EQ(controller->databaseLocalField()->text(),
              QUrl::fromLocalFile(folder.filePath("shop.db")).toString());
    EXPECT_TRUE(controller->createSaveButton()->isEnabled());
    savePicture(window.get(), "connection-editor-file");

    type->setCurrentIndex(type->findText("PostgreSQL"));
    emit type->activated(type->currentIndex());
    // Switching back clears what was typed before, so the server fields are filled again below.
    EXPECT_EQ(controller->serverField()->text(), ""); // a type change starts the variant afresh
    typeInto(controller->serverField(), "dwh.example.com");
    typeInto(controller->databaseField(), "warehouse");
    typeInto(controller->usernameField(), "analyst");
    QTest::mouseClick(controller->createSaveButton(), Qt::LeftButton);
    EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::List);
    EXPECT_EQ(host.calls.last(), "list");
    const QList<ConnectionParametersPtr> all = SavedConnections::allConnections();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()->connectionName(), "Warehouse");
    EXPECT_EQ(all.first()->server(), "dwh.example.com");
    // The PostgreSQL default port survives the round trip through SQLite.
    EXPECT_EQ(all.first()->port(), "5432");
    // The new connection is selected once the form closes.
    EXPECT_EQ(controller->selectedConnection()->connectionName(), "Warehouse");
}

TEST_F(ConnectionViewControllerTest, DuplicateAndRemoveThroughTheButtons)
{
    saveConnections({saved("Production", "Oracle", "dbhost", 1)});
    auto controller = show();
    QTest::mouseClick(controller->duplicateButton(), Qt::LeftButton);
    // Duplicating opens a Create form whose name has Copy appended.
    EXPECT_EQ(controller->connectionNameField()->text(), "Production Copy");
    EXPECT_EQ(controller->createSaveButton()->text(), "Create");
    QTest::mouseClick(controller->createSaveButton(), Qt::LeftButton);
    ASSERT_EQ(SavedConnections::allConnections().size(), 2);
    // After creating, the copy is selected, so the removal below acts on it.
    EXPECT_EQ(controller->selectedConnection()->connectionName(), "Production Copy");

    // The alert is answered "Remove".
    QString asked;
    // Answers the modal removal question from inside its event loop, pressing Remove.
    QTimer::singleShot(0, [&] {
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        asked = alert->text();
        for (QAbstractButton *button : alert->buttons())
            if (button->text() == "Remove")
                button->click();
    });
    QTest::mouseClick(controller->removeButton(), Qt::LeftButton);
    EXPECT_EQ(asked, "Are you sure you want to remove the 'Production Copy' connection?");
    ASSERT_EQ(SavedConnections::allConnections().size(), 1);
    // Only the copy is removed; the original stays.
    EXPECT_EQ(SavedConnections::allConnections().first()->connectionName(), "Production");
}

TEST_F(ConnectionViewControllerTest, TestingALocalFileShowsProgressThenTheResult)
{
    const QString path = folder.filePath("shop.db");
    // An empty file on disk is enough for the test to succeed.
    QFile(path).open(QIODevice::WriteOnly);
    auto controller = show();
    controller->createNew();
    QComboBox *type = controller->databaseTypePopup();
    type->setCurrentIndex(type->findText("SQLite"));
    emit type->activated(type->currentIndex());
    controller->chooseLocalDatabaseFile(QUrl::fromLocalFile(path));
    QTest::mouseClick(controller->testConnectionButton(), Qt::LeftButton);
    // The running test switches the controller into Test mode, with a Cancel button and a visible
    // progress bar.
    EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::Test);
    EXPECT_EQ(controller->testTitle()->text(), "Testing connection");
    EXPECT_EQ(controller->testResultView()->text(),
              "Please wait while Vorn tests the connection to the database.");
    EXPECT_EQ(controller->testContinueButton()->text(), "Cancel");
    EXPECT_TRUE(controller->testProgress()->isVisible());

    ASSERT_TRUE(waitForResult(*controller));
    EXPECT_EQ(controller->testResultView()->text(), "Vorn successfully made a connection");
    EXPECT_EQ(controller->testContinueButton()->text(), "Continue");
    EXPECT_FALSE(controller->testProgress()->isVisible());
    QTest::mouseClick(controller->testContinueButton(), Qt::LeftButton);
    // Continue after the result goes back to the edit form, not to the list.
    EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::Edit);
}

TEST_F(ConnectionViewControllerTest, TypedLocalFileIsTestedAndAMissingOneIsToldSo)
{
    const QString path = folder.filePath("typed.db");
    QFile(path).open(QIODevice::WriteOnly);
    auto controller = show();
    controller->createNew();
    QComboBox *type = controller->databaseTypePopup();
    type->setCurrentIndex(type->findText("SQLite"));
    emit type->activated(type->currentIndex());

    // The path is typed, not chosen through chooseLocalDatabaseFile.
    typeInto(controller->databaseLocalField(), path);
    QTest::mouseClick(controller->testConnectionButton(), Qt::LeftButton);
    // Pressing Test rewrites the typed path as a file URL.
    EXPECT_EQ(controller->databaseLocalField()->text(), QUrl::fromLocalFile(path).toString());
    ASSERT_TRUE(waitForResult(*controller));
    EXPECT_EQ(controller->testResultView()->text(), "Vorn successfully made a connection");

    // Continue returns to the form before the second path is typed.
    QTest::mouseClick(controller->testContinueButton(), Qt::LeftButton);
    const QString missing = folder.filePath("missing.db");
    typeInto(controller->databaseLocalField(), missing);
    QTest::mouseClick(controller->testConnectionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForResult(*controller));
    EXPECT_EQ(controller->testResultView()->text(),
              "Vorn couldn't connect to the database:\n\nThe database file '" + missing +
                  "' does not exist.");
    // Testing a missing file reports it and does not create it.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ConnectionViewControllerTest, CancelledTestReturnsAtOnceAndItsLateEndLeavesANewerResult)
{
    SilentServer silent;
    auto controller = show();
    controller->createNew();
    QComboBox *type = controller->databaseTypePopup();
    type->setCurrentIndex(type->findText("PostgreSQL"));
    emit type->activated(type->currentIndex());
    typeInto(controller->serverField(), "127.0.0.1");
    // The port is typed from the silent server, so the test blocks on a connection that never gets
    // an answer.
    typeInto(controller->portField(), silent.port());
    typeInto(controller->databaseField(), "db");
    typeInto(controller->usernameField(), "user");
    QTest::mouseClick(controller->testConnectionButton(), Qt::LeftButton);
    ASSERT_WAIT_FOR_MS(silent.hasPendingConnections(), 20000);

    QTest::mouseClick(controller->testContinueButton(), Qt::LeftButton); // "Cancel"
    // Cancel returns to the form at once, without waiting for the blocked test to end.
    EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::Edit);

    const QString path = folder.filePath("newer.db");
    QFile(path).open(QIODevice::WriteOnly);
    // A SQLite test started after the cancel must keep its own result.
    type->setCurrentIndex(type->findText("SQLite"));
    emit type->activated(type->currentIndex());
    controller->chooseLocalDatabaseFile(QUrl::fromLocalFile(path));
    QTest::mouseClick(controller->testConnectionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForResult(*controller));
    ASSERT_WAIT_FOR_EQ_MS(ConnectionTest::runningThreads(), 0, 15000);
    // After the cancelled thread has ended, this delivers anything it queued, so the check below
    // would catch a late result overwriting the newer one.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->testResultView()->text(), "Vorn successfully made a connection");
}

} // namespace
