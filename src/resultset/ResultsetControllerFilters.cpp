/*
 * Turns quick-filter, sort and clear requests from the grid into background jobs. The work step
 * calls the browser and sets status on a worker thread, and the done step installs the new
 * resultset and notifies the delegate. A filter request that cannot start is parked in
 * desiredFilter_, where a newer request replaces it. It is replayed by checkForFilterUpdate when a
 * filter, sort or clear finishes, or by the retry timer while the root stays reserved. A sort or
 * clear that cannot start is dropped rather than queued. The request's columns, operators and
 * values are stored under mutex_ before validation, and filterValidityCheck then reads them back.
 */
#include "client/VornBrowserClient.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

// Quick filters, sorts and their clearing: each loads the object's rows again through the backend
// browser on a worker thread, holding the root. One such load runs at a time (filtering_).

namespace
{
const QString customFilterColumn = QStringLiteral("__CUSTOM_FILTER__");
// How soon a request the busy root refused is tried again.
const int retryMilliseconds = 200;

// Looks up a key in the given translation context: "resultset", "activity" or "browser".
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// A null test has no value to parse, so verifyFilterForColumn accepts it without checking the
// value.
bool isNullTest(const QString &operatorCode)
{
    return operatorCode == QLatin1String("IS NULL") || operatorCode == QLatin1String("NOT IS NULL");
}

// The final status of a load that replaced the rows. Worker thread.
void reportLoaded(StatusManager &status, const VornRootClient &root)
{
    // With no resultset, or a null table name, the message without a table name is used.
    const VornResultsetPtr resultset = root.resultset();
    const QString table = resultset ? resultset->tableName() : QString();
    status.setConnectionStatus(table.isNull()
                                   ? text("resultset", "Resultset loaded successfully")
                                   : text("resultset", "%1, Resultset loaded successfully").arg(table));
}

// A failed sort or clear: the alert and the status. Worker thread.
void reportReadFailure(StatusManager &status, const QString &message)
{
    status.runErrorWithTitle(
        text("resultset", "Database error"),
        QStringLiteral("%1\n%2").arg(
            text("resultset", "A database error occurred while reading from the resultset."), message));
    status.setConnectionStatus(text("resultset", "Error loading resultset"), message);
}
} // namespace

// Packs the three parallel lists into a request; index i of each list describes one condition.
void ResultsetController::updateQuickFilterWithColumns(const QVariantList &columns,
                                                       const QVariantList &operators,
                                                       const QVariantList &values)
{
    updateQuickFilter({columns, operators, values});
}

// sameLayout holds when the columns match and the operators either match, or the current operators
// are a single empty string and the request brings exactly one operator. A request that can't run
// is stored in desiredFilter_ in three cases: a load is running, the focus change is refused, or
// the root is busy. Only the busy-root case starts the retry timer.
void ResultsetController::updateQuickFilter(const QuickFilterRequest &request)
{
    const QVariantList currentOperators = quickFilterColumnOperators();
    const bool sameLayout = request.columns == quickFilterColumnColumns() &&
                            (request.operators == currentOperators ||
                             (request.operators.size() == 1 && currentOperators == QVariantList{QString()}));
    if (filtering_) {
        desiredFilter_ = request;
        return;
    }
    // A change of values alone keeps the cell edit that is typing them.
    if (!requestFocusChangeEndEditing(management_ ? false : !sameLayout)) {
        desiredFilter_ = request;
        return;
    }
    RootLease lease = leaseRoot(text("activity", "Filtering resultset"));
    if (!lease) {
        desiredFilter_ = request;
        retryWhenRootIsFree();
        return;
    }
    // Set before the job starts, so requests arriving while it runs are queued instead of starting
    // a second load.
    filtering_ = true;
    runFilter(std::move(lease), request);
}

// Replays the newest queued filter, if any. It runs as the last step of every filter, sort and
// clear job, and from the retry timer.
void ResultsetController::checkForFilterUpdate()
{
    if (!desiredFilter_)
        return;
    // Taken first: a request queued again while this one starts waits for its turn.
    const QuickFilterRequest request = *desiredFilter_;
    desiredFilter_.reset();
    updateQuickFilter(request);
}

// The timer is created once and reused. Calling start on a running single-shot timer restarts its
// interval, so repeated busy refusals leave only one retry pending.
void ResultsetController::retryWhenRootIsFree()
{
    if (!filterRetry_) {
        filterRetry_ = std::make_unique<QTimer>();
        filterRetry_->setSingleShot(true);
        filterRetry_->setInterval(retryMilliseconds);
        QObject::connect(filterRetry_.get(), &QTimer::timeout, filterRetry_.get(), [this] {
            // Nothing is done if the queue is empty or a load is running; that load's done step
            // replays the queue itself.
            if (!desiredFilter_ || filtering_)
                return;
            if (vornRoot()->reserved())
                filterRetry_->start();
            else
                checkForFilterUpdate();
        });
    }
    filterRetry_->start();
}

// Stores the request, validates it on the calling thread, then runs the browser update on a
// worker. loaded tells the done step whether to apply a result. valid becomes the new
// quickFilterValid_.
void ResultsetController::runFilter(RootLease lease, const QuickFilterRequest &request)
{
    Q_ASSERT_X(statusManager(), "ResultsetController", "A filter needs the document's status manager");
    struct Filtered {
        bool loaded = false;
        bool valid = false;
        VornResultsetPtr resultset;
    };
    auto filtered = std::make_shared<Filtered>();
    {
        std::lock_guard lock(mutex_);
        // These three fields are written while holding mutex_.
        quickFilterColumnColumns_ = request.columns;
        quickFilterColumnOperators_ = request.operators;
        quickFilterColumnValues_ = request.values;
    }
    // In management mode validation is skipped. The check runs here rather than in work because it
    // reads controller state.
    const bool checked = management_ || filterValidityCheck();
    BackgroundJob job;
    job.threadName = QStringLiteral("ResultController.updateFilter");
    job.work = [filtered, request, checked, root = vornRoot(),
                status = statusManager()](const WorkerControl &) {
        // An invalid filter only sets status. loaded stays false, so done keeps the current rows
        // and validity and just clears filtering_.
        if (!checked) {
            status->setConnectionStatus(text("browser", "QuickFilter is invalid"));
            return;
        }
        const std::shared_ptr<VornBrowserClient> browser = root->browser();
        // When the browser says the filter is unchanged, or there is no browser, nothing is loaded
        // and done likewise changes nothing.
        if (!browser ||
            !browser->needsUpdateForQuickFilter(request.columns, request.operators, request.values))
            return;
        status->setActiveConnectionStatus(text("browser", "Filtering resultset"));
        browser->updateQuickFilter(request.columns, request.operators, request.values);
        const BackendOutcome outcome = root->lastOutcome();
        // Set even when the backend refuses, so done records quickFilterValid_ as false and still
        // refreshes the delegate.
        filtered->loaded = true;
        filtered->valid = outcome.successful;
        if (outcome) {
            filtered->resultset = root->resultset();
            reportLoaded(*status, *root);
        } else {
            // The backend shows the rows of the last accepted filter again, when it could read them.
            filtered->resultset = root->resultset();
            status->setConnectionStatus(text("browser", "QuickFilter is invalid"), outcome.errorMessage);
        }
    };
    // A failed job leaves valid false and resultset null: done marks the filter invalid and
    // notifies the delegate but keeps the current rows.
    job.failed = [filtered, status = statusManager()](const QString &message) {
        filtered->loaded = true;
        status->setConnectionStatus(text("browser", "QuickFilter is invalid"), message);
    };
    // Only a completed load touches validity, rows and delegate. Every path clears filtering_ and
    // then replays any queued filter.
    job.done = [this, filtered] {
        if (filtered->loaded) {
            quickFilterValid_ = filtered->valid;
            if (filtered->resultset)
                setVornResultset(filtered->resultset);
            if (ResultsetControllerDelegate *delegate = resultsetDelegate()) {
                delegate->resultsetHasBeenUpdated();
                delegate->resultsetQuickFilterOrSortHasBeenUpdated();
            }
        }
        filtering_ = false;
        checkForFilterUpdate();
    };
    runReserved(std::move(lease), std::move(job));
}

// Walks the stored conditions; a missing operator or value at index i is read as an empty string.
// An empty column list passes.
bool ResultsetController::filterValidityCheck() const
{
    const QVariantList columns = quickFilterColumnColumns();
    const QVariantList operators = quickFilterColumnOperators();
    const QVariantList values = quickFilterColumnValues();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!verifyFilterForColumn(columns[i].toString(), values.value(i).toString(),
                                   operators.value(i).toString()))
            return false;
    }
    return true;
}

// Finds the column's type by matching "name" in quickFilterColumnInfo. A column not listed there
// fails the check.
bool ResultsetController::verifyFilterForColumn(const QString &columnName, const QString &value,
                                                const QString &operatorCode) const
{
    for (const QVariant &entry : quickFilterColumnInfo()) {
        const QVariantMap column = entry.toMap();
        if (column.value(QStringLiteral("name")).toString() == columnName)
            return verifyFilterForColumn(columnName, value, operatorCode,
                                         column.value(QStringLiteral("type")).toString());
    }
    return false;
}

// Only number ("N") and date ("D") columns are parsed, by the browser's completeness checks. Any
// other type, a null test, or a missing browser passes.
bool ResultsetController::verifyFilterForColumn(const QString &, const QString &value,
                                                const QString &operatorCode, const QString &type) const
{
    if (isNullTest(operatorCode))
        return true;
    if (type != QLatin1String("N") && type != QLatin1String("D"))
        return true;
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (!browser)
        return true;
    return type == QLatin1String("N") ? browser->isNumberCompleteOrEmpty(value)
                                      : browser->isTimestampCompleteOrEmpty(value);
}

// In management mode the "hideFilter" setting decides. Otherwise the filter is disabled without a
// connection, without a browser, or when the browser's name is null.
bool ResultsetController::disableQuickFilter() const
{
    if (management_)
        return managementConfig().value(QStringLiteral("hideFilter")).toBool();
    const std::shared_ptr<VornBrowserClient> browser =
        vornRoot()->hasConnection() ? vornRoot()->browser() : nullptr;
    return !browser || browser->name().isNull();
}

// Falls back to the last filter built for the quick filter only when the browser's filter is null;
// an empty but non-null filter is returned as it is.
QString ResultsetController::filterAsQuery() const
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (!browser)
        return QString();
    const QString filter = browser->filter();
    return filter.isNull() ? browser->lastFilterUsedForQuickFilter() : filter;
}

QString ResultsetController::queryPartForColumn(const QString &columnName, const QString &value,
                                                const QString &operatorCode) const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset ? resultset->queryPartForColumnValueAndOperator(columnName, value, operatorCode)
                     : QString();
}

// Two or more distinct values become an IN query; one value, or none, goes to the single-value
// form, with a null string standing in when there is no value. For example, selected rows holding
// 1 and 2 give an IN over both, and rows all holding 5 give the single-value form for 5.
QString ResultsetController::queryPartForUniqueObjectValuesForColumn(const QString &columnName,
                                                                     const QList<qint64> &rows,
                                                                     bool negative) const
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset)
        return QString();
    const QVariantList values = uniqueObjectValuesForColumn(columnName, rows);
    if (values.size() > 1) {
        QStringList texts;
        for (const QVariant &value : values)
            texts.append(value.toString());
        return resultset->inQueryForColumnAndValues(columnName, texts, negative);
    }
    return resultset->queryPartForColumnAndValue(
        columnName, values.isEmpty() ? QString() : values[0].toString(), negative);
}

QString ResultsetController::customFilterForColumn(const QString &columnName, const QStringList &values,
                                                   bool negative) const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset ? resultset->inQueryForColumnAndValues(columnName, values, negative) : QString();
}

void ResultsetController::newDocumentFor(const ExtendedFilterPtr &filter, const BrowserElementPtr &element,
                                         bool newWindow)
{
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultSetRequestsNewDocumentForUpdatedFilter(filter, element, newWindow);
}

// Order 2 means DESC and any other value ASC. The first existing entry for the column is removed
// and the new one appended, so [A ASC, B DESC] with A and order 2 becomes [B DESC, A DESC].
QList<VornSort> ResultsetController::sortAdding(QList<VornSort> sort, const QString &columnName, int order)
{
    const VornSort added{columnName, order == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC")};
    for (qsizetype i = 0; i < sort.size(); ++i) {
        if (sort[i].name == columnName) {
            sort.removeAt(i);
            break;
        }
    }
    sort.append(added);
    return sort;
}

// Returns an empty lease, and the caller does nothing, when filtering is disabled, a load is
// running, focus can't move, or the root is busy. The conditions short-circuit, so
// requestFocusChange is asked only after the first two pass.
RootLease ResultsetController::leaseToSortOrClear(const QString &activity)
{
    if (disableQuickFilter() || filtering_ || !requestFocusChange())
        return {};
    return leaseRoot(activity);
}

void ResultsetController::addQuickSort(const QString &columnName, int order)
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), sortAdding(quickSortColumns(), columnName, order));
}

// Unlike addQuickSort, the result keeps no earlier sort entries.
void ResultsetController::setQuickSort(const QString &columnName, int order)
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), sortAdding({}, columnName, order));
}

void ResultsetController::setQuickSort(const QList<VornSort> &sort)
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), sort);
}

void ResultsetController::clearQuickSort()
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), {});
}

// filtering_ is raised so that filters arriving meanwhile are queued. sorted stays null unless the
// backend accepts the sort, and done installs it only then.
void ResultsetController::runSort(RootLease lease, const QList<VornSort> &sort)
{
    Q_ASSERT_X(statusManager(), "ResultsetController", "A sort needs the document's status manager");
    filtering_ = true;
    auto sorted = std::make_shared<VornResultsetPtr>();
    BackgroundJob job;
    job.threadName = QStringLiteral("ResultController.updateSort");
    job.work = [sorted, sort, root = vornRoot(), status = statusManager()](const WorkerControl &) {
        status->setActiveConnectionStatus(text("browser", "Sorting resultset"));
        const std::shared_ptr<VornBrowserClient> browser = root->browser();
        if (browser)
            browser->updateSort(sort);
        const BackendOutcome outcome =
            browser ? root->lastOutcome() : BackendOutcome::failure(root->lastErrorMessage());
        if (!outcome) {
            reportReadFailure(*status, outcome.errorMessage);
            return;
        }
        *sorted = root->resultset();
        reportLoaded(*status, *root);
    };
    job.failed = [status = statusManager()](const QString &message) { reportReadFailure(*status, message); };
    // filtering_ is cleared whatever the result, and then any queued filter is replayed.
    job.done = [this, sorted] {
        if (*sorted) {
            setVornResultset(*sorted);
            if (ResultsetControllerDelegate *delegate = resultsetDelegate()) {
                delegate->resultsetHasBeenUpdated();
                delegate->resultsetQuickFilterOrSortHasBeenUpdated();
            }
        }
        filtering_ = false;
        checkForFilterUpdate();
    };
    runReserved(std::move(lease), std::move(job));
}

void ResultsetController::clearFilterAndSort()
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Clearing filter")))
        runClear(std::move(lease));
}

// Clears filter and sort in one backend call with a null filter and an empty sort. cleared records
// whether the backend accepted it.
void ResultsetController::runClear(RootLease lease)
{
    Q_ASSERT_X(statusManager(), "ResultsetController", "Clearing needs the document's status manager");
    filtering_ = true;
    auto cleared = std::make_shared<bool>(false);
    BackgroundJob job;
    job.threadName = QStringLiteral("ResultController._clearFilterAndSort");
    job.work = [cleared, root = vornRoot(), status = statusManager()](const WorkerControl &) {
        status->setActiveConnectionStatus(text("browser", "Clearing sort and filter"));
        const std::shared_ptr<VornBrowserClient> browser = root->browser();
        if (browser)
            browser->updateFilterAndSort(QString(), {});
        const BackendOutcome outcome =
            browser ? root->lastOutcome() : BackendOutcome::failure(root->lastErrorMessage());
        if (!outcome) {
            reportReadFailure(*status, outcome.errorMessage);
            return;
        }
        *cleared = true;
        reportLoaded(*status, *root);
    };
    job.failed = [status = statusManager()](const QString &message) { reportReadFailure(*status, message); };
    // The conditions are read back from the backend either way: a failed clear leaves the bar showing
    // what still filters the rows, not an empty bar over filtered rows.
    job.done = [this, cleared] {
        filtering_ = false;
        if (*cleared) {
            // On success the resultset is taken again from the root, not from a pointer captured
            // by the work step.
            resetResultsetFromRoot();
            if (ResultsetControllerDelegate *delegate = resultsetDelegate())
                delegate->resultsetHasBeenReset();
        }
        checkForFilterUpdate();
    };
    runReserved(std::move(lease), std::move(job));
}
