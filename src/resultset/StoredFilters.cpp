/*
 * Handles the stored filters of the connection's browser. Queries and edits go straight to the
 * browser client, and a failed edit is reported in the status. A load runs through runReserved
 * under a lease of the root and calls the loaded callback on success. Each call gets the browser
 * from the root anew and returns empty or false when there is none.
 */
#include "resultset/StoredFilters.h"

#include "client/VornBrowserClient.h"
#include "connection/ConnectedController.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

namespace
{
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}
} // namespace

StoredFilters::StoredFilters(ConnectedController &connection, std::function<void()> loaded)
    : connection_(connection), loaded_(std::move(loaded))
{
}

QString StoredFilters::current() const
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser ? browser->currentStoredFilter() : QString();
}

QStringList StoredFilters::names() const
{
    // While the root is reserved, an empty list is returned without asking the browser.
    if (connection_.vornRoot()->reserved())
        return {};
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser ? browser->getCompatibleStoredFiltersNames() : QStringList();
}

bool StoredFilters::canStoreCurrentFilter() const
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    // Storing needs a filter last used for the quick filter; empty text means none was used.
    return browser && !browser->lastFilterUsedForQuickFilter().isEmpty();
}

bool StoredFilters::canStoreFilterChanges() const
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser && browser->currentFilterContainsChanges();
}

bool StoredFilters::report(const BackendOutcome &outcome)
{
    // The failure is shown only when the document has a status manager; the caller gets the
    // success flag either way.
    if (!outcome && connection_.statusManager())
        connection_.statusManager()->runErrorWithTitle(text("quickfilter", "Stored filter"),
                                                       outcome.errorMessage);
    return outcome.successful;
}

bool StoredFilters::store(const QString &name)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser && report(browser->storeFilter(name));
}

bool StoredFilters::rename(const QString &name, const QString &newName)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser && report(browser->updateCompatibleFilterName(name, newName));
}

bool StoredFilters::remove(const QString &name)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser && report(browser->removeCompatibleFilter(name));
}

bool StoredFilters::updateCurrent()
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser && report(browser->overwriteCurrentFilter());
}

void StoredFilters::load(const QString &name)
{
    // Nothing loads when the focus change is refused or no lease is got, and neither case shows an
    // error here.
    if (!connection_.requestFocusChange())
        return;
    RootLease lease = connection_.leaseRoot(text("activity", "Loading filter"));
    if (!lease)
        return;
    Q_ASSERT_X(connection_.statusManager(), "StoredFilters",
               "Loading a filter needs the document's status manager");
    // Used both by the task's own failure and by the runReserved error path, so both show the same
    // dialog text and connection status.
    const auto reportFailure = [](StatusManager &status, const QString &message) {
        status.runErrorWithTitle(
            text("browser", "Database error"),
            QStringLiteral("%1\n%2").arg(
                text("browser", "A database error occurred while trying to reload the resultset."), message));
        status.setConnectionStatus(text("browser", "Error loading filter"), message);
    };
    // The task captures the root and the status pointer by value, not this, and returns whether
    // the filter loaded. The second callback gets that flag, and the third gets a failure message.
    connection_.runReserved(
        std::move(lease), {QStringLiteral("ResultsetController._loadStoredFilter")},
        [name, reportFailure, root = connection_.vornRoot(), status = connection_.statusManager()] {
            status->setActiveConnectionStatus(text("browser", "Loading filter"));
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            if (browser)
                browser->loadStoredFilter(name);
            // Without a browser the root's last error message becomes the failure; with one, the
            // root's last outcome carries loadStoredFilter's result.
            const BackendOutcome outcome =
                browser ? root->lastOutcome() : BackendOutcome::failure(root->lastErrorMessage());
            if (!outcome) {
                reportFailure(*status, outcome.errorMessage);
                return false;
            }
            status->setConnectionStatus(text("browser", "Resultset loaded successfully"));
            return true;
        },
        [done = loaded_](bool loaded) {
            // The callback copied when the load started runs only after a successful load, and
            // only when one was given.
            if (loaded && done)
                done();
        },
        [reportFailure, status = connection_.statusManager()](const QString &message) {
            reportFailure(*status, message);
            return false;
        });
}
