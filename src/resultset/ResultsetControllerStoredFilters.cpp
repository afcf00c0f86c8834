/*
 * Offers the loaded object's stored quick filters to the controller's callers by asking the root's
 * browser client each time, and loads one on a worker thread. Each query or edit fetches the
 * browser anew and answers empty or false when there is none. Edits pass the backend's outcome
 * through reportStoredFilterOutcome, which shows any error under one title and returns the success
 * flag. Loading needs the focus change and a lease of the root first, then runs a reserved job
 * whose work, failure and completion handlers share a flag, so the grid is reset only after a load
 * that succeeded.
 */
#include "client/VornBrowserClient.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

// Quick filters stored under a name for the loaded object. The backend keeps them; all but loading are
// quick calls on the main thread.

namespace
{
// Translates key within the given context table, so the same helper serves the "quickfilter",
// "activity" and "browser" texts below.
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}
} // namespace

QString ResultsetController::currentStoredFilter() const
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    // Without a browser the answer is a null QString, not an empty name.
    return browser ? browser->currentStoredFilter() : QString();
}

QStringList ResultsetController::availableStoredFilter() const
{
    // While the root is reserved, the list is empty and the browser is not asked at all.
    if (vornRoot()->reserved())
        return {};
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    return browser ? browser->getCompatibleStoredFiltersNames() : QStringList();
}

bool ResultsetController::canStoreCurrentFilter() const
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    // Storing needs a browser and a non-empty last quick filter: an empty one leaves nothing to
    // store.
    return browser && !browser->lastFilterUsedForQuickFilter().isEmpty();
}

bool ResultsetController::canStoreFilterChanges() const
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    return browser && browser->currentFilterContainsChanges();
}

bool ResultsetController::reportStoredFilterOutcome(const BackendOutcome &outcome)
{
    // The alert appears only on failure and only when a status manager exists; the success flag is
    // returned either way, so a missing manager hides the message but not the result.
    if (!outcome && statusManager())
        statusManager()->runErrorWithTitle(text("quickfilter", "Stored filter"), outcome.errorMessage);
    return outcome.successful;
}

bool ResultsetController::storeFilter(const QString &name)
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    // Short-circuits: without a browser the call returns false and shows nothing, as no outcome
    // exists to report.
    return browser && reportStoredFilterOutcome(browser->storeFilter(name));
}

bool ResultsetController::renameStoredFilter(const QString &name, const QString &newName)
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    return browser && reportStoredFilterOutcome(browser->updateCompatibleFilterName(name, newName));
}

bool ResultsetController::removeStoredFilter(const QString &name)
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    return browser && reportStoredFilterOutcome(browser->removeCompatibleFilter(name));
}

bool ResultsetController::updateCurrentStoredFilter()
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    return browser && reportStoredFilterOutcome(browser->overwriteCurrentFilter());
}

void ResultsetController::loadStoredFilter(const QString &name)
{
    // A refused focus change ends the call before any lease is taken.
    if (!requestFocusChange())
        return;
    RootLease lease = leaseRoot(text("activity", "Loading filter"));
    // A lease that tests false means the root could not be leased; nothing runs and nothing is
    // reported.
    if (!lease)
        return;
    Q_ASSERT_X(statusManager(), "ResultsetController",
               "Loading a filter needs the document's status manager");
    // The flag is shared by the work, which sets it, and the done handler, which reads it; the
    // shared_ptr keeps it alive in both lambda copies.
    auto loaded = std::make_shared<bool>(false);
    BackgroundJob job;
    job.threadName = QStringLiteral("ResultsetController._loadStoredFilter");
    // Shared by the work and the failed handler, so an error the backend reports and a job that
    // fails outright show the same alert and connection status.
    const auto reportFailure = [](StatusManager &status, const QString &message) {
        status.runErrorWithTitle(
            text("browser", "Database error"),
            QStringLiteral("%1\n%2").arg(
                text("browser", "A database error occurred while trying to reload the resultset."), message));
        status.setConnectionStatus(text("browser", "Error loading filter"), message);
    };
    // The work captures the root and status manager by value, not this, so it reaches the
    // controller through no pointer while it runs.
    job.work = [loaded, name, reportFailure, root = vornRoot(),
                status = statusManager()](const WorkerControl &) {
        status->setActiveConnectionStatus(text("browser", "Loading filter"));
        const std::shared_ptr<VornBrowserClient> browser = root->browser();
        if (browser)
            browser->loadStoredFilter(name);
        // With no browser no load ran, so the outcome is built as a failure from the root's last
        // error message instead of its last outcome.
        const BackendOutcome outcome =
            browser ? root->lastOutcome() : BackendOutcome::failure(root->lastErrorMessage());
        if (!outcome) {
            reportFailure(*status, outcome.errorMessage);
            return;
        }
        *loaded = true;
        status->setConnectionStatus(text("browser", "Resultset loaded successfully"));
    };
    job.failed = [reportFailure, status = statusManager()](const QString &message) {
        reportFailure(*status, message);
    };
    // A failed or refused load leaves the flag false, so the grid keeps its rows and the delegate
    // hears nothing.
    job.done = [this, loaded] {
        if (!*loaded)
            return;
        resetResultsetFromRoot();
        if (ResultsetControllerDelegate *delegate = resultsetDelegate())
            delegate->resultsetHasBeenReset();
    };
    // The lease goes to runReserved together with the job.
    runReserved(std::move(lease), std::move(job));
}
