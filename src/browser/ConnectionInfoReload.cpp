/*
 * Reloads a connection's metadata in a reserved worker run. reload first checks focus and takes a
 * lease on the root, and calls starting_ only once both succeed. The worker then reloads the
 * caches and reads the selected schema in full. ended_ runs afterwards, and reportFailure runs for
 * a failed outcome or a failed run.
 */
#include "browser/ConnectionInfoReload.h"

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

// The failure's status and alert. Worker thread.
void reportFailure(StatusManager &status, const QString &message)
{
    status.setConnectionStatus(text("connection", "Error reloading connection info"), message);
    status.runErrorWithTitle(
        text("connection", "Database error"),
        QStringLiteral("%1\n%2").arg(text("connection", "Couldn't reload connection info"), message));
}
} // namespace

ConnectionInfoReload::ConnectionInfoReload(ConnectedController &connection, std::function<void()> starting,
                                           std::function<void()> ended)
    : connection_(connection), starting_(std::move(starting)), ended_(std::move(ended))
{
}

bool ConnectionInfoReload::canReload() const
{
    return connection_.vornRoot()->hasConnection() && !connection_.vornRoot()->reserved();
}

void ConnectionInfoReload::reload()
{
    // A refused focus change or lease ends the reload before starting_, so callers see neither
    // callback.
    if (!connection_.requestFocusChange())
        return;
    RootLease lease = connection_.leaseRoot(text("activity", "Reloading connection information"));
    if (!lease)
        return;
    starting_();
    connection_.runReserved(
        std::move(lease), {threadName},
        [root = connection_.vornRoot(), status = connection_.statusManager()] {
            status->setActiveConnectionStatus(text("connection", "Reloading connection info"));
            root->reloadConnectionMetaDataCache();
            const BackendOutcome outcome = root->lastOutcome();
            if (!outcome) {
                reportFailure(*status, outcome.errorMessage);
                // A failed outcome is reported and stops the run, skipping the schema read and the
                // success status.
                return;
            }
            // Metadata the backend has not fully read yet is read here, on the worker that holds the root.
            if (const std::shared_ptr<VornBrowserClient> browser = root->browser()) {
                const QString schema = browser->selectedSchema();
                if (!root->fullyLoadedForSchema(schema))
                    root->fullyLoadForSchema(schema);
            }
            status->setConnectionStatus(text("connection", "Successfully reloaded connection info"));
        },
        [ended = ended_] { ended(); },
        [status = connection_.statusManager()](const QString &message) { reportFailure(*status, message); });
}
