/*
 * Keeps the data browser's schema list and selection in step with the SQL session. start records
 * the session's schema. Each follow copies the backend's schema list into the element store and
 * selects a newly entered session schema. It tells the delegate once when either changed.
 */
#include "browser/SessionSchemaFollower.h"

#include "browser/BrowserController.h"
#include "browser/BrowserControllerDelegate.h"
#include "browser/BrowserElementStore.h"
#include "client/SqlConnectionClient.h"
#include "client/VornBrowserClient.h"

SessionSchemaFollower::SessionSchemaFollower(BrowserController &browser) : browser_(browser) {}

void SessionSchemaFollower::start()
{
    followed_ = sessionSchema();
}

void SessionSchemaFollower::follow()
{
    BrowserElementStore *store = browser_.dataBrowserElementStore();
    const std::shared_ptr<VornBrowserClient> backend = browser_.vornRoot()->browser();
    if (!store || !backend)
        return;
    bool changed = false;
    // An empty list from the backend leaves the store's list as it is.
    if (const QStringList schemas = backend->schemas(); !schemas.isEmpty() && schemas != store->schemas()) {
        store->setSchemas(schemas);
        changed = true;
    }
    const QString current = sessionSchema();
    // followed_ moves on even when the selection is refused, so a refused schema is not offered
    // again until the session leaves it and returns.
    if (!current.isEmpty() && current != followed_) {
        followed_ = current;
        if (current != store->selectedSchema() && store->schemas().contains(current) &&
            !browser_.managementMode() && browser_.browserShouldChangeSchemaSelection(current)) {
            store->setSelectedSchema(current);
            browser_.browserDidChangeSchemaSelection(current);
            changed = true;
        }
    }
    if (BrowserControllerDelegate *delegate = browser_.browserDelegate(); changed && delegate)
        delegate->browserHasBeenUpdated();
}

QString SessionSchemaFollower::sessionSchema() const
{
    const std::shared_ptr<SqlConnectionClient> connection = browser_.vornRoot()->sqlConnection();
    // No connection reads as empty, which follow treats as no change.
    return connection ? connection->currentSchema() : QString();
}
