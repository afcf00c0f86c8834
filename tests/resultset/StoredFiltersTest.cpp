// The stored quick filters of a shown table, over a real SQLite file and a bare connection (no result-set
// model, no window): storing, renaming, overwriting and removing by name, refusals in an alert, and
// loading that reads the rows again under the root's reservation.
#include "resultset/StoredFilters.h"
#include "ShownItemsFixture.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "client/VornBrowserClient.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

namespace
{
class StoredFiltersTest : public ShownItemsFixture
{
protected:
    void SetUp() override
    {
        ShownItemsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The callback counts loads_. The tests expect it to rise only on a load that succeeded.
        filters_ = std::make_unique<StoredFilters>(*connection_, [this] { ++loads_; });
    }

    void TearDown() override
    {
        // filters_ is freed before connection_, which it was built on, once the base has waited
        // for idle.
        ShownItemsFixture::TearDown();
        filters_.reset();
        connection_.reset();
    }

    std::shared_ptr<VornBrowserClient> browser() const { return fixture_->client->browser(); }
    // Filters the shown rows as the bar would.
    void filterAbove(int id) const
    {
        // With no model or bar, the quick filter is set on the browser client directly. The shown
        // rows are read again with id > the given value.
        browser()->updateQuickFilter({"id"}, {">"}, {QString::number(id)});
        ASSERT_TRUE(fixture_->client->lastActionSuccessful())
            << fixture_->client->lastErrorMessage().toStdString();
    }
    qint32 shownRows() const { return fixture_->client->resultset()->rowCount(); }

    std::unique_ptr<StoredFilters> filters_;
    int loads_ = 0;
};
} // namespace

TEST_F(StoredFiltersTest, FiltersAreKeptAndChangedByName)
{
    EXPECT_TRUE(filters_->names().isEmpty());
    // Nothing can be stored before a filter is applied, and current() is a null string, not merely
    // an empty one.
    EXPECT_FALSE(filters_->canStoreCurrentFilter()) << "no filter applied yet";
    EXPECT_TRUE(filters_->current().isNull());

    filterAbove(2);
    EXPECT_TRUE(filters_->canStoreCurrentFilter());
    ASSERT_TRUE(filters_->store("above two"));
    EXPECT_EQ(filters_->names(), QStringList{"above two"});
    EXPECT_EQ(filters_->current(), "above two");
    // Right after storing, the shown rows match the stored filter, so there are no changes to
    // store. Reading with id > 3 turns this true.
    EXPECT_FALSE(filters_->canStoreFilterChanges());

    filterAbove(3);
    EXPECT_TRUE(filters_->canStoreFilterChanges()) << "the rows were read with other conditions";
    ASSERT_TRUE(filters_->store("above three"));
    ASSERT_TRUE(filters_->rename("above two", "over two"));
    // The rename keeps the list's order: "over two" stays before "above three".
    EXPECT_EQ(filters_->names(), (QStringList{"over two", "above three"}));
    ASSERT_TRUE(filters_->remove("above three"));
    EXPECT_EQ(filters_->names(), QStringList{"over two"});
    EXPECT_TRUE(fixture_->alerts().isEmpty()) << fixture_->alerts().join("\n").toStdString();

    // While someone holds the root the names are not read.
    ASSERT_TRUE(fixture_->client->reserveRoot("Busy"));
    EXPECT_TRUE(filters_->names().isEmpty());
    fixture_->client->releaseReservedRoot();
    // Once released, the name is read again, so the empty list came from the reservation alone.
    EXPECT_EQ(filters_->names(), QStringList{"over two"});
}

TEST_F(StoredFiltersTest, RefusalsAreShownInAnAlertAndChangeNothing)
{
    filterAbove(2);
    ASSERT_TRUE(filters_->store("kept"));
    // Each case pairs a SCOPED_TRACE label with an attempt that must return false. The second case
    // stores "other" first, so only its rename is refused.
    struct Case {
        const char *what;
        std::function<bool()> attempt;
    };
    const Case cases[] = {
        {"an empty name", [this] { return filters_->store(""); }},
        {"a rename to a name in use",
         [this] { return filters_->store("other") && filters_->rename("other", "kept"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype alerts = fixture_->alerts().size();
        EXPECT_FALSE(c.attempt());
        // Each refusal adds exactly one alert, possibly later, starting "Stored filter: ".
        ASSERT_WAIT_FOR(fixture_->alerts().size() == alerts + 1);
        EXPECT_TRUE(fixture_->alerts().last().startsWith("Stored filter: "))
            << fixture_->alerts().last().toStdString();
    }
    EXPECT_EQ(filters_->names(), (QStringList{"kept", "other"}));
}

TEST_F(StoredFiltersTest, LoadingReadsTheRowsAgainOnlyWhenTheRootIsFree)
{
    filterAbove(3);
    ASSERT_TRUE(filters_->store("above three"));
    // An empty condition and no sort show all five rows before loading.
    browser()->updateFilterAndSort(QString(), {});
    ASSERT_EQ(shownRows(), 5);

    // With reservations refused, the load does nothing: loads_ stays 0 and five rows remain.
    fixture_->document.refuseReservations = true;
    filters_->load("above three");
    EXPECT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(loads_, 0);
    EXPECT_EQ(shownRows(), 5);

    fixture_->document.refuseReservations = false;
    // Allowed, the load runs under the reservation "Loading filter", reads rows 4 and 5, calls
    // back once, and reports success in the status.
    filters_->load("above three");
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(loads_, 1);
    EXPECT_EQ(shownRows(), 2);
    EXPECT_EQ(filters_->current(), "above three");
    EXPECT_EQ(fixture_->document.reservations.last(), "Loading filter");
    EXPECT_EQ(fixture_->status->connectionStatusText(), "Resultset loaded successfully");
}

TEST_F(StoredFiltersTest, AFailedLoadAlertsAndDoesNotTellTheModel)
{
    filterAbove(3);
    ASSERT_TRUE(filters_->store("above three"));
    ResultsetFixture other(sqliteTarget(folder_), 2000);
    // Another root drops the table, so the load fails. The callback is not raised, the status
    // shows the error, and the alert mentions reloading.
    ASSERT_TRUE(other.root.run("DROP TABLE item"));

    filters_->load("above three");
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(loads_, 0);
    EXPECT_EQ(fixture_->status->connectionStatusText(), "Error loading filter");
    EXPECT_TRUE(fixture_->alerts().join("\n").contains("trying to reload the resultset"))
        << fixture_->alerts().join("\n").toStdString();
}
