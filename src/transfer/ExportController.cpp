/*
 * Drives one export from set-up to destination. The controller keeps the chosen source, format and
 * options on the main thread, and a shared Run that the export worker, the finishing task and
 * posted main-thread callbacks each hold through their own shared_ptr copies. beginExport moves
 * the run from idle to preparing and hands a worker the cursor, the exporter and the temporary
 * file; progress and the outcome come back through MainThread posts, and the outcome is applied
 * only after the root is released. finishExport then copies the file to its destination or reads
 * it for the clipboard, while cancelExport or fail can end the run at any step, since advance
 * never leaves the cancelled or error states.
 */
#include "transfer/ExportController.h"

#include "client/BackgroundRunner.h"
#include "client/JavaCall.h"
#include "client/VornBrowserClient.h"
#include "client/VornExportCursorClient.h"
#include "client/VornResultset.h"
#include "platform/MainThread.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "status/StatusManager.h"
#include "transfer/CSVExporter.h"
#include "transfer/ExportControllerDelegate.h"
#include "transfer/ExportDestination.h"
#include "transfer/ExportEncoding.h"
#include "transfer/SqlExporter.h"
#include "transfer/TransferLog.h"
#include "transfer/XLSXExporter.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Translates in the "export" context, the same context ExportDestination.cpp uses for its
// messages.
QString tr(const char *text)
{
    return QCoreApplication::translate("export", text);
}

const QString Csv = QStringLiteral("csv");
const QString Sql = QStringLiteral("sql");
const QString Xlsx = QStringLiteral("xlsx");

// Seconds between the Unix epoch and 2001-01-01 UTC, the reference date of temporary names.
constexpr double ReferenceDateOffset = 978307200.0;

// The run's file in the temporary folder, which other users share: made here, under a name no file has
// yet, and readable by the user alone, since it holds the exported rows until they reach their
// destination. Where it cannot be made, the exporter's own attempt says why.
QString newTemporaryFile()
{
    // Seconds since the reference date, to the millisecond; each attempt adds one microsecond in
    // the sixth decimal, so seconds 1.5 on attempt 3 give vorn-export-1.500003.dat, and at most
    // 1000 names are tried.
    const double seconds = QDateTime::currentMSecsSinceEpoch() / 1000.0 - ReferenceDateOffset;
    for (int taken = 0; taken < 1000; ++taken) {
        const QString path = QDir::temp().filePath(
            QStringLiteral("vorn-export-%1.dat").arg(seconds + taken * 1e-6, 0, 'f', 6));
        // O_CREAT with O_EXCL fails with EEXIST when the name already exists, even as a link, so
        // no existing file is ever opened; mode 0600 gives the user alone access, and the
        // descriptor is closed at once because only the name is kept.
        const int made =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made >= 0)
            ::close(made);
        // Any error other than EEXIST ends the search and still returns the name, so that the
        // exporter's own open reports the real reason.
        if (made >= 0 || errno != EEXIST)
            return path;
    }
    return QString(); // never another's file: the exporter finds no name and says so
}
} // namespace

// The state of one run, shared by the controller and the threads of the run. The owner is read and
// cleared on the main thread only; a run whose controller went on (reset, destroyed) reports to nobody.
struct ExportController::Run {
    // However the run ended, and also when nobody finished or cancelled it (its controller was reset or
    // went with its document), its rows leave the temporary folder with it.
    ~Run()
    {
        if (!temporaryFile_.isEmpty())
            QFile::remove(temporaryFile_);
    }

    // Holds one of the ExportState values; atomic because the worker, the finishing task and
    // main-thread posts all read and change it. Outside advance it is written directly only by
    // beginExport, finishExport's compare-exchange and cancelExport.
    std::atomic<qint64> state{ExportStateIdle};
    // The count shown to the user: raised by progress reports, then set to the exporter's total
    // when the run succeeds.
    std::atomic<qint64> exportedCount{0};
    // Read only inside main-thread posts, so clearing it on the main thread is enough to silence a
    // run that is still working.
    ExportController *owner = nullptr;

    QString errorMessage() const
    {
        std::lock_guard lock(mutex);
        return errorMessage_;
    }
    QString temporaryFile() const
    {
        std::lock_guard lock(mutex);
        return temporaryFile_;
    }
    void setTemporaryFile(const QString &path)
    {
        std::lock_guard lock(mutex);
        temporaryFile_ = path;
    }
    // Moves to the state unless the run was cancelled or failed first: a cancel stays a cancel.
    bool advance(qint64 to)
    {
        // compare_exchange_weak reloads current when it fails, so a cancel that lands between the
        // load and the exchange ends the loop. From Exporting, advance(Exported) succeeds; once
        // cancelExport has stored Cancelled, the same call returns false and the state stays
        // Cancelled.
        qint64 current = state.load();
        while (current != ExportStateCancelled && current != ExportStateError) {
            if (state.compare_exchange_weak(current, to))
                return true;
        }
        return false;
    }
    // A failed run leaves nothing behind: its temporary file goes with it.
    bool fail(const QString &message)
    {
        // The message and the file name are taken under the mutex and the file is removed outside
        // it; the message is kept even when advance refuses because the run was already cancelled.
        QString temporary;
        {
            std::lock_guard lock(mutex);
            errorMessage_ = message;
            temporary = temporaryFile_;
        }
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        return advance(ExportStateError);
    }
    bool cancelled() const { return state.load() == ExportStateCancelled; }

    // The worker's outcome waits for the main thread, which settles it once the job has let go of the
    // root: told earlier, a user (or the status page) could start the next run on a root still taken.
    void keepOutcome(const QString &failure)
    {
        // Called by the worker with a failure, or by the runner's error callback; a run that
        // succeeds never calls it, so outcome_ stays null.
        std::lock_guard lock(mutex);
        outcome_ = failure;
    }
    void settleOutcome()
    {
        QString failure;
        {
            std::lock_guard lock(mutex);
            // std::exchange empties outcome_, so a second settle finds null and only tries
            // Exported, which advance refuses once the run has failed. A null string, not an empty
            // one, marks success: an empty but non-null message still fails the run.
            failure = std::exchange(outcome_, QString());
        }
        if (failure.isNull())
            advance(ExportStateExported);
        else
            fail(failure);
    }

    // Tells the owner on the main thread, without waiting.
    static void postUpdate(const std::shared_ptr<Run> &run)
    {
        // The lambda holds its own copy of the shared_ptr, so the Run lives until the post runs;
        // owner is checked there, on the main thread, after any reset has cleared it.
        MainThread::post([run] {
            if (run->owner)
                run->owner->sendStatusUpdate();
        });
    }

private:
    // Guards the three strings, which the worker and the main thread both read and write; the
    // atomics need no lock.
    mutable std::mutex mutex;
    QString errorMessage_;
    QString temporaryFile_;
    QString outcome_;
};

ExportController::ExportController(VornRootClientPtr vornRoot) : ConnectedController(std::move(vornRoot))
{
    // Every controller has a Run from the start, so state() and the other getters never reach a
    // null run_.
    run_ = std::make_shared<Run>();
    run_->owner = this;
}

ExportController::~ExportController()
{
    // Threads may still hold the Run; clearing owner keeps their posts from calling into a
    // destroyed controller.
    run_->owner = nullptr;
}

void ExportController::reset()
{
    // The old run is detached, not stopped: its worker may still finish, but its posts find no
    // owner, and its destructor removes its temporary file once the last copy goes.
    run_->owner = nullptr;
    run_ = std::make_shared<Run>();
    run_->owner = this;
    selectedFormat_.clear();
    selectedFileURL_.clear();
    selectedBrowserElement_.reset();
    selectCurrentResultset_ = false;
    options_.reset();

    // Only keys that are present override the freshly reset options, so a missing default keeps
    // the ExportOptions value.
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.contains(PreferenceKey::exportFormat))
        selectedFormat_ = defaults.stringForKey(PreferenceKey::exportFormat);
    if (defaults.contains(PreferenceKey::exportEncoding))
        options_.stringEncoding = quint64(defaults.integerForKey(PreferenceKey::exportEncoding));
    if (defaults.contains(PreferenceKey::exportSource))
        options_.recordSourceCount = defaults.integerForKey(PreferenceKey::exportSource);
    if (defaults.contains(PreferenceKey::exportIncludeHeader))
        options_.includeHeaders = defaults.boolForKey(PreferenceKey::exportIncludeHeader);
    // Read without a contains check: an empty or missing string keeps the default, and of a longer
    // string only the first character is used.
    const QString separator = defaults.stringForKey(PreferenceKey::exportCSVSeparator);
    if (!separator.isEmpty())
        options_.delimiter = separator.front();
    if (defaults.contains(PreferenceKey::exportDoubleQuoteColumns))
        options_.doubleQuoteResults = defaults.boolForKey(PreferenceKey::exportDoubleQuoteColumns);
    if (defaults.contains(PreferenceKey::exportToClipboard))
        options_.exportToClipboard = defaults.boolForKey(PreferenceKey::exportToClipboard);
    if (defaults.contains(PreferenceKey::exportCSVValuesAsDisplayed))
        options_.valuesAsDisplayed = defaults.boolForKey(PreferenceKey::exportCSVValuesAsDisplayed);
}

void ExportController::settingsUpdate()
{
    UserDefaults &defaults = UserDefaults::standard();
    // An empty format is not stored, so the next reset keeps the format stored last.
    if (!selectedFormat_.isEmpty())
        defaults.setObject(selectedFormat_, PreferenceKey::exportFormat);
    defaults.setObject(qint64(options_.stringEncoding), PreferenceKey::exportEncoding);
    defaults.setObject(options_.recordSourceCount, PreferenceKey::exportSource);
    defaults.setObject(options_.includeHeaders, PreferenceKey::exportIncludeHeader);
    // Stored as a one-character string, the form that reset reads back with front().
    defaults.setObject(QString(options_.delimiter), PreferenceKey::exportCSVSeparator);
    defaults.setObject(options_.doubleQuoteResults, PreferenceKey::exportDoubleQuoteColumns);
    defaults.setObject(options_.exportToClipboard, PreferenceKey::exportToClipboard);
    defaults.setObject(options_.valuesAsDisplayed, PreferenceKey::exportCSVValuesAsDisplayed);
}

void ExportController::setSelectedBrowserElement(const BrowserElementPtr &element)
{
    selectedBrowserElement_ = element;
    // A null element only clears the element; the result-set flag, the columns and the sheet name
    // stay as they were.
    if (!element)
        return;
    selectCurrentResultset_ = false;
    updateSupportedColumnNames();
    options_.sheetName = element->name();
}

void ExportController::setSelectCurrentResultset(bool selected)
{
    selectCurrentResultset_ = selected;
    if (selected) {
        selectedBrowserElement_.reset();
        updateSupportedColumnNames();
    }
    // supportedFormats depends on sqlTableName, so it is checked after the source changes; a
    // format that no longer applies, such as sql without a table, falls back to the first entry,
    // xlsx.
    const QStringList formats = supportedFormats();
    if (!formats.contains(selectedFormat_))
        setSelectedFormat(formats.first());
    if (selected) {
        // The sheet is named after the result set's table, or the translated "Export" when the
        // delegate gives no table.
        const QString table = resultsetDescription().table;
        options_.sheetName = table.isEmpty() ? tr("Export") : table;
    }
}

void ExportController::setSelectedFormat(const QString &format)
{
    selectedFormat_ = format;
    // A workbook is a file; it cannot go to the clipboard.
    if (format == Xlsx)
        options_.exportToClipboard = false;
}

QStringList ExportController::supportedFormats() const
{
    // xlsx and csv are always offered; sql only when a table name is known, since SqlExporter is
    // built with that name.
    QStringList formats{Xlsx, Csv};
    if (!sqlTableName().isEmpty())
        formats.append(Sql);
    return formats;
}

QString ExportController::sqlTableName() const
{
    // Choosing either source clears the other, so at most one of these branches can apply.
    if (selectedBrowserElement_)
        return selectedBrowserElement_->name();
    if (selectCurrentResultset_)
        return resultsetDescription().table;
    return QString();
}

QList<BrowserElementPtr> ExportController::supportedExportBrowserElements() const
{
    // The delegate takes a non-const controller, hence the const_cast; with no delegate the list
    // is empty.
    return exportDelegate_ ? exportDelegate_->exportControllerNeedsExportableBrowserElements(
                                 const_cast<ExportController *>(this))
                           : QList<BrowserElementPtr>{};
}

bool ExportController::supportsExportCurrentResult() const
{
    // A root without a result set, or a result set without rows, offers nothing to export.
    const std::shared_ptr<VornResultset> resultset = vornRoot() ? vornRoot()->resultset() : nullptr;
    return resultset && resultset->rowCount() > 0;
}

ExtendedResultsetDescription ExportController::resultsetDescription() const
{
    // Without a delegate the description is empty, so its table is empty and sql is not offered.
    return exportDelegate_ ? exportDelegate_->exportControllerNeedsResultsetDescription(
                                 const_cast<ExportController *>(this))
                           : ExtendedResultsetDescription{};
}

void ExportController::updateSupportedColumnNames()
{
    std::unique_ptr<VornExportCursorClient> cursor;
    if (selectedBrowserElement_) {
        const QString table = vornRoot()->browser()->fullyQualifiedTableNameOfElement(
            selectedBrowserElement_->type(), selectedBrowserElement_->schema(),
            selectedBrowserElement_->name());
        // where 1=0 returns no rows, so only the column names and types are fetched; a cursor that
        // fails to begin is dropped and the options keep their columns.
        cursor = VornExportCursorClient::forQuery(*vornRoot(),
                                                  QStringLiteral("select * from %1 where 1=0").arg(table));
        if (cursor && !cursor->begin())
            cursor.reset();
    } else if (selectCurrentResultset_) {
        if (const std::shared_ptr<VornResultset> resultset = vornRoot()->resultset())
            cursor = VornExportCursorClient::forResultset(*resultset);
    }
    if (!cursor)
        return;
    const QStringList names = cursor->columnNames();
    const QHash<QString, QString> types = cursor->columnTypes();
    // Only the cursor opened by the query is closed here; the result-set cursor is left open.
    if (selectedBrowserElement_)
        cursor->close();
    options_.loadColumns(names, types);
}

QString ExportController::nameForFormat(const QString &format)
{
    if (format == QLatin1String("xlsx"))
        return tr("Office Open XML-spreadsheet (.xlsx / Microsoft Excel)");
    if (format == Csv)
        return tr("Comma Separated Values (.csv)");
    if (format == Sql)
        return tr("Structured Query Language (.sql)");
    return format;
}

bool ExportController::supportHeaders() const
{
    return selectedFormat_ == Csv || selectedFormat_ == Xlsx;
}

bool ExportController::supportDestinationOptions() const
{
    return selectedFormat_ == Csv || selectedFormat_ == Sql;
}

bool ExportController::supportSheetDestinationOptions() const
{
    return selectedFormat_ == Xlsx;
}

bool ExportController::supportCustomOptions() const
{
    return selectedFormat_ == Csv;
}

QString ExportController::preferredFileType() const
{
    return selectedFormat_ == Csv || selectedFormat_ == Sql || selectedFormat_ == Xlsx ? selectedFormat_
                                                                                       : QString();
}

qint64 ExportController::state() const
{
    // Reads through run_, which reset and exportAgainAs replace, so these getters always describe
    // the current run.
    return run_->state.load();
}

qint64 ExportController::exportedCount() const
{
    return run_->exportedCount.load();
}

QString ExportController::errorMessage() const
{
    return run_->errorMessage();
}

QString ExportController::temporaryFile() const
{
    return run_->temporaryFile();
}

void ExportController::sendStatusUpdate()
{
    if (exportDelegate_)
        exportDelegate_->exportControllerStatusUpdated(this);
}

void ExportController::failBeforeRun(const QString &message)
{
    // A refused start still becomes an error state with a message, and the delegate hears of it
    // through a post rather than at once.
    run_->fail(message);
    Run::postUpdate(run_);
}

void ExportController::beginExport()
{
    // Only an idle run starts; a finished or failed run needs reset, or exportAgainAs from
    // Exported, to get a fresh Run.
    if (run_->state.load() != ExportStateIdle)
        return;
    if (!selectedBrowserElement_ && !selectCurrentResultset_)
        return failBeforeRun(tr("Choose a table or the current result set to export."));
    std::unique_ptr<AbstractExporter> exporter;
    if (selectedFormat_ == Csv)
        exporter = std::make_unique<CSVExporter>();
    else if (selectedFormat_ == Xlsx)
        exporter = std::make_unique<XLSXExporter>();
    else if (selectedFormat_ == Sql && !sqlTableName().isEmpty())
        exporter = std::make_unique<SqlExporter>(sqlTableName());
    if (!exporter) {
        qCWarning(lcTransfer) << "Not supported exporter requested" << selectedFormat_;
        return failBeforeRun(tr("Choose an export format."));
    }
    // Without the lease the root is busy and nothing starts.
    RootLease lease = leaseRoot(tr("Exporting"));
    if (!lease)
        return failBeforeRun(tr("Couldn't access the database"));
    // Stored rather than advanced because the run is known to be idle; the temporary file is named
    // before the worker starts, so a cancel can already remove it.
    run_->state.store(ExportStatePreparing);
    run_->setTemporaryFile(newTemporaryFile());

    const BrowserElementPtr element = selectedBrowserElement_;
    // The lambda copies the run and the options and shares the exporter, so later changes to the
    // controller's settings, or a reset, do not reach a run in progress.
    auto work = [run = run_, root = vornRoot(), status = statusManager(), element,
                 exporter = std::shared_ptr<AbstractExporter>(std::move(exporter)), options = options_] {
        // Clears any failure left by an earlier backend call, so the check after a missing cursor
        // reports this run's own.
        JavaCall::takeFailure();
        Run::postUpdate(run);
        if (status)
            status->setActiveConnectionStatus(tr("Exporting"));
        std::unique_ptr<VornExportCursorClient> cursor;
        if (element) {
            const QString table = root->browser()->fullyQualifiedTableNameOfElement(
                element->type(), element->schema(), element->name());
            // Reads the whole table, unlike the column lookup; with no element the worker reads
            // the root's current result set.
            cursor = VornExportCursorClient::forQuery(*root, QStringLiteral("select * from %1").arg(table));
        } else if (const std::shared_ptr<VornResultset> resultset = root->resultset()) {
            cursor = VornExportCursorClient::forResultset(*resultset);
        }
        QString failure;
        if (cursor) {
            ExportRun exportRun;
            exportRun.options = options;
            exportRun.cursor = cursor.get();
            exportRun.temporaryFile = run->temporaryFile();
            exportRun.cancelled = [run] { return run->cancelled(); };
            exportRun.progress = [run](qint64 processed) {
                MainThread::post([run, processed] {
                    // A report still on its way when the user cancelled must not revive the run, nor
                    // lower the count of a run that has ended meanwhile.
                    if (run->state.load() != ExportStatePreparing &&
                        run->state.load() != ExportStateExporting)
                        return;
                    // Moves Preparing to Exporting on the first report; returns early if the run
                    // was cancelled or failed between the check above and here.
                    if (!run->advance(ExportStateExporting))
                        return;
                    // The count only rises: after 800, a late report of 500 leaves 800, while 900
                    // replaces it.
                    qint64 counted = run->exportedCount.load();
                    while (counted < processed &&
                           !run->exportedCount.compare_exchange_weak(counted, processed)) {
                    }
                    if (run->owner)
                        run->owner->sendStatusUpdate();
                });
            };
            exporter->runForExport(exportRun);
            // A null message means the exporter succeeded.
            failure = exporter->errorMessage();
        } else {
            // Without a cursor the reason is sought in order: a pending backend failure, the
            // root's last outcome, then a fixed message.
            failure = JavaCall::takeFailure();
            if (failure.isEmpty())
                failure = root->lastOutcome().errorMessage;
            if (failure.isEmpty())
                failure = tr("The rows to export could not be read.");
        }
        // A cancel wins over any failure or success the exporter reported and leaves no outcome to
        // settle.
        if (run->cancelled()) {
            // A cancel before the exporter opened the file removed it, and the exporter then made it again.
            QFile::remove(run->temporaryFile());
            if (status)
                status->setConnectionStatus(tr("Export cancelled"));
        } else if (!failure.isNull()) {
            // The failure is only kept here; the state changes in the completion callback below.
            run->keepOutcome(failure);
            if (status)
                status->setConnectionStatus(tr("Export error"), failure);
        } else {
            // The exporter's final count replaces whatever the progress reports set.
            run->exportedCount.store(exporter->processed());
            if (status)
                status->setConnectionStatus(tr("Export complete"));
        }
    };
    // The completion callback runs on the main thread after the work and settles the outcome
    // unless the run was cancelled; the last callback stores a message from the runner as the
    // outcome.
    runReserved(
        std::move(lease), {QStringLiteral("Export thread")}, std::move(work),
        [run = run_] {
            if (!run->cancelled())
                run->settleOutcome();
            if (run->owner)
                run->owner->sendStatusUpdate();
        },
        [run = run_](const QString &message) { run->keepOutcome(message); });
}

void ExportController::finishExport()
{
    qint64 exported = ExportStateExported;
    // Only a run in Exported moves to Finishing; the compare-exchange makes a second call, or one
    // after a cancel, do nothing.
    if (!run_->state.compare_exchange_strong(exported, ExportStateFinishing))
        return;
    Run::postUpdate(run_);
    const std::shared_ptr<Run> run = run_;
    const QString source = run->temporaryFile();
    // Copied before the task starts, so a reset or changed options cannot alter a run that is
    // finishing.
    const bool clipboard = options_.exportToClipboard;
    const quint64 encoding = options_.stringEncoding;
    const QString destination = selectedFileURL_;
    // Only files and the clipboard: no backend call, so the worker needs no thread controller. The run
    // owns the task: a clipboard asked for is filled also when the document has closed meanwhile, and
    // the controller hears of the end only while it still has the run.
    BackgroundRunner::run(
        BackgroundOwner{}, {}, {QStringLiteral("Export finishing")},
        [run, source, clipboard, encoding, destination] {
            if (clipboard) {
                // For the clipboard the file is decoded with the export encoding and then removed;
                // a file that cannot be opened gives a null text, which the main-thread callback
                // turns into a failure.
                QFile file(source);
                const QString text = file.open(QIODevice::ReadOnly)
                                         ? ExportEncoding(encoding).decode(file.readAll())
                                         : QString();
                QFile::remove(source);
                return text;
            }
            // The cancel check is passed on so a cancel stops the copy; the source is removed
            // either way.
            const QString failure =
                ExportDestination::replace(source, destination, [run] { return run->cancelled(); });
            QFile::remove(source);
            if (!failure.isNull())
                run->fail(failure);
            // After a failure or a cancel, advance leaves the state as it is.
            run->advance(ExportStateFinished);
            return QString();
        },
        [run, clipboard](const QString &text) {
            // The clipboard belongs to the main thread.
            if (clipboard) {
                // Finished is set here, after the clipboard write; a cancelled run puts no text on
                // the clipboard, and without a QGuiApplication nothing is copied but the run still
                // finishes.
                if (text.isNull())
                    run->fail(tr("The exported text could not be read for the clipboard."));
                else if (!run->cancelled() && QGuiApplication::instance())
                    QGuiApplication::clipboard()->setText(text);
                run->advance(ExportStateFinished);
            }
            if (run->owner)
                run->owner->sendStatusUpdate();
        });
}

void ExportController::exportAgainAs(const QString &format)
{
    // Only from Exported, and only to a format the current source offers.
    if (run_->state.load() != ExportStateExported || !supportedFormats().contains(format))
        return;
    // The run that goes takes its temporary file with it.
    run_->owner = nullptr;
    // The old Run loses its owner and, with its last reference, its temporary file; the new one
    // starts idle, so beginExport accepts it.
    run_ = std::make_shared<Run>();
    run_->owner = this;
    setSelectedFormat(format);
    beginExport();
}

void ExportController::cancelExport()
{
    // Any state but a final one can be cancelled, idle included; the store bypasses advance, so it
    // also replaces Exported or Finishing.
    const qint64 state = run_->state.load();
    if (state == ExportStateFinished || state == ExportStateError || state == ExportStateCancelled)
        return;
    run_->state.store(ExportStateCancelled);
    // The file is removed now; a worker still writing may create it again, which is why the worker
    // removes it once more after a cancel.
    const QString temporary = run_->temporaryFile();
    if (!temporary.isEmpty())
        QFile::remove(temporary);
    Run::postUpdate(run_);
}
