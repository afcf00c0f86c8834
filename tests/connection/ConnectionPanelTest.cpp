/*
 * Drives ConnectionPanel as a window-modal sheet on a shown top-level window, with KnownTypeTraits
 * injected through the constructor and an InMemoryKeychainScope held by the fixture.
 * RecordingDocument stands in for the delegate: it keeps every connection passed to
 * connectionPanelWantsToConnect and notes whether the sheet was still visible at that moment.
 * Tests click the buttons and press the keys of the panel's ConnectionViewController, then check
 * the sheet's visibility, the dialog's finished code, the controller's mode and what the delegate
 * received. SetUp saves the Staging connection, PostgreSQL on pghost, so whether its password is
 * in the keychain decides if Connect goes straight through.
 */
#include "connection/ConnectionPanel.h"

#include "InMemoryKeychainScope.h"
#include "SavedStagingConnection.h"
#include "WaitFor.h"
#include "connection/ConnectionHelper.h"
#include "connection/ConnectionPanelDelegate.h"
#include "connection/ConnectionViewController.h"
#include "connection/DatabaseTypeTraits.h"
#include "connection/SavedConnections.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class KnownTypeTraits : public DatabaseTypeTraits
{
public:
    // Only SQLite counts as a local-file type, and only MySQL reports no dedicated transaction
    // support.
    bool hasLocalDatabaseFileConnection(const QString &type) const override { return type == "SQLite"; }
    bool hasDedicatedTransactionSupport(const QString &type) const override { return type != "MySQL"; }
};

// The document's side: records what it is handed and whether the sheet was still up.
class RecordingDocument : public ConnectionPanelDelegate
{
public:
    void connectionPanelWantsToConnect(ConnectionPanel *panel,
                                       const ConnectionParametersPtr &parameters) override
    {
        received.append(parameters);
        // Read at call time, so a test can tell that the sheet was closed before the delegate was
        // called.
        sheetVisibleWhenCalled = panel->panel()->isVisible();
    }

    QList<ConnectionParametersPtr> received;
    // Starts true, so the closed-sheet check cannot pass unless a call actually recorded false.
    bool sheetVisibleWhenCalled = true;
};

class ConnectionPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saveOnlyTheStagingConnection();
        window.resize(640, 480);
        window.show();
        // Panels are parented to this window, so it must be exposed before any panel opens on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A panel opened on the window, as the document does for every request.
    std::unique_ptr<ConnectionPanel> open()
    {
        auto panel = std::make_unique<ConnectionPanel>(nullptr, std::make_unique<KnownTypeTraits>());
        panel->setDelegate(&document);
        panel->openPanelOnWindow(&window);
        EXPECT_TRUE(panel->panel()->isVisible());
        EXPECT_EQ(panel->panel()->parentWidget(), &window);
        // Window-modal with the document window as parent: it blocks only that window, not the
        // whole application.
        EXPECT_EQ(panel->panel()->windowModality(), Qt::WindowModal);
        return panel;
    }

    InMemoryKeychainScope keychain;
    RecordingDocument document;
    QWidget window;
};

TEST_F(ConnectionPanelTest, CancellingClosesTheSheetAndTellsTheDocumentNothing)
{
    auto panel = open();
    ConnectionViewController *list = panel->connectionViewController();
    EXPECT_FALSE(list->cancelButton()->isHidden());
    QSignalSpy finished(panel->panel(), &QDialog::finished);
    QTest::mouseClick(list->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->panel()->isVisible());
    ASSERT_EQ(finished.count(), 1);
    // 0 is QDialog's rejected code; the connect test expects 1, the accepted one.
    EXPECT_EQ(finished.first().first().toInt(), 0);

    // The sheet can be shown again, and the panel's own cancel closes it too.
    panel->openPanelOnWindow(&window);
    QTest::keyClick(panel->panel(), Qt::Key_Escape);
    EXPECT_FALSE(panel->panel()->isVisible());
    EXPECT_TRUE(document.received.isEmpty());
}

TEST_F(ConnectionPanelTest, ConnectingClosesTheSheetBeforeTheDocumentGetsTheDefinition)
{
    // Stored under the same type, server, port, database and user as the saved Staging connection,
    // so Connect finds the password without asking.
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "SALES", "scott", "pw");
    auto panel = open();
    QSignalSpy finished(panel->panel(), &QDialog::finished);
    QTest::mouseClick(panel->connectionViewController()->connectButton(), Qt::LeftButton);
    ASSERT_EQ(document.received.size(), 1);
    EXPECT_FALSE(document.sheetVisibleWhenCalled);
    EXPECT_EQ(document.received.first()->connectionName(), "Staging");
    // The password comes from the keychain, not from the saved dictionary.
    EXPECT_EQ(document.received.first()->password(), "pw");
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
}

TEST_F(ConnectionPanelTest, WithoutKeyringItemTheEditFormOpensInsideTheSheet)
{
    auto panel = open();
    ConnectionViewController *list = panel->connectionViewController();
    // No password is stored for Staging here, so Connect opens the edit form instead of calling
    // the delegate.
    QTest::mouseClick(list->connectButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->panel()->isVisible());
    EXPECT_EQ(list->mode(), ConnectionViewController::Mode::Edit);
    EXPECT_EQ(list->serverField()->text(), "pghost");
    EXPECT_TRUE(document.received.isEmpty());

    // Escape leaves the form, not the sheet.
    QTest::keyClick(list->passwordField(), Qt::Key_Escape);
    EXPECT_TRUE(panel->panel()->isVisible());
    EXPECT_EQ(list->mode(), ConnectionViewController::Mode::List);

    // Typing the password and saving stores it; connecting then goes through.
    QTest::mouseClick(list->editButton(), Qt::LeftButton);
    QTest::keyClicks(list->passwordField(), "typed");
    // Saving stores the typed password where the following Connect finds it.
    QTest::mouseClick(list->createSaveButton(), Qt::LeftButton);
    QTest::mouseClick(list->connectButton(), Qt::LeftButton);
    ASSERT_EQ(document.received.size(), 1);
    EXPECT_EQ(document.received.first()->password(), "typed");
}

TEST_F(ConnectionPanelTest, OpeningGoesBackToTheListWithTheSavedListReloaded)
{
    auto panel = open();
    ConnectionViewController *list = panel->connectionViewController();
    list->createNew();
    ASSERT_EQ(list->mode(), ConnectionViewController::Mode::Edit);
    // Cancelled while still in edit mode, and the saved list is emptied afterwards; reopening must
    // switch back to list mode and read the now empty list rather than keep the old one.
    panel->cancel();
    UserDefaults::standard().setObject(QVariantList{}, SavedConnections::allConnectionsKey);
    panel->openPanelOnWindow(&window);
    EXPECT_EQ(list->mode(), ConnectionViewController::Mode::List);
    EXPECT_FALSE(list->hasConnections());
}

TEST_F(ConnectionPanelTest, ShortcutsFollowTheMode)
{
    auto panel = open();
    ConnectionViewController *list = panel->connectionViewController();
    QStringList keys;
    for (const VisualShortcut &shortcut : list->visualShortcuts())
        keys.append(shortcut.keyEquivalent);
    // List mode has four shortcuts; without the cancel button one of them goes, leaving three.
    EXPECT_EQ(keys, QStringList({"+", "\r", "\033", "f"}));
    list->setCanCancel(false);
    EXPECT_EQ(list->visualShortcuts().size(), 3);
    list->createNew();
    keys.clear();
    for (const VisualShortcut &shortcut : list->visualShortcuts())
        keys.append(shortcut.keyEquivalent);
    // Edit mode has a different set of three, with the save shortcut first.
    EXPECT_EQ(keys, QStringList({"\r", "t", "⎋"}));
    EXPECT_FALSE(list->visualShortcuts().first().enabled); // nothing to save yet
}

// A document written for one connection is offered that one when the panel opens: Return connects
// it there, or, where no saved connection stands for it, to nothing; the connection used last (here
// a PostgreSQL one) is offered only to a document without a connection of its own.
TEST_F(ConnectionPanelTest, ReturnConnectsTheDocumentOnlyToItsOwnConnection)
{
    // Connections differ only in name, type, server and database. The port follows the type, so
    // the keychain entries stored below match them.
    const auto saved = [](const QString &name, const QString &type, const QString &server,
                          const QString &database) {
        ConnectionParameters connection;
        connection.setConnectionName(name);
        connection.setDatabaseType(type);
        connection.setServer(server);
        connection.setPort(type == "MySQL" ? "3306" : "5432");
        connection.setDatabase(database);
        connection.setUserName("scott");
        return connection;
    };
    const ConnectionParameters staging = saved("Staging", "PostgreSQL", "pghost", "SALES");
    const ConnectionParameters shop = saved("Shop", "MySQL", "myhost", "shop");
    UserDefaults::standard().setObject(QVariantList{staging.dictionary(), shop.dictionary()},
                                       SavedConnections::allConnectionsKey);
    // Index 0 is Staging, which makes it the connection used last.
    UserDefaults::standard().setObject(qint64(0), SavedConnections::lastSelectedConnectionKey);
    ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "SALES", "scott", "pw");
    ConnectionHelper::storePasswordInKeychainType("MySQL", "myhost", "3306", "shop", "scott", "pw");

    // Keeps type, server, port, database and user, and changes only the name.
    const auto renamed = [](ConnectionParameters connection, const QString &name) {
        connection.setConnectionName(name);
        return connection;
    };
    struct Case {
        const char *what;
        std::optional<ConnectionParameters> document;
        QString connectsTo; // empty: Return connects nothing
    };
    // Matching goes by the connection's details, not its name: a renamed copy of Shop still finds
    // Shop, while a MySQL definition named Staging finds nothing. Only a document with no
    // connection of its own falls back to the one used last.
    const QList<Case> cases = {
        {"no connection of its own", std::nullopt, "Staging"},
        {"the MySQL connection by name", shop, "Shop"},
        {"the MySQL connection under another name", renamed(shop, "Old shop"), "Shop"},
        {"a MySQL connection not saved", saved("Gone", "MySQL", "elsewhere", "shop"), ""},
        {"the name of the PostgreSQL one on MySQL", renamed(saved("x", "MySQL", "h", "d"), "Staging"), ""},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.what);
        document.received.clear();
        auto panel = std::make_unique<ConnectionPanel>(nullptr, std::make_unique<KnownTypeTraits>());
        panel->setDelegate(&document);
        panel->openPanelOnWindow(
            &window, item.document ? std::make_shared<ConnectionParameters>(*item.document) : nullptr);
        ConnectionViewController *list = panel->connectionViewController();
        // Connect is enabled only when the list has a connection to offer for this document.
        EXPECT_EQ(list->connectButton()->isEnabled(), !item.connectsTo.isEmpty());
        panel->panel()->activateWindow();
        // Key events go to the active window, so the test waits for the sheet to take focus before
        // it presses Return.
        ASSERT_WAIT_FOR(QApplication::activeWindow() == panel->panel());
        QTest::keyClick(list->connectionList(), Qt::Key_Return);
        if (item.connectsTo.isEmpty()) {
            EXPECT_TRUE(document.received.isEmpty());
            EXPECT_TRUE(panel->panel()->isVisible());
        } else {
            ASSERT_EQ(document.received.size(), 1);
            EXPECT_EQ(document.received.first()->connectionName(), item.connectsTo);
        }
        // Each case starts from the PostgreSQL connection used last.
        UserDefaults::standard().setObject(qint64(0), SavedConnections::lastSelectedConnectionKey);
    }
}

} // namespace
