// The connection's session without a document or a window: a real SQLite file on the real backend,
// and what the session tells its listeners as the connection lives.
#include "document/DocumentSession.h"
#include "BackendTestSupport.h"
#include "DocumentTestRootClient.h"
#include "DocumentTestSupport.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// What the session said, in order.
class Journal
{
public:
    // Subscribes to each of the session's news streams and appends a fixed word per event to
    // heard, so a test can compare the exact sequence.
    explicit Journal(DocumentSession &session)
    {
        const auto note = [this](const char *news) { return [this, news] { heard << news; }; };
        subscriptions.push_back(session.connectedNews.subscribe(note("connected")));
        subscriptions.push_back(session.disconnectedNews.subscribe(note("disconnected")));
        subscriptions.push_back(session.metadataDirtyNews.subscribe(note("metadata dirty")));
        subscriptions.push_back(session.metadataRenewedNews.subscribe(note("metadata renewed")));
        subscriptions.push_back(session.resultClearedNews.subscribe(note("result cleared")));
        subscriptions.push_back(session.reservationEndedNews.subscribe(note("reservation ended")));
        // This news carries whether the check runs, so it gets its own listener with two words.
        subscriptions.push_back(session.metadataCheckNews.subscribe(
            [this](bool running) { heard << (running ? "check runs" : "check ended"); }));
    }

    // What was heard since the last call, once what the session posted has been handled.
    QStringList take()
    {
        // The session posts its news to the event loop, so handling posted events first makes the
        // list complete; std::exchange hands back the list and leaves heard empty for the next
        // call.
        QCoreApplication::sendPostedEvents();
        return std::exchange(heard, {});
    }

    QStringList heard;
    std::vector<Subscription> subscriptions;
};

class DocumentSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        // closeDocument answers false while the root is not yet the document's to end, as while it
        // is still being made, and endRoot is then skipped; a null session means the test never
        // opened one.
        if (session && session->closeDocument())
            session->endRoot();
    }

    // Connects the session to the file and waits until the attempt has ended.
    void connectTo(const QString &database)
    {
        // Each connecting test opens its own session, and the journal listens before the attempt
        // starts so the connected news is not missed.
        session = DocumentSession::open(QString::fromLatin1(VornRootClient::className));
        journal = std::make_unique<Journal>(*session);
        beginConnectTo(database);
        ASSERT_WAIT_FOR_MS(!session->connecting(), 30000);
        // The attempt ending is not enough: the worker must also have unregistered, so that
        // everything it posts is already queued.
        ASSERT_WAIT_FOR_EQ(session->threadController->numberOfRegisteredThreads(true), 0);
        // The worker posted its reports, and its job, before it unregistered.
        QCoreApplication::sendPostedEvents();
    }

    // Starts the attempt on the open session.
    void beginConnectTo(const QString &database)
    {
        ConnectionParametersPtr parameters = parametersFor(sqliteTarget(folder, database));
        session->setConnectionParameters(parameters);
        ConnectRequest request{*parameters, true,      0, DocumentSession::connectionFlags(1, false, false),
                               false,       [](int) {}};
        // beginConnecting claims the single attempt; a second call must fail while the first holds
        // it, and runConnectAttempt then runs the request for the claimed attempt.
        ASSERT_TRUE(session->beginConnecting());
        EXPECT_FALSE(session->beginConnecting()) << "one attempt at a time";
        session->runConnectAttempt(std::move(request));
    }

    // A session on a root whose making waits at its constructor until HeldMakingRoots::letGoOn.
    void openWithHeldRoot()
    {
        // Holding must come before open, since the root is made off the main thread as soon as the
        // session opens. The counters are snapshotted because the backend lives for the whole
        // process, so they carry over from earlier tests.
        HeldMakingRoots::hold();
        heldBefore = HeldMakingRoots::held();
        endedBefore = HeldMakingRoots::ended();
        session = DocumentSession::open(QString::fromLatin1(HeldMakingRoots::className));
        journal = std::make_unique<Journal>(*session);
    }

    QTemporaryDir folder;
    int heldBefore = 0;
    int endedBefore = 0;
    std::shared_ptr<DocumentSession> session;
    std::unique_ptr<Journal> journal;
};

TEST_F(DocumentSessionTest, ConnectingTellsOfTheConnectionOnceAndGivesTheRootBack)
{
    connectTo("shop.db");
    // Only the connected news is heard; the connect's own lease ending sends no reservation news.
    EXPECT_EQ(journal->take(), QStringList{"connected"});
    EXPECT_TRUE(session->connected);
    EXPECT_EQ(session->statusManager->connectionStatusText(), "Connected with shop.db");
    EXPECT_FALSE(session->vornRoot->reserved()) << "the connect gives its lease back";
}

TEST_F(DocumentSessionTest, TheRootGoesToOneActionAtATimeAndItsEndIsTold)
{
    connectTo("shop.db");
    journal->take();
    // A lease holds the root for one named action until it is released.
    RootLease lease = session->leaseRoot("Refreshing");
    ASSERT_TRUE(lease);
    EXPECT_TRUE(session->vornRoot->reserved());
    // The second request gets an empty lease rather than waiting, and that refusal must not be
    // taken for a lost connection.
    EXPECT_FALSE(session->leaseRoot("Sorting results")) << "the root is busy";
    EXPECT_TRUE(session->connected) << "a busy root is no lost connection";
    EXPECT_TRUE(journal->take().isEmpty());

    lease.release();
    EXPECT_FALSE(session->vornRoot->reserved());
    EXPECT_EQ(journal->take(), QStringList{"reservation ended"});
    // The controllers' entry takes the same root with a null controller, and its end call sends
    // the same news as a lease's release.
    EXPECT_TRUE(session->connectedControllerWantsRootReservationFor(nullptr, "Refreshing"))
        << "the controllers' question gets the same root";
    session->connectedControllerWantsEndRootReservation(nullptr);
    EXPECT_EQ(journal->take(), QStringList{"reservation ended"});
}

TEST_F(DocumentSessionTest, ClearingTheResultAsksTheFocusKeepersFirst)
{
    connectTo("shop.db");
    journal->take();
    bool keep = true;
    // The keeper refuses by clearing mayLeave; while keep is true, both the clear and the focus
    // change are refused and nothing is announced.
    const Subscription keeper = session->focusLeaving.subscribe([&keep](bool &mayLeave) {
        if (keep)
            mayLeave = false;
    });
    EXPECT_FALSE(session->clearRootSelection());
    EXPECT_FALSE(session->changeFocus());
    EXPECT_TRUE(journal->take().isEmpty()) << "nothing was cleared";

    keep = false;
    EXPECT_TRUE(session->changeFocus());
    EXPECT_TRUE(session->clearRootSelection());
    EXPECT_EQ(journal->take(), QStringList{"result cleared"});
}

TEST_F(DocumentSessionTest, MetadataNewsFollowsTheConnection)
{
    connectTo("shop.db");
    journal->take();
    // Marking the DDL dirty sends metadata dirty; with auto-commit on, nothing waits for a
    // transaction to end.
    session->markDDLDirty();
    EXPECT_TRUE(session->dirtyDDL);
    EXPECT_FALSE(session->dirtyDDLWaitingForTransaction()) << "auto-commit: nothing waits";
    session->metadataWasRenewed();
    EXPECT_EQ(journal->take(), (QStringList{"metadata dirty", "metadata renewed"}));

    // After endConnection, renewed metadata sends nothing, so take shows only the disconnect.
    session->endConnection();
    EXPECT_FALSE(session->connected);
    EXPECT_EQ(session->statusManager->connectionStatusText(), "Disconnected from the database");
    session->metadataWasRenewed();
    EXPECT_EQ(journal->take(), QStringList{"disconnected"}) << "renewed metadata of no connection is no news";
}

TEST_F(DocumentSessionTest, ALostConnectionIsToldOnceWhenTheRootIsNextAskedFor)
{
    connectTo("shop.db");
    journal->take();
    // Ending the root's connection directly leaves the session believing it is connected until the
    // next lease request finds out.
    session->vornRoot->endConnection(); // behind the session's back
    EXPECT_FALSE(session->leaseRoot("Executing"));
    // The second refused lease must not tell of the loss again: one disconnected news and one
    // queued message in all.
    EXPECT_FALSE(session->leaseRoot("Executing"));
    EXPECT_FALSE(session->connected);
    EXPECT_EQ(journal->take(), QStringList{"disconnected"});
    EXPECT_EQ(session->statusManager->connectionStatusText(), "Disconnected from the database");
    ASSERT_EQ(session->statusManager->messageQueue().size(), 1);
    EXPECT_EQ(session->statusManager->messageQueue()[0]->message,
              "Vorn lost the connection with the database.");
}

TEST_F(DocumentSessionTest, AFailedConnectTellsNothingAndAsksToRetry)
{
    // A directory with the database's name makes the attempt fail; a failed connect sends no news,
    // leaves the root free and queues one retry question.
    ASSERT_TRUE(QDir(folder.path()).mkdir("not-a-file.db"));
    connectTo("not-a-file.db");
    EXPECT_TRUE(journal->take().isEmpty());
    EXPECT_FALSE(session->connected);
    EXPECT_EQ(session->statusManager->connectionStatusText(), "Not connected");
    EXPECT_FALSE(session->vornRoot->reserved());
    const QList<std::shared_ptr<StatusManagerMessage>> queued = session->statusManager->messageQueue();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0]->title, "Vorn wasn't able to connect to the database, do you want to retry?");
}

TEST_F(DocumentSessionTest, ALeaseOutlivingItsSessionFreesTheRootAlone)
{
    connectTo("shop.db");
    // The root pointer is kept so the test can check it and end it by hand after the session is
    // gone.
    const VornRootClientPtr root = session->vornRoot;
    RootLease lease = session->leaseRoot("Exporting");
    ASSERT_TRUE(lease);
    journal.reset();
    ASSERT_TRUE(session->closeDocument());
    // The use count shows the lease does not keep the session alive, so the later release must
    // free the root with no session left.
    ASSERT_EQ(session.use_count(), 1) << "nothing else holds the session";
    session.reset();
    lease.release();
    EXPECT_FALSE(root->reserved());
    // With no session left to end it, the test ends the root's connection and de-initialises it
    // itself.
    root->endConnection();
    root->deInitialize();
}

TEST_F(DocumentSessionTest, TheRootIsMadeOffTheMainThreadAndTheConnectWaitsForIt)
{
    openWithHeldRoot();
    // Opening came back while the root's making is held: the main thread was not the one waiting.
    ASSERT_WAIT_FOR_EQ(HeldMakingRoots::held(), heldBefore + 1);
    // The run loop turns while the root is made.
    VORN_WAIT_EVENTS_HANDLED();
    // The count is still the same after the loop turns, so the main thread was not blocked by the
    // making.
    EXPECT_EQ(HeldMakingRoots::held(), heldBefore + 1);
    // Meanwhile the root answers as one without a connection; nothing of the user's is being edited.
    const VornRootClient &root = *session->vornRoot;
    // Before it is made, the root answers as one without a connection, allows focus changes and
    // already gives reserved words, so the session stays usable.
    EXPECT_FALSE(root.hasConnection());
    EXPECT_TRUE(root.allowFocusChange());
    EXPECT_TRUE(root.defaultReservedWords().contains("select")) << "the editor colours keywords at once";
    EXPECT_TRUE(session->changeFocus());

    beginConnectTo("shop.db");
    // The status shows connecting while the attempt waits for the root; letGoOn then lets both the
    // making and the connect finish.
    WAIT_FOR(session->statusManager->connectionStatusText() == "Connecting to shop.db");
    VORN_WAIT_EVENTS_HANDLED();
    EXPECT_TRUE(session->connecting()) << "the connect waits for the root";
    HeldMakingRoots::letGoOn();
    ASSERT_WAIT_FOR_MS(!session->connecting(), 30000);
    ASSERT_WAIT_FOR_EQ(session->threadController->numberOfRegisteredThreads(true), 0);
    EXPECT_EQ(journal->take(), QStringList{"connected"});
    EXPECT_EQ(session->statusManager->connectionStatusText(), "Connected with shop.db");
    EXPECT_TRUE(session->vornRoot->isConnected());
}

TEST_F(DocumentSessionTest, ARootThatCannotBeMadeFailsTheConnectInWords)
{
    // A class name that cannot be found makes the root's making fail; the failure reaches the user
    // only as one queued message saying the backend could not be started.
    session = DocumentSession::open(QStringLiteral("nl/dalmerik/vorn/NoSuchRoot"));
    journal = std::make_unique<Journal>(*session);
    beginConnectTo("shop.db");
    ASSERT_WAIT_FOR_MS(!session->connecting(), 30000);
    ASSERT_WAIT_FOR_EQ(session->threadController->numberOfRegisteredThreads(true), 0);
    EXPECT_TRUE(journal->take().isEmpty());
    EXPECT_FALSE(session->connected);
    EXPECT_EQ(session->statusManager->connectionStatusText(), "Not connected");
    const QList<std::shared_ptr<StatusManagerMessage>> queued = session->statusManager->messageQueue();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_TRUE(queued[0]->message.contains("The backend could not be started"))
        << queued[0]->message.toStdString();
}

// However the document closes while its root is still being made, the root ends exactly once, no
// worker stays behind and nothing holds the session or its root afterwards.
TEST_F(DocumentSessionTest, ADocumentClosedWhileItsRootIsMadeEndsTheRootOnce)
{
    // The root must end once whether or not a connect is waiting for it.
    for (const bool connectWaiting : {false, true}) {
        SCOPED_TRACE(connectWaiting ? "a connect waits for the root" : "no connect runs");
        openWithHeldRoot();
        ASSERT_WAIT_FOR_EQ(HeldMakingRoots::held(), heldBefore + 1);
        if (connectWaiting)
            beginConnectTo("shop.db");
        // Closing while the root is made answers false, so the test never calls endRoot; the ended
        // count later shows the root still ends, exactly once.
        EXPECT_FALSE(session->closeDocument()) << "the root is not the document's to end yet";
        HeldMakingRoots::letGoOn();
        ASSERT_WAIT_FOR_EQ(session->threadController->numberOfRegisteredThreads(true), 0);
        WAIT_FOR(HeldMakingRoots::ended() == endedBefore + 1);
        EXPECT_FALSE(session->connecting());
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(journal->take().isEmpty()) << "a closed document hears of no connection";
        EXPECT_FALSE(session->vornRoot->hasConnection());

        const std::weak_ptr<VornRootClient> root = session->vornRoot;
        journal.reset();
        session.reset();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(root.expired()) << "the root's client is let go of";
        EXPECT_EQ(HeldMakingRoots::ended(), endedBefore + 1) << "ended once";
    }
}

} // namespace
