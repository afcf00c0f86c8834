/*
 * Reads the browser's object again on a worker thread and gives the new result to the callback
 * from the constructor. refresh and tableRowsChanged check their conditions, then both call
 * readAgain, which leases the root and runs a reserved job. The worker sets the final status and
 * returns a Refreshed value; the completion handler passes its result on only when it succeeded.
 */
#include "resultset/ResultsetRefresh.h"

#include "client/VornBrowserClient.h"
#include "connection/ConnectedController.h"
#include "resultset/ResultsetReadStatus.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

#include <utility>

namespace
{
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// Reads the browser's object or statement again. Worker thread.
BackendOutcome refreshBrowser(const VornRootClient &root)
{
    const std::shared_ptr<VornBrowserClient> browser = root.browser();
    // Without a browser nothing is read and the root's last error message becomes the failure.
    if (!browser)
        return BackendOutcome::failure(root.lastErrorMessage());
    browser->refresh();
    return root.lastOutcome();
}

} // namespace

ResultsetRefresh::ResultsetRefresh(ConnectedController &connection,
                                   std::function<void(const VornResultsetPtr &)> refreshed)
    : connection_(connection), refreshed_(std::move(refreshed))
{
}

bool ResultsetRefresh::showsResultToRead() const
{
    const VornRootClientPtr &root = connection_.vornRoot();
    // All four must hold; canRefresh relies on this short-circuit to have a non-null browser.
    return root->hasConnection() && !root->reserved() && root->resultset() && root->browser();
}

// A result whose statement changes data, or wrote when it ran again, is not offered a refresh.
bool ResultsetRefresh::canRefresh() const
{
    // browser() is fetched again here; showsResultToRead already found it non-null.
    return showsResultToRead() && connection_.vornRoot()->browser()->canRefresh();
}

void ResultsetRefresh::refresh()
{
    if (connection_.requestFocusChange())
        readAgain(QString());
}

void ResultsetRefresh::tableRowsChanged(const QString &schema, const QString &table)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    // Only rows of the exact schema and table shown as object rows trigger a read; an empty table
    // name never does.
    if (table.isEmpty() || !browser || !browser->showsObjectRows() || browser->name() != table ||
        browser->schema() != schema || !canRefresh())
        return;
    readAgain(QString());
}

void ResultsetRefresh::readAgain(const QString &doneStatus)
{
    RootLease lease = connection_.leaseRoot(text("activity", "Refreshing resultset"));
    if (!lease)
        return;
    Q_ASSERT_X(connection_.statusManager(), "ResultsetRefresh",
               "A refresh needs the document's status manager");
    // Carries the success flag and the new result from the worker thread to the completion
    // handler.
    struct Refreshed {
        bool succeeded = false;
        VornResultsetPtr resultset;
    };
    connection_.runReserved(
        std::move(lease), {QStringLiteral("ResultsetController.doRefresh")},
        [doneStatus, root = connection_.vornRoot(), status = connection_.statusManager()] {
            status->setActiveConnectionStatus(text("browser", "Refreshing resultset"));
            const BackendOutcome outcome = refreshBrowser(*root);
            const VornResultsetPtr shown = root->resultset();
            // On failure the result is null, so nothing stale reaches the callback.
            const Refreshed refreshed{outcome.successful, outcome ? shown : nullptr};
            // The refused-write alert is chosen only when the refresh failed and the shown result
            // would write when run again; other failures get the usual one.
            if (!outcome && shown && shown->writesWhenRunAgain())
                ResultsetReadStatus::refreshRefusedWrite(*status, outcome.errorMessage);
            else
                ResultsetReadStatus::refreshEnded(*status, outcome, doneStatus);
            return refreshed;
        },
        [this](const Refreshed &refreshed) {
            // The callback runs only for a refresh that succeeded.
            if (refreshed.succeeded)
                refreshed_(refreshed.resultset);
        },
        [status = connection_.statusManager()](const QString &message) {
            ResultsetReadStatus::refreshEnded(*status, BackendOutcome::failure(message), QString());
            // A default Refreshed has succeeded false, so nothing reaches the callback from this
            // path.
            return Refreshed{};
        });
}
