#pragma once

#include "connection/ConnectionPanelDelegate.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

class BrowserController;
class ConnectionPanel;
class DocumentSession;
class DocumentWindow;
class TabbedDocument;

// The life of a document's connection as the user steers it: connecting on a worker (with the
// auto-commit question and the retry sheet), connecting elsewhere, disconnecting and reconnecting,
// the connection's details, the open-transaction reminder, and the end of the root when the document
// closes. The session does the work; this asks the user, and takes the connection chosen in the
// chooser. The tab shows the connection's label; the closing checks answer before the connection
// changes. Main thread.
class ConnectionLife : public QObject, public ConnectionPanelDelegate
{
    Q_OBJECT
public:
    // Runs the checks before a disconnect and hands on whether the user agreed.
    using DisconnectChecks = std::function<void(std::function<void(bool agreed)> answer)>;

    static constexpr int dirtyWarningSeconds = 300;
    static constexpr int cancelConnectingPollMs = 50;

    ConnectionLife(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                   BrowserController &browser, DisconnectChecks disconnectChecks);
    ConnectionLife(const ConnectionLife &) = delete;
    ConnectionLife &operator=(const ConnectionLife &) = delete;
    ~ConnectionLife() override;

    // The tab's first showing: connects with the initialisation info's connection (a restored tab
    // only when it was connected, and only with a password at hand), else asks for a connection
    // unless askOtherwise is false.
    void startFromInfo(const QVariantMap &info, bool askOtherwise);
    // startFromInfo connects at once and asks the user nothing: neither the keyring (a file's
    // connection, or the password at hand) nor whether to use auto-commit.
    static bool connectsUnasked(const QVariantMap &info);
    // A document that will connect at its first showing has its database's driver readied at once,
    // while its window is built and its root is made. Asks nothing of the VM on this thread.
    void prepareFromInfo(const QVariantMap &info);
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

    // The open-transaction reminder, asked by a timer until the document closes.
    static constexpr int dirtyCheckIntervalMs = 30000;
    const QTimer &dirtyCheckTimer() const { return dirtyCheckTimer_; }
    void checkForOutstandingTransaction();
    void checkForOutstandingTransactionResponse(int returnCode);

    // The document closes: a running connect is asked to stop and ends the root itself when it
    // finishes; otherwise the root ends here.
    void closeDocument();

    // ConnectionPanelDelegate: the chosen connection is the document's and it connects.
    void connectionPanelWantsToConnect(ConnectionPanel *panel,
                                       const ConnectionParametersPtr &parameters) override;

private:
    void askForAutoCommitThenConnect();
    void startConnectionThread();
    void endTransaction(bool commit);

    TabbedDocument &tab_;
    DocumentSession &session_;
    DocumentWindow &window_;
    BrowserController &browser_;
    DisconnectChecks disconnectChecks_;
    std::unique_ptr<ConnectionPanel> connectionPanel_;
    QTimer dirtyCheckTimer_;
};
