// Commit and rollback from the browser over the fake backend and a bare connection (no browser
// controller): when they may run, which ends the cell edit first, and what the owner hears.
#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "browser/BrowserTransactions.h"

#include <gtest/gtest.h>

namespace
{
class BrowserTransactionsTest : public ::testing::Test
{
protected:
    void SetUp() override { f.attach(connection_); }

    BrowserFixture f;
    ConnectedController connection_{f.root};
    QStringList ended_;
    BrowserTransactions transactions_{connection_,
                                      [this](bool commit) { ended_ << (commit ? "commit" : "rollback"); }};
};
} // namespace

TEST_F(BrowserTransactionsTest, OnlyWorkThatIsPendingCanBeEnded)
{
    EXPECT_FALSE(transactions_.canCommitOrRollback());
    f.root->dirtyConnection = true;
    EXPECT_TRUE(transactions_.canCommitOrRollback());
    f.root->reservedByOther = true;
    EXPECT_FALSE(transactions_.canCommitOrRollback());
    f.root->reservedByOther = false;
    f.root->connected = false;
    EXPECT_FALSE(transactions_.canCommitOrRollback());
}

TEST_F(BrowserTransactionsTest, ACommitEndsTheCellEditFirstARollbackNever)
{
    transactions_.commit();
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.document.focusRequests, 1);
    transactions_.rollback();
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(f.document.focusRequests, 1) << "a refused pending write never holds a rollback up";
    ASSERT_WAIT_FOR(ended_.size() == 2);
    EXPECT_EQ(ended_, (QStringList{"commit", "rollback"}));
    EXPECT_EQ(f.document.reservations, (QStringList{"Committing changes", "Rollback changes"}));

    // The focus kept, or the root busy: nothing runs.
    f.document.allowFocusChange = false;
    transactions_.commit();
    f.document.allowFocusChange = true;
    f.document.refuseReservations = true;
    transactions_.rollback();
    ASSERT_TRUE(f.waitForIdle());
    EXPECT_EQ(ended_.size(), 2);

    // A refused commit ends too, with its alert.
    f.document.refuseReservations = false;
    f.root->lastAction->set("deadlock");
    transactions_.commit();
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(ended_.size() == 3);
    ASSERT_WAIT_FOR(!f.alerts().isEmpty());
    EXPECT_EQ(f.alerts().last(), "Database error: Couldn't commit the changes to the database\ndeadlock");
}
