// A session's actions off the main thread: which connection they take, what a busy connection or the
// database's refusal shows, and that nothing runs for a gone owner or a missing session.
#include "browser/SessionActions.h"
#include "FakeVornInfoClient.h"
#include "MessageBoxes.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace
{

// The connection fields below are read when an action runs, so a test may change them after the
// actions object has been made.
class SessionActionsTest : public ::testing::Test
{
protected:
    void SetUp() override { window.show(); }

    std::unique_ptr<SessionActions> makeActions()
    {
        // The first callback supplies the connection on each call. The second records the
        // background flag that is reported when an action ends.
        return std::make_unique<SessionActions>(
            [this] {
                return SessionActions::Connection{info, threads, background, keep};
            },
            [this](bool onBackground) { ended << onBackground; });
    }

    // The query keeps its "?" placeholder, and the two session identifiers are sent after it.
    const QVariantMap action{
        {"name", "Kill"}, {"query", "KILL ?"}, {"sessionIdentifier", QStringList{"7", "2"}}};
    std::shared_ptr<ThreadController> threads = std::make_shared<ThreadController>();
    std::shared_ptr<FakeVornInfoClient> info = std::make_shared<FakeVornInfoClient>();
    bool background = false;
    bool keep = false;
    QList<bool> ended;
    QWidget window;
};

TEST_F(SessionActionsTest, TheActionRunsOnTheConnectionItWasGiven)
{
    struct Case {
        const char *what;
        bool background;
        bool keep;
        int connectionsEnded;
    };
    // A foreground connection is ended after use; a background one that is kept is left open.
    for (const Case &c : {Case{"foreground, closing the connection", false, false, 1},
                          Case{"background, kept open", true, true, 0}}) {
        SCOPED_TRACE(c.what);
        info = std::make_shared<FakeVornInfoClient>();
        background = c.background;
        keep = c.keep;
        ended.clear();
        const auto actions = makeActions();
        actions->perform(action, &window);
        ASSERT_WAIT_FOR(ended.size() == 1);
        // The query is sent once, followed by the identifier parts in order.
        EXPECT_EQ(info->actionsSent(), (QList<QStringList>{{"KILL ?", "7", "2"}}));
        EXPECT_EQ(info->backgroundReserved, c.background);
        EXPECT_EQ(ended.first(), c.background);
        // The connection is released once in either case; it is ended only when it is not kept.
        EXPECT_EQ(info->releases, 1);
        EXPECT_EQ(info->connectionsEnded, c.connectionsEnded);
        // A successful action shows no message box.
        EXPECT_EQ(MessageBoxes::visible(), nullptr);
    }
}

TEST_F(SessionActionsTest, ABusyConnectionAlertsAndSendsNothing)
{
    // With the reservation refused, the background connection cannot be had.
    info->grantReservation = false;
    background = true;
    const auto actions = makeActions();
    actions->perform(action, &window);
    ASSERT_WAIT_FOR(ended.size() == 1);
    // Not reserved: the background connection was not had, and there is nothing to release or end.
    EXPECT_EQ(ended.first(), false);
    EXPECT_TRUE(info->actionsSent().isEmpty());
    EXPECT_EQ(info->releases, 0);
    EXPECT_EQ(info->connectionsEnded, 0);
    ASSERT_WAIT_FOR(MessageBoxes::visible() != nullptr);
    EXPECT_EQ(MessageBoxes::visible()->text(), "Database error");
    EXPECT_TRUE(
        MessageBoxes::visible()->informativeText().contains("No connection to the database was free"));
    // The alert names the action in quotes.
    EXPECT_TRUE(MessageBoxes::visible()->informativeText().contains("\"Kill\""));
    MessageBoxes::press(MessageBoxes::visible(), "OK");
}

TEST_F(SessionActionsTest, NothingRunsWithoutASessionAnInfoOrAnOwner)
{
    const auto actions = makeActions();
    // An action without a session identifier does nothing; likewise for a null info below.
    actions->perform({{"query", "KILL ?"}}, &window);
    info = nullptr;
    actions->perform(action, &window);
    EXPECT_TRUE(ended.isEmpty());
    // Neither of these calls registered a worker thread.
    EXPECT_EQ(threads->numberOfRegisteredThreads(true), 0);

    // Confirmed after its owner has gone, the action is not sent.
    info = std::make_shared<FakeVornInfoClient>();
    auto confirmed = action;
    // The confirm keys make the action ask first, with "confirmOk" as the button text.
    confirmed.insert("confirm", "Kill the session?");
    confirmed.insert("confirmOk", "Kill");
    auto gone = makeActions();
    gone->perform(confirmed, &window);
    ASSERT_WAIT_FOR(MessageBoxes::visible() != nullptr);
    QMessageBox *confirm = MessageBoxes::visible();
    EXPECT_EQ(confirm->text(), "Kill the session?");
    // The owner is destroyed while its question is still open.
    gone.reset();
    MessageBoxes::press(confirm, "Kill");
    // Answering after the owner has gone starts no thread and sends nothing.
    EXPECT_EQ(threads->numberOfRegisteredThreads(true), 0);
    EXPECT_TRUE(info->actionsSent().isEmpty());
    EXPECT_TRUE(ended.isEmpty());
}
} // namespace
