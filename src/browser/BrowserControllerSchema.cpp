// Switching schemas, loading a schema's objects, reloading the connection's metadata, committing and
// rolling back, and the checks of the browser panel's actions.
#include "browser/BrowserController.h"

#include "browser/BrowserControllerDelegate.h"
#include "client/SqlConnectionClient.h"
#include "client/VornBrowserClient.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

namespace
{

// Looks up the translation of key under the given context through Qt's translator; the key itself
// comes back when no translation is installed.
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// The sentence is on the first line and the backend's message on the second, as the error dialogs
// in this file show them.
QString joined(const QString &sentence, const QString &message)
{
    return QStringLiteral("%1\n%2").arg(sentence, message);
}

// Metadata the backend has not fully read yet is read here, on the worker that holds the reservation.
void ensureFullyLoaded(VornRootClient &root, const QString &schema)
{
    // Checks first, so a schema the root already holds fully is not read a second time.
    if (!root.fullyLoadedForSchema(schema))
        root.fullyLoadForSchema(schema);
}

} // namespace

// In data mode, a reserved root or a missing browser refuses the switch, and cached types allow it
// at once. Otherwise the root is leased and a background load starts. The answer is true, so the
// selection moves while the objects arrive later through updateAfterSchemaLoadForSchema. A lease
// that cannot be had refuses.
bool BrowserController::browserShouldChangeSchemaSelection(const QString &schema)
{
    // The management list is the program's own: it has no schema objects to load.
    if (managementMode_)
        return true;
    const VornRootClientPtr &root = vornRoot();
    // Another job holds the connection; refusing keeps the selection where it was rather than
    // queueing a second load.
    if (root->reserved())
        return false;
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    if (!browser)
        return false;
    if (browser->hasCachedTypesOfSchema(schema))
        return true;
    RootLease lease = leaseRoot(text("browser", "Loading schema %1").arg(schema));
    if (!lease)
        return false;
    runSchemaLoad(std::move(lease), schema);
    return true;
}

void BrowserController::runSchemaLoad(RootLease lease, const QString &schema)
{
    // Shared by the work and done closures, so the result the worker sets is what done reads on
    // the main thread.
    auto loaded = std::make_shared<bool>(false);
    BackgroundJob job;
    job.threadName = schemaThreadName;
    // Asks the backend for the schema's types, then takes the root's last outcome as the result of
    // that call. Without a browser, a failure is built here so the same error path reports it.
    job.work = [loaded, schema, root = vornRoot(), status = statusManager()](const WorkerControl &) {
        status->setActiveConnectionStatus(text("browser", "Loading schema %1").arg(schema));
        const std::shared_ptr<VornBrowserClient> browser = root->browser();
        if (browser)
            browser->typesInSchema(schema);
        const BackendOutcome outcome =
            browser ? root->lastOutcome()
                    : BackendOutcome::failure(text("browser", "The connection has no browser."));
        // The rest of the schema's metadata is read before the flag is set, so
        // updateAfterSchemaLoadForSchema can find the schema fully loaded and check the
        // favourites.
        if (outcome) {
            ensureFullyLoaded(*root, schema);
            status->setConnectionStatus(text("browser", "Loaded schema %1").arg(schema));
            *loaded = true;
            return;
        }
        status->setConnectionStatus(text("browser", "Couldn't load schema"), outcome.errorMessage);
        status->runErrorWithTitle(text("browser", "Couldn't load schema"),
                                  text("browser", "The database returned: %1").arg(outcome.errorMessage));
    };
    // A job that failed outside the work is reported like a backend error, and loaded stays false,
    // so done only redraws.
    job.failed = [status = statusManager()](const QString &message) {
        status->setConnectionStatus(text("browser", "Couldn't load schema"), message);
        status->runErrorWithTitle(text("browser", "Couldn't load schema"),
                                  text("browser", "The database returned: %1").arg(message));
    };
    // A loaded schema fills the data store; otherwise the delegate only redraws from the unchanged
    // stores.
    job.done = [this, loaded, schema] {
        if (*loaded)
            updateAfterSchemaLoadForSchema(schema);
        else if (BrowserControllerDelegate *delegate = browserDelegate())
            delegate->browserHasBeenUpdated();
    };
    runReserved(std::move(lease), std::move(job));
}

// Does nothing in management mode or without a browser. With cached types it fills the data store
// now; an uncached schema is filled by updateAfterSchemaLoadForSchema once its load ends.
void BrowserController::browserDidChangeSchemaSelection(const QString &schema)
{
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    if (!browser || managementMode_)
        return;
    BrowserElementStore *store = dataStore_.get();
    if (store && browser->hasCachedTypesOfSchema(schema)) {
        store->updateBrowserWithSchemaElements(schema, *browser);
        // Favourites are checked against a schema only once all of its objects are known.
        if (vornRoot()->fullyLoadedForSchema(schema) && store->validateRecentAndFavourites())
            storeFavouritesIntoElementStore();
    }
    // Set even when the types are not cached yet. runReload reads this schema back to choose which
    // one to read fully.
    browser->setSelectedSchema(schema);
    // Unqualified names in the editor resolve where the browser shows, and completion suggests, them.
    if (const std::shared_ptr<SqlConnectionClient> connection = vornRoot()->sqlConnection())
        connection->setCurrentSchema(schema);
    // The cached column names may belong to tables of the previous schema.
    clearColumnCache();
}

// Runs on the main thread after a successful schema load. The favourites are loaded into the store
// before validateRecentAndFavourites checks them against the newly listed objects. They are stored
// back only when the schema is fully loaded and that check returned true. The delegate is told
// even without a browser or store.
void BrowserController::updateAfterSchemaLoadForSchema(const QString &schema)
{
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    // A schema's objects belong to the data store, also when the load ends in management mode.
    BrowserElementStore *store = dataStore_.get();
    if (browser && store) {
        store->setSelectedSchema(schema);
        store->updateBrowserWithSchemaElements(schema, *browser);
        loadFavouritesIntoElementStore();
        if (vornRoot()->fullyLoadedForSchema(schema) && store->validateRecentAndFavourites())
            storeFavouritesIntoElementStore();
    }
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

// Reloading the connection's metadata.

bool BrowserController::canReloadConnectionInfo() const
{
    // Offered only with a connection and while no job holds the root.
    return vornRoot()->hasConnection() && !vornRoot()->reserved();
}

// A refused focus change cancels the reload before anything changes. A refused lease also leaves
// the data store in place. After the store is dropped, the outline stays empty until done in
// runReload rebuilds the stores.
void BrowserController::reloadConnectionInfo()
{
    if (!requestFocusChange())
        return;
    RootLease lease = leaseRoot(text("activity", "Reloading connection information"));
    if (!lease)
        return;
    // The outline empties only once the reload is sure to run.
    dataStore_.reset();
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
    runReload(std::move(lease));
}

// The work reports only through the status manager. On success, only the schema the backend has
// selected is read fully again.
void BrowserController::runReload(RootLease lease)
{
    BackgroundJob job;
    job.threadName = reloadThreadName;
    job.work = [root = vornRoot(), status = statusManager()](const WorkerControl &) {
        status->setActiveConnectionStatus(text("connection", "Reloading connection info"));
        // The reload's result is read from lastOutcome right after the call, as with the schema
        // load.
        root->reloadConnectionMetaDataCache();
        const BackendOutcome outcome = root->lastOutcome();
        if (outcome) {
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            if (browser)
                ensureFullyLoaded(*root, browser->selectedSchema());
            status->setConnectionStatus(text("connection", "Successfully reloaded connection info"));
            return;
        }
        status->setConnectionStatus(text("connection", "Error reloading connection info"),
                                    outcome.errorMessage);
        status->runErrorWithTitle(
            text("connection", "Database error"),
            joined(text("connection", "Couldn't reload connection info"), outcome.errorMessage));
    };
    // A job failure is reported with the same texts as a backend error, and done still rebuilds
    // the stores.
    job.failed = [status = statusManager()](const QString &message) {
        status->setConnectionStatus(text("connection", "Error reloading connection info"), message);
        status->runErrorWithTitle(text("connection", "Database error"),
                                  joined(text("connection", "Couldn't reload connection info"), message));
    };
    // Whatever the outcome, the stores are rebuilt from what the backend now holds, so a failed reload
    // does not leave the outline empty.
    job.done = [this] {
        // The delegate hears of the reload while the outline is still empty, before
        // resetBrowserFromRoot rebuilds it.
        if (BrowserControllerDelegate *delegate = browserDelegate())
            delegate->browserDidReloadConnectionInfo();
        resetBrowserFromRoot();
    };
    runReserved(std::move(lease), std::move(job));
}

// Transactions.

bool BrowserController::canCommitOrRollback() const
{
    const VornRootClientPtr &root = vornRoot();
    // Also needs the root to be dirty, so a transaction with no changes offers neither action.
    return root->hasConnection() && !root->reserved() && root->dirty();
}

// The focus change writes the grid's pending edit first, so that edit is part of what is
// committed; a refused focus change cancels the commit.
void BrowserController::commit()
{
    if (!requestFocusChange())
        return;
    if (RootLease lease = leaseRoot(text("activity", "Committing changes")))
        runTransactionEnd(std::move(lease), true);
}

void BrowserController::rollback()
{
    // No focus change: it would write the grid's pending edit, which the rollback is to drop with the
    // rest of the transaction (the document drops it once the rollback is done), so a write the database
    // refuses never holds the rollback up.
    if (RootLease lease = leaseRoot(text("activity", "Rollback changes")))
        runTransactionEnd(std::move(lease), false);
}

// One job serves both ends of a transaction. commit picks the thread name, the backend call and
// every status text.
void BrowserController::runTransactionEnd(RootLease lease, bool commit)
{
    BackgroundJob job;
    job.threadName = commit ? commitThreadName : rollbackThreadName;
    // Used by both work and failed, so a backend refusal and a job failure are reported alike. On
    // failure, the error dialog is raised before the status line is set.
    const auto report = [commit](StatusManager &status, const BackendOutcome &outcome) {
        if (outcome) {
            status.setConnectionStatus(
                commit ? text("connection", "Successfully committed changes to the database")
                       : text("connection", "Successfully rolled back changes from the database"));
            return;
        }
        status.runErrorWithTitle(
            text("connection", "Database error"),
            joined(commit ? text("connection", "Couldn't commit the changes to the database")
                          : text("connection", "Couldn't rollback the changes from the database"),
                   outcome.errorMessage));
        status.setConnectionStatus(commit ? text("connection", "Error committing changes")
                                          : text("connection", "Error rolling back changes"),
                                   outcome.errorMessage);
    };
    job.work = [commit, report, root = vornRoot(), status = statusManager()](const WorkerControl &) {
        status->setActiveConnectionStatus(commit ? text("connection", "Committing changes to the database")
                                                 : text("connection", "Rollback changes from the database"));
        // Unlike the other jobs here, commit and rollback return their outcome directly.
        report(*status, commit ? root->commit() : root->rollback());
    };
    job.failed = [report, status = statusManager()](const QString &message) {
        report(*status, BackendOutcome::failure(message));
    };
    // Runs whatever the outcome, and nothing is told while no delegate is set. A commit asks for a
    // redraw only when the root says the rows need it; a rollback asks for a refresh only while a
    // browser exists. For example, a commit with needsRefreshAfterCommit false leads only to
    // commitOrRollbackCompleted.
    job.done = [this, commit] {
        BrowserControllerDelegate *delegate = browserDelegate();
        if (!delegate)
            return;
        if (commit && vornRoot()->needsRefreshAfterCommit())
            delegate->resultsetHasBeenUpdated();
        if (!commit && backendBrowser())
            delegate->browserNeedsARefresh();
        // Whoever waits for the transaction to end hears of it, even without a browser to refresh.
        delegate->commitOrRollbackCompleted();
    };
    runReserved(std::move(lease), std::move(job));
}

// The panel's actions.

bool BrowserController::canConnect() const
{
    // Only a free root is needed, also while a connection exists.
    return !vornRoot()->reserved();
}

bool BrowserController::canDisconnect() const
{
    return !vornRoot()->reserved() && vornRoot()->hasConnection();
}

bool BrowserController::canImport() const
{
    // Unlike export, import is also refused in management mode.
    return vornRoot()->hasConnection() && !vornRoot()->reserved() && !managementMode_;
}

bool BrowserController::canExport() const
{
    return vornRoot()->hasConnection() && !vornRoot()->reserved();
}

bool BrowserController::canOpenRecycleBin() const
{
    // The recycle bin is offered only where the root says the database supports one.
    return vornRoot()->hasConnection() && !vornRoot()->reserved() && vornRoot()->supportsRecycleBin();
}

// The panel's actions only forward to the delegate and are dropped while none is set. None of them
// checks its can-method here.
void BrowserController::connect()
{
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserWantsToConnect();
}

void BrowserController::disconnect()
{
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserWantsToDisconnect();
}

void BrowserController::importIntoElement(const BrowserElementPtr &element)
{
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserWantsImportOfDataIntoElement(element);
}

void BrowserController::exportOfElement(const BrowserElementPtr &element)
{
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserWantsExportOfElement(element);
}

void BrowserController::openRecycleBin()
{
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserWantsToOpenRecyclebin();
}
