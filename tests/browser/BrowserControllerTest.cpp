/*
 * Drives a BrowserController through a fixture whose fake browser records each load call, whose
 * fake root tracks reservations, releases and reloads, and whose fake document records loaded
 * elements, events and alerts. Loads run on a worker, so each step waits with waitForIdle or
 * ASSERT_WAIT_FOR before checking what the document shows. The tests cover which selection is
 * loaded, the history and its menus, filters that fail and are retried, schema switches, reloads,
 * commit and rollback, favourites shared between controllers, drops, and state saved and restored.
 * The helpers turn recorded calls, elements and history entries into name lists for comparison.
 */
#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "status/StatusManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Takes the element name from the third argument of each recorded load call, as also read at index
// 2 further below.
QStringList loadedNames(const QList<BrowserCall> &loads)
{
    QStringList names;
    for (const BrowserCall &call : loads)
        names << call.arguments.value(2).toString();
    return names;
}

QStringList elementNames(const QList<BrowserElementPtr> &elements)
{
    QStringList names;
    for (const BrowserElementPtr &element : elements)
        names << element->name();
    return names;
}

// Lists the history entries in the order they were added, the oldest first.
QStringList historyNames(const BrowserController &controller)
{
    QStringList names;
    for (const BrowserControllerLoadingElementPtr &entry : controller.browserHistory())
        names << entry->element()->name();
    return names;
}

// Keeps five recents with recents and favourites on. HR's five tables are loaded; SALES is added
// with false and, as a later test checks, is not in the store after the reset.
class BrowserControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setObject(5, PreferenceKey::browser_recent_count);
        UserDefaults::standard().setObject(true, PreferenceKey::browser_recent_enabled);
        UserDefaults::standard().setObject(true, PreferenceKey::browser_favourite_enabled);
        f.browser->addObjects("HR", "TABLE", {"Customers", "EMP", "Items", "Orders", "Stock"});
        f.browser->addObjects("SALES", "TABLE", {"INVOICES"}, false);
        f.root->setFullyLoaded("HR");
        f.controller->setResourceFolder(resources.path());
        f.controller->resetBrowserFromRoot();
    }

    BrowserElementPtr element(const QString &name) const
    {
        return f.controller->dataBrowserElementStore()->findElementInStoreWithName(name, "HR");
    }

    // Selects the element as the outline does and waits until its load has ended.
    void select(const QString &name)
    {
        const BrowserElementPtr chosen = element(name);
        ASSERT_TRUE(chosen) << name.toStdString();
        // Sets the selection in the active store first and then tells the controller, in the same
        // order the outline uses.
        f.controller->setActiveElementStoreSelection(chosen, nullptr);
        f.controller->browserDidChangeElementSelection(chosen);
        ASSERT_TRUE(f.waitForIdle());
    }

    QTemporaryDir resources;
    BrowserFixture f;
};

TEST_F(BrowserControllerTest, OnlyTheLatestOfSelectionsMadeDuringALoadIsLoaded)
{
    // Loads are held, so the Orders load stays in flight while the following selections arrive.
    f.browser->holdLoads(true);
    f.controller->browserDidChangeElementSelection(element("Orders"));
    ASSERT_WAIT_FOR(f.browser->heldLoads() == 1);
    EXPECT_TRUE(f.controller->isLoading());

    const int focusRequests = f.document.focusRequests;
    // A selection change is allowed during a load and asks for no focus.
    EXPECT_TRUE(f.controller->browserShouldChangeElementSelection());
    EXPECT_EQ(f.document.focusRequests, focusRequests);
    for (const QString &name : QStringList{"Customers", "Items", "Stock"})
        f.controller->browserDidChangeElementSelection(element(name));
    // Only the latest of the three selections is kept as the desired one.
    EXPECT_EQ(f.controller->desiredSelection()->element()->name(), "Stock");

    f.browser->holdLoads(false);
    ASSERT_WAIT_FOR(f.document.loadedElements.size() == 1);
    ASSERT_TRUE(f.waitForIdle());
    // The superseded load is not shown; the last selection is.
    EXPECT_EQ(f.document.loadedElements, QStringList{"Stock"});
    // Two loads, not four: Customers and Items never load. Orders loads but is not shown, and it
    // still enters the history.
    EXPECT_EQ(loadedNames(f.browser->loads()), (QStringList{"Orders", "Stock"}));
    EXPECT_EQ(historyNames(*f.controller), (QStringList{"Orders", "Stock"}));
    // One reservation for each load.
    EXPECT_EQ(f.document.reservations.count(), 2);
    EXPECT_EQ(f.document.events.mid(f.document.events.size() - 2),
              (QStringList{"browserWillUpdate", "browserDidUpdate"}));
    // The superseded Orders load does not reach the recents.
    EXPECT_EQ(elementNames(f.controller->sharedRecentItems()->elements()), QStringList{"Stock"});
}

TEST_F(BrowserControllerTest, ALoadEndingAfterAResetChangesNothing)
{
    f.browser->holdLoads(true);
    f.controller->browserDidChangeElementSelection(element("Orders"));
    ASSERT_WAIT_FOR(f.browser->heldLoads() == 1);
    // The reset comes while Orders is held; the load then ends, releases the root once, and shows,
    // records and remembers nothing.
    f.controller->resetBrowserFromRoot();
    f.browser->holdLoads(false);
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(f.root->releases == 1);
    EXPECT_TRUE(f.document.loadedElements.isEmpty());
    EXPECT_TRUE(f.controller->browserHistory().isEmpty());
    EXPECT_TRUE(f.controller->sharedRecentItems()->elements().isEmpty());
}

TEST_F(BrowserControllerTest, ARefusedReservationLeavesTheRequestWaitingForTheRoot)
{
    // With reservations refused, the selection starts no load and the controller is not loading.
    f.document.refuseReservations = true;
    f.controller->browserDidChangeElementSelection(element("EMP"));
    EXPECT_FALSE(f.controller->isLoading());
    EXPECT_TRUE(f.browser->loads().isEmpty());

    // A later selection replaces the waiting one; the end of someone else's reservation starts it.
    f.controller->browserDidChangeElementSelection(element("Orders"));
    f.document.refuseReservations = false;
    // Another reservation ending starts the waiting request, which is now Orders rather than EMP.
    f.document.connectedControllerWantsEndRootReservation(f.controller.get());
    ASSERT_WAIT_FOR(f.document.loadedElements == QStringList{"Orders"});
    EXPECT_EQ(loadedNames(f.browser->loads()), QStringList{"Orders"});
}

TEST_F(BrowserControllerTest, AFilterTheColumnRefusesIsDroppedOnceAndTheElementLoadsAgain)
{
    for (const QString &message : QStringList{"INVALID_INPUT", "Unparseable date: \"x\""}) {
        f.browser->clearCalls();
        f.document.loadedElements.clear();
        f.status->clear();
        // The last argument limits the failure to one load, so only the filtered load fails and
        // the unfiltered retry succeeds.
        f.browser->failLoadsOf("EMP", message, 1);
        auto filter = std::make_shared<Filter>();
        filter->setElement(element("EMP"));
        filter->setColumnName("HIREDATE");
        filter->setValues({"x"});
        f.controller->requestExternalLoadOfFilter(filter);
        ASSERT_WAIT_FOR(f.document.loadedElements == QStringList{"EMP"});
        ASSERT_TRUE(f.waitForIdle());
        const QList<BrowserCall> loads = f.browser->loads();
        // Traced: the filtered load fails, the filter is dropped once, and the plain load follows,
        // with a single alert naming the reload without the filter.
        ASSERT_EQ(loads.size(), 2) << message.toStdString();
        EXPECT_EQ(loads[0].selector, "selectElementWithFilter");
        EXPECT_EQ(loads[1].selector, "selectElement");
        ASSERT_EQ(f.alerts().size(), 1);
        EXPECT_TRUE(f.alerts().last().contains("reloaded without the additional filter"));
    }
}

TEST_F(BrowserControllerTest, AnUnfilteredLoadThatReportsInvalidInputIsNotRepeated)
{
    f.browser->failLoadsOf("EMP", "INVALID_INPUT");
    select("EMP");
    EXPECT_EQ(f.browser->loads().size(), 1);
    EXPECT_EQ(f.document.loadedElements, QStringList{"<none>"});
    ASSERT_EQ(f.alerts().size(), 1);
    EXPECT_EQ(f.alerts().first(),
              "Database error: A database error occurred while trying to load the resultset.\nINVALID_INPUT");
}

TEST_F(BrowserControllerTest, FailedLoadsAlertByKindAndLeaveTheHistory)
{
    struct Case {
        const char *what;
        BrowserElementPtr element;
        QString title;
        QString status;
    };
    // A management element carries a query option, and the fake browser identifies its loads by
    // that query.
    auto management = std::make_shared<BrowserElement>("Locks", "Management", "LOCKS",
                                                       BrowserElement::ManagementActivity, "MANAGEMENT");
    management->setOptions({{"query", "SELECT locks"}});
    const QList<Case> cases = {
        {"table", element("EMP"), "Database error", "Error loading resultset"},
        {"management view", management, "Management mode error", "Management mode error"},
    };
    // Orders is loaded first, so the history has one entry that the failures must leave alone.
    select("Orders");
    for (const Case &c : cases) {
        // A management view is loaded by its query.
        const QString loaded = c.element->options().value("query", c.element->name()).toString();
        f.browser->failLoadsOf(loaded, "ORA-00942 table or view does not exist");
        f.document.loadedElements.clear();
        f.status->clear();
        f.controller->loadElement(
            BrowserControllerLoadingElement::elementWithElement(c.element, FilterPtr()));
        ASSERT_TRUE(f.waitForIdle());
        EXPECT_EQ(f.document.loadedElements, QStringList{"<none>"}) << c.what;
        ASSERT_EQ(f.alerts().size(), 1) << c.what;
        EXPECT_TRUE(f.alerts().last().startsWith(c.title + ": ")) << c.what;
        EXPECT_TRUE(f.alerts().last().endsWith("ORA-00942 table or view does not exist")) << c.what;
        EXPECT_EQ(f.status->connectionStatusText(), c.status) << c.what;
        EXPECT_EQ(historyNames(*f.controller), QStringList{"Orders"}) << c.what;
    }
}

// The history cases: loads, back, a new load cutting the forward entries, a statement's result.
TEST_F(BrowserControllerTest, HistoryMovesLikeABrowsers)
{
    for (const QString &name : QStringList{"Orders", "Customers", "Items"})
        select(name);
    // The pointer counts the entries up to and including the shown one, 3 after three loads. The
    // back list starts with the nearest entry.
    EXPECT_EQ(f.controller->history().pointer(), 3u);
    EXPECT_EQ(elementNames(f.controller->history().backElements()), (QStringList{"Customers", "Orders"}));
    EXPECT_TRUE(f.controller->canNavigateBack());
    EXPECT_FALSE(f.controller->canNavigateForward());

    // Going back shows Customers, moves the pointer to 2 and leaves Items as the only forward
    // entry.
    f.controller->navigateBack();
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.document.loadedElements.last(), "Customers");
    EXPECT_EQ(f.controller->history().pointer(), 2u);
    EXPECT_EQ(elementNames(f.controller->history().forwardElements()), QStringList{"Items"});

    // A new load at pointer 2 cuts the forward entry Items and appends Stock, so the pointer is 3
    // again.
    select("Stock");
    EXPECT_EQ(historyNames(*f.controller), (QStringList{"Orders", "Customers", "Stock"}));
    EXPECT_EQ(f.controller->history().pointer(), 3u);

    // A statement's result: the shown entry joins the back list and back returns to it.
    f.controller->nonBrowserResultWasLoaded();
    EXPECT_EQ(elementNames(f.controller->history().backElements()),
              (QStringList{"Stock", "Customers", "Orders"}));
    EXPECT_TRUE(f.controller->history().forwardElements().isEmpty());
    f.controller->navigateBack();
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.document.loadedElements.last(), "Stock");
    EXPECT_EQ(f.controller->history().pointer(), 3u);
    EXPECT_EQ(historyNames(*f.controller), (QStringList{"Orders", "Customers", "Stock"}));

    // Clicking the shown element again adds an entry.
    select("Stock");
    EXPECT_EQ(historyNames(*f.controller), (QStringList{"Orders", "Customers", "Stock", "Stock"}));
}

TEST_F(BrowserControllerTest, HistoryMenusChooseEntriesAndIgnoreStaleIndices)
{
    for (const QString &name : QStringList{"Orders", "Customers", "Items", "Stock"})
        select(name);
    EXPECT_EQ(elementNames(f.controller->history().backElements()),
              (QStringList{"Items", "Customers", "Orders"}));
    // Index 1 in the back list (Items, Customers, Orders) is Customers; the pointer becomes 2,
    // with Items and Stock ahead.
    f.controller->selectItem(1, true);
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.document.loadedElements.last(), "Customers");
    EXPECT_EQ(f.controller->history().pointer(), 2u);
    EXPECT_EQ(elementNames(f.controller->history().forwardElements()), (QStringList{"Items", "Stock"}));

    // Index 0 of the forward list is Items; the pointer becomes 3 and the history keeps all four
    // entries.
    f.controller->selectItem(0, false);
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.document.loadedElements.last(), "Items");
    EXPECT_EQ(f.controller->history().pointer(), 3u);
    EXPECT_EQ(historyNames(*f.controller).size(), 4);

    // Menus built before the history changed.
    const qsizetype loads = f.browser->loads().size();
    // Index 7 is beyond the three back entries and index 2 beyond the one forward entry (Stock);
    // both are ignored, with no load and no pointer move.
    f.controller->selectItem(7, true);
    f.controller->selectItem(2, false);
    EXPECT_EQ(f.controller->history().pointer(), 3u);
    EXPECT_EQ(f.browser->loads().size(), loads);
}

TEST_F(BrowserControllerTest, AnEntryRemembersTheFilterOfItsShownElementOnly)
{
    auto filter = std::make_shared<ExtendedFilter>();
    filter->setQuickFilterColumns({"NAME"});
    filter->setQuickFilterOperators({"="});
    filter->setQuickFilterValues({"Smith"});
    filter->setQuickFilterSort({VornSort{"NAME", "ASC"}});

    // With an empty history there is no entry to attach the filter to.
    f.controller->quickFilterUpdatedForCurrentSelection(filter); // empty history: nothing
    select("Orders");
    f.controller->quickFilterUpdatedForCurrentSelection(filter);
    EXPECT_EQ(f.controller->browserHistory().first()->extendedFilter(), filter);

    // A failed load leaves another element selected than the current entry's: the entry keeps its own.
    f.browser->failLoadsOf("Items", "gone");
    select("Items");
    f.controller->quickFilterUpdatedForCurrentSelection(std::make_shared<ExtendedFilter>());
    EXPECT_EQ(f.controller->browserHistory().first()->extendedFilter(), filter);

    select("Customers");
    // The history holds Orders and Customers, so back-list index 0 is Orders. Its load passes the
    // kept quick filter: the name as argument 2, the values as argument 5, and the sort joined as
    // "NAME ASC" as argument 6.
    f.controller->selectItem(0, true); // back to Orders, with its quick filters and sort
    ASSERT_TRUE(f.waitForIdle());
    const BrowserCall last = f.browser->loads().last();
    EXPECT_EQ(last.selector, "selectElementWithQuickFiltersAndSort");
    EXPECT_EQ(last.arguments.value(2), "Orders");
    EXPECT_EQ(last.arguments.value(5).toList(), QVariantList{"Smith"});
    EXPECT_EQ(last.arguments.value(6).toStringList(), QStringList{"NAME ASC"});
}

TEST_F(BrowserControllerTest, ACachedSchemaSwitchesAtOnceAnUncachedOneLoadsOnAWorker)
{
    // HR2 is already in the store after being added, so switching to it reserves nothing and takes
    // effect at once.
    f.browser->addObjects("HR2", "VIEW", {"V1"});
    EXPECT_TRUE(f.controller->browserShouldChangeSchemaSelection("HR2"));
    f.controller->browserDidChangeSchemaSelection("HR2");
    EXPECT_TRUE(f.document.reservations.isEmpty());
    EXPECT_EQ(f.browser->selectedSchema(), "HR2");
    EXPECT_EQ(f.controller->dataBrowserElementStore()->sectionsOfSchema("HR2").size(), 3);

    // SALES is not in the store: asking whether to switch already reserves the root under "Loading
    // schema SALES", and the switch then loads the schema on a worker.
    ASSERT_FALSE(f.controller->dataBrowserElementStore()->sectionsPerSchema().contains("SALES"));
    EXPECT_TRUE(f.controller->browserShouldChangeSchemaSelection("SALES"));
    EXPECT_EQ(f.document.reservations, QStringList{"Loading schema SALES"});
    f.controller->browserDidChangeSchemaSelection("SALES");
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_TRUE(f.browser->hasCachedTypesOfSchema("SALES"));
    EXPECT_EQ(f.status->connectionStatusText(), "Loaded schema SALES");
    EXPECT_EQ(f.controller->dataBrowserElementStore()->selectedSchema(), "SALES");
    EXPECT_EQ(
        elementNames(f.controller->dataBrowserElementStore()->sectionsOfSchema("SALES").last()->elements()),
        QStringList{"INVOICES"});
    EXPECT_TRUE(f.root->fullyLoadedForSchema("SALES"));

    // While another party holds the root, a schema switch is refused.
    f.root->reservedByOther = true;
    EXPECT_FALSE(f.controller->browserShouldChangeSchemaSelection("HR"));
    f.root->reservedByOther = false;
}

TEST_F(BrowserControllerTest, AFailedSchemaLoadAlertsAndKeepsTheFavouritesOfThatSchema)
{
    // A favourite in SALES is set before that schema's load fails, and the failure alert must
    // leave it a favourite.
    auto invoice = std::make_shared<BrowserElement>("INVOICES", "SALES", "TABLE", BrowserElement::Table);
    f.controller->updateFavouriteStatus(true, *invoice);
    f.browser->failSchemaLoad("SALES", "permission denied");
    EXPECT_TRUE(f.controller->browserShouldChangeSchemaSelection("SALES"));
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.alerts(), QStringList{"Couldn't load schema: The database returned: permission denied"});
    EXPECT_TRUE(f.controller->itemIsFavourite(*invoice));
}

TEST_F(BrowserControllerTest, ReloadEmptiesTheStoreOnlyOnceReservedAndRebuildsIt)
{
    select("Orders");
    // With the reservation refused, reload does nothing: the store stays and the root reloads no
    // metadata.
    f.document.refuseReservations = true;
    f.controller->connectionInfoReload().reload();
    EXPECT_TRUE(f.controller->dataBrowserElementStore());
    EXPECT_EQ(f.root->metadataReloads, 0);

    f.document.refuseReservations = false;
    f.controller->connectionInfoReload().reload();
    // Once reserved, the store is emptied at once and rebuilt after the metadata reload. The
    // history is cleared and the pointer returns to 0.
    EXPECT_FALSE(f.controller->dataBrowserElementStore());
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(f.controller->dataBrowserElementStore());
    EXPECT_EQ(f.root->metadataReloads, 1);
    EXPECT_TRUE(f.controller->browserHistory().isEmpty());
    EXPECT_EQ(f.controller->history().pointer(), 0u);
    EXPECT_TRUE(f.document.events.contains("browserDidReloadConnectionInfo"));
    EXPECT_EQ(f.status->connectionStatusText(), "Successfully reloaded connection info");

    // A failed reload says so and still leaves a browser to work with.
    f.root->reloadError = "connection reset";
    f.controller->connectionInfoReload().reload();
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(f.controller->dataBrowserElementStore());
    EXPECT_EQ(f.alerts().last(), "Database error: Couldn't reload connection info\nconnection reset");
}

TEST_F(BrowserControllerTest, CommitAndRollbackTellTheDocumentWhatChanged)
{
    struct Case {
        const char *what;
        bool commit;
        bool refresh;
        QString error;
        bool withBrowser;
        QStringList events;
    };
    // Expected events: a commit with refresh adds resultsetHasBeenUpdated, a rollback with a
    // browser adds browserNeedsARefresh, and a rollback without one sends only the completion.
    // Failed cases send the same events and alert with their error. Every case releases the root
    // exactly once.
    const QList<Case> cases = {
        {"commit", true, false, {}, true, {"commitOrRollbackCompleted"}},
        {"commit, refresh", true, true, {}, true, {"resultsetHasBeenUpdated", "commitOrRollbackCompleted"}},
        {"failed commit", true, false, "deadlock", true, {"commitOrRollbackCompleted"}},
        {"rollback", false, false, {}, true, {"browserNeedsARefresh", "commitOrRollbackCompleted"}},
        {"failed rollback",
         false,
         false,
         "gone",
         true,
         {"browserNeedsARefresh", "commitOrRollbackCompleted"}},
        {"rollback without browser", false, false, {}, false, {"commitOrRollbackCompleted"}},
    };
    for (const Case &c : cases) {
        f.document.events.clear();
        f.root->refreshAfterCommit = c.refresh;
        // A null error marks success; the isNull check below skips the alert check for those
        // cases.
        f.root->lastAction->set(c.error);
        f.root->browserClient = c.withBrowser ? f.browser : nullptr;
        const int releases = f.root->releases;
        c.commit ? f.controller->commit() : f.controller->rollback();
        ASSERT_TRUE(f.waitForIdle()) << c.what;
        ASSERT_WAIT_FOR(!f.document.events.isEmpty());
        EXPECT_EQ(f.document.events, c.events) << c.what;
        EXPECT_EQ(f.root->releases, releases + 1) << c.what;
        if (!c.error.isNull()) {
            EXPECT_TRUE(f.alerts().last().endsWith(c.error)) << c.what;
        }
    }
    // Restores the browser client, since the last case set it to null.
    f.root->browserClient = f.browser;
}

TEST_F(BrowserControllerTest, ActionChecksFollowTheRoot)
{
    // Commit and rollback are offered only once the root's connection is dirty.
    EXPECT_FALSE(f.controller->canCommitOrRollback());
    f.root->dirtyConnection = true;
    EXPECT_TRUE(f.controller->canCommitOrRollback());
    EXPECT_TRUE(f.controller->panelActions().canImport());
    // Management mode turns import off and leaves export on.
    f.controller->toggleManagementMode();
    EXPECT_FALSE(f.controller->panelActions().canImport());
    EXPECT_TRUE(f.controller->panelActions().canExport());
    f.root->reservedByOther = true;
    // While another party holds the root, commit and the mode toggle stay offered, but reload does
    // not.
    EXPECT_TRUE(f.controller->canCommitOrRollback()) << "asked for while the root is busy, it waits";
    EXPECT_TRUE(f.controller->canToggleManagementMode()) << "asked for while the root is busy, it waits";
    EXPECT_FALSE(f.controller->connectionInfoReload().canReload());
    f.root->reservedByOther = false;
}

TEST_F(BrowserControllerTest, FavouritesAreStoredOnceAndReachEveryControllerOfTheConnection)
{
    // A second controller on the same connection, built from the identifier the first document
    // hands out.
    BrowserFixture second(f.document.connectedControllerWantsUniqueConnectionIdentifier(nullptr));
    second.browser->addObjects("HR", "TABLE", {"EMP"});
    second.controller->setResourceFolder(resources.path());
    second.controller->resetBrowserFromRoot();

    const BrowserElementPtr emp = element("EMP");
    f.controller->updateFavouriteStatus(true, *emp);
    // Adding the same favourite twice stores it only once.
    f.controller->updateFavouriteStatus(true, *emp);
    EXPECT_EQ(f.controller->connectionSettingsWithName("favourites").toStringList(),
              QStringList{emp->serializableIdentifier()});
    EXPECT_EQ(elementNames(second.controller->sharedFavourites()->elements()), QStringList{"EMP"});
    // The second controller's favourites follow, and its document is told the browser has been
    // updated.
    EXPECT_TRUE(second.document.events.contains("browserHasBeenUpdated"));
    EXPECT_TRUE(second.controller->itemIsFavourite(*emp));

    f.controller->updateFavouriteStatus(false, *emp);
    EXPECT_TRUE(second.controller->sharedFavourites()->elements().isEmpty());
    EXPECT_FALSE(f.controller->itemIsFavourite(*emp));
}

// Names whose end would join the identifier's separator are stored so that they read back as
// themselves, not as their neighbour without the ending.
TEST_F(BrowserControllerTest, FavouritesAndRecentsOfNamesEndingInTheSeparatorsHalfSurvive)
{
    f.browser->addObjects("HR", "VIEW", {"x", "x^!", "y^"});
    f.controller->resetBrowserFromRoot();
    // Each name is made a favourite and read back into the store; it must match itself and not the
    // plain "x".
    for (const QString name : {"x^!", "y^"}) {
        SCOPED_TRACE(name.toStdString());
        f.controller->updateFavouriteStatus(true, *element(name));
        f.controller->loadFavouritesIntoElementStore();
        EXPECT_TRUE(f.controller->itemIsFavourite(*element(name)));
        EXPECT_FALSE(f.controller->itemIsFavourite(*element("x")));
    }
    EXPECT_FALSE(f.controller->dataBrowserElementStore()->validateRecentAndFavourites());
    EXPECT_EQ(elementNames(f.controller->sharedFavourites()->elements()), (QStringList{"x^!", "y^"}));

    // Recents take the same path through the saved document info and back after a reset.
    f.controller->addItemToRecentHistory(element("x^!"));
    const QVariantMap info = f.controller->restorableDocumentInfo();
    f.controller->resetBrowserFromRoot();
    f.controller->sharedRecentItems()->setElements({});
    f.controller->restoreWithInfo(info);
    EXPECT_EQ(elementNames(f.controller->sharedRecentItems()->elements()), QStringList{"x^!"});
}

TEST_F(BrowserControllerTest, ADropOnAChosenColumnLoadsTheTargetOrOpensATab)
{
    auto filter = std::make_shared<Filter>();
    filter->setElement(element("Orders"));
    filter->setColumnName("CUSTOMER_ID");
    filter->setValues({"7"});
    // With true, the drop is refused here and instead opens a new document on Customers filtered
    // on ID. Customers is also remembered as a drop target for Orders.CUSTOMER_ID.
    EXPECT_FALSE(f.controller->drops().shouldAcceptDrop(filter, element("Customers"), QString("ID"), true));
    EXPECT_EQ(f.document.newDocumentElement, element("Customers"));
    EXPECT_EQ(f.document.newDocumentFilter->columnName(), "ID");
    EXPECT_EQ(elementNames(f.controller->drops().recentDropElements(*element("Orders"), "CUSTOMER_ID")),
              QStringList{"Customers"});

    auto again = std::make_shared<Filter>();
    again->setElement(element("Orders"));
    again->setColumnName("CUSTOMER_ID");
    again->setValues({"7"});
    // With false, the drop is accepted and Customers loads in this browser with a filter on column
    // ID (argument 3) and value "7" (argument 4).
    EXPECT_TRUE(f.controller->drops().shouldAcceptDrop(again, element("Customers"), QString("ID"), false));
    ASSERT_WAIT_FOR(f.document.loadedElements == QStringList{"Customers"});
    const BrowserCall load = f.browser->loads().last();
    EXPECT_EQ(load.selector, "selectElementWithFilter");
    EXPECT_EQ(load.arguments.value(3), "ID");
    EXPECT_EQ(load.arguments.value(4), QVariant(QString("7")));
}

TEST_F(BrowserControllerTest, RestorableStateKeepsTheRecentOrderAndTheSchema)
{
    f.browser->addObjects("HR2", "TABLE", {"P", "Q", "R"});
    f.controller->resetBrowserFromRoot();
    auto in = [](const QString &name) { return std::make_shared<BrowserElement>(name, "HR2", "TABLE", 0); };
    f.controller->dataBrowserElementStore()->setSelectedSchema("HR2");
    f.controller->dataBrowserElementStore()->updateBrowserWithSchemaElements("HR2", *f.browser);
    // Added in the order R, Q, P; the saved list starts with R, and after restoring, the recent
    // section reads P, Q, R.
    for (const QString &name : QStringList{"R", "Q", "P"})
        f.controller->addItemToRecentHistory(in(name));
    const QVariantMap info = f.controller->restorableDocumentInfo();
    EXPECT_EQ(info.value("selectedSchema"), "HR2");
    const QStringList recents = info.value("recents").toStringList();
    ASSERT_EQ(recents.size(), 3);
    EXPECT_EQ(BrowserElement::elementForIdentifier(recents.first())->name(), "R");

    f.controller->resetBrowserFromRoot();
    f.controller->sharedRecentItems()->setElements({});
    f.controller->restoreWithInfo(info);
    EXPECT_EQ(f.controller->dataBrowserElementStore()->selectedSchema(), "HR2");
    EXPECT_EQ(elementNames(f.controller->sharedRecentItems()->elements()), (QStringList{"P", "Q", "R"}));

    f.controller->resetBrowserFromRoot();
    f.controller->sharedRecentItems()->setElements({});
    // Info that turns management mode on restores no recents.
    f.controller->restoreWithInfo({{"managementMode", true}, {"recents", recents}});
    EXPECT_TRUE(f.controller->managementMode());
    EXPECT_TRUE(f.controller->sharedRecentItems()->elements().isEmpty());
}

TEST_F(BrowserControllerTest, ResetWithoutAConnectionLeavesNoStores)
{
    // The favourites section is kept across a reset without a connection, and the same object is
    // handed back once connected again.
    const BrowserElementSectionPtr favourites = f.controller->sharedFavourites();
    f.root->connected = false;
    f.controller->resetBrowserFromRoot();
    EXPECT_FALSE(f.controller->dataBrowserElementStore());
    EXPECT_FALSE(f.controller->managementBrowserElementStore());
    EXPECT_FALSE(f.controller->sharedRecentItems());
    f.root->connected = true;
    f.controller->resetBrowserFromRoot();
    EXPECT_TRUE(f.controller->sharedRecentItems());
    EXPECT_EQ(f.controller->sharedFavourites(), favourites);
}

} // namespace
