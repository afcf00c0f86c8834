// The quick filter and sort of a shown table over a real SQLite file, with a stand-in for the result-set
// model and a bare connection (no window): conditions checked by their columns' types, rows loaded anew
// and refusals handed to the model, sorts and clears that are switched off or dropped while a load runs.
#include "resultset/FilterAndSort.h"
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "connection/ConnectedController.h"
#include "status/StatusManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Stands in for the model: keeps the rows it is handed and counts what it hears.
class FakeFilteredModel : public FilterAndSortHost
{
public:
    // Starts on the root client's result set, the one filterAndSortCleared goes back to.
    explicit FakeFilteredModel(VornRootClientPtr root) : root_(std::move(root)), resultset(root_->resultset())
    {
    }

    VornResultsetPtr filteredResultset() const override { return resultset; }
    bool filtersManagementView() const override { return false; }
    bool quickFilterDisabled() const override { return disabled; }
    // Every load is recorded, null ones included. Only a non-null one replaces the shown rows, so
    // after a refusal the earlier rows stay.
    void filterOrSortLoaded(const VornResultsetPtr &loaded) override
    {
        loads << loaded;
        if (loaded)
            resultset = loaded;
    }
    void filterAndSortCleared() override
    {
        ++clears;
        resultset = root_->resultset();
    }

private:
    VornRootClientPtr root_;

public:
    VornResultsetPtr resultset;
    bool disabled = false;
    QList<VornResultsetPtr> loads;
    int clears = 0;
};

class FilterAndSortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh SQLite file in its own temporary folder.
        fixture_ = std::make_unique<ResultsetFixture>(sqliteTarget(folder_), 2000);
        ASSERT_TRUE(fixture_->showItems());
        connection_ = std::make_unique<ConnectedController>(fixture_->client);
        // The controller is wired to the fixture's document, threads and status before
        // FilterAndSort uses it. The reservations and status text checked below arrive through
        // these.
        connection_->setDelegate(&fixture_->document);
        connection_->setThreadController(fixture_->threads);
        connection_->setStatusManager(fixture_->status);
        model_ = std::make_unique<FakeFilteredModel>(fixture_->client);
        filters_ = std::make_unique<FilterAndSort>(*connection_, *model_);
        // The condition bar takes its columns from the shown table's browser.
        // verifyFilterForColumn uses them when no type is passed.
        filters_->conditions().takeFrom(fixture_->client->browser().get());
        filters_->setQuickFilterValid(true);
    }

    void TearDown() override { fixture_->waitForIdle(); }

    // Result-set rows are numbered from 1, so the loop runs up to rowCount inclusive.
    QStringList ids() const
    {
        QStringList shown;
        for (qint32 row = 1; row <= model_->resultset->rowCount(); ++row)
            shown << model_->resultset->rowValues(row).value("id").toString();
        return shown;
    }

    QTemporaryDir folder_;
    std::unique_ptr<ResultsetFixture> fixture_;
    std::unique_ptr<ConnectedController> connection_;
    std::unique_ptr<FakeFilteredModel> model_;
    std::unique_ptr<FilterAndSort> filters_;
};
} // namespace

TEST_F(FilterAndSortTest, ConditionsAreCheckedByTheirColumnsType)
{
    struct Case {
        const char *type;
        const char *value;
        const char *op;
        bool valid;
    };
    // S takes any text, N needs a number (a leading blank is allowed), D needs a date with a
    // four-digit year, and O takes anything. An empty value, IS NULL and NOT IS NULL pass whatever
    // the value.
    const Case cases[] = {
        {"S", "12a", "=", true},           {"N", "12", "=", true},
        {"N", " 1.5", ">", true},          {"N", "", "=", true},
        {"N", "12a", "=", false},          {"N", "12a", "IS NULL", true},
        {"N", "12a", "NOT IS NULL", true}, {"D", "02-01-2024", ">=", true},
        {"D", "02-01-20", "=", false},     {"D", "", "<", true},
        {"O", "anything", "=", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filters_->verifyFilterForColumn("x", c.value, c.op, c.type), c.valid)
            << c.type << " " << c.value << " " << c.op;
    // Without a type argument the column's own type decides: id rejects x1 as a number while name
    // accepts it.
    EXPECT_FALSE(filters_->verifyFilterForColumn("no such column", "1", "=")) << "a column the bar lacks";
    EXPECT_FALSE(filters_->verifyFilterForColumn("id", "x1", "="));
    EXPECT_TRUE(filters_->verifyFilterForColumn("name", "x1", "="));
}

TEST_F(FilterAndSortTest, LoadedRowsAndRefusalsReachTheModel)
{
    // The filter loads in the background, so isFiltering stays true until the fixture is idle.
    filters_->updateQuickFilterWithColumns({"id"}, {">"}, {"3"});
    EXPECT_TRUE(filters_->isFiltering());
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_FALSE(filters_->isFiltering());
    ASSERT_EQ(model_->loads.size(), 1);
    // The condition id > 3 leaves 4, 5 and 6 of the table's six rows.
    EXPECT_EQ(ids(), (QStringList{"4", "5", "6"}));
    EXPECT_TRUE(filters_->quickFilterValid());
    EXPECT_EQ(fixture_->document.reservations, QStringList{"Filtering resultset"});

    // Refused by the backend: the rows of the filter before come back, and the model hears of them.
    filters_->updateQuickFilterWithColumns({"name"}, {"="}, {QString("n") + QChar(0xDC00)});
    // A lone low surrogate in the value makes the backend refuse the filter. The model still hears
    // a second load.
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_EQ(model_->loads.size(), 2);
    EXPECT_EQ(ids(), (QStringList{"4", "5", "6"}));
    EXPECT_FALSE(filters_->quickFilterValid());
    EXPECT_EQ(filters_->conditions().columns(), QVariantList{"name"}) << "the bar's conditions";

    // Unchecked conditions never reach the backend, and the model hears nothing.
    filters_->updateQuickFilterWithColumns({"amount"}, {">"}, {"2x"});
    // The check fails before any load starts, so the load count stays at 2 and the refusal shows
    // in the status text instead.
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(model_->loads.size(), 2);
    EXPECT_EQ(fixture_->status->connectionStatusText(), "QuickFilter is invalid");
}

TEST_F(FilterAndSortTest, SortsAndClearsAreDroppedWhenSwitchedOffOrWhileALoadRuns)
{
    // With the quick filter disabled, both sort and clear return before reserving anything.
    model_->disabled = true;
    filters_->setQuickSort("id", 2);
    filters_->clearFilterAndSort();
    EXPECT_TRUE(fixture_->document.reservations.isEmpty()) << "a statement's result has no sort";

    model_->disabled = false;
    filters_->updateQuickFilterWithColumns({"id"}, {"<"}, {"5"});
    // A load is still running here, so the sort and the clear that follow are dropped.
    ASSERT_TRUE(filters_->isFiltering());
    filters_->addQuickSort("name", 2);
    filters_->clearFilterAndSort();
    ASSERT_TRUE(fixture_->waitForIdle());
    // Only the filter's reservation was made, and the dropped sort left no sort columns behind.
    EXPECT_EQ(fixture_->document.reservations, QStringList{"Filtering resultset"});
    EXPECT_TRUE(filters_->quickSortColumns().isEmpty());

    // Direction 2 sorts descending, so the rows of id < 5 come back as 4, 3, 2, 1.
    filters_->setQuickSort("id", 2);
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(ids(), (QStringList{"4", "3", "2", "1"}));
    EXPECT_EQ(filters_->quickSortColumnSortDirection("id"), 2);
    EXPECT_EQ(filters_->quickSortColumnCurrentSort(), QStringList{"id"});

    // The clear goes through filterAndSortCleared, which brings back all six rows and drops the
    // sort. Each load's label is reserved in order.
    filters_->clearFilterAndSort();
    ASSERT_TRUE(fixture_->waitForIdle());
    EXPECT_EQ(model_->clears, 1);
    EXPECT_EQ(ids().size(), 6);
    EXPECT_TRUE(filters_->quickSortColumns().isEmpty());
    EXPECT_EQ(fixture_->document.reservations,
              (QStringList{"Filtering resultset", "Sorting results", "Clearing filter"}));
}

TEST(FilterAndSortListTest, SortListsPutTheColumnLast)
{
    // Builds a VornSort list from name and direction pairs.
    const auto sort = [](std::initializer_list<std::pair<const char *, const char *>> keys) {
        QList<VornSort> list;
        for (const auto &[name, direction] : keys)
            list.append(VornSort{name, direction});
        return list;
    };
    struct Case {
        QList<VornSort> current;
        const char *column;
        int order;
        QList<VornSort> expected;
    };
    // Order 2 gives DESC, while 1 and 0 give ASC. A column already in the list is removed and
    // appended last with its new direction.
    const QList<Case> cases{
        {{}, "a", 1, sort({{"a", "ASC"}})},
        {{}, "a", 2, sort({{"a", "DESC"}})},
        {{}, "a", 0, sort({{"a", "ASC"}})},
        {sort({{"a", "ASC"}, {"b", "ASC"}, {"c", "ASC"}}), "b", 2,
         sort({{"a", "ASC"}, {"c", "ASC"}, {"b", "DESC"}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilterAndSort::sortAdding(c.current, c.column, c.order), c.expected) << c.column;
}
