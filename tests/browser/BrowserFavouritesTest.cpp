// The favourites of a connection over the fake backend and a bare connection (no browser controller):
// kept once each in the connection's settings, every write announced, and shown in a data store's
// favourites section.
#include "BrowserTestSupport.h"

#include "browser/BrowserFavourites.h"
#include "browser/BrowserSettingKey.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace
{
QStringList elementNames(const QList<BrowserElementPtr> &elements)
{
    QStringList names;
    for (const BrowserElementPtr &element : elements)
        names << element->name();
    return names;
}

class BrowserFavouritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Favourites are turned on and HR is filled with EMP and DEPT and marked fully loaded
        // before each test.
        UserDefaults::standard().setObject(true, PreferenceKey::browser_favourite_enabled);
        f.browser->addObjects("HR", "TABLE", {"EMP", "DEPT"});
        f.root->setFullyLoaded("HR");
        connection_.setDelegate(&f.document);
        // Counts each update announcement; TearDown removes the observer, because the lambda
        // captures this and would outlive the fixture.
        announced_ = NotificationCenter::defaultCenter().addObserver(
            browserFavouritesUpdatedNotification, nullptr,
            [this](const Notification &) { ++announcements_; });
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(announced_); }

    // Returns a new object on each call, so favourites are matched by identifier.
    BrowserElementPtr element(const QString &name) const
    {
        return std::make_shared<BrowserElement>(name, "HR", "TABLE", BrowserElement::Table);
    }
    // The raw list of serializable identifiers as it is kept in the connection settings.
    QStringList stored()
    {
        return connection_.connectionSettingsWithName(BrowserSettingKey::favourites).toStringList();
    }

    BrowserFixture f;
    ConnectedController connection_{f.root};
    BrowserFavourites favourites_{connection_};
    NotificationCenter::ObserverId announced_ = 0;
    int announcements_ = 0;
};
} // namespace

TEST_F(BrowserFavouritesTest, EachFavouriteIsKeptOnceAndEveryWriteIsAnnounced)
{
    favourites_.setFavourite(true, *element("EMP"));
    // Adding EMP a second time leaves one entry but still announces, so three calls give three
    // announcements.
    favourites_.setFavourite(true, *element("EMP"));
    favourites_.setFavourite(true, *element("DEPT"));
    EXPECT_EQ(stored(), (QStringList{element("EMP")->serializableIdentifier(),
                                     element("DEPT")->serializableIdentifier()}));
    EXPECT_TRUE(favourites_.contains(*element("EMP")));
    EXPECT_EQ(announcements_, 3);

    // A removal is announced too, bringing the count to 4.
    favourites_.setFavourite(false, *element("EMP"));
    EXPECT_FALSE(favourites_.contains(*element("EMP")));
    EXPECT_TRUE(favourites_.contains(*element("DEPT")));
    EXPECT_EQ(announcements_, 4);
}

TEST_F(BrowserFavouritesTest, TheStoreShowsTheStoredOnesAndTheSectionIsStoredBack)
{
    favourites_.setFavourite(true, *element("DEPT"));
    favourites_.setFavourite(true, *element("EMP"));
    // The store gets the favourites section and an empty Recent section.
    const std::unique_ptr<BrowserElementStore> store = BrowserElementStore::browserElementStoreForVornBrowser(
        *f.browser, favourites_.section(),
        std::make_shared<BrowserElementSection>(BrowserElementSection::Recent));
    store->setSelectedSchema("HR");
    // Fills the section in stored order, which is DEPT before EMP.
    favourites_.showIn(*store);
    EXPECT_EQ(elementNames(favourites_.section()->elements()), (QStringList{"DEPT", "EMP"}));

    // The store dropped one, say: the section as it is now is what is kept.
    favourites_.section()->setElements({favourites_.section()->elements().last()});
    // Writes the section as it is now, dropping DEPT; this write is the third announcement after
    // the two adds.
    favourites_.storeSection();
    EXPECT_EQ(stored(), QStringList{element("EMP")->serializableIdentifier()});
    EXPECT_EQ(announcements_, 3);
}
