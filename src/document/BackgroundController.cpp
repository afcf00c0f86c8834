/*
 * Runs a single process-wide background check over the open documents. It watches connections,
 * recycle bins and connection metadata on a worker thread, and hands every main-thread notice
 * through MainThread. A full pass runs on a timer every checkIntervalSeconds, and a document
 * marked dirty starts a dirty-only pass. isChecking_ keeps passes from overlapping: a request that
 * comes during a pass is retried after retrySeconds. The next full pass is scheduled only when the
 * previous one ends. The alive_ flag and the cancelable timers let the checker's destruction stop
 * callbacks that capture this.
 */
#include "document/BackgroundController.h"

#include "bridge/ThreadController.h"
#include "client/BackgroundRunner.h"
#include "client/VornBrowserClient.h"
#include "document/VornDocument.h"
#include "platform/MainThread.h"
#include "tabs/TabbedDocumentController.h"

#include <QCoreApplication>

// Set during a pass when some target had no unreserved document to check through; the task returns
// it to passEnded.
struct BackgroundController::PassResult {
    std::atomic<bool> busyTargetSkipped{false};
};

namespace
{

QString activityText(const char *text)
{
    return QCoreApplication::translate("activity", text);
}

// Collects the background support of each VornDocument the shared tabbed controller holds; with no
// controller the list is empty.
QList<BackgroundControllerSupportPtr> openDocuments()
{
    QList<BackgroundControllerSupportPtr> documents;
    if (TabbedDocumentController *controller = TabbedDocumentController::sharedDocumentController()) {
        for (TabbedDocument *document : controller->documents()) {
            if (auto *vorn = qobject_cast<VornDocument *>(document))
                documents << vorn->backgroundSupport();
        }
    }
    return documents;
}

// Tells the documents on the main thread; with wait the worker goes on once they have heard it.
void tellDocuments(const QList<BackgroundControllerSupportPtr> &documents,
                   void (BackgroundControllerSupport::*notice)(), bool wait)
{
    for (const BackgroundControllerSupportPtr &document : documents) {
        // The pointer and member are captured by value, so a call that runs later on the main
        // thread does not refer to the loop variable.
        auto tell = [document, notice] { (document.get()->*notice)(); };
        if (wait)
            MainThread::postAndWait(tell);
        else
            MainThread::post(tell);
    }
}

// One connection target of a pass: its documents in list order and their selected schemas.
struct Target {
    // The first document met with this description; later documents of the same target are
    // gathered by comparison with its root.
    BackgroundControllerSupportPtr representative;
    QString description;
    // Empty unless a dirty document of this target checked its recycle bin in this pass; the last
    // such answer is kept.
    std::optional<bool> recyclebinFull;
};

} // namespace

BackgroundController &BackgroundController::instance()
{
    // Built on first use with openDocuments as its source and the default timers and thread
    // controller.
    static BackgroundController checker(&openDocuments);
    return checker;
}

// A null timers or threads argument falls back to BackgroundCheckTimers or a fresh
// ThreadController.
BackgroundController::BackgroundController(Documents documents, std::unique_ptr<BackgroundCheckTimers> timers,
                                           std::shared_ptr<ThreadController> threads)
    : documents_(std::move(documents)),
      timers_(timers ? std::move(timers) : std::make_unique<BackgroundCheckTimers>()),
      threads_(threads ? std::move(threads) : std::make_shared<ThreadController>()),
      alive_(std::make_shared<bool>(true))
{
}

// The flag is cleared before the timers are canceled, so a pass still running can read that the
// checker is gone.
BackgroundController::~BackgroundController()
{
    *alive_ = false;
    if (checkTimer_)
        checkTimer_();
    if (dirtyRetry_)
        dirtyRetry_();
}

void BackgroundController::startup()
{
    // A second call does nothing; the first check comes one interval after startup, not at once.
    if (started_)
        return;
    started_ = true;
    scheduleNext(checkIntervalSeconds, [this] { backgroundUpdateCheck(); });
}

void BackgroundController::scheduleNext(double seconds, std::function<void()> fire)
{
    // Stops the earlier timer before replacing it, so at most one check is pending.
    if (checkTimer_)
        checkTimer_();
    checkTimer_ = timers_->after(seconds, std::move(fire));
}

void BackgroundController::backgroundUpdateCheck()
{
    // Dropping the pending check matters when a new document starts this early: the next full
    // check is scheduled only once this pass ends.
    if (checkTimer_) {
        checkTimer_();
        checkTimer_ = nullptr;
    }
    if (isChecking_) {
        scheduleNext(retrySeconds, [this] { backgroundUpdateCheck(); });
        return;
    }
    startPass(false);
}

void BackgroundController::notifyOfNewDocument()
{
    // The running pass took its document list when it started, so a new document that arrives
    // during a pass waits for the next scheduled check.
    if (started_ && !isChecking_)
        backgroundUpdateCheck();
}

void BackgroundController::notifyOfDirtyDocument()
{
    if (!started_)
        return;
    if (isChecking_) {
        retryDirty();
        return;
    }
    startPass(true);
}

void BackgroundController::retryDirty()
{
    // Dirty notices during a pass collapse into a single pending retry.
    if (dirtyRetryPending_)
        return;
    dirtyRetryPending_ = true;
    dirtyRetry_ = timers_->after(retrySeconds, [this] {
        // The flag is cleared before notifying again, so a retry that still finds a pass running
        // can schedule another one.
        dirtyRetryPending_ = false;
        notifyOfDirtyDocument();
    });
}

void BackgroundController::startPass(bool dirtyOnly)
{
    isChecking_ = true;
    // The worker uses this snapshot of the documents, taken on the calling thread.
    const QList<BackgroundControllerSupportPtr> documents = documents_();
    BackgroundRunner::run(
        {threads_, [alive = alive_] { return *alive; }, {}}, {},
        BackgroundTask(dirtyOnly ? dirtyPassThreadName : fullPassThreadName).asDaemon(),
        [documents, dirtyOnly] {
            PassResult result;
            if (dirtyOnly)
                validateMetaData(documents, true, result);
            else
                fullPass(documents, result);
            return result.busyTargetSkipped.load();
        },
        [this, dirtyOnly](bool busyTargetSkipped) { passEnded(dirtyOnly, busyTargetSkipped); },
        // A pass the bridge broke off still ends, so that the next one can start.
        [](const QString &) { return false; });
}

void BackgroundController::passEnded(bool dirtyOnly, bool busyTargetSkipped)
{
    isChecking_ = false;
    // Only full passes count and reschedule; a dirty-only pass leaves the periodic timer where it
    // was.
    if (!dirtyOnly) {
        ++checkCounter_;
        scheduleNext(checkIntervalSeconds, [this] { backgroundUpdateCheck(); });
    }
    // A target whose documents were all busy is looked at again soon.
    if (busyTargetSkipped)
        retryDirty();
}

// Worker thread.
void BackgroundController::fullPass(const QList<BackgroundControllerSupportPtr> &documents,
                                    PassResult &result)
{
    // Lost connections: the document's own reservation logic notices and reports them.
    for (const BackgroundControllerSupportPtr &document : documents) {
        // The worker waits for each document's own check on the main thread, so the loops below
        // see the connection state it leaves.
        if (document->backgroundConnected() && !document->backgroundRoot()->hasConnection())
            MainThread::postAndWait([document] { document->backgroundConnectionCheck(); });
    }
    for (const BackgroundControllerSupportPtr &document : documents) {
        const VornRootClientPtr root = document->backgroundRoot();
        // The answer is handed to the document from the worker thread, not posted.
        if (root->hasConnection() && root->supportsRecycleBin() && !root->reserved())
            document->backgroundControllerCheckedRecyclebin(
                root->backgroundCheckRecycleBin(activityText("Checking recycle bin")));
    }
    validateMetaData(documents, false, result);
}

// Worker thread.
void BackgroundController::validateMetaData(const QList<BackgroundControllerSupportPtr> &documents,
                                            bool dirtyOnly, PassResult &result)
{
    QList<Target> targets;
    QList<BackgroundControllerSupportPtr> dirtyDocuments;
    for (const BackgroundControllerSupportPtr &document : documents) {
        // Read for every document, even those skipped below; dirty documents of a skipped busy
        // target get the flag restored later.
        const bool dirty = document->backgroundControllerNeedsDDLDirtyFlag();
        const VornRootClientPtr root = document->backgroundRoot();
        if (!root->hasConnection() || (dirtyOnly && !dirty))
            continue;
        const QString description = root->connectionMetaDataDescription();
        if (description.isNull())
            continue;
        if (dirty)
            dirtyDocuments << document;
        // Documents with equal descriptions share a target. For example, A and C with description
        // X and B with Y give targets X (through A) and Y (through B).
        auto known = std::find_if(targets.begin(), targets.end(),
                                  [&](const Target &target) { return target.description == description; });
        if (known == targets.end()) {
            targets.append({document, description, std::nullopt});
            known = targets.end() - 1;
        }
        // Each dirty document's recycle-bin answer is also stored on its target, to be reported
        // again after a renewal.
        if (dirty && root->supportsRecycleBin() && !root->reserved()) {
            const bool full = root->backgroundCheckRecycleBin(activityText("Checking recycle bin"));
            document->backgroundControllerCheckedRecyclebin(full);
            known->recyclebinFull = full;
        }
    }
    for (const Target &target : std::as_const(targets)) {
        const VornRootClientPtr representative = target.representative->backgroundRoot();
        QList<BackgroundControllerSupportPtr> gathered;
        QStringList schemas;
        for (const BackgroundControllerSupportPtr &document : documents) {
            const VornRootClientPtr root = document->backgroundRoot();
            // In a dirty-only pass this also gathers connected documents that are not dirty,
            // because gathering goes by sameConnectionTarget, not by the first loop.
            if (!root->hasConnection() || !root->sameConnectionTarget(*representative))
                continue;
            gathered << document;
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            // A document without a browser adds a null schema; each schema is listed once, in the
            // order first seen.
            const QString schema = browser ? browser->selectedSchema() : QString();
            if (!schemas.contains(schema))
                schemas << schema;
        }
        // The check goes through the last document whose root no action holds.
        auto free =
            std::find_if(gathered.crbegin(), gathered.crend(), [](const BackgroundControllerSupportPtr &d) {
                return !d->backgroundRoot()->reserved();
            });
        // With every gathered root reserved, the dirty documents are marked dirty again and
        // passEnded schedules a dirty retry.
        if (free == gathered.crend()) {
            for (const BackgroundControllerSupportPtr &document : std::as_const(dirtyDocuments)) {
                if (gathered.contains(document))
                    document->backgroundControllerRestoreDDLDirtyFlag();
            }
            result.busyTargetSkipped = true;
            continue;
        }
        // The start and end notices are posted without waiting, so the worker does not stall on
        // the main thread around the check.
        tellDocuments(gathered, &BackgroundControllerSupport::metaDataExternalUpdateStart, false);
        const bool renewed = (*free)->backgroundRoot()->backgroundCheckValidAndUpdateMetaData(
            activityText("Validating connection info"), schemas, dirtyOnly);
        tellDocuments(gathered, &BackgroundControllerSupport::metaDataExternalUpdateEnd, false);
        if (!renewed)
            continue;
        for (const BackgroundControllerSupportPtr &document : std::as_const(gathered)) {
            // Each document hears of the renewal before any recycle-bin answer is repeated to it.
            MainThread::postAndWait([document] { document->metaDataWasExternallyUpdated(); });
            if (target.recyclebinFull)
                document->backgroundControllerCheckedRecyclebin(*target.recyclebinFull);
        }
    }
}
