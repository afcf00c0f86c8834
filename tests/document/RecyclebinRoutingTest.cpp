// The document's recycle bin as a role of its own: a session over the fake backend and a window that
// only records what it is told, with no document and no window controller behind them.
#include "document/RecyclebinRouting.h"
#include "FakeVornRootClient.h"
#include "RecordingDocumentWindow.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "browser/RecyclebinController.h"
#include "document/DocumentSession.h"
#include "kit/UserNotifier.h"
#include "platform/DesktopNotifier.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>

namespace
{

class RecyclebinRoutingTest : public ::testing::Test
{
protected:
    // Ends the status manager in the body, while the root, notifier and session members still
    // exist.
    ~RecyclebinRoutingTest() override { status->endStatusManager(); }

    // Runs an action of the bin to its end.
    void run(void (RecyclebinController::*action)())
    {
        (bin.recyclebinController()->*action)();
        // An action has ended when the bin is no longer busy, the root is free and no worker is
        // registered; sendPostedEvents then delivers what the worker posted back.
        ASSERT_WAIT_FOR(!bin.recyclebinController()->busy() && !root->reserved());
        ASSERT_WAIT_FOR_EQ(threads->numberOfRegisteredThreads(true), 0);
        QCoreApplication::sendPostedEvents();
    }

    std::shared_ptr<FakeVornRootClient> root = std::make_shared<FakeVornRootClient>();
    std::shared_ptr<ThreadController> threads = std::make_shared<ThreadController>();
    // Names a D-Bus connection that was never opened, so desktop notices go nowhere.
    DesktopNotifier desktop{QDBusConnection("no-desktop")};
    UserNotifier notifier{desktop};
    std::shared_ptr<StatusManager> status = std::make_shared<StatusManager>(root, notifier);
    std::shared_ptr<DocumentSession> session = DocumentSession::create(root, threads, status);
    RecordingDocumentWindow window;
    // The role under test, built over the session and the recording window.
    RecyclebinRouting bin{*session, window};
};

TEST_F(RecyclebinRoutingTest, TheToolbarsBinFollowsTheLastListingOnly)
{
    const QVariantMap dropped{{"objectName", "BIN$t1"},
                              {"originalName", "ORDERS"},
                              {"type", "TABLE"},
                              {"canUndrop", "YES"},
                              {"canPurge", "YES"}};
    struct Step {
        const char *name;
        QVariantList contents;
        bool full;
        int statusUpdates;
    };
    // Steps run in turn on one fixture, so statusUpdates accumulates: a full bin found asks one
    // update, the same listing asks none more, and the emptied bin asks a second, 2 in all.
    const Step steps[] = {
        {"a bin found full", {dropped}, true, 1},
        {"listed again, still full", {dropped}, true, 1},
        {"emptied meanwhile", {}, false, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        root->recyclebinClient->setContents(step.contents);
        ASSERT_NO_FATAL_FAILURE(run(&RecyclebinController::refresh));
        EXPECT_EQ(session->recyclebinIsFull, step.full);
        EXPECT_EQ(window.statusUpdates, step.statusUpdates);
    }
}

TEST_F(RecyclebinRoutingTest, ARestoreMarksTheMetadataForTheChecker)
{
    int dirtyNews = 0;
    // The subscription lives as long as listener, which spans the whole test.
    const Subscription listener = session->metadataDirtyNews.subscribe([&] { ++dirtyNews; });
    root->recyclebinClient->setContents({QVariantMap{{"objectName", "BIN$t1"}, {"type", "TABLE"}}});
    bin.recyclebinController()->restoreObject("BIN$t1", "TABLE");
    ASSERT_WAIT_FOR(!bin.recyclebinController()->busy() && !root->reserved());
    ASSERT_WAIT_FOR_EQ(threads->numberOfRegisteredThreads(true), 0);
    QCoreApplication::sendPostedEvents();
    // A restore marks the DDL dirty and announces it exactly once.
    EXPECT_TRUE(session->dirtyDDL);
    EXPECT_EQ(dirtyNews, 1);
}

} // namespace
