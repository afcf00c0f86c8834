#pragma once

#include "elements/BrowserElement.h"

#include <optional>

class ConnectedController;

// The favourite mark of the object an info column shows, kept in its connection's settings
// ("favourites", the elements' identifiers). Statement results, management views and no element have
// none. Main thread.
class InfoFavourites
{
public:
    static std::optional<bool> status(ConnectedController &connection, const BrowserElementPtr &element,
                                      bool managementMode);
    // Marks or unmarks the element, and tells every column and browser that favourites changed.
    static void update(ConnectedController &connection, const BrowserElementPtr &element, bool favourite);
};
