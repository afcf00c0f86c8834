// Commit and rollback from the browser over the fake backend and a bare connection (no browser
// controller): when they may run, which ends the cell edit first, and what the owner hears.
#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "browser/BrowserTransactions.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"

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
    EXPECT_TRUE(transactions_.canCommitOrRollback()) << "asked for while the root is busy, it waits";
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

// A transaction a failure ended: Commit is not offered, Rollback is, and the tab says so once, with
// Rollback as the alert's answer; a later failure after the rollback is said again.
TEST_F(BrowserTransactionsTest, ATransactionAFailureEndedIsSaidOnceWithRollbackOffered)
{
    f.root->dirtyConnection = true;
    transactions_.offerRollbackWhenAborted();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.alerts().isEmpty()) << "work that can be committed is not announced";
    EXPECT_TRUE(transactions_.canCommit());

    f.root->abortedTransaction = true;
    EXPECT_FALSE(transactions_.canCommit());
    EXPECT_TRUE(transactions_.canCommitOrRollback());
    transactions_.offerRollbackWhenAborted();
    transactions_.offerRollbackWhenAborted();
    ASSERT_WAIT_FOR(!f.status->messageQueue().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(f.status->messageQueue().size(), 1);
    const std::shared_ptr<StatusManagerMessage> said = f.status->messageQueue().first();
    EXPECT_EQ(said->defaultButton, "Rollback");
    said->action(1);
    ASSERT_TRUE(f.waitForIdle());
    ASSERT_WAIT_FOR(ended_.size() == 1);
    EXPECT_EQ(ended_, QStringList{"rollback"});

    f.status->clear();
    f.root->abortedTransaction = false;
    transactions_.offerRollbackWhenAborted();
    f.root->abortedTransaction = true;
    transactions_.offerRollbackWhenAborted();
    ASSERT_WAIT_FOR(f.status->messageQueue().size() == 1);
}
