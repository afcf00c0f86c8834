/*
 * Keeps a connection's favourites as a list of element identifiers in the connection's settings.
 * setFavourite and storeSection write that list through store, which also posts
 * browserFavouritesUpdatedNotification. showIn turns the stored identifiers back into elements and
 * puts them into the favourites sections of a data store's selected schema.
 */
#include "browser/BrowserFavourites.h"

#include "browser/BrowserElementStore.h"
#include "browser/BrowserSettingKey.h"
#include "connection/ConnectedController.h"
#include "platform/NotificationCenter.h"

BrowserFavourites::BrowserFavourites(ConnectedController &connection)
    : connection_(connection),
      section_(std::make_shared<BrowserElementSection>(BrowserElementSection::Favourites))
{
}

bool BrowserFavourites::contains(const BrowserElement &element)
{
    return connection_.connectionSettingsWithName(BrowserSettingKey::favourites)
        .toStringList()
        .contains(element.serializableIdentifier());
}

void BrowserFavourites::setFavourite(bool favourite, const BrowserElement &element)
{
    QStringList identifiers =
        connection_.connectionSettingsWithName(BrowserSettingKey::favourites).toStringList();
    const QString identifier = element.serializableIdentifier();
    // Appending keeps the insertion order and adds no duplicate; removing drops every copy of the
    // identifier.
    if (favourite && !identifiers.contains(identifier))
        identifiers.append(identifier);
    else if (!favourite)
        identifiers.removeAll(identifier);
    store(identifiers);
}

void BrowserFavourites::storeSection()
{
    QStringList identifiers;
    // The stored list is replaced by the section's elements, in the section's order.
    for (const BrowserElementPtr &element : section_->elements())
        identifiers.append(element->serializableIdentifier());
    store(identifiers);
}

void BrowserFavourites::store(const QStringList &identifiers)
{
    connection_.setConnectionSettingWithName(BrowserSettingKey::favourites, identifiers);
    // Posted after every write, including storeSection.
    NotificationCenter::defaultCenter().postNotification(browserFavouritesUpdatedNotification);
}

void BrowserFavourites::showIn(BrowserElementStore &dataStore)
{
    const BrowserSectionList list = dataStore.sectionsOfSchema(dataStore.selectedSchema());
    // Nothing is shown when the selected schema has no sections.
    if (list.isEmpty())
        return;
    QList<BrowserElementPtr> favourites;
    for (const QString &identifier :
         connection_.connectionSettingsWithName(BrowserSettingKey::favourites).toStringList()) {
        // Identifiers that resolve to no element are left out of the display but stay stored.
        if (BrowserElementPtr element = BrowserElement::favouriteElementForIdentifier(identifier))
            favourites.append(element);
    }
    for (const BrowserElementSectionPtr &section : list) {
        if (section->type() == BrowserElementSection::Favourites)
            section->setElements(favourites);
    }
}
