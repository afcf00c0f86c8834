/*
 * Coordinates the database browser of a connection. It owns a data store and a management store,
 * shows one or the other by managementMode_, and loads the selected element on a reserved root
 * through loadDesiredElement and finishLoad. Every selection request goes through
 * desiredSelection_, which keeps only the newest. A running load or a busy root defers it, and
 * each finished load posts another loadDesiredElement to pick up whatever came meanwhile. resets_
 * ties a load to the stores it started with. The helpers built in the constructor report back
 * through callbacks into this controller.
 */
#include "browser/BrowserController.h"

#include "browser/BrowserControllerDelegate.h"
#include "browser/BrowserElementLoader.h"
#include "browser/BrowserLoadReport.h"
#include "browser/BrowserSettingKey.h"
#include "client/VornBrowserClient.h"
#include "connection/ConnectedControllerDelegate.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

namespace
{

QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// An element with this subtype lives in the management store; asking for one switches to
// management mode first.
const QString managementSubtype = QStringLiteral("MANAGEMENT");

BrowserElementSectionPtr sharedSection(qint64 type)
{
    return std::make_shared<BrowserElementSection>(type);
}

} // namespace

// Wraps the backend result so the background work and the failure callback return the same type.
struct BrowserController::LoadOutcome {
    BackendOutcome backend;
};

BrowserController::BrowserController(VornRootClientPtr vornRoot)
    : ConnectedController(std::move(vornRoot)), favourites_(*this),
      drops_(
          *this,
          [this](const BrowserElementPtr &target, const FilterPtr &filter) {
              if (BrowserControllerDelegate *delegate = browserDelegate())
                  delegate->browserRequestsNewDocumentFor(target, filter, false);
          },
          [this](const FilterPtr &filter, bool later) {
              // The drops' load callback runs at once, or with later it is posted to run after the
              // current event. The posted call is skipped if the controller is gone by then.
              if (!later) {
                  requestExternalLoadOfFilter(filter);
                  return;
              }
              MainThread::post([this, filter, alive = std::weak_ptr<const char>(alive_)] {
                  if (!alive.expired())
                      requestExternalLoadOfFilter(filter);
              });
          }),
      sharedRecentItems_(sharedSection(BrowserElementSection::Recent)),
      history_([this] { return elementShown(); }),
      completionNames_(*this, [this] { return browserElementStore(); }),
      schemaLoad_(*this, [this](const QString &schema, bool loaded) { schemaLoadEnded(schema, loaded); }),
      transactions_(*this, [this](bool commit) { transactionEnded(commit); }),
      connectionInfoReload_(
          *this,
          [this] {
              // The first callback drops the data store and redraws. The second tells the
              // delegate, then rebuilds both stores from the root.
              dataStore_.reset();
              if (BrowserControllerDelegate *delegate = browserDelegate())
                  delegate->browserHasBeenUpdated();
          },
          [this] {
              if (BrowserControllerDelegate *delegate = browserDelegate())
                  delegate->browserDidReloadConnectionInfo();
              resetBrowserFromRoot();
          }),
      panelActions_(
          *this, [this] { return browserDelegate(); }, [this] { return managementMode_; })
{
    // Removed in the destructor, since the callback captures this.
    favouritesObserver_ = NotificationCenter::defaultCenter().addObserver(
        browserFavouritesUpdatedNotification, nullptr, [this](const Notification &) { favouritesUpdated(); });
}

BrowserController::~BrowserController()
{
    NotificationCenter::defaultCenter().removeObserver(favouritesObserver_);
}

std::shared_ptr<VornBrowserClient> BrowserController::backendBrowser() const
{
    return vornRoot() ? vornRoot()->browser() : nullptr;
}

BrowserElementStore *BrowserController::browserElementStore() const
{
    // Follows managementMode_; either store is null while there is no connected browser.
    return managementMode_ ? managementStore_.get() : dataStore_.get();
}

BrowserElementStore *BrowserController::activeElementStore() const
{
    // A store the drops are targeting takes precedence over the shown one.
    return drops_.targetStore() ? drops_.targetStore() : browserElementStore();
}

void BrowserController::resetBrowserFromRoot()
{
    // Recreated after a disconnect cleared it; both new stores are given this same recent section.
    if (!sharedRecentItems_)
        sharedRecentItems_ = sharedSection(BrowserElementSection::Recent);
    const std::shared_ptr<VornBrowserClient> browser =
        vornRoot()->hasConnection() ? backendBrowser() : nullptr;
    if (browser) {
        dataStore_ = BrowserElementStore::browserElementStoreForVornBrowser(*browser, favourites_.section(),
                                                                            sharedRecentItems_);
        dataStore_->setSelectedSchema(browser->selectedSchema());
        managementStore_ = BrowserElementStore::managementBrowserElementStoreForVornBrowser(
            resourceFolder_.isNull() ? Bundle::mainBundle().pathForResource(QStringLiteral("resources"))
                                     : resourceFolder_,
            vornRoot()->connectionType(), favourites_.section(), sharedRecentItems_);
    } else {
        dataStore_.reset();
        sharedRecentItems_.reset();
        managementStore_.reset();
    }
    history_.clear();
    // A load still running belongs to the connection before: its end changes nothing here.
    ++resets_;
    isLoading_ = false;
    waitingForReservation_ = false;
    desiredSelection_.reset();
    clearColumnCache();
    loadFavouritesIntoElementStore();
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

// Selection.

bool BrowserController::browserShouldChangeElementSelection()
{
    Q_ASSERT_X(MainThread::isMainThread(), "BrowserController",
               "browserShouldChangeElementSelection should be called on main thread");
    // During a load a change is always allowed, because it is queued in desiredSelection_;
    // otherwise requestFocusChange decides.
    return isLoading_ || requestFocusChange();
}

void BrowserController::browserDidChangeElementSelection(const BrowserElementPtr &element)
{
    const BrowserControllerLoadingElementPtr request =
        BrowserControllerLoadingElement::elementWithElement(element, FilterPtr());
    // During a load only the newest selection is kept, replacing any queued one.
    if (isLoading_)
        desiredSelection_ = request;
    else
        loadElement(request);
}

void BrowserController::loadElement(const BrowserControllerLoadingElementPtr &request)
{
    desiredSelection_ = request;
    loadDesiredElement();
}

void BrowserController::rootReservationEnded()
{
    // Only a request deferred by a busy root is retried, and only while no load runs.
    if (waitingForReservation_ && !isLoading_ && desiredSelection_) {
        waitingForReservation_ = false;
        loadDesiredElement();
    }
}

void BrowserController::requestExternalLoadOfFilter(const FilterPtr &filter)
{
    if (!filter || !filter->element())
        return;
    // The mode is matched first, so the lookup below goes to the store of the element's own mode.
    ensureModePreElementSelection(*filter->element());
    BrowserElementStore *store = activeElementStore();
    // The request uses the store's own element, not the one passed in; an element the store lacks
    // is ignored.
    const BrowserElementPtr stored = store ? store->findElementInStore(*filter->element()) : nullptr;
    if (!stored)
        return;
    const auto request = BrowserControllerLoadingElement::elementWithElement(stored, filter);
    // During a load the request replaces any queued one, and the store's selection is left
    // untouched until it runs.
    if (isLoading_) {
        desiredSelection_ = request;
        return;
    }
    store->setSelectedElement(stored);
    loadElement(request);
}

void BrowserController::requestExternalLoadOfElement(const BrowserElementPtr &element,
                                                     const ExtendedFilterPtr &extendedFilter)
{
    if (!element)
        return;
    ensureModePreElementSelection(*element);
    BrowserElementStore *store = activeElementStore();
    const BrowserElementPtr stored = store ? store->findElementInStore(*element) : nullptr;
    if (!stored)
        return;
    const auto request = BrowserControllerLoadingElement::elementWithElement(stored, extendedFilter);
    if (isLoading_) {
        desiredSelection_ = request;
        return;
    }
    store->setSelectedElement(stored);
    loadElement(request);
}

void BrowserController::shownStoredCodeBuiltAs(const QString &name)
{
    BrowserElementStore *store = browserElementStore();
    const BrowserElementPtr selected = store ? store->selectedElement() : nullptr;
    // No selection, or the same name: nothing changes. Otherwise the selection becomes the listed
    // element of the new name, or a copy of the old one renamed.
    if (!selected || selected->name() == name)
        return;
    const auto built = std::make_shared<BrowserElement>(name, selected->schema(), selected->type(),
                                                        selected->browserType(), selected->subtype());
    const BrowserElementPtr listed = store->findElementInStore(*built);
    store->setSelectedElement(listed ? listed : built);
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

void BrowserController::ensureModePreElementSelection(const BrowserElement &element)
{
    const bool management = element.subtype() == managementSubtype;
    // Toggled only when the element's subtype disagrees with the current mode.
    if (management != managementMode_)
        toggleManagementMode(true);
}

// Loading.

void BrowserController::loadDesiredElement()
{
    // At most one load runs at a time; with nothing queued this is a no-op.
    if (!desiredSelection_ || isLoading_)
        return;
    isLoading_ = true;
    clearRootSelection();
    const BrowserControllerLoadingElementPtr request = std::move(desiredSelection_);
    desiredSelection_.reset();
    // A lease reserves the root for this load; the reason given names the element.
    RootLease lease = leaseRoot(BrowserLoadReport::reservationReason(*request->element()));
    if (!lease) {
        // The root is busy: the request waits for the reservation to end, unless a newer one came.
        isLoading_ = false;
        if (!desiredSelection_)
            desiredSelection_ = request;
        // rootReservationEnded runs the request once the reservation ends.
        waitingForReservation_ = true;
        return;
    }
    waitingForReservation_ = false;
    Q_ASSERT_X(statusManager(), "BrowserController", "A load needs the document's status manager");

    runReserved(
        std::move(lease), BackgroundTask(loadThreadName).onLane(loadLane_),
        [request, root = vornRoot(), status = statusManager()] {
            const BrowserElementPtr element = request->element();
            const QString label = BrowserLoadReport::label(*element);
            status->setActiveConnectionStatus(text("activity", "Loading %1").arg(label));
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            LoadOutcome outcome{
                browser ? BrowserElementLoader::load(*browser, *request)
                        : BackendOutcome::failure(text("browser", "The connection has no browser."))};
            BrowserLoadReport::report(*status, *request, outcome.backend, label);
            return outcome;
        },
        [this, request, resets = resets_](const LoadOutcome &outcome) {
            if (resets == resets_)
                finishLoad(request, outcome);
        },
        [request, status = statusManager()](const QString &message) {
            LoadOutcome outcome{BackendOutcome::failure(message)};
            BrowserLoadReport::report(*status, *request, outcome.backend,
                                      BrowserLoadReport::label(*request->element()));
            return outcome;
        });
}

// Main thread, after the load's reservation was given back.
void BrowserController::finishLoad(const BrowserControllerLoadingElementPtr &request,
                                   const LoadOutcome &outcome)
{
    // Success records the request in history and redraws unless a newer request is queued. A
    // failure the loader may retry queues the same element without its filter. Any other failure
    // clears the shown element unless something newer waits.
    isLoading_ = false;
    const BackendOutcome &backend = outcome.backend;
    if (backend) {
        history_.add(request);
        if (!desiredSelection_)
            browserUpdatedForSelection(request);
    } else if (BrowserElementLoader::retriesWithoutFilter(*request, backend.errorMessage)) {
        // The values did not suit the column: the element comes again without them, unless the user
        // asked for another one meanwhile.
        if (!desiredSelection_)
            desiredSelection_ =
                BrowserControllerLoadingElement::elementWithElement(request->element(), FilterPtr());
    } else if (!desiredSelection_) {
        browserUpdatedForSelection(nullptr);
    }
    // The next queued request starts from a posted call after this one returns, and not if the
    // controller is gone.
    MainThread::post([this, alive = std::weak_ptr<const char>(alive_)] {
        if (!alive.expired())
            loadDesiredElement();
    });
}

void BrowserController::browserUpdatedForSelection(const BrowserControllerLoadingElementPtr &request)
{
    Q_ASSERT_X(MainThread::isMainThread(), "BrowserController", "browserUpdatedForSelection");
    BrowserControllerDelegate *delegate = browserDelegate();
    if (!delegate)
        return;
    delegate->browserControllerLoadedElement(request ? request->element() : nullptr);
    BrowserElementStore *store = activeElementStore();
    // Recent history is updated only for a successful request in a store that keeps recents, with
    // the section update handed over between will and did. Otherwise the whole browser is redrawn.
    if (request && store && store->enableRecent()) {
        delegate->browserWillUpdate();
        delegate->browserDidUpdate(addItemToRecentHistory(request->element()));
    } else {
        delegate->browserHasBeenUpdated();
    }
}

std::optional<BrowserElementSectionUpdate>
BrowserController::addItemToRecentHistory(const BrowserElementPtr &element)
{
    BrowserElementStore *store = activeElementStore();
    return store ? store->addItemToRecentHistory(element) : std::nullopt;
}

// History.

bool BrowserController::elementShown() const
{
    // History asks this through its callback to learn whether an element is on screen.
    const BrowserElementStore *store = activeElementStore();
    return store && store->selectedElement();
}

void BrowserController::quickFilterUpdatedForCurrentSelection(const ExtendedFilterPtr &extendedFilter)
{
    const BrowserElementStore *store = activeElementStore();
    const BrowserElementPtr selected = store ? store->selectedElement() : nullptr;
    const BrowserControllerLoadingElementPtr entry = history_.current();
    // Only the entry whose element is on screen learns the grid's filter: after a failed load the
    // selection names another element than the current entry.
    if (selected && entry && entry->element()->isSameDatabaseElement(*selected))
        entry->setExtendedFilter(extendedFilter);
}

void BrowserController::nonBrowserResultWillBeLoaded()
{
    if (BrowserElementStore *store = activeElementStore())
        store->setSelectedElement(nullptr);
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
    history_.truncateForward();
}

// Favourites.

bool BrowserController::itemIsFavourite(const BrowserElement &element)
{
    // With no data store, which is the case while disconnected, nothing counts as a favourite.
    return dataStore_ && favourites_.contains(element);
}

void BrowserController::updateFavouriteStatus(bool favourite, const BrowserElement &element)
{
    favourites_.setFavourite(favourite, element);
}

void BrowserController::loadFavouritesIntoElementStore()
{
    // Favourites are shown only in the data store, never in the management store.
    if (dataStore_)
        favourites_.showIn(*dataStore_);
}

void BrowserController::favouritesUpdated()
{
    loadFavouritesIntoElementStore();
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

void BrowserController::transactionEnded(bool commit)
{
    BrowserControllerDelegate *delegate = browserDelegate();
    if (!delegate)
        return;
    // A commit refreshes the results only when the root asks for it; a rollback asks for a browser
    // refresh only while a backend browser exists.
    if (commit && vornRoot()->needsRefreshAfterCommit())
        delegate->resultsetHasBeenUpdated();
    if (!commit && backendBrowser())
        delegate->browserNeedsARefresh();
    // Whoever waits for the transaction to end hears of it, even without a browser to refresh.
    delegate->commitOrRollbackCompleted();
}
