#pragma once

#include <QString>

#include <functional>
#include <memory>

class ConnectionPanel;
class DocumentSession;
class DocumentWindow;
class VornDocument;

// The life of a document's connection as the user steers it: connecting on a worker (with the
// auto-commit question and the retry sheet), connecting elsewhere, disconnecting and reconnecting,
// the connection's details, the open-transaction reminder, and the end of the root when the document
// closes. The session does the work; this asks the user. Main thread.
class ConnectionLife
{
public:
    static constexpr int dirtyWarningSeconds = 300;
    static constexpr int cancelConnectingPollMs = 50;

    ConnectionLife(VornDocument &document, DocumentSession &session, DocumentWindow &window);
    ConnectionLife(const ConnectionLife &) = delete;
    ConnectionLife &operator=(const ConnectionLife &) = delete;
    ~ConnectionLife();

    // Connecting.
    void goStartupConnection();
    void connectionStartupFailureResponse(int returnCode);
    // Asks the closing checks first, then opens the connection chooser or disconnects.
    void connect();
    void disconnect();
    void reconnect();
    void documentShouldConnect(bool shouldConnect);
    void documentShouldDisconnect(bool shouldDisconnect);
    void showConnectionDetails();
    // "database as user", without " as user" when there is no user, the server when there is no
    // database; null without parameters or either place.
    QString reconnectName() const;
    // The connection chooser while one is open.
    ConnectionPanel *connectionPanel() const { return connectionPanel_.get(); }
    // Cancels a connect in progress; with wait, done runs once the attempt has ended (polled by a
    // timer, so the main thread stays free for the worker's own main-thread steps).
    void cancelConnectingWait(bool wait, std::function<void()> done = {});

    // The open-transaction reminder.
    void checkForOutstandingTransaction();
    void checkForOutstandingTransactionResponse(int returnCode);

    // The document closes: a running connect is asked to stop and ends the root itself when it
    // finishes; otherwise the root ends here.
    void closeDocument();

private:
    void askForAutoCommitThenConnect();
    void startConnectionThread();
    void endTransaction(bool commit);

    VornDocument &document_;
    DocumentSession &session_;
    DocumentWindow &window_;
    std::unique_ptr<ConnectionPanel> connectionPanel_;
};
