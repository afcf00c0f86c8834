// The row edits of shown rows over a real SQLite file, with a stand-in for the result-set model and a
// bare connection (no window): the typed values of the row in edit, what the model is told to read
// again, and removals that ask for a refill once the rows have gone.
#include "resultset/RowEdits.h"
#include "ShownItemsFixture.h"
#include "WaitFor.h"
#include "resultset/LargeObjects.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the model: lends the rows and counts what it is told.
class FakeEditedModel : public RowEditsHost
{
public:
    FakeEditedModel(VornRootClientPtr root, ResultsetControllerDelegate &delegate)
        : root_(std::move(root)), delegate_(delegate)
    {
    }

    VornResultsetPtr editedResultset() const override { return root_->resultset(); }
    void editedRowsChanged() override { ++rowChanges; }
    void refillAfterRemoval() override { ++refills; }
    ResultsetControllerDelegate *editsDelegate() const override { return &delegate_; }

    int rowChanges = 0;
    int refills = 0;

private:
    VornRootClientPtr root_;
    ResultsetControllerDelegate &delegate_;
};

class RowEditsTest : public ShownItemsFixture
{
protected:
    void SetUp() override
    {
        ShownItemsFixture::SetUp();
        if (HasFatalFailure())
            return;
        model_ = std::make_unique<FakeEditedModel>(fixture_->client, fixture_->document);
        largeObjects_ = std::make_unique<LargeObjects>(
            *connection_, [this] { return fixture_->client->resultset(); }, [] {});
        edits_ = std::make_unique<RowEdits>(*connection_, *model_, *largeObjects_);
    }

    std::unique_ptr<FakeEditedModel> model_;
    std::unique_ptr<LargeObjects> largeObjects_;
    std::unique_ptr<RowEdits> edits_;
};
} // namespace

TEST_F(RowEditsTest, TypedValuesBelongToTheRowInEditUntilItEnds)
{
    ASSERT_TRUE(edits_->shouldEditColumn("name", 2));
    edits_->setValueOfColumn("name", 3, "not the row in edit");
    EXPECT_EQ(edits_->editingRowNumber(), -1);
    edits_->setValueOfColumn("name", 2, "typed");
    edits_->setValueOfColumn("id", 2, QString());
    EXPECT_EQ(edits_->editingRowNumber(), 2);
    EXPECT_EQ(edits_->typedValue("name", 2), "typed");
    ASSERT_TRUE(edits_->typedValue("id", 2));
    EXPECT_TRUE(edits_->typedValue("id", 2)->isNull()) << "NULL typed";
    EXPECT_FALSE(edits_->typedValue("name", 3));

    EXPECT_TRUE(edits_->cancel());
    EXPECT_FALSE(edits_->typedValue("name", 2));
    EXPECT_EQ(model_->rowChanges, 1);

    ASSERT_EQ(edits_->addRecordAtRow(1), 1);
    EXPECT_EQ(model_->rowChanges, 2) << "the rows moved down";
    edits_->setValueOfColumn("id", 1, "9");
    edits_->setValueOfColumn("name", 1, "new");
    EXPECT_TRUE(edits_->shouldEndEdit());
    EXPECT_EQ(model_->rowChanges, 3);
    EXPECT_EQ(fixture_->client->resultset()->rowValues(1).value("name").toString(), "new");

    edits_->setValueOfColumn("name", 2, "forgotten");
    edits_->reset();
    EXPECT_EQ(edits_->editingRowNumber(), -1);
    EXPECT_FALSE(edits_->typedValue("name", 2));
}

TEST_F(RowEditsTest, RemovalsAskForARefillOnceTheRowsHaveGone)
{
    edits_->removeRecordAtRows({4, 2});
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR(model_->refills == 1);
    EXPECT_EQ(fixture_->document.removedRows, (QList<qint64>{2, 3}));
    EXPECT_EQ(fixture_->document.willUpdates, 2);
    EXPECT_EQ(fixture_->document.cancelledUpdates, 0);
    EXPECT_EQ(fixture_->client->resultset()->rowCount(), 3);

    // A removal the database refuses ends the batch of updates.
    ResultsetFixture other(sqliteTarget(folder_), 2000);
    ASSERT_TRUE(other.root.run("DROP TABLE item"));
    edits_->removeRecordAtRows({1});
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR(model_->refills == 2);
    EXPECT_EQ(fixture_->document.cancelledUpdates, 1);
    EXPECT_EQ(fixture_->document.removedRows.size(), 2);
}
