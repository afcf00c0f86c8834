/*
 * Runs one document's backend root and connection state apart from its window. open builds the
 * root, status manager and thread controller and starts making the root on a daemon worker.
 * Connect attempts, the root's making and the document's close coordinate through three flags
 * under one mutex, so that whichever finishes last ends the root. The root is lent to one action
 * at a time through leases whose release posts follow-up news to the main thread only while the
 * session still lives. Focus checks, lost connections and DDL changes are reported through the
 * status manager and the session's announcements.
 */
#include "document/DocumentSession.h"

#include "bridge/ThreadController.h"
#include "client/BackgroundRunner.h"
#include "client/DriverPreparationClient.h"
#include "client/VornBrowserClient.h"
#include "document/StartupConnection.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/Preferences.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

QString resultsetText(const char *text)
{
    return QCoreApplication::translate("resultset", text);
}

} // namespace

// The preferences are read once, here, into the settings that the maker's worker captures by copy.
std::shared_ptr<DocumentSession> DocumentSession::open(const QString &backendRootClassName)
{
    VornRootClientPtr root = VornRootClient::toBeMade(backendRootClassName);
    auto status = std::make_shared<StatusManager>(root);
    std::shared_ptr<DocumentSession> session =
        create(root, std::make_shared<ThreadController>(), std::move(status));
    const Preferences preferences;
    session->makeRoot({AppFolders::support(), preferences.text(PreferenceKey::timestampDataFormat),
                       preferences.flag(PreferenceKey::quickFilterUseLike),
                       preferences.flag(PreferenceKey::quickFilterUseLikeMatchOnNumeric),
                       preferences.flag(PreferenceKey::timestampRoundMidnight),
                       int(preferences.integer(PreferenceKey::numberOfResultSetRows))});
    return session;
}

std::shared_ptr<DocumentSession> DocumentSession::create(VornRootClientPtr vornRoot,
                                                         std::shared_ptr<ThreadController> threadController,
                                                         std::shared_ptr<StatusManager> statusManager)
{
    // Sessions exist only behind a shared_ptr, since workers and posted steps reach them through
    // shared_from_this and weak_from_this; the constructor is private for that reason.
    return std::shared_ptr<DocumentSession>(
        new DocumentSession(std::move(vornRoot), std::move(threadController), std::move(statusManager)));
}

// rootWait_ is declared after the members it reads, so it is built last; it asks the root itself,
// not the session, whether it is reserved.
DocumentSession::DocumentSession(VornRootClientPtr vornRoot,
                                 std::shared_ptr<ThreadController> threadController,
                                 std::shared_ptr<StatusManager> statusManager)
    : vornRoot(std::move(vornRoot)), threadController(std::move(threadController)),
      statusManager(std::move(statusManager)),
      rootWait_([root = this->vornRoot] { return root->reserved(); }, this->statusManager)
{
}

DocumentSession::~DocumentSession() = default;

void DocumentSession::setConnectionParameters(ConnectionParametersPtr parameters)
{
    connectionParameters_ = std::move(parameters);
}

QString DocumentSession::uniqueConnectionIdentifier(const ConnectionParameters *parameters)
{
    // Without parameters the identifier is "___", the same shape as four empty parts joined.
    if (!parameters)
        return QStringLiteral("___");
    // Server db.local, port 5432, database sales and user admin give "DB.LOCAL_5432_SALES_ADMIN".
    return QStringLiteral("%1_%2_%3_%4")
        .arg(parameters->server(), parameters->port(), parameters->database(), parameters->userName())
        .toUpper();
}

qint32 DocumentSession::connectionFlags(quint64 autoCommit, bool keepConnectionAlive, bool indexHints)
{
    // Only an autoCommit of exactly 1 sets bit 1: autoCommit 1 with keep-alive off and hints on
    // gives 1 | 4 = 5.
    return (autoCommit == 1 ? 1 : 0) | (keepConnectionAlive ? 2 : 0) | (indexHints ? 4 : 0);
}

QString DocumentSession::clientName()
{
    QString version = Bundle::mainBundle()
                          .objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
                          .toString();
    // Drops a trailing build note: "3.1 (build)" becomes "3.1", and a version without " (" stays
    // whole.
    const qsizetype cut = version.indexOf(QLatin1String(" ("));
    if (cut >= 0)
        version.truncate(cut);
    return QStringLiteral("Vorn %1").arg(version);
}

// Connecting.

bool DocumentSession::connecting() const
{
    std::lock_guard lock(mutex_);
    return connecting_;
}

bool DocumentSession::closedDocument() const
{
    std::lock_guard lock(mutex_);
    return closedDocument_;
}

bool DocumentSession::beginConnecting()
{
    std::lock_guard lock(mutex_);
    // Refused while an attempt runs or after the close, so two workers never connect the same root
    // and none starts after the document has gone.
    if (connecting_ || closedDocument_)
        return false;
    connecting_ = true;
    return true;
}

bool DocumentSession::endConnecting()
{
    std::lock_guard lock(mutex_);
    connecting_ = false;
    // The maker of the root, should it not have quite finished, ends it itself.
    return closedDocument_ && !makingRoot_;
}

bool DocumentSession::closeDocument()
{
    std::lock_guard lock(mutex_);
    closedDocument_ = true;
    // The close ends the root itself only when no connect runs and no root is being made;
    // otherwise endConnecting or endMakingRoot hands the end to the last worker out.
    return !connecting_ && !makingRoot_;
}

// The backend's root classes load and its object is made while the document's window is built; a
// connect begun meanwhile waits for it on its own worker. The maker then mirrors the browser's class,
// while the connect waits for its driver, instead of the connect once it is connected.
void DocumentSession::makeRoot(const RootSettings &settings)
{
    {
        std::lock_guard lock(mutex_);
        // Set before the worker starts, so a close that comes first still sees the root as being
        // made.
        makingRoot_ = true;
    }
    // The worker holds the session by shared pointer, so the session outlives its tab until the
    // root is made.
    BackgroundRunner::run(
        {threadController, {}, {}}, {}, BackgroundTask(rootMakingThreadName).asDaemon(),
        [session = shared_from_this(), settings] {
            // Clears the flag under the lock and ends the root here when the document closed
            // meanwhile and no connect is left to do it.
            const auto endMaking = [&session] {
                if (session->endMakingRoot())
                    session->endRoot();
            };
            try {
                session->vornRoot->make(settings);
            } catch (...) {
                // The flag is cleared even when making throws, so no close or connect end waits on
                // a maker that has gone; the exception then goes on to the runner.
                endMaking();
                throw;
            }
            endMaking();
            VornBrowserClient::mirrorClassAhead();
        },
        [] {});
}

bool DocumentSession::endMakingRoot()
{
    std::lock_guard lock(mutex_);
    makingRoot_ = false;
    // A connect that runs ends the root itself once it has finished.
    return closedDocument_ && !connecting_;
}

void DocumentSession::runConnectAttempt(ConnectRequest request)
{
    Q_ASSERT_X(connecting(), "DocumentSession", "An attempt runs between beginConnecting and its end");
    startConnectionAttempt(shared_from_this(), std::move(request));
}

void DocumentSession::prepareDriverAside(const QString &databaseType)
{
    // Nothing waits for the preparation, and its completion step is empty.
    BackgroundRunner::run(
        {threadController, {}, {}}, {}, BackgroundTask(driverPreparingThreadName).asDaemon(),
        [databaseType] { DriverPreparationClient::prepare(databaseType); }, [] {});
}

void DocumentSession::endRoot() const
{
    // The connection ends before the root is de-initialised.
    vornRoot->endConnection();
    vornRoot->deInitialize();
}

// The root's reservation.

RootLease DocumentSession::leaseRoot(const QString &description)
{
    // A refusal gives an empty lease; reserveRoot may already have let the connection go.
    if (!reserveRoot(description))
        return {};
    // The lease holds the session weakly: if the session has gone by the release, the root is
    // released directly and no news is told.
    return RootLease([weak = weak_from_this(), root = vornRoot] {
        if (const std::shared_ptr<DocumentSession> session = weak.lock())
            session->endReservation();
        else
            root->releaseReservedRoot();
    });
}

RootLease DocumentSession::leaseRootItself(const QString &description)
{
    if (!vornRoot->reserveRoot(description))
        return {};
    // A command the user gave while the connect held the root goes once it is free.
    return RootLease([weak = weak_from_this(), root = vornRoot] {
        // Unlike leaseRoot's release, this one checks no connection and tells no
        // reservationEndedNews; only the waiting commands hear, on the main thread, while the
        // session lives.
        root->releaseReservedRoot();
        MainThread::post([weak] {
            if (const std::shared_ptr<DocumentSession> session = weak.lock())
                session->rootWait_.reservationEnded();
        });
    });
}

bool DocumentSession::reserveRoot(const QString &description)
{
    VornRootClient &root = *vornRoot;
    const bool hasConnection = root.hasConnection();
    // Only a live connection can be reserved; a busy root is only logged, not shown as an error.
    if (hasConnection && root.isConnected()) {
        if (root.reserveRoot(description))
            return true;
        // Another action holds the root: this one is not started; the holder keeps its status.
        statusManager->loggerController()->logLine(
            connectionText("\"%1\" was not started: the connection is busy with another action.")
                .arg(description));
        return false;
    }
    // Without a live connection, the refusal counts as a lost connection when the root still holds
    // one or the session believed it connected; with neither, it is silent.
    if (hasConnection || connected)
        connectionLost();
    return false;
}

// Found before any action ran (the keep-alive found it, or the server went while the tab was idle):
// nothing has said so yet.
void DocumentSession::connectionLost()
{
    // Read before the connection ends, so the message can say whether uncommitted changes went
    // with it.
    const bool changesLost = vornRoot->dirty();
    letConnectionGo();
    statusManager->runErrorWithTitle(
        connectionText("Database error"),
        changesLost ? connectionText("Vorn lost the connection with the database.\nThe changes that were not "
                                     "committed are lost.")
                    : connectionText("Vorn lost the connection with the database."));
}

void DocumentSession::letConnectionGo()
{
    vornRoot->endConnection();
    // The flag drops now, but the listeners hear of the disconnect later on the main thread, as
    // this may run on any thread that leases the root.
    later([](DocumentSession &session) { session.clearConnectionState(); });
    connected = false;
    statusManager->setConnectionStatus(connectionText("Disconnected from the database"));
}

void DocumentSession::endReservation()
{
    vornRoot->releaseReservedRoot();
    // The action that held the root found the connection gone and has said so in its failure: the tab
    // is disconnected at once, so that no later step offers to commit what is already lost.
    if (!vornRoot->hasConnection() || !vornRoot->isConnected())
        letConnectionGo();
    // A command the user gave meanwhile goes first, then a browser load that found the root busy.
    later([](DocumentSession &session) {
        session.rootWait_.reservationEnded();
        session.reservationEndedNews.announce();
    });
}

void DocumentSession::later(void (*step)(DocumentSession &session))
{
    // The step is a plain function taking the session, so it holds no state of its own; it is
    // skipped when the session has gone by the time it runs.
    MainThread::post([weak = weak_from_this(), step] {
        if (const std::shared_ptr<DocumentSession> session = weak.lock())
            step(*session);
    });
}

// Focus.

bool DocumentSession::changeFocus()
{
    // Listeners to focusLeaving decide first; one that answers false keeps the focus and the root
    // is never asked.
    bool mayLeave = true;
    focusLeaving.announce(mayLeave);
    if (!mayLeave)
        return false;
    const VornRootClient &root = *vornRoot;
    // A refusal after a successful last action is silent; only a failed action is explained.
    if (root.allowFocusChange())
        return true;
    if (root.lastActionSuccessful())
        return false;
    const QString error = root.lastErrorMessage();
    // Edits of stored code that were not compiled: nothing failed in the database.
    if (error == QLatin1String("PROCEDURE_NEEDS_COMMIT_OR_REVERT")) {
        statusManager->runErrorWithTitle(
            connectionText("Changes not compiled"),
            connectionText("The selected function or procedure needs to be compiled or reverted before you "
                           "can continue"));
        return false;
    }
    // Any other failure is shown under the update message: the INVALID_INPUT code gets a readable
    // text, anything else is shown as the root gave it.
    statusManager->runErrorWithTitle(
        connectionText("Database error"),
        QStringLiteral("%1\n%2").arg(resultsetText("Couldn't update the database"),
                                     error == QLatin1String("INVALID_INPUT")
                                         ? resultsetText("You've entered an invalid value.")
                                         : error));
    return false;
}

bool DocumentSession::clearRootSelection()
{
    // A refused focus change keeps the result and tells no news.
    if (!changeFocus())
        return false;
    vornRoot->clearResultset();
    resultClearedNews.announce();
    return true;
}

// The connection's end.

void DocumentSession::endConnection()
{
    // Unlike letConnectionGo, the state is cleared and the listeners are told at once, so this
    // belongs on the main thread.
    vornRoot->endConnection();
    clearConnectionState();
    statusManager->setConnectionStatus(connectionText("Disconnected from the database"));
}

void DocumentSession::clearConnectionState()
{
    connected = false;
    disconnectedNews.announce();
}

// Metadata.

void DocumentSession::markDDLDirty()
{
    const VornRootClient &root = *vornRoot;
    // With uncommitted changes, in a database whose DDL does not commit the transaction, only the
    // waiting flag is set and the checker is not told yet.
    if (root.dirty() && !root.dataDefinitionCausesTransactionCommit()) {
        dirtyDDLWaitingForTransaction_ = true;
        return;
    }
    // Otherwise any earlier wait is dropped and the metadata is marked dirty now.
    dirtyDDLWaitingForTransaction_ = false;
    markMetadataDirty();
}

void DocumentSession::markMetadataDirty()
{
    dirtyDDL = true;
    metadataDirtyNews.announce();
}

void DocumentSession::metadataWasRenewed()
{
    // Renewal news is dropped once the session or the root has no connection, so listeners never
    // follow the metadata of a connection that has gone.
    if (!connected || !vornRoot->hasConnection())
        return;
    metadataRenewedNews.announce();
}

// The connection questions.

bool DocumentSession::connectedControllerWantsRootReservationFor(ConnectedController *,
                                                                 const QString &description)
{
    // Every controller gets the same answer, as they share the session's one root and its
    // reservation.
    return reserveRoot(description);
}

void DocumentSession::connectedControllerWantsEndRootReservation(ConnectedController *)
{
    endReservation();
}

bool DocumentSession::connectedControllerWantsToChangeFocus(ConnectedController *, bool)
{
    return changeFocus();
}

bool DocumentSession::connectedControllerWantsClearRootSelection(ConnectedController *)
{
    return clearRootSelection();
}

ConnectionParametersPtr DocumentSession::connectedControllerWantsConnectionParameters(ConnectedController *)
{
    return connectionParameters_;
}

QString DocumentSession::connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *)
{
    return uniqueConnectionIdentifier(connectionParameters_.get());
}
