/*
 * Runs the close checks as a chain of steps, each of which either calls the next or ends the run
 * through runCancelled (NO) or closingConnectionCompleted (YES); the order is uncompiled stored
 * code, focus, running statement, then uncommitted changes. Questions are sheets whose answer
 * callbacks carry the chain on, so runOnWindow returns before anything is decided. The commit or
 * rollback runs on a worker through runReserved, and its Ending comes back to the main thread to
 * pick the next step. context_ is the one guard for sheet answers, posted work and busy-check
 * timers: once it is destroyed with the controller, none of them reach it.
 */
#include "connection/ClosingConnectionController.h"

#include "bridge/ThreadController.h"
#include "connection/ClosingConnectionControllerDelegate.h"
#include "kit/DocumentAlertSheet.h"
#include "platform/MainThread.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

namespace
{

Q_LOGGING_CATEGORY(closingLog, "vorn.closing")

QString alertText(const char *text)
{
    return QCoreApplication::translate("alerts", text);
}

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

} // namespace

ClosingConnectionController::ClosingConnectionController(VornRootClientPtr vornRoot)
    : ConnectedController(std::move(vornRoot)), context_(std::make_unique<QObject>())
{
}

ClosingConnectionController::~ClosingConnectionController()
{
    // sheet_ is a QPointer, so a sheet already gone is skipped; a sheet still open no longer
    // reaches this controller, because its answer callback checks the guard on context_, which is
    // destroyed with it.
    if (sheet_)
        sheet_->deleteLater();
}

void ClosingConnectionController::setClosingDelegate(ClosingConnectionControllerDelegate *delegate)
{
    closingDelegate_ = delegate;
}

QMessageBox *ClosingConnectionController::currentSheet() const
{
    return sheet_;
}

void ClosingConnectionController::runOnWindow(QWidget *window)
{
    // With asserts disabled nothing stops a run without a delegate, and the first check would
    // dereference the null closingDelegate_.
    Q_ASSERT_X(closingDelegate_ && shouldClose_, "ClosingConnectionController::runOnWindow",
               "shouldCloseDelegate and shouldCloseSelector should by set");
    Q_ASSERT_X(window, "ClosingConnectionController::runOnWindow", "window should by set");
    window_ = window;
    // Reset for each run, so a rollback from an earlier run does not make this run's cancel ask
    // the delegate to reload.
    didRollback_ = false;
    running_ = true;
    runUncompiledProcedureCheck();
}

// Edited stored code keeps the focus until it is compiled or reverted; closing asks to drop the edits
// rather than sending the user off to revert them first.
void ClosingConnectionController::runUncompiledProcedureCheck()
{
    const QString name = closingDelegate_->uncompiledProcedureName();
    // An empty name means no edited, uncompiled code, so the chain moves straight to the focus
    // check without a sheet.
    if (name.isEmpty()) {
        runFocusCheck();
        return;
    }
    // The enum values are the button indexes, Cancel = 0 and Discard = 1; passing Cancel as the
    // cancel index makes a dismissed sheet count as Cancel.
    enum { Cancel, Discard };
    runSheet(alertText("The changes to “%1” have not been compiled. Do you want to discard them?").arg(name),
             alertText("If you discard them, the stored code stays as the database holds it. To keep "
                       "them, cancel and compile it."),
             {alertText("Cancel"), alertText("Discard")}, Cancel, [this](int answer) {
                 // Any answer but Discard, a dismissal included, ends the run with NO and leaves
                 // the edits in place.
                 if (answer != Discard) {
                     runCancelled();
                     return;
                 }
                 closingDelegate_->discardUncompiledProcedure();
                 runFocusCheck();
             });
}

void ClosingConnectionController::runFocusCheck()
{
    // A refused focus change ends the run with NO and shows no sheet.
    if (!closingDelegate_->canChangeFocus()) {
        runCancelled();
        return;
    }
    runRunningQueryCheck();
}

void ClosingConnectionController::runRunningQueryCheck()
{
    if (!closingDelegate_->hasRunningQuery()) {
        runDirtyConnectionCheck();
        return;
    }
    // Wait = 0 is also the cancel index; choosing it does not wait here but ends the run with NO
    // while the statement keeps running.
    enum { Wait, Stop };
    runSheet(alertText("The document is currently executing an SQL command, do you want to stop the "
                       "execution or wait?"),
             alertText("When you stop the execution, then the current command will be stopped, and no "
                       "changes will be made to the database."),
             {alertText("Wait"), alertText("Stop")}, Wait, [this](int answer) {
                 if (answer != Stop) {
                     runCancelled();
                     return;
                 }
                 closingDelegate_->cancelRunningQuery();
                 // Asking the statement to stop does not free the root; the chain goes on only
                 // once doBusyCheck sees the threads end, and a timeout ends the run with NO.
                 doBusyCheck([this](bool idle) {
                     if (idle)
                         runDirtyConnectionCheck();
                     else
                         runCancelled();
                 });
             });
}

void ClosingConnectionController::runDirtyConnectionCheck()
{
    if (!closingDelegate_->hasDirtyConnection()) {
        closingConnectionCompleted();
        return;
    }
    // The backend found the connection gone (its keep-alive) before the document did: the changes went
    // with it, so there is nothing to ask. The user hears of the loss once and the checks go on.
    const VornRootClientPtr &root = vornRoot();
    // A connection that exists but is no longer connected: the sheet has only OK, its answer is
    // ignored, and the run completes with YES.
    if (root->hasConnection() && !root->isConnected()) {
        closingDelegate_->closingFoundConnectionLost();
        runSheet(connectionText("Vorn lost the connection with the database."),
                 connectionText("The changes that were not committed are lost."), {alertText("OK")}, 0,
                 [this](int) { closingConnectionCompleted(); });
        return;
    }
    // Button indexes Commit = 0, Rollback = 1, Cancel = 2; a dismissed sheet reports Cancel.
    enum { Commit, Rollback, Cancel };
    runSheet(
        alertText("The connection contains uncommitted changes, do you want to commit or roll them back?"),
        alertText("If you don't commit your changes, they will be lost."),
        {alertText("Commit"), alertText("Rollback"), alertText("Cancel")}, Cancel, [this](int answer) {
            // Commit starts a commit; Rollback passes false and starts a rollback.
            if (answer == Cancel)
                runCancelled();
            else
                startCommitOrRollback(answer == Commit);
        });
}

void ClosingConnectionController::startCommitOrRollback(bool commit)
{
    const QString activity =
        QCoreApplication::translate("activity", commit ? "Committing changes" : "Rollback changes");
    RootLease lease = leaseRoot(activity);
    // An empty lease means no delegate or a refused reservation; nothing is committed or rolled
    // back and the run ends with NO.
    if (!lease) {
        qCWarning(closingLog) << "Failed to reserve vornRoot";
        runCancelled();
        return;
    }
    // The lease is held until the work ends; the worker lambda captures the root and status
    // manager by value and never this, so only the done callback touches the controller.
    runReserved(
        std::move(lease), {QStringLiteral("Committing or Rollback")},
        [commit, root = vornRoot(), status = statusManager()] {
            return rollbackOrCommit(commit, *root, *status);
        },
        [this, commit](const Ending &ending) {
            // Recorded so that a step after this one that cancels, such as an override of
            // closingConnectionCompleted, lets the delegate reload the rolled-back data.
            if (ending.goOn && !commit)
                didRollback_ = true;
            // lostCommit is set only when a commit found the connection gone; the user is told,
            // then the run completes with YES.
            if (!ending.lostCommit.isEmpty()) {
                runSheet(connectionText("Couldn't commit the changes to the database"), ending.lostCommit,
                         {alertText("OK")}, 0, [this](int) { closingConnectionCompleted(); });
                return;
            }
            if (ending.goOn)
                closingConnectionCompleted();
            else
                runCancelled();
        },
        // A step the bridge broke off closes nothing.
        [](const QString &) { return Ending{}; });
}

// Worker thread: commits or rolls back, reporting through the status manager.
ClosingConnectionController::Ending
ClosingConnectionController::rollbackOrCommit(bool commit, VornRootClient &root, StatusManager &status)
{
    status.setActiveConnectionStatus(commit ? connectionText("Committing changes to the database")
                                            : connectionText("Rollback changes from the database"));
    // Taken before the call, so a failed commit can tell a connection that dropped during it from
    // one already gone.
    const bool wasConnected = root.hasConnection() && root.isConnected();
    const BackendOutcome outcome = commit ? root.commit() : root.rollback();
    const QString error = outcome.errorMessage;
    if (outcome.successful) {
        status.setConnectionStatus(commit
                                       ? connectionText("Successfully committed changes to the database")
                                       : connectionText("Successfully rolled back changes to the database"));
        return {true, {}};
    }
    const QString statusText =
        commit ? connectionText("Error committing changes") : connectionText("Error rolling back changes");
    // A connection that is gone took its transaction with it: what a rollback was to discard is
    // discarded, and the close goes on. A commit's changes are lost with it; nothing is left to keep,
    // so the close goes on as well, once the user has been told.
    const bool lost = !root.hasConnection() || !root.isConnected();
    // Rollback with the connection gone gives {true, ""}; commit that was connected and is now
    // gone gives {true, error}; commit already gone beforehand, or any failure that leaves the
    // connection up, falls through to the alert and {false}.
    if (lost && (!commit || wasConnected)) {
        status.setConnectionStatus(statusText, error);
        return {true, commit ? error : QString()};
    }
    const QString failure = commit ? connectionText("Couldn't commit the changes to the database")
                                   : connectionText("Couldn't roll back the changes in the database");
    // The alert text is two lines, the failure sentence and then the backend's error message.
    status.runErrorWithTitle(connectionText("Database error"), QStringLiteral("%1\n%2").arg(failure, error));
    status.setConnectionStatus(statusText, error);
    return {false, {}};
}

void ClosingConnectionController::doBusyCheck(std::function<void(bool)> done)
{
    const VornRootClientPtr &root = vornRoot();
    // No connection, or a root nobody holds: done(true) runs at once, before doBusyCheck returns.
    if (!root->hasConnection() || !root->reserved()) {
        done(true);
        return;
    }
    // No threads are registered, so the root is checked now without a timer.
    if (!threadController() || threadController()->numberOfRegisteredThreads(false) == 0) {
        finishBusyCheck(done);
        return;
    }
    // The threads hand their last results to the main thread, so the wait must leave it free.
    auto *timer = new QTimer(context_.get());
    timer->setInterval(busyCheckIntervalMs);
    // The lambda is not mutable, so its captures are const; the shared counter is what lets each
    // tick advance it.
    auto waits = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, timer, waits, done] {
        // With busyCheckWaits = 7 and 200 ms ticks, the seventh tick, about 1400 ms after start,
        // gives up without checking the threads; threads that end are seen on ticks one to six.
        if (++*waits >= busyCheckWaits) {
            // The timer is the sender of the signal being handled, so it is deleted later rather
            // than destroyed inside its own emission.
            timer->deleteLater();
            qCWarning(closingLog) << "Waited 1 second for all, canceling close";
            done(false);
            return;
        }
        if (threadController()->numberOfRegisteredThreads(false) == 0) {
            timer->deleteLater();
            finishBusyCheck(done);
        }
    });
    timer->start();
}

void ClosingConnectionController::finishBusyCheck(const std::function<void(bool)> &done)
{
    const VornRootClientPtr &root = vornRoot();
    // The threads are gone but the root is still reserved, so something else holds it and the
    // close is refused.
    if (root->hasConnection() && root->reserved()) {
        qCWarning(closingLog) << "self.vornRoot.reserved after closed threads";
        done(false);
        return;
    }
    done(true);
}

void ClosingConnectionController::runCompleted(bool shouldClose)
{
    running_ = false;
    // The callback may be empty; running_ is cleared either way.
    if (shouldClose_)
        shouldClose_(closingDelegate_, shouldClose, contextInfo_);
}

void ClosingConnectionController::runCancelled()
{
    // Only a rollback that succeeded earlier in this run sets didRollback_; the delegate hears of
    // it before the NO.
    if (didRollback_)
        closingDelegate_->cancelledClosingConnectionDidRollback();
    runCompleted(false);
}

void ClosingConnectionController::closingConnectionCompleted()
{
    runCompleted(true);
}

void ClosingConnectionController::runSheet(const QString &message, const QString &informative,
                                           const QStringList &buttons, int cancelIndex,
                                           std::function<void(int)> answered)
{
    // Each sheet replaces sheet_; the guard drops an answer that arrives after context_ is
    // destroyed.
    sheet_ = DocumentAlertSheet::begin(window_, message, informative, buttons, cancelIndex,
                                       [guard = QPointer<QObject>(context_.get()), answered](int index) {
                                           if (guard)
                                               answered(index);
                                       });
}

void ClosingConnectionController::postToMainThread(std::function<void()> work)
{
    // Same guard as the sheets: work posted before the controller was destroyed does not run.
    MainThread::post([guard = QPointer<QObject>(context_.get()), work = std::move(work)] {
        if (guard)
            work();
    });
}
