// One connect attempt of a connection document, on a worker of its own.
#include "document/StartupConnection.h"

#include "bridge/ThreadController.h"
#include "client/BackgroundRunner.h"
#include "client/SqlConnectionClient.h"
#include "client/VornBrowserClient.h"
#include "platform/FileBookmarks.h"
#include "platform/MainThread.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

QString userAtDatabase(const ConnectionParameters &parameters)
{
    return QStringLiteral("%1@%2").arg(parameters.userName(), parameters.database());
}

struct ConnectOutcome {
    bool success = false;
    QString finalText;
    QString errorMessage;
};

// Worker thread: the attempt itself, from the reservation to the schema load. Stops quietly once
// the document has closed.
class StartupConnection
{
public:
    StartupConnection(std::shared_ptr<DocumentSession> session, ConnectRequest request)
        : session_(std::move(session)), request_(std::move(request))
    {
    }

    // The attempt, then its report; on the runner's worker.
    void run() { finish(attempt()); }

    // A bridge failure cut the attempt short.
    void failInBridge(const QString &message)
    {
        lease_.release();
        finish({false, connectionText("Not connected"), message});
    }

private:
    VornRootClient &root() const { return *session_->vornRoot; }

    ConnectOutcome attempt()
    {
        const ConnectionParameters &parameters = request_.parameters;
        StatusManager &status = *session_->statusManager;
        status.setActiveConnectionStatus(
            request_.localFile
                ? connectionText("Connecting to %1").arg(QFileInfo(parameters.database()).fileName())
                : connectionText("Connecting as %1").arg(userAtDatabase(parameters)));
        // The root may still be in the making, as the document's window was being built.
        if (!root().waitUntilMade())
            return {false, connectionText("Not connected"),
                    connectionText("The backend could not be started, so there is no connection.")};
        if (session_->closedDocument())
            return {};
        lease_ =
            session_->leaseRootItself(QCoreApplication::translate("activity", "Connecting to the database"));
        if (!lease_)
            return {false, connectionText("Not connected"),
                    connectionText("Another action is still using this connection. Try again once it has "
                                   "finished.")};
        QString database = parameters.database();
        if (request_.localFile) {
            const QByteArray bookmark = ConnectionParameters::bookmarkForFile(database);
            if (!bookmark.isEmpty()) {
                QString error;
                database = FileBookmarks::resolveBookmark(bookmark, &error);
                if (database.isEmpty()) {
                    lease_.release();
                    return {false, connectionText("Not connected"), error};
                }
            }
        }
        const BackendOutcome connected = root().startNewConnection(
            {parameters.server(), parameters.port(), database, parameters.userName(),
             parameters.password().value_or(QString()), parameters.databaseType(),
             DocumentSession::clientName(), request_.timeOutSeconds, request_.flags});
        if (session_->closedDocument())
            return {};
        if (!connected)
            return failure(connected.errorMessage);
        return loadConnection();
    }

    ConnectOutcome loadConnection()
    {
        const ConnectionParameters &parameters = request_.parameters;
        session_->connected = true;
        const bool localFile = root().localDatabaseFileConnection();
        const QString fileName = QFileInfo(parameters.database()).fileName();
        session_->statusManager->setActiveConnectionStatus(
            connectionText("Retrieving connection info for %1")
                .arg(localFile ? fileName : userAtDatabase(parameters)));
        const std::shared_ptr<VornBrowserClient> browser = root().browser();
        if (session_->closedDocument())
            return {};
        if (browser)
            returnToChosenSchema(*browser);
        // The schema's tables and columns: the background checker reads them when it runs, else here.
        const QString schema = browser ? browser->selectedSchema() : QString();
        const bool leftToChecker = !root().fullyLoadedForSchema(schema) && request_.backgroundChecks;
        if (leftToChecker)
            session_->dirtyDDL = true;
        else if (!root().fullyLoadedForSchema(schema))
            root().fullyLoadForSchema(schema);
        // The browser shows the schema's objects as soon as the connection is in place.
        if (browser && !browser->hasCachedTypesOfSchema(schema))
            browser->typesInSchema(schema);
        const QString finalText = localFile
                                      ? connectionText("Connected with %1").arg(fileName)
                                      : connectionText("Connected as %1").arg(userAtDatabase(parameters));
        lease_.release();
        // Told once the root is free, so the checker's first pass can use it.
        if (leftToChecker)
            MainThread::post([weak = std::weak_ptr<DocumentSession>(session_)] {
                if (const std::shared_ptr<DocumentSession> session = weak.lock())
                    session->metadataDirtyNews.announce();
            });
        MainThread::postAndWait([session = session_] {
            if (!session->closedDocument())
                session->connectedNews.announce();
        });
        return {true, finalText, QString()};
    }

    // A reconnect goes back to the schema the user worked in, where the database still has it.
    void returnToChosenSchema(VornBrowserClient &browser)
    {
        const std::shared_ptr<SqlConnectionClient> connection = root().sqlConnection();
        const QString chosen = connection ? connection->chosenSchema() : QString();
        if (chosen.isEmpty() || chosen == browser.selectedSchema() || !browser.schemas().contains(chosen))
            return;
        browser.setSelectedSchema(chosen);
        connection->setCurrentSchema(chosen);
    }

    ConnectOutcome failure(QString error)
    {
        lease_.release();
        if (error == QLatin1String("TIME_OUT"))
            error = connectionText("A time-out occurred before a connection could be made.");
        else if (error == QLatin1String("CANCEL_CONNECT"))
            error = connectionText("The user cancelled the connection");
        return {false, connectionText("Not connected"), error};
    }

    void finish(const ConnectOutcome &outcome)
    {
        if (session_->endConnecting()) {
            // The document closed during the attempt: it left the root to this worker, and the
            // connection the attempt may have made ends with the root.
            lease_.release();
            session_->endRoot();
            session_->connected = false;
            return;
        }
        StatusManager &status = *session_->statusManager;
        if (!outcome.success) {
            // A new connection replaces the old one from its start: a failure leaves none.
            if (session_->connected.exchange(false))
                MainThread::post([weak = std::weak_ptr<DocumentSession>(session_)] {
                    if (const std::shared_ptr<DocumentSession> session = weak.lock())
                        session->clearConnectionState();
                });
            status.runErrorWithTitle(
                connectionText("Vorn wasn't able to connect to the database, do you want to retry?"),
                QStringLiteral("%1\n\n%2 %3")
                    .arg(connectionText(
                             "There was an error while connecting to the database. Choose Retry to try "
                             "and connect using the current settings, choose Change Connection to modify "
                             "the current settings."),
                         connectionText("Message:"), outcome.errorMessage),
                connectionText("Retry"), connectionText("Cancel"), connectionText("Change Connection"),
                request_.retryAnswered);
        }
        status.setConnectionStatus(outcome.finalText, outcome.success ? QString() : outcome.errorMessage);
    }

    std::shared_ptr<DocumentSession> session_;
    const ConnectRequest request_;
    RootLease lease_;
};

} // namespace

void startConnectionAttempt(std::shared_ptr<DocumentSession> session, ConnectRequest request)
{
    auto attempt = std::make_shared<StartupConnection>(session, std::move(request));
    // The attempt lives as long as the job and says itself how it ended.
    BackgroundRunner::run(
        {session->threadController, {}, {}}, {}, {DocumentSession::connectThreadName},
        [attempt] { attempt->run(); }, [] {},
        [attempt](const QString &message) { attempt->failInBridge(message); });
}
