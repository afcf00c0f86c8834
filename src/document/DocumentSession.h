#pragma once

#include "client/RootLease.h"
#include "client/VornRootClient.h"
#include "connection/ConnectedControllerDelegate.h"
#include "connection/RootWait.h"
#include "document/SessionAnnouncement.h"
#include "settings/ConnectionParameters.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class StatusManager;
class ThreadController;

// What one connect attempt needs, copied on the main thread before the worker starts.
struct ConnectRequest {
    ConnectionParameters parameters;
    bool localFile = false;
    int timeOutSeconds = 0;
    qint32 flags = 0;
    // The background checker runs and reads the schema's metadata after the connect.
    bool backgroundChecks = false;
    // The answer to the retry question a failed attempt asks: 1 retry, -1 another connection.
    std::function<void(int returnCode)> retryAnswered;
};

// One document's connection, without a window: the backend root, the thread registry, the status
// manager and the connection's state. It lends the root to one action at a time, answers the
// connected controllers' connection questions, runs the connect, and tells the document's roles what
// became of the connection: connected, disconnected, the metadata marked dirty or renewed, the root's
// result cleared or another coming, a reservation ended. Its news is told on the main thread.
//
// The root's backend object is made on the runner while the document's window is built; a connect
// begun meanwhile waits for it on its own worker. The root's maker, the connect worker and the
// background checker share the session, so it may outlive the document's tab. Closing while the root
// is made or a connect runs leaves the end of the root to the last of those workers; otherwise the
// document ends it. Exactly one side ends the root: the decision is taken under the lock.
class DocumentSession : public std::enable_shared_from_this<DocumentSession>,
                        public ConnectedControllerDelegate
{
public:
    static inline const QString connectThreadName = QStringLiteral("VornDocument.startupConnection");
    static inline const QString rootMakingThreadName = QStringLiteral("VornDocument.rootMaking");
    static inline const QString driverPreparingThreadName = QStringLiteral("VornDocument.driverPreparing");

    // A session on a new root of the backend class, set up with the user's preferences. The root is
    // made on the runner: until it is, it answers as a root without a connection.
    static std::shared_ptr<DocumentSession> open(const QString &backendRootClassName);
    static std::shared_ptr<DocumentSession> create(VornRootClientPtr vornRoot,
                                                   std::shared_ptr<ThreadController> threadController,
                                                   std::shared_ptr<StatusManager> statusManager);
    DocumentSession(const DocumentSession &) = delete;
    DocumentSession &operator=(const DocumentSession &) = delete;
    ~DocumentSession() override;

    const VornRootClientPtr vornRoot;
    const std::shared_ptr<ThreadController> threadController;
    const std::shared_ptr<StatusManager> statusManager;
    // The session believes it holds a live connection.
    std::atomic<bool> connected{false};
    // The schema's metadata is to be validated by the background checker.
    std::atomic<bool> dirtyDDL{false};
    // The recycle bin holds objects, as last found.
    std::atomic<bool> recyclebinIsFull{false};

    // The saved connection it connects with; main thread.
    ConnectionParametersPtr connectionParameters() const { return connectionParameters_; }
    void setConnectionParameters(ConnectionParametersPtr parameters);
    // Server, port, database and user name joined by "_", upper case.
    static QString uniqueConnectionIdentifier(const ConnectionParameters *parameters);
    // Flags of a connection start: 1 auto-commit, 2 keep alive, 4 index hints.
    static qint32 connectionFlags(quint64 autoCommit, bool keepConnectionAlive, bool indexHints);
    // "Vorn 3.1" from the short version "3.1 (build)".
    static QString clientName();

    // Connecting; any thread.
    bool connecting() const;
    bool closedDocument() const;
    // False while a connect runs or the document has closed: one attempt at a time.
    bool beginConnecting();
    // The worker's last word: true when the document closed meanwhile and the worker must end the root
    // (unless the root's maker has yet to finish, which then ends it).
    bool endConnecting();
    // The document's close: true when neither a connect runs nor the root is being made, and the
    // document must end the root itself.
    bool closeDocument();
    // Runs the attempt begun with beginConnecting on the runner: reserves the root, connects, loads
    // the selected schema, tells of the new connection and reports the outcome through the status
    // manager. When the document closed during the attempt, the attempt ends the root itself.
    void runConnectAttempt(ConnectRequest request);
    // Readies the database type's driver on a worker of its own, beside the root's making and the
    // window's building, for a connect soon to come; it makes no connection. Waits for a VM that is
    // still starting.
    void prepareDriverAside(const QString &databaseType);
    // Ends the connection and de-initialises the root; the root does nothing more afterwards.
    void endRoot() const;

    // The root, one action at a time; any thread. A refusal may reveal that the connection was lost,
    // and so may the end of a reservation: the session lets go of the connection then.
    RootLease leaseRoot(const QString &description);
    // The root for the session's own connect, given back to the root alone (the news of its end goes
    // only to the commands that wait for the root).
    RootLease leaseRootItself(const QString &description);

    // Whether what the user edits may be left (the listeners to focusLeaving decide first, then the
    // root); false reports why.
    bool changeFocus();
    // Drops the root's current result after the focus check, and tells of it.
    bool clearRootSelection();

    // The connection ends at the user's wish, or is found lost: the root lets go of it, the state
    // is cleared and the status bar says so.
    void endConnection();
    // The state of a connection that has gone is cleared, and the listeners are told; main thread.
    void clearConnectionState();

    // Schema metadata changed through DDL: the background checker reads it again, or, while a
    // transaction keeps DDL uncommitted, once the transaction ends.
    void markDDLDirty();
    // The background checker is to read the metadata again, now.
    void markMetadataDirty();
    bool dirtyDDLWaitingForTransaction() const { return dirtyDDLWaitingForTransaction_; }
    void setDirtyDDLWaitingForTransaction(bool waiting) { dirtyDDLWaitingForTransaction_ = waiting; }
    // The checker renewed the metadata of a live connection: the listeners follow.
    void metadataWasRenewed();

    // ConnectedControllerDelegate: the connection questions of every controller of the document.
    bool connectedControllerWantsRootReservationFor(ConnectedController *controller,
                                                    const QString &description) override;
    void connectedControllerWantsEndRootReservation(ConnectedController *controller) override;
    bool connectedControllerWantsToChangeFocus(ConnectedController *controller,
                                               bool requiresEditing) override;
    bool connectedControllerWantsClearRootSelection(ConnectedController *controller) override;
    ConnectionParametersPtr
    connectedControllerWantsConnectionParameters(ConnectedController *controller) override;
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *controller) override;
    RootWait *connectedControllerWantsRootWait(const ConnectedController *) override { return &rootWait_; }
    // The user's commands that wait for the busy root; main thread.
    RootWait &rootWait() { return rootWait_; }

    // The news; main thread.
    SessionAnnouncement<> connectedNews;
    SessionAnnouncement<> disconnectedNews;
    SessionAnnouncement<> metadataDirtyNews;
    SessionAnnouncement<> metadataRenewedNews;
    // The background checker starts (true) or ends (false) validating the metadata.
    SessionAnnouncement<bool> metadataCheckNews;
    SessionAnnouncement<> resultClearedNews;
    // Another result than the browser's selection is about to show: a statement's run, a change of
    // definitions.
    SessionAnnouncement<> otherResultComingNews;
    SessionAnnouncement<> reservationEndedNews;
    // Asked before the focus leaves: a listener that keeps it sets the answer to false; a later
    // listener sees the answer so far.
    SessionAnnouncement<bool &> focusLeaving;

private:
    DocumentSession(VornRootClientPtr vornRoot, std::shared_ptr<ThreadController> threadController,
                    std::shared_ptr<StatusManager> statusManager);
    bool reserveRoot(const QString &description);
    void endReservation();
    void connectionLost();
    // The connection is gone: the root lets go of it, the tab shows itself disconnected.
    void letConnectionGo();
    // Runs the step on the main thread later, while the session lives.
    void later(void (*step)(DocumentSession &session));
    // Makes the root toBeMade on the runner; the maker ends it when the document closed meanwhile and
    // no connect runs.
    void makeRoot(const RootSettings &settings);
    bool endMakingRoot();

    mutable std::mutex mutex_;
    bool connecting_ = false;
    bool closedDocument_ = false;
    bool makingRoot_ = false;
    ConnectionParametersPtr connectionParameters_;
    bool dirtyDDLWaitingForTransaction_ = false;
    RootWait rootWait_;
};
