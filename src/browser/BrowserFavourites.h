#pragma once

#include "browser/BrowserElementSection.h"
#include "elements/BrowserElement.h"

class BrowserElementStore;
class ConnectedController;

// The favourite objects of a connection: their identifiers in favourites order, kept in the
// connection's settings (which every controller of the connection shares), and shown in the favourites
// section of a data store. Each write is announced to every browser (browserFavouritesUpdatedNotification),
// which then shows the favourites again. Main thread.
class BrowserFavourites
{
public:
    explicit BrowserFavourites(ConnectedController &connection);

    // The section the stores show the favourites in.
    const BrowserElementSectionPtr &section() const { return section_; }
    bool contains(const BrowserElement &element);
    void setFavourite(bool favourite, const BrowserElement &element);
    // Stores the elements the section holds (after a store dropped those that no longer exist).
    void storeSection();
    // Puts the stored favourites into the favourites sections of the store's selected schema.
    void showIn(BrowserElementStore &dataStore);

private:
    void store(const QStringList &identifiers);

    ConnectedController &connection_;
    BrowserElementSectionPtr section_;
};
