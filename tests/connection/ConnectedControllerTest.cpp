/*
 * Tests ConnectedController against a fake root and a recording delegate. Connection settings are
 * kept per connection identifier in files under the support folder: written at once, shared
 * between controllers of one identifier, set aside when unreadable, and named with escaping and
 * shortening. Other tests cover the missing-delegate path, in which each access logs and does
 * nothing. Reservation and focus questions are shown to be forwarded to the delegate. RootLease
 * lifetimes and runReserved work on registered worker threads are checked, including the case
 * where the controller has already gone. SetUp removes the support folder, so every test starts
 * without settings files.
 */
#include "connection/ConnectedController.h"
#include "platform/AppFolders.h"

#include "FakeVornRootClient.h"
#include "WaitFor.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaBridgeException.h"
#include "bridge/ThreadController.h"
#include "connection/ConnectedControllerDelegate.h"
#include "platform/PropertyList.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>

namespace
{

// The settings and the delegate's questions never reach the root: the fake stands in for it.
VornRootClientPtr placeholderRoot()
{
    // Each call makes a new fake. The two controllers in the first test have separate roots yet
    // still share settings, so sharing follows the delegate's identifier.
    return std::make_shared<FakeVornRootClient>();
}

// Workers register with a thread controller over a bridge without a VM: attaching is left out.
QoJavaBridge &bridgeWithoutVm()
{
    // Created on the first call and kept for the rest of the run, with an empty configuration and
    // path.
    static auto *bridge = new QoJavaBridge(QVariantMap(), QString());
    return *bridge;
}

class FakeDelegate : public ConnectedControllerDelegate
{
public:
    explicit FakeDelegate(QString identifier) : identifier(std::move(identifier)) {}

    // Each description is recorded even when the answer is a refusal; the same grant flag answers
    // every question.
    bool connectedControllerWantsRootReservationFor(ConnectedController *,
                                                    const QString &description) override
    {
        reservations.append(description);
        return grant;
    }
    void connectedControllerWantsEndRootReservation(ConnectedController *) override { ++releases; }
    bool connectedControllerWantsToChangeFocus(ConnectedController *, bool requiresEditing) override
    {
        // Records the requiresEditing flag of each focus request in call order.
        focusRequests.append(requiresEditing);
        return grant;
    }
    bool connectedControllerWantsClearRootSelection(ConnectedController *) override { return grant; }
    ConnectionParametersPtr connectedControllerWantsConnectionParameters(ConnectedController *) override
    {
        return nullptr;
    }
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *) override
    {
        return identifier;
    }

    // Public and mutable, so a test can switch the controller to another connection's file
    // mid-test.
    QString identifier;
    bool grant = true;
    QStringList reservations;
    int releases = 0;
    QList<bool> focusRequests;
};

class ConnectedControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir(AppFolders::support()).removeRecursively(); }
};

// A global, because a Qt message handler is a plain function pointer and cannot capture a local
// list.
QStringList capturedWarnings;
// Every message type is recorded, so counts include debug output as well as warnings.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedWarnings.append(message);
}

} // namespace

TEST_F(ConnectedControllerTest, TwoControllersOfOneConnectionShareSettingsWrittenAtOnce)
{
    FakeDelegate delegate("DBHOST_5432_SALES_SCOTT");
    ConnectedController browser(placeholderRoot());
    ConnectedController info(placeholderRoot());
    browser.setDelegate(&delegate);
    info.setDelegate(&delegate);

    // Before any write there is neither a value (an invalid QVariant) nor a file.
    EXPECT_FALSE(browser.connectionSettingsWithName("favourites").isValid());
    const QString path = AppFolders::support() + "/DBHOST_5432_SALES_SCOTT.connectionsettings";
    EXPECT_FALSE(QFile::exists(path));

    const QVariantList favourites{QVariantMap{{"name", "ORDERS"}, {"type", "TABLE"}}, QString("CUSTOMERS")};
    browser.setConnectionSettingWithName("favourites", favourites);
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("favourites"), favourites) << "written at once";
    // The second controller reads the value the first one wrote without writing anything itself.
    EXPECT_EQ(info.connectionSettingsWithName("favourites"), favourites);

    // A change by the second is seen by the first, which now shares the dictionary loaded last.
    info.setConnectionSettingWithName("quickfilterDrops", QVariantList{QString("a")});
    EXPECT_EQ(browser.connectionSettingsWithName("quickfilterDrops"), QVariantList{QString("a")});
    EXPECT_EQ(browser.settingsString(), "DBHOST_5432_SALES_SCOTT");
    // Both keys, favourites and quickfilterDrops, end up in the one file.
    EXPECT_EQ(PropertyList::readFile(path).toMap().size(), 2);

    // Another connection loads its own file.
    delegate.identifier = "OTHER_1_D_U";
    // With the new identifier, the controller loads the other file, where favourites is unset.
    // Writing there leaves the first file's value unchanged.
    EXPECT_FALSE(browser.connectionSettingsWithName("favourites").isValid());
    browser.setConnectionSettingWithName("favourites", QVariantList{});
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("favourites"), favourites);
}

TEST_F(ConnectedControllerTest, AnUnreadableSettingsFileIsKeptAsideNotOverwritten)
{
    const QString folder = AppFolders::support();
    QDir().mkpath(folder);
    const QString path = folder + "/MANGLED_1_D_U.connectionsettings";
    // The plist is cut off mid-element, so it cannot be parsed.
    const QByteArray mangled("<?xml version=\"1.0\"?><plist><dict><key>favourites</key><arr");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mangled);
    }
    FakeDelegate delegate("MANGLED_1_D_U");
    ConnectedController controller(placeholderRoot());
    controller.setDelegate(&delegate);
    // The write first loads the file and fails to parse it. The original is renamed aside with an
    // ".unreadable-" suffix and a new file is written holding only "recent".
    controller.setConnectionSettingWithName("recent", QVariantList{QString("T")});

    const QStringList kept = QDir(folder).entryList({"MANGLED_1_D_U.connectionsettings.unreadable-*"});
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(folder + "/" + kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    // The set-aside copy keeps the original bytes unchanged.
    EXPECT_EQ(keptFile.readAll(), mangled);
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("recent"), QVariantList{QString("T")});
}

TEST_F(ConnectedControllerTest, FileNamesOfLocalFileAndOverlongIdentifiers)
{
    const QString folder = AppFolders::support();
    const QString longA = QString(300, 'A') + "_1";
    const QString longB = QString(300, 'A') + "_2";
    const struct {
        QString identifier;
        QString fileName; // empty: shortened, checked below
    } cases[] = {
        {"DBHOST_5432_SALES_SCOTT", "DBHOST_5432_SALES_SCOTT.connectionsettings"},
        {"__FILE:///HOME/ME/SHOP.DB_", "__FILE:%2F%2F%2FHOME%2FME%2FSHOP.DB_.connectionsettings"},
        {"H_1_50%/X_U", "H_1_50%25%2FX_U.connectionsettings"},
        {longA, {}},
        {longB, {}},
        {QString(200, QChar(0x00E9)) + "_1", {}},
    };
    QStringList paths;
    for (const auto &c : cases) {
        const QString path = ConnectedController::settingsFilePath(c.identifier);
        const QString name = QFileInfo(path).fileName();
        // Every name stays directly inside the support folder; the escaping keeps '/' from
        // creating subfolders.
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
        if (!c.fileName.isEmpty()) {
            EXPECT_EQ(name, c.fileName);
        }
        EXPECT_LE(name.toUtf8().size(), NAME_MAX) << name.toStdString();
        EXPECT_TRUE(name.endsWith(".connectionsettings"));
        paths.append(path);

        FakeDelegate delegate(c.identifier);
        ConnectedController controller(placeholderRoot());
        controller.setDelegate(&delegate);
        // Writing proves each computed name can actually be created and read back.
        controller.setConnectionSettingWithName("favourites", QVariantList{c.identifier});
        EXPECT_TRUE(QFile::exists(path)) << name.toStdString();
        EXPECT_EQ(PropertyList::readFile(path).toMap().value("favourites"), QVariantList{c.identifier});
    }
    // After removing duplicates, all six paths must remain, so no two identifiers share a file.
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), int(std::size(cases)));
}

TEST_F(ConnectedControllerTest, AFailedWriteIsLoggedAndTheValueKeptInMemory)
{
    // A file where the data folder should be: the folder cannot be created.
    const QString folder = AppFolders::support();
    // Only the parent is created; a plain file then takes the support folder's own path, so mkpath
    // for it fails.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    FakeDelegate delegate("H_1_D_U");
    ConnectedController controller(placeholderRoot());
    controller.setDelegate(&delegate);
    capturedWarnings.clear();
    // The handler is installed only around the write, so exactly the messages it causes are
    // counted.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    controller.setConnectionSettingWithName("favourites", QVariantList{QString("T")});
    qInstallMessageHandler(previous);
    // The blocking file is removed so the following test's SetUp starts from a normal state.
    QFile::remove(folder);

    ASSERT_EQ(capturedWarnings.size(), 1);
    EXPECT_TRUE(capturedWarnings[0].contains("not saved")) << capturedWarnings[0].toStdString();
    // The value is still served from memory although it never reached disk.
    EXPECT_EQ(controller.connectionSettingsWithName("favourites"), QVariantList{QString("T")});
}

TEST_F(ConnectedControllerTest, WithoutADelegateReadsAreEmptyWritesDroppedAndEachAccessLogged)
{
    ConnectedController controller(placeholderRoot());
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    EXPECT_FALSE(controller.connectionSettingsWithName("favourites").isValid());
    controller.setConnectionSettingWithName("favourites", QVariantList{QString("T")});
    EXPECT_FALSE(controller.connectionSettingsWithName("favourites").isValid());
    qInstallMessageHandler(previous);

    // Three accesses give six messages, two per access: a warning first and then a line starting
    // with "Trace ".
    EXPECT_EQ(capturedWarnings.size(), 6);
    EXPECT_EQ(capturedWarnings.value(0), "Connected controller must have a delegate at this point");
    EXPECT_TRUE(capturedWarnings.value(1).startsWith("Trace "));
    // Nothing was written, so the support folder was never created.
    EXPECT_FALSE(QDir(AppFolders::support()).exists());
    EXPECT_FALSE(controller.leaseRoot("Committing changes"));
    EXPECT_FALSE(controller.requestFocusChange());
    EXPECT_FALSE(controller.clearRootSelection());
}

TEST_F(ConnectedControllerTest, ReservationAndFocusQuestionsGoToTheDelegate)
{
    FakeDelegate delegate("H_1_D_U");
    ConnectedController controller(placeholderRoot());
    controller.setDelegate(&delegate);
    {
        // Leaving this block destroys the lease, which is the release counted below.
        const RootLease lease = controller.leaseRoot("Committing changes");
        EXPECT_TRUE(lease);
        EXPECT_EQ(delegate.releases, 0) << "held while the lease lives";
    }
    EXPECT_TRUE(controller.requestFocusChange());
    // requestFocusChange sends true and requestFocusChangeEndEditing(false) sends false, as the
    // recorded list at the end shows.
    EXPECT_TRUE(controller.requestFocusChangeEndEditing(false));
    delegate.grant = false;
    EXPECT_FALSE(controller.leaseRoot("Refreshing"));
    EXPECT_FALSE(controller.clearRootSelection());

    EXPECT_EQ(delegate.reservations, (QStringList{"Committing changes", "Refreshing"}));
    // Two reservations were asked for but only the granted one was released.
    EXPECT_EQ(delegate.releases, 1) << "a refused lease gives nothing back";
    EXPECT_EQ(delegate.focusRequests, (QList<bool>{true, false}));
}

TEST_F(ConnectedControllerTest, ALeaseOutlivingItsControllerFreesTheRootAlone)
{
    auto root = std::make_shared<FakeVornRootClient>();
    FakeDelegate delegate("H_1_D_U");
    RootLease lease;
    {
        ConnectedController controller(root);
        controller.setDelegate(&delegate);
        lease = controller.leaseRoot("Exporting");
        ASSERT_TRUE(lease);
    }
    // The controller is gone, so releasing goes straight to the root and the delegate is not told.
    lease.release();
    EXPECT_EQ(root->releases.load(), 1);
    EXPECT_EQ(delegate.releases, 0) << "nobody is left to hear of it";
}

TEST_F(ConnectedControllerTest, ReservedWorkGivesTheReservationBackOnceEvenWhenTheControllerHasGone)
{
    auto root = std::make_shared<FakeVornRootClient>();
    auto threads = std::make_shared<ThreadController>(&bridgeWithoutVm());
    FakeDelegate delegate("H_1_D_U");
    QStringList steps;
    auto workerName = std::make_shared<QString>();
    {
        ConnectedController controller(root);
        controller.setDelegate(&delegate);
        controller.setThreadController(threads);
        // The lease is moved into runReserved, leaving the local one empty. The work then owns the
        // reservation.
        RootLease lease = controller.leaseRoot("Refreshing");
        ASSERT_TRUE(lease);
        controller.runReserved(
            std::move(lease), {QStringLiteral("Refreshing the browser")},
            [] { return ThreadController::currentThreadName(); },
            [&](const QString &name) {
                *workerName = name;
                // Done records how many releases the delegate had seen by then. "1" means the
                // reservation was returned before done ran.
                steps << QStringLiteral("done after %1 release").arg(delegate.releases);
            });
        EXPECT_FALSE(lease) << "the work holds it now";
        ASSERT_WAIT_FOR(!steps.isEmpty());
    }
    EXPECT_EQ(steps, QStringList{"done after 1 release"}) << "the delegate takes the reservation back first";
    EXPECT_EQ(*workerName, "Refreshing the browser");
    // The fake delegate's release does not touch the root, so the root's own counter stays at
    // zero.
    EXPECT_EQ(root->releases.load(), 0);

    // The controller goes while its work runs: the root itself is freed, nobody else is asked.
    auto mayFinish = std::make_shared<std::atomic<bool>>(false);
    // Second case: the job blocks on mayFinish until after the controller is destroyed.
    auto controller = std::make_unique<ConnectedController>(root);
    controller->setDelegate(&delegate);
    controller->setThreadController(threads);
    RootLease lease = controller->leaseRoot("Refreshing");
    ASSERT_TRUE(lease);
    controller->runReserved(
        std::move(lease), {QStringLiteral("Refreshing the browser")}, [mayFinish] { mayFinish->wait(false); },
        [&] { steps << QStringLiteral("done of a controller that has gone"); });
    controller.reset();
    *mayFinish = true;
    mayFinish->notify_all();
    // With no controller left, the reservation goes back to the root directly, exactly once. The
    // worker then unregisters.
    ASSERT_WAIT_FOR_EQ(root->releases.load(), 1);
    ASSERT_WAIT_FOR_EQ(threads->numberOfRegisteredThreads(true), 0);
    // Delivers anything posted for the gone controller. Steps stays unchanged, so its done never
    // runs, and the delegate is not asked again.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(root->releases.load(), 1);
    EXPECT_EQ(delegate.releases, 1);
    EXPECT_EQ(steps, QStringList{"done after 1 release"});
}

TEST_F(ConnectedControllerTest, AFailureOfReservedWorkGoesToTheStatusManagerAndSkipsDone)
{
    auto root = std::make_shared<FakeVornRootClient>();
    auto threads = std::make_shared<ThreadController>(&bridgeWithoutVm());
    auto status = std::make_shared<StatusManager>(root);
    FakeDelegate delegate("H_1_D_U");
    ConnectedController controller(root);
    controller.setDelegate(&delegate);
    controller.setThreadController(threads);
    controller.setStatusManager(status);
    bool done = false;
    // Marks the log position so only entries written by this failure are checked.
    const qint64 logged = status->loggerController()->logged();
    controller.runReserved(
        controller.leaseRoot("Analysing"),
        {QStringLiteral("Analysing SQL"), QStringLiteral("Error analysing SQL statement"),
         StatusManager::SqlEditor},
        []() -> int {
            // Throwing from the job stands for a failed bridge call on the worker thread.
            throw QoJavaBridgeException(QStringLiteral("QoJavaBridgeMethodNotFound"),
                                        "Method explain not found");
        },
        [&](int) { done = true; });
    // Even on failure the reservation goes back to the delegate once, and the worker unregisters.
    ASSERT_WAIT_FOR_EQ(delegate.releases, 1);
    ASSERT_WAIT_FOR_EQ(threads->numberOfRegisteredThreads(true), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(done);
    // The failure sets the given error text and source, and the exception message reaches the log.
    EXPECT_EQ(status->connectionStatusText(), "Error analysing SQL statement");
    EXPECT_EQ(status->statusManagerSource(), StatusManager::SqlEditor);
    const std::optional<QStringList> entries = status->loggerController()->entriesSince(logged);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->join('\n').contains("Method explain not found"))
        << entries->join('\n').toStdString();
    EXPECT_EQ(delegate.releases, 1);
    EXPECT_EQ(root->releases.load(), 0);
}

TEST(ConnectedControllerDeath, ANullRootIsAProgrammingError)
{
    // EXPECT_DEBUG_DEATH expects the abort with this message only in debug builds; elsewhere the
    // construction must simply not crash.
    EXPECT_DEBUG_DEATH(ConnectedController controller(nullptr), "Cannot initialize with an nil vornRoot");
}
