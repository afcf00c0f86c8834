// Switching schemas: the stores follow the schema shown once its objects are known.
#include "browser/BrowserController.h"

#include "browser/BrowserControllerDelegate.h"
#include "client/SqlConnectionClient.h"
#include "client/VornBrowserClient.h"

bool BrowserController::browserShouldChangeSchemaSelection(const QString &schema)
{
    // The management list is the program's own: it has no schema objects to load.
    return managementMode_ || schemaLoad_.mayChangeTo(schema);
}

void BrowserController::schemaLoadEnded(const QString &schema, bool loaded)
{
    if (loaded)
        updateAfterSchemaLoadForSchema(schema);
    else if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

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
    browser->setSelectedSchema(schema);
    // Unqualified names in the editor resolve where the browser shows, and completion suggests, them.
    if (const std::shared_ptr<SqlConnectionClient> connection = vornRoot()->sqlConnection())
        connection->setCurrentSchema(schema);
    clearColumnCache();
}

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
