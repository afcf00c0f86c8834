/*
 * Steers a document's connection through the user's choices while DocumentSession does the actual
 * work. A start from initialisation info, a reconnect or a chooser's answer all lead to
 * goStartupConnection, which looks for a password, may ask about auto-commit, and hands a
 * ConnectRequest to the session; a failed attempt comes back through
 * connectionStartupFailureResponse to retry or to reopen the chooser. Connect and disconnect first
 * pass through the disconnect checks given at construction. A 30-second timer runs the
 * open-transaction reminder until closeDocument stops it. Each deferred callback holds a QPointer,
 * so an answer arriving after this object is gone does nothing.
 */
#include "document/ConnectionLife.h"
#include "document/BackgroundController.h"

#include "browser/BrowserController.h"
#include "client/VornRootClient.h"
#include "connection/ConnectionDetails.h"
#include "connection/ConnectionPanel.h"
#include "connection/DatabaseTypeTraits.h"
#include "document/DocumentSession.h"
#include "document/DocumentStartInfo.h"
#include "document/DocumentWindow.h"
#include "kit/DocumentAlertSheet.h"
#include "platform/MainThread.h"
#include "platform/Preferences.h"
#include "status/StatusManager.h"
#include "tabs/TabbedDocument.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

QString documentText(const char *text)
{
    return QCoreApplication::translate("document", text);
}

} // namespace

// The reminder timer starts here, so checks run from construction on, whether or not a connection
// exists yet.
ConnectionLife::ConnectionLife(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                               BrowserController &browser, DisconnectChecks disconnectChecks)
    : tab_(tab), session_(session), window_(window), browser_(browser),
      disconnectChecks_(std::move(disconnectChecks))
{
    dirtyCheckTimer_.setInterval(dirtyCheckIntervalMs);
    QObject::connect(&dirtyCheckTimer_, &QTimer::timeout, this, [this] { checkForOutstandingTransaction(); });
    dirtyCheckTimer_.start();
}

ConnectionLife::~ConnectionLife()
{
    // The panel is destroyed with this object's members after this body, so it is unhooked first
    // and cannot call back into a half-destroyed delegate.
    if (connectionPanel_)
        connectionPanel_->setDelegate(nullptr);
}

// Connecting.

void ConnectionLife::startFromInfo(const QVariantMap &info, bool askOtherwise)
{
    // Info without readable parameters skips to the askOtherwise step.
    if (const ConnectionParametersPtr parameters = DocumentStartInfo::connectionParametersFrom(
            info.value(DocumentStartInfo::connectionParametersKey))) {
        // A restored tab connects only if it was connected when saved; fresh info always connects.
        const bool shouldConnect = info.contains(DocumentStartInfo::restorationKey)
                                       ? info.value(DocumentStartInfo::connectedKey).toBool()
                                       : true;
        // The parameters are stored even when no connect follows, so a later Connect… starts from
        // them.
        session_.setConnectionParameters(parameters);
        // Example: a restored tab saved unconnected stores its parameters and returns quietly; a
        // tab that should connect but has no password falls through and opens the chooser.
        if (!shouldConnect || DocumentStartInfo::findPassword(*parameters)) {
            if (shouldConnect)
                goStartupConnection();
            return;
        }
    }
    if (askOtherwise)
        MainThread::post([guard = QPointer<ConnectionLife>(this)] {
            if (guard && !guard->tab_.isClosed())
                guard->connect();
        });
}

// Mirrors startFromInfo's decision without side effects, but counts only a password stored in the
// parameters or a local file; an autoCommit of 2 would bring up the auto-commit question, so it
// fails the test.
bool ConnectionLife::connectsUnasked(const QVariantMap &info)
{
    const ConnectionParametersPtr parameters =
        DocumentStartInfo::connectionParametersFrom(info.value(DocumentStartInfo::connectionParametersKey));
    if (!parameters)
        return false;
    const bool shouldConnect = !info.contains(DocumentStartInfo::restorationKey) ||
                               info.value(DocumentStartInfo::connectedKey).toBool();
    const bool passwordAtHand =
        parameters->password().has_value() ||
        DatabaseTypeTraits().hasLocalDatabaseFileConnection(parameters->databaseType());
    return shouldConnect && passwordAtHand && parameters->autoCommit() != 2;
}

void ConnectionLife::prepareFromInfo(const QVariantMap &info)
{
    const ConnectionParametersPtr parameters =
        DocumentStartInfo::connectionParametersFrom(info.value(DocumentStartInfo::connectionParametersKey));
    // Unlike connectsUnasked, a missing password does not matter here: the driver is readied
    // whenever a connect is planned.
    const bool restoredUnconnected = info.contains(DocumentStartInfo::restorationKey) &&
                                     !info.value(DocumentStartInfo::connectedKey).toBool();
    if (parameters && !restoredUnconnected)
        session_.prepareDriverAside(parameters->databaseType());
}

void ConnectionLife::goStartupConnection()
{
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    if (!parameters)
        return;
    // A restored connection carries no password: the one kept for the run or the keyring's, as
    // File > Connect… finds it; without either the connection panel asks for it.
    if (!DocumentStartInfo::findPassword(*parameters)) {
        connect();
        return;
    }
    // The tab shows the connection's label before the attempt begins.
    tab_.setTabLabel(unsigned(parameters->label()));
    if (parameters->autoCommit() == 2) {
        askForAutoCommitThenConnect();
        return;
    }
    // Any non-zero value other than 2 becomes 1, so the request sees only 0 or 1.
    parameters->setAutoCommit(parameters->autoCommit() != 0 ? 1 : 0);
    startConnectionThread();
}

void ConnectionLife::askForAutoCommitThenConnect()
{
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    const DatabaseTypeTraits traits;
    // The key is itself the translation source; the translated text takes the connection name as
    // %1.
    const QString key = traits.hasDedicatedTransactionSupport(parameters->databaseType())
                            ? QStringLiteral("AUTO_COMMIT_TRANSACTIONAL_DATABASE")
                            : QStringLiteral("AUTO_COMMIT_NONE_TRANSACTIONAL_DATABASE");
    const QString informative =
        QCoreApplication::translate("connection", key.toUtf8().constData()).arg(parameters->connectionName());
    enum { DontUse, Use, Cancel };
    DocumentAlertSheet::begin(
        window_.sheetParent(), connectionText("Do you wish to use Auto-Commit?"), informative,
        {connectionText("Don't use Auto-Commit"), connectionText("Use Auto-Commit"),
         connectionText("Cancel")},
        Cancel,
        [guard = QPointer<ConnectionLife>(this)](int answer) {
            // Cancel, a destroyed object, or parameters cleared while the sheet was open all leave
            // things as they are.
            if (!guard || answer == Cancel || !guard->session_.connectionParameters())
                return;
            guard->session_.connectionParameters()->setAutoCommit(answer == Use ? 1 : 0);
            guard->startConnectionThread();
        },
        QMessageBox::Question);
}

void ConnectionLife::startConnectionThread()
{
    // If the session will not begin a connect, no request is made.
    if (!session_.beginConnecting())
        return;
    const ConnectionParameters &parameters = *session_.connectionParameters();
    const Preferences preferences;
    // Example: a server with the time-out preference on gets 20, while a local file always gets 0.
    const bool localFile = DatabaseTypeTraits().hasLocalDatabaseFileConnection(parameters.databaseType());
    // The time-out is for a server that does not answer; a file opens or fails with the driver's reason,
    // however long a busy machine takes.
    ConnectRequest request{parameters,
                           localFile,
                           !localFile && preferences.flag(PreferenceKey::timeOutWhileConnecting) ? 20 : 0,
                           DocumentSession::connectionFlags(
                               parameters.autoCommit(), preferences.flag(PreferenceKey::keepConnectionAlive),
                               preferences.flag(PreferenceKey::oracleIndexHints)),
                           BackgroundController::instance().started(),
                           [guard = QPointer<ConnectionLife>(this)](int returnCode) {
                               // Only failures come back here, as a return code.
                               if (guard)
                                   guard->connectionStartupFailureResponse(returnCode);
                           }};
    // The status is refreshed before the attempt so it reflects the connect in progress.
    window_.statusUpdated();
    session_.runConnectAttempt(std::move(request));
}

void ConnectionLife::connectionStartupFailureResponse(int returnCode)
{
    // Code 1 retries with the same parameters and looks the password up again; -1 opens the
    // chooser; any other code does nothing.
    if (returnCode == 1)
        goStartupConnection();
    else if (returnCode == -1)
        connect();
}

void ConnectionLife::connect()
{
    // Connecting ends any current connection, so the same checks as a disconnect must agree first.
    disconnectChecks_([guard = QPointer<ConnectionLife>(this)](bool shouldConnect) {
        if (guard)
            guard->documentShouldConnect(shouldConnect);
    });
}

void ConnectionLife::disconnect()
{
    disconnectChecks_([guard = QPointer<ConnectionLife>(this)](bool shouldDisconnect) {
        if (guard)
            guard->documentShouldDisconnect(shouldDisconnect);
    });
}

void ConnectionLife::documentShouldConnect(bool shouldConnect)
{
    if (!shouldConnect)
        return;
    // An existing connection ends before the chooser opens, not after a choice is made.
    if (session_.vornRoot->hasConnection())
        session_.endConnection();
    // A new panel replaces any earlier one, which its unique_ptr destroys.
    connectionPanel_ = std::make_unique<ConnectionPanel>();
    connectionPanel_->setDelegate(this);
    connectionPanel_->openPanelOnWindow(window_.sheetParent(), session_.connectionParameters());
}

void ConnectionLife::documentShouldDisconnect(bool shouldDisconnect)
{
    if (shouldDisconnect)
        session_.endConnection();
    // The status is refreshed even when the checks declined.
    window_.statusUpdated();
}

QString ConnectionLife::reconnectName() const
{
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    if (!parameters)
        return QString();
    // A local file needs no user, and a server connection may name no database: the name is made of
    // what the parameters hold, never of blanks.
    const QString place = parameters->database().isEmpty() ? parameters->server() : parameters->database();
    // Example: no database, server "srv", user "app" gives "srv as app"; database "sales" with no
    // user gives "sales".
    if (place.isEmpty())
        return QString();
    const QString user = parameters->userName();
    return user.isEmpty() ? place : connectionText("%1 as %2").arg(place, user);
}

void ConnectionLife::reconnect()
{
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    // With no parameters there is no earlier connection to offer, so the chooser opens directly.
    if (!parameters) {
        connect();
        return;
    }
    enum { Reconnect, OtherConnection, Cancel };
    DocumentAlertSheet::begin(
        window_.sheetParent(), connectionText("Do you wish to reconnect to %1?").arg(reconnectName()),
        connectionText(
            "Press Reconnect to make the previous connection to %1. Press Other Connection to select a "
            "different connection.")
            .arg(parameters->database()),
        {connectionText("Reconnect"), connectionText("Other Connection"), connectionText("Cancel")}, Cancel,
        [guard = QPointer<ConnectionLife>(this)](int answer) {
            if (!guard)
                return;
            if (answer == Reconnect)
                guard->goStartupConnection();
            else if (answer == OtherConnection)
                MainThread::post([guard] {
                    if (guard)
                        guard->connect();
                });
        },
        QMessageBox::Question);
}

void ConnectionLife::showConnectionDetails()
{
    const VornRootClientPtr &root = session_.vornRoot;
    // With no connection there are no details to show; a shared sheet that is not a
    // ConnectionDetails shows nothing either.
    if (!root->hasConnection())
        return;
    if (auto *details =
            qobject_cast<ConnectionDetails *>(window_.sharedSheet(DocumentWindow::Sheet::ConnectionDetails)))
        details->showInfo(root->connectionInfo(), window_.sheetParent());
}

void ConnectionLife::cancelConnectingWait(bool wait, std::function<void()> done)
{
    // Cancellation is always requested; without wait the call returns at once and done never runs.
    session_.vornRoot->cancelConnecting();
    if (!wait)
        return;
    // The worker still hands its last status to the main thread, so the wait must not block it.
    auto *poll = new QTimer(this);
    poll->setInterval(cancelConnectingPollMs);
    // Polls every 50 ms; once the session stops connecting, the timer schedules its own deletion
    // and done runs once. The timer is parented to this object, so it also dies with it.
    QObject::connect(poll, &QTimer::timeout, this, [this, poll, done] {
        if (session_.connecting())
            return;
        poll->deleteLater();
        if (done)
            done();
    });
    poll->start();
}

// Open-transaction reminder.

void ConnectionLife::checkForOutstandingTransaction()
{
    VornRootClient &root = *session_.vornRoot;
    // With no connection there is nothing to remind about.
    if (!root.hasConnection())
        return;
    // A transaction that holds only locks (a row read FOR UPDATE) keeps other sessions waiting all the
    // same; the reminder names what is open, as the status bar does.
    const bool changes = root.dirty();
    if (!changes && !root.transactionOpen())
        return;
    // Below 300 seconds no reminder appears, so the first warning comes at the first 30-second
    // tick after that mark.
    if (root.dirtySeconds() < dirtyWarningSeconds)
        return;
    const QString title =
        changes ? documentText("This connection has had uncommitted changes for more than 5 minutes.")
                : documentText("This connection has had a transaction open for more than 5 minutes.");
    const QString message =
        changes
            ? documentText("To prevent database locks it is advised to Commit or Rollback these changes.\n"
                           "Other users or automated process might need to process the same records, "
                           "they will need to wait until the changes of this connection done.")
            : documentText("It holds no changes, but what it holds (locked rows, table locks, its "
                           "settings) stays until Commit or Rollback.\nOther users or automated "
                           "processes that need the same records wait until then.");
    session_.statusManager->runWarningWithTitle(
        title, message, documentText("Commit"), documentText("Cancel"), documentText("Rollback"),
        [guard = QPointer<ConnectionLife>(this)](int returnCode) {
            if (guard)
                guard->checkForOutstandingTransactionResponse(returnCode);
        });
    // The count is reset as soon as the warning shows, so the next reminder needs another 300
    // seconds rather than the next tick.
    root.resetDirtySeconds();
}

void ConnectionLife::checkForOutstandingTransactionResponse(int returnCode)
{
    // 1 commits and -1 rolls back; any other answer, such as Cancel, only resets the count.
    if (returnCode == 1 || returnCode == -1)
        endTransaction(returnCode == 1);
    // The reset is repeated so the next interval counts from the user's answer.
    session_.vornRoot->resetDirtySeconds();
}

// The browser commits or rolls back: it redraws what the transaction's end changed.
void ConnectionLife::endTransaction(bool commit)
{
    if (commit)
        browser_.commit();
    else
        browser_.rollback();
}

void ConnectionLife::closeDocument()
{
    // The timer stops first, so no reminder can appear while the document closes.
    dirtyCheckTimer_.stop();
    // The session decides whether the root ends here or is left to a running connect.
    const bool endRootHere = session_.closeDocument();
    // A running connect is asked to stop; it ends the root itself when it has finished.
    cancelConnectingWait(false);
    if (endRootHere)
        session_.endRoot();
}

void ConnectionLife::connectionPanelWantsToConnect(ConnectionPanel *,
                                                   const ConnectionParametersPtr &parameters)
{
    // The chosen parameters become the session's; if goStartupConnection finds no password for
    // them, it opens the chooser again.
    session_.setConnectionParameters(parameters);
    goStartupConnection();
}
