// The inspector model with the fake backend: skeletons, the delayed load, the cache, stale results,
// navigation and favourites.
#include "browser/InfoController.h"
#include "FakeVornInfoClient.h"
#include "FakeVornRootClient.h"
#include "MessageBoxes.h"
#include "WaitFor.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/ThreadController.h"
#include "browser/InfoControllerDelegate.h"
#include "connection/ConnectedControllerDelegate.h"
#include "elements/SqlBrowserElement.h"
#include "platform/NotificationCenter.h"

#include "platform/PropertyList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
QoJavaBridge &bridgeWithoutVm()
{
    // Built on the first call and kept for the whole process, so every fixture's ThreadController
    // shares this one bridge, made from an empty map and a null string.
    static auto *bridge = new QoJavaBridge(QVariantMap(), QString());
    return *bridge;
}

// Stands in for the column that hosts the controller and for its connection. It records what the
// controller tells it and answers every request with fixed values.
class FakeInfoDelegate : public InfoControllerDelegate, public ConnectedControllerDelegate
{
public:
    // Tests set columnShown to false to get skeletons only. A load then starts only through
    // startLoadingImmediately or columnShown().
    bool infoControllerShouldLoadExtendedInfo(InfoController *) override { return columnShown; }
    // Records every update type in order. The tests look for -1, which a refresh or an ended load
    // sends, and for section types such as 1, 16 and 32.
    void infoHasBeenUpdated(qint64 type) override { updates << type; }
    void requestSeparatedViewOfInfoController(std::shared_ptr<InfoController> controller) override
    {
        // Keeps each controller the inspector asks to separate. Holding the shared pointer keeps
        // it alive for the test to inspect.
        separated << controller;
    }
    // Checked as connectionLabel() in TheConnectionsNameAndLabel.
    qint64 infoControllerNeedsTabLabel(InfoController *) override { return 3; }
    // An empty name makes connectionName() fall back to "Not connected".
    QString infoControllerNeedsActiveConnectionName(InfoController *) override { return connectionName; }

    // Root reservations are always granted here. Refusals are set up in the info client through
    // grantReservation instead.
    bool connectedControllerWantsRootReservationFor(ConnectedController *, const QString &) override
    {
        return true;
    }
    void connectedControllerWantsEndRootReservation(ConnectedController *) override {}
    bool connectedControllerWantsToChangeFocus(ConnectedController *, bool) override { return true; }
    bool connectedControllerWantsClearRootSelection(ConnectedController *) override { return true; }
    ConnectionParametersPtr connectedControllerWantsConnectionParameters(ConnectedController *) override
    {
        return nullptr;
    }
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *) override
    {
        return "INFO_TEST_CONNECTION";
    }

    bool columnShown = true;
    QString connectionName;
    QList<qint64> updates;
    QList<std::shared_ptr<InfoController>> separated;
};

// generic is what the first description shows, and it shapes the skeleton. filledGeneric adds
// primaryKeyColumns, so a loaded General section gains a Primary key group. The index, constraint
// and trigger flags, together with the one column, index, trigger and DDL text, give every section
// of a table something to load.
std::shared_ptr<FakeVornInfoClient> tableInfo(const QString &name = "EMP")
{
    auto info = std::make_shared<FakeVornInfoClient>();
    info->generic = {{"name", name}, {"type", "TABLE"}, {"subtype", "table"}, {"schemaTerm", "schema"}};
    info->filledGeneric = info->generic;
    info->filledGeneric.insert("primaryKeyColumns", QStringList{"ID"});
    info->indexInfo = info->constraintInfo = info->triggerInfo = true;
    info->columnList = {QVariantMap{{"name", "ID"}, {"type", "INTEGER"}, {"NoNulls", "YES"}}};
    info->indexTable = {{"names", QStringList{"EMP_IX"}},
                        {"columns", QVariantMap{{"EMP_IX", QStringList{"ID", "A"}}}}};
    info->triggerNames = {"EMP_TRG"};
    info->ddlText = "CREATE TABLE EMP (ID INTEGER)";
    return info;
}

class InfoControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The describe hook returns the registered info by name. A name absent from infos yields a
        // null pointer, which is how the no-description case arises.
        root->browserClient->schemaName = "HR";
        root->browserClient->describe = [this](const QString &, const QString &, const QString &name) {
            return infos.value(name);
        };
        // The controller is wired to the delegate twice, once as connected controller and once as
        // info controller, before any selection.
        controller->setThreadController(threads);
        controller->setDelegate(&delegate);
        controller->setInfoDelegate(&delegate);
        // 50 ms keeps the tests short, yet two selections made back to back still fall within one
        // delay.
        controller->setLoadDelayMs(50);
    }
    // Waits for every worker to end before the members are destroyed, so no load finishes against
    // a destroyed controller or fake.
    void TearDown() override { ASSERT_WAIT_FOR(threads->numberOfRegisteredThreads(true) == 0); }

    BrowserElementPtr table(const QString &name = "EMP")
    {
        return std::make_shared<BrowserElement>(name, "HR", "TABLE", BrowserElement::Table);
    }

    // Renders each section as "title:type", with "?" added while it is not fully loaded, e.g.
    // "General:1?" for the skeleton's first section.
    QStringList titles() const
    {
        QStringList all;
        for (const InfoItemSectionPtr &section : controller->infoItemSections())
            all << QString("%1:%2%3")
                       .arg(section->title)
                       .arg(section->type)
                       .arg(section->fullyLoaded ? "" : "?");
        return all;
    }

    // Members are destroyed in reverse order, so the controller goes before the delegate and
    // thread controller it refers to. The root is shared with the controller through its
    // constructor.
    std::shared_ptr<FakeVornRootClient> root = std::make_shared<FakeVornRootClient>();
    std::shared_ptr<ThreadController> threads = std::make_shared<ThreadController>(&bridgeWithoutVm());
    FakeInfoDelegate delegate;
    std::shared_ptr<InfoController> controller = std::make_shared<InfoController>(root);
    // Fake descriptions keyed by object name, read by the describe hook set in SetUp.
    QHash<QString, std::shared_ptr<FakeVornInfoClient>> infos;
};
} // namespace

// A null element and a statement element passed to the browser-element reset both lead to the same
// empty state, with no refresh possible.
TEST_F(InfoControllerTest, NothingOrAStatementGivenToTheElementResetShowsNoInformation)
{
    for (const BrowserElementPtr &element :
         {BrowserElementPtr(),
          BrowserElementPtr(std::make_shared<SqlBrowserElement>("HR", "SELECT 1", 0.1))}) {
        controller->resetInfoUsingBrowserElementColumns(element, std::nullopt);
        EXPECT_EQ(controller->name(), "No selection");
        EXPECT_EQ(titles(), QStringList{"No information to display:1"});
        EXPECT_FALSE(controller->canEventuallyRefresh());
    }
}

TEST_F(InfoControllerTest, TheSkeletonFollowsSubtypeAndType)
{
    struct Case {
        const char *what;
        QString type;
        QString subtype;
        std::function<void(FakeVornInfoClient &)> can;
        QStringList titles;
    };
    // Turns every capability on, so the case's type alone decides which sections are dropped.
    const auto all = [](FakeVornInfoClient &info) {
        info.triggerInfo = info.indexInfo = info.constraintInfo = info.partitionInfo = info.indexColumnInfo =
            true;
    };
    // Titles follow the subtype, as Parameters for a procedure, and the type then prunes sections.
    // A view keeps triggers, a synonym keeps only columns, and an index keeps columns and
    // partitions. In the last case ddlInfo is switched off and no other flag is set, which leaves
    // only General and Columns.
    const QList<Case> cases{
        {"a table with every part",
         "TABLE",
         "table",
         all,
         {"General:1?", "Columns:2?", "Indexes:4?", "Constraints:8?", "Partitions:16?", "Triggers:64?",
          "Data definition:32?"}},
        {"a view has triggers only",
         "VIEW",
         "table",
         all,
         {"General:1?", "Columns:2?", "Triggers:64?", "Data definition:32?"}},
        {"a synonym of a table has columns only",
         "SYNONYM",
         "table",
         all,
         {"General:1?", "Columns:2?", "Data definition:32?"}},
        {"a procedure has parameters",
         "FUNCTION",
         "procedure",
         all,
         {"General:1?", "Parameters:2?", "Data definition:32?"}},
        {"an index has columns and partitions",
         "INDEX",
         "index",
         all,
         {"General:1?", "Columns:2?", "Partitions:16?", "Data definition:32?"}},
        {"a trigger has its DDL", "TRIGGER", "trigger", all, {"General:1?", "Data definition:32?"}},
        {"a table that can have nothing more",
         "TABLE",
         "table",
         [](FakeVornInfoClient &info) { info.ddlInfo = false; },
         {"General:1?", "Columns:2?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto info = std::make_shared<FakeVornInfoClient>();
        info->generic = {{"type", c.type}, {"subtype", c.subtype}};
        c.can(*info);
        infos["OBJ"] = info;
        controller->resetInfoUsingBrowserElementColumns(
            std::make_shared<BrowserElement>("OBJ", "HR", c.type, BrowserElement::browserTypeForType(c.type)),
            std::nullopt);
        EXPECT_EQ(titles(), c.titles);
        EXPECT_EQ(controller->name(), "OBJ");
        // Before any load, the controller can eventually refresh but cannot refresh yet.
        EXPECT_TRUE(controller->canEventuallyRefresh());
        EXPECT_FALSE(controller->canRefresh());
        // Clears the state, so each case starts from no selection.
        controller->reset();
    }
}

TEST_F(InfoControllerTest, TheGridsColumnsAndTheSchemaLabelFillTheSkeleton)
{
    infos["EMP"] = tableInfo();
    infos["EMP"]->generic["schemaTerm"] = "database";
    // Grid columns given at reset fill the Columns section at once. label becomes the name and
    // typeName the value, in arrangement 10.
    controller->resetInfoUsingBrowserElementColumns(
        table(), QList<QVariantMap>{{{"label", "ID"}, {"typeName", "INT"}}});
    const InfoItemSectionPtr general = controller->findSection(1);
    ASSERT_TRUE(general);
    // Item 1 of the first General group carries the schema's label, taken from schemaTerm.
    EXPECT_EQ(general->groups.first().items.at(1).name, "Database");
    const InfoItemSectionPtr columns = controller->findSection(2);
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->groups.first().items.first().name, "ID");
    EXPECT_EQ(columns->groups.first().items.first().value, "INT");
    EXPECT_EQ(columns->groups.first().infoItemGroupArrangement, 10);
}

TEST_F(InfoControllerTest, TheLoadFillsEverySectionAndCachesTheResult)
{
    infos["EMP"] = tableInfo();
    // EMP_IX is marked obtainable, and the loaded index section is then expected to link it as an
    // INDEX element.
    infos["EMP"]->obtainable = {"EMP_IX"};
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    // The delegate shows the column, so the reset arms the delayed load.
    EXPECT_TRUE(controller->loadPending());
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
    // One load reserves the root once and releases it once. Since the controller keeps no
    // connection of its own, it ends the info's connection.
    EXPECT_EQ(infos["EMP"]->reservations, 1);
    EXPECT_EQ(infos["EMP"]->releases, 1);
    EXPECT_EQ(infos["EMP"]->connectionsEnded, 1) << "a document's controller keeps no connection";
    EXPECT_TRUE(controller->canRefresh()) << "triggers complete their page";
    EXPECT_EQ(controller->findSection(4)->groups.first().items.first().element->type(), "INDEX");
    EXPECT_EQ(controller->findSection(64)->groups.first().items.first().name, "EMP_TRG");
    EXPECT_EQ(controller->findSection(1)->groups.at(1).title, "Primary key");
    // Uses WAIT_FOR rather than ASSERT, since the update notices may trail the load and the test
    // goes on either way.
    WAIT_FOR(delegate.updates.contains(16) && delegate.updates.contains(32) && delegate.updates.contains(1));

    // Back to the table: the cached pages at once, the description asked but nothing loaded.
    controller->resetInfoUsingBrowserElementColumns(table("OTHER"), std::nullopt);
    // Selecting another element first makes the return to EMP a real change. The description is
    // asked for again, but the cached pages serve it with no load armed.
    const int asked = root->browserClient->descriptionsAsked;
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    EXPECT_EQ(root->browserClient->descriptionsAsked, asked + 1);
    EXPECT_TRUE(controller->fullyLoaded());
    EXPECT_FALSE(controller->loadPending());
    EXPECT_EQ(controller->findSection(32)->groups.first().items.first().value,
              "CREATE TABLE EMP (ID INTEGER)");

    // A refresh forgets the cache and loads again at once.
    controller->refresh();
    // Refresh drops the cache at once and tells the delegate -1 before the new load, which takes a
    // second reservation.
    EXPECT_FALSE(controller->fullyLoaded());
    EXPECT_EQ(delegate.updates.last(), -1);
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
    EXPECT_EQ(infos["EMP"]->reservations, 2);
}

TEST_F(InfoControllerTest, ASelectionWithinTheDelayLoadsOnlyTheLast)
{
    infos["EMP"] = tableInfo("EMP");
    infos["DEPT"] = tableInfo("DEPT");
    // Both resets fall within the 50 ms delay, so EMP's load never starts and only DEPT reserves
    // the root.
    controller->resetInfoUsingBrowserElementColumns(table("EMP"), std::nullopt);
    controller->resetInfoUsingBrowserElementColumns(table("DEPT"), std::nullopt);
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
    EXPECT_EQ(infos["EMP"]->reservations, 0);
    EXPECT_EQ(infos["DEPT"]->reservations, 1);
}

TEST_F(InfoControllerTest, AHiddenColumnGetsSkeletonsOnly)
{
    delegate.columnShown = false;
    infos["EMP"] = tableInfo();
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    // A hidden column arms nothing, yet startLoadingImmediately still loads every page.
    EXPECT_FALSE(controller->loadPending());
    controller->startLoadingImmediately();
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
}

// A table loaded while its tab was behind another (the column did not show it) is read once the column
// shows it; nothing more is started for pages read already, or by a load that ended.
TEST_F(InfoControllerTest, ATableLoadedWhileTheColumnWasHiddenIsReadOnceShown)
{
    delegate.columnShown = false;
    infos["EMP"] = tableInfo();
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    // Showing the column arms the delayed load only once the delegate reports that the column
    // shows the controller.
    EXPECT_FALSE(controller->loadPending());
    delegate.columnShown = true;
    controller->columnShown();
    EXPECT_TRUE(controller->loadPending());
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
    EXPECT_EQ(infos["EMP"]->reservations, 1);
    // A second columnShown() after a complete load arms nothing.
    controller->columnShown();
    EXPECT_FALSE(controller->loadPending()) << "read already";

    infos["DEPT"] = tableInfo("DEPT");
    // DEPT's load ends without its pages. columnShown() then does not retry, leaving a refresh to
    // the user.
    infos["DEPT"]->grantReservation = false;
    controller->resetInfoUsingBrowserElementColumns(table("DEPT"), std::nullopt);
    controller->startLoadingImmediately();
    ASSERT_WAIT_FOR(!controller->loading() && !controller->awaitsLoad());
    controller->columnShown();
    EXPECT_FALSE(controller->loadPending()) << "the ended load offers a refresh instead";
}

// A refresh describes the object anew: a description keeps what it read, such as the estimate of the
// table's rows before rows were written into it.
TEST_F(InfoControllerTest, ARefreshReadsTheObjectAnew)
{
    infos["EMP"] = tableInfo();
    // The first load reads 0 rows. The fake is then replaced by one that reads 44.
    infos["EMP"]->filledGeneric.insert("rows", "0");
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
    const auto estimate = [this] {
        for (const InfoItemGroup &group : controller->findSection(1)->groups) {
            for (const InfoItem &item : group.items) {
                if (item.name.startsWith("Estimated number of records"))
                    return item.value;
            }
        }
        return QString("none");
    };
    EXPECT_EQ(estimate(), "0");

    infos["EMP"] = tableInfo();
    infos["EMP"]->filledGeneric.insert("rows", "44");
    controller->refresh();
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
    // The refresh asked for the description again, so the controller now holds the replacing fake,
    // not the cached one.
    EXPECT_EQ(controller->vornInfo(), infos["EMP"]);
    EXPECT_EQ(estimate(), "44");
}

TEST_F(InfoControllerTest, ResultsOfAnEarlierSelectionNeverReachTheNewOne)
{
    infos["EMP"] = tableInfo("EMP");
    infos["DEPT"] = tableInfo("DEPT");
    infos["DEPT"]->ddlText = "CREATE TABLE DEPT (ID INTEGER)";
    delegate.columnShown = false; // only the loads the test starts
    controller->resetInfoUsingBrowserElementColumns(table("EMP"), std::nullopt);
    controller->startLoadingImmediately();
    // The new selection arrives before the first load's steps ran on this thread.
    controller->resetInfoUsingBrowserElementColumns(table("DEPT"), std::nullopt);
    // The first load's results were for EMP and were dropped. DEPT's sections stay unloaded until
    // the test starts DEPT's own load.
    ASSERT_WAIT_FOR(!controller->loading());
    EXPECT_FALSE(controller->findSection(32)->fullyLoaded);
    EXPECT_FALSE(controller->findSection(1)->fullyLoaded);
    controller->startLoadingImmediately();
    ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
    EXPECT_EQ(controller->findSection(32)->groups.first().items.first().value,
              "CREATE TABLE DEPT (ID INTEGER)");
}

TEST_F(InfoControllerTest, ARefusedReservationFreesTheControllerAndKeepsThePlaceholders)
{
    infos["EMP"] = tableInfo();
    // The fake refuses the reservation, so nothing is read and nothing is released.
    infos["EMP"]->grantReservation = false;
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    controller->startLoadingImmediately();
    ASSERT_WAIT_FOR(!controller->loading());
    EXPECT_EQ(infos["EMP"]->releases, 0);
    EXPECT_FALSE(controller->fullyLoaded());
    // The DDL section still holds its skeleton's placeholder text.
    EXPECT_EQ(controller->findSection(32)->groups.first().items.first().value, "Information not loaded yet");
}

TEST_F(InfoControllerTest, ALoadTheBridgeBreaksOffGivesTheRootBack)
{
    infos["EMP"] = tableInfo();
    // The columns step fails inside the bridge after the root was reserved, and the release still
    // has to follow.
    infos["EMP"]->columnsFailInBridge = true;
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    controller->startLoadingImmediately();
    ASSERT_WAIT_FOR(!controller->loading());
    EXPECT_EQ(infos["EMP"]->reservations, 1);
    EXPECT_EQ(infos["EMP"]->releases, 1) << "the root stays free for the next load";
}

// A load that ends without every page (the root was busy, the bridge failed) or cannot start (the
// element has no description) expects nothing more: it says so to the column, which stops showing its
// loading notice, and a refresh may try again.
TEST_F(InfoControllerTest, ALoadThatEndsWithoutEveryPageAwaitsNothingMore)
{
    struct Case {
        const char *name;
        std::function<void(FakeVornInfoClient &)> spoil;
    };
    // The no-description case has no spoil. infos stays empty, so describe returns null for EMP.
    const Case cases[] = {
        {"refused reservation", [](FakeVornInfoClient &info) { info.grantReservation = false; }},
        {"bridge failure", [](FakeVornInfoClient &info) { info.columnsFailInBridge = true; }},
        {"no description", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        infos.clear();
        // Otherwise an earlier case's cached pages would make EMP complete without a load.
        controller->clearCaches();
        if (c.spoil) {
            infos["EMP"] = tableInfo();
            c.spoil(*infos["EMP"]);
        }
        controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
        // Before the load starts, the controller awaits it and offers no refresh.
        EXPECT_TRUE(controller->awaitsLoad());
        EXPECT_FALSE(controller->canRefresh());
        // Only the updates from this load count.
        delegate.updates.clear();
        controller->startLoadingImmediately();
        ASSERT_WAIT_FOR(!controller->loading() && !controller->awaitsLoad());
        EXPECT_FALSE(controller->fullyLoaded()) << "the placeholders stay";
        EXPECT_TRUE(delegate.updates.contains(-1)) << "the column hears of the end";
        EXPECT_TRUE(controller->canRefresh());
        // With the fault removed, a refresh arms a new load that completes every page.
        if (c.spoil) {
            infos["EMP"]->grantReservation = true;
            infos["EMP"]->columnsFailInBridge = false;
            controller->refresh();
            EXPECT_TRUE(controller->awaitsLoad());
            ASSERT_WAIT_FOR(controller->fullyLoaded() && !controller->loading());
        }
    }
}

TEST_F(InfoControllerTest, AStatementResultIsCompleteAtOnce)
{
    // A statement result needs no backend. General, Columns and SQL source are complete at reset,
    // with no "?" mark.
    controller->resetInfoUsingSqlBrowserElementColumns(
        std::make_shared<SqlBrowserElement>("HR", "SELECT 1", 0.29),
        {{{"label", "1"}, {"typeName", "INTEGER"}}});
    EXPECT_EQ(titles(), (QStringList{"General:1", "Columns:2", "SQL source:32"}));
    // The second General group holds the elapsed 0.29 as timingText renders it.
    EXPECT_EQ(controller->findSection(1)->groups.at(1).items.first().value, "0.29 seconds");
    EXPECT_EQ(controller->findSection(32)->groups.first().items.first().value, "SELECT 1");
    // Statements have no favourite status at all, not even false.
    EXPECT_FALSE(controller->favouriteStatus().has_value());
    controller->refresh();
    EXPECT_FALSE(controller->fullyLoaded()) << "marked for loading, with nothing to load it";
    EXPECT_FALSE(controller->loading());
}

TEST_F(InfoControllerTest, FavouritesAreWrittenAndAnnounced)
{
    // Counts announcements through the default center. The observer is removed at the end, since
    // the center outlives the test.
    int announced = 0;
    const auto observer = NotificationCenter::defaultCenter().addObserver(
        InfoController::favouritesUpdatedNotification, nullptr, [&](const Notification &) { ++announced; });
    infos["EMP"] = tableInfo();
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    const QString identifier = table()->serializableIdentifier();
    EXPECT_EQ(controller->favouriteStatus(), std::optional<bool>(false));
    // Setting true twice stores the identifier once but announces each call, so true, true and
    // false make 3.
    controller->updateFavouriteStatus(true);
    controller->updateFavouriteStatus(true);
    EXPECT_EQ(controller->connectionSettingsWithName("favourites").toStringList(), QStringList{identifier});
    EXPECT_EQ(controller->favouriteStatus(), std::optional<bool>(true));
    controller->updateFavouriteStatus(false);
    EXPECT_EQ(controller->connectionSettingsWithName("favourites").toStringList(), QStringList());
    EXPECT_EQ(announced, 3);
    controller->reset();
    // With no element after reset, the call still announces, raising the count to 4.
    controller->updateFavouriteStatus(true);
    EXPECT_EQ(announced, 4) << "announced also without an element";
    NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(InfoControllerTest, ReferringOpensANewControllerForThePanel)
{
    infos["EMP"] = tableInfo();
    // Referring asks the delegate to separate a new controller for the element, on the same root.
    controller->referToBrowserElement(table());
    ASSERT_EQ(delegate.separated.size(), 1);
    const auto referred = delegate.separated.first();
    EXPECT_EQ(referred->name(), "EMP");
    EXPECT_EQ(referred->vornRoot(), controller->vornRoot());
    // The new controller has no delegate, so its reset could not arm a load.
    EXPECT_FALSE(referred->loadPending()) << "no delegate yet, so no load is armed";

    // From a panel, the new controller works on the panel's own root.
    auto panelRoot = std::make_shared<FakeVornRootClient>();
    // With keepConnection set, the separated controller takes the info's own root rather than the
    // column's.
    infos["EMP"]->ownRoot = panelRoot;
    controller->setKeepConnection(true);
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    controller->referToCurrentBrowserElementInSeparateWindow();
    ASSERT_EQ(delegate.separated.size(), 2);
    EXPECT_EQ(delegate.separated.last()->vornRoot(), panelRoot);

    // A statement result travels with its loaded pages.
    controller->resetInfoUsingSqlBrowserElementColumns(
        std::make_shared<SqlBrowserElement>("HR", "SELECT 1", 1), {});
    controller->referToCurrentBrowserElementInSeparateWindow();
    EXPECT_EQ(delegate.separated.last()->infoItemSections(), controller->infoItemSections());
}

TEST_F(InfoControllerTest, TheConnectionsNameAndLabel)
{
    // With the delegate's name still empty, the fallback text shows.
    EXPECT_EQ(controller->connectionName(), "Not connected");
    delegate.connectionName = "Shop";
    EXPECT_EQ(controller->connectionName(), "Shop");
    EXPECT_EQ(controller->connectionLabel(), 3);
}

TEST_F(InfoControllerTest, AControllerThatGoesDuringItsLoadIsLeftAlone)
{
    infos["EMP"] = tableInfo();
    controller->resetInfoUsingBrowserElementColumns(table(), std::nullopt);
    controller->startLoadingImmediately();
    // Drops the last owner while the load runs, and the worker must finish without it.
    controller.reset();
    ASSERT_WAIT_FOR(threads->numberOfRegisteredThreads(true) == 0);
    // Runs the queued calls that the ended worker left for this thread.
    QCoreApplication::processEvents();
    // The info's connection still ends, and reservations and releases balance, even though no
    // controller received the results.
    EXPECT_GE(infos["EMP"]->connectionsEnded, 1) << "its info's connection still ends";
    EXPECT_EQ(infos["EMP"]->reservations, infos["EMP"]->releases);
}

namespace
{
// Shared with the expectations: the general page's query and the cancel action's query.
const QString generalQuery = QStringLiteral("SELECT general WHERE pid = ?");
const QString cancelQuery = QStringLiteral("SELECT cancel(?)");

// A session page list with a transposed page offering one confirmed action, a page of an unknown type,
// and a current statement page.
QString writeSessionPages(const QTemporaryDir &folder, const QString &connectionType)
{
    // confirm is the question asked before sending. confirmOk and confirmCancel are the button
    // labels that the action test presses.
    const QVariantMap cancel{{"name", "Cancel query"},
                             {"query", cancelQuery},
                             {"confirm", "Cancel the query?"},
                             {"confirmOk", "Cancel query"},
                             {"confirmCancel", "Keep"}};
    const QVariantList pages{
        QVariantMap{
            {"type", "InfoSessionTypeGeneral"},
            {"info", QVariantMap{{"name", "General"}, {"type", "transpose"}, {"query", generalQuery}}},
            {"actions", QVariantList{cancel}}},
        QVariantMap{{"type", "InfoSessionTypeOther"}, {"info", QVariantMap{{"query", "SELECT other"}}}},
        QVariantMap{
            {"type", "InfoSessionTypeSql"},
            {"info", QVariantMap{{"name", "Current SQL"}, {"type", "concatenate"}, {"query", "SELECT sql"}}}},
    };
    PropertyList::writeFile(pages, folder.path() + "/Management" + connectionType + "Session.plist");
    return folder.path();
}

} // namespace

TEST_F(InfoControllerTest, AChosenSessionOpensItsPagesInAPanelOfItsOwn)
{
    QTemporaryDir folder;
    // Uses the root's type, so the file name matches the one the controller looks for.
    controller->setResourceFolder(writeSessionPages(folder, root->type));
    auto session = std::make_shared<FakeVornInfoClient>();
    // Only the general query returns rows; the SQL page's query returns none.
    session->sessionRows.insert(generalQuery, {QVariantMap{{"name", "User"}, {"value", "scott"}}});
    root->browserClient->describeSession = [session] { return session; };
    controller->setManagementMode(true);
    // Management mode replaces the column's sections with one notice.
    EXPECT_EQ(titles(), QStringList{"Management mode:1"});

    // A number from the grid crosses as text; a row without an id opens nothing.
    controller->referToManagement({QVariant()});
    EXPECT_TRUE(delegate.separated.isEmpty());
    controller->referToManagement({QVariant(4242.0)});
    ASSERT_EQ(delegate.separated.size(), 1);
    const std::shared_ptr<InfoController> panel = delegate.separated.first();
    EXPECT_EQ(panel->name(), "Process: 4242");
    EXPECT_EQ(panel->sessionIdentifier(), QStringList{"4242"});
    EXPECT_EQ(titles(), QStringList{"Management mode:1"}); // the column keeps its notice

    // The panel has no delegate or threads of its own yet and needs both before it can load.
    FakeInfoDelegate panelDelegate;
    panel->setInfoDelegate(&panelDelegate);
    panel->setThreadController(threads);
    EXPECT_FALSE(panel->fullyLoaded());
    panel->startLoadingImmediately();
    ASSERT_WAIT_FOR(panel->fullyLoaded() && !panel->loading());
    QStringList loaded;
    for (const InfoItemSectionPtr &section : panel->infoItemSections())
        loaded << section->title + ":" + QString::number(section->type);
    // Only pages of known types appear, in the file's order, and the SQL page has type 128.
    EXPECT_EQ(loaded, (QStringList{"General:1", "Current SQL:128"}));
    const QList<InfoItemGroup> general = panel->findSection(1)->groups;
    // Expects two groups, the rows and then the actions. If the count differs, the message shows
    // the first value.
    ASSERT_EQ(general.size(), 2) << general.first().items.first().value.toStdString();
    EXPECT_EQ(general.first().items.first().value, "scott");
    // The SQL page's query returned no rows, so the page shows this notice.
    EXPECT_EQ(panel->findSection(128)->groups.first().items.first().value,
              "No SQL information could be found.");
    // Each page query is sent with the session identifier, an empty string and the page's type.
    EXPECT_EQ(session->sessionQueries.first(), (QStringList{generalQuery, "4242", "", "transpose"}));
}

TEST_F(InfoControllerTest, SessionActionsAreConfirmedAndAFailureAlertsAndRereads)
{
    QTemporaryDir folder;
    controller->setResourceFolder(writeSessionPages(folder, root->type));
    auto session = std::make_shared<FakeVornInfoClient>();
    session->sessionRows.insert(generalQuery, {QVariantMap{{"name", "User"}, {"value", "scott"}}});
    root->browserClient->describeSession = [session] { return session; };
    controller->setManagementMode(true);
    controller->referToManagement({7});
    const std::shared_ptr<InfoController> panel = delegate.separated.value(0);
    ASSERT_NE(panel, nullptr);
    FakeInfoDelegate panelDelegate;
    panel->setInfoDelegate(&panelDelegate);
    panel->setThreadController(threads);
    panel->startLoadingImmediately();
    ASSERT_WAIT_FOR(panel->fullyLoaded() && !panel->loading());
    // The action is the first item of the last General group, the one built from the page's
    // actions.
    const QVariant action = panel->findSection(1)->groups.last().items.first().actionRefer;
    // A shown window to parent the confirmation and the alert.
    QWidget window;
    window.show();

    // Refusing sends nothing.
    panel->referToAction(action.toMap(), &window);
    ASSERT_WAIT_FOR(MessageBoxes::visible() != nullptr);
    QPointer<QMessageBox> confirm = MessageBoxes::visible();
    ASSERT_NE(confirm.data(), nullptr);
    EXPECT_EQ(confirm->text(), "Cancel the query?");
    // Pressing the cancel label, "Keep", refuses.
    MessageBoxes::press(confirm, "Keep");
    // Waits until the box is gone, so the refusal was handled before the test checks that nothing
    // was sent.
    ASSERT_WAIT_FOR(confirm.isNull()); // the answer was handled
    EXPECT_TRUE(session->actionsSent().isEmpty());

    // Confirming sends the action with the identifier as text; a failure alerts with the message and
    // the pages are read again.
    session->actionError = "permission denied to signal";
    const int readsBefore = session->sessionQueryCount();
    panel->referToAction(action.toMap(), &window);
    ASSERT_WAIT_FOR(MessageBoxes::visible() != nullptr);
    MessageBoxes::press(MessageBoxes::visible(), "Cancel query");
    ASSERT_WAIT_FOR(session->actionsSent().size() == 1);
    // The action query, the identifier 7 as text, and an empty string.
    EXPECT_EQ(session->actionsSent().first(), (QStringList{cancelQuery, "7", ""}));
    ASSERT_WAIT_FOR(MessageBoxes::visible() != nullptr);
    EXPECT_EQ(MessageBoxes::visible()->text(), "Database error");
    EXPECT_TRUE(MessageBoxes::visible()->informativeText().contains("permission denied to signal"));
    MessageBoxes::press(MessageBoxes::visible(), "OK");
    // After the alert is dismissed, the pages are read again.
    ASSERT_WAIT_FOR(session->sessionQueryCount() > readsBefore && !panel->loading());
    // Every worker has ended, one that the refusal might have started among them: it sent nothing.
    ASSERT_WAIT_FOR(threads->numberOfRegisteredThreads(true) == 0);
    EXPECT_EQ(session->actionsSent().size(), 1);
}
