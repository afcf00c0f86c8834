/*
 * Runs the quick filter, sort and clear of a result-set model as loads on a worker thread. Each
 * load holds a lease on the connection's root and is guarded by filtering_, which is set before it
 * starts and cleared on the main thread when it ends. A filter request that cannot start is kept
 * in desiredFilter_, replacing any earlier one. checkForFilterUpdate applies it once a load ends
 * or the retry timer finds the root free. Sorts and clears have no queue and start only when
 * nothing runs; results reach the model through the host, and failures reach the user through the
 * status manager.
 */
#include "resultset/FilterAndSort.h"

#include "client/VornBrowserClient.h"
#include "connection/ConnectedController.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

namespace
{
// How soon a request the busy root refused is tried again.
const int retryMilliseconds = 200;

QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

bool isNullTest(const QString &operatorCode)
{
    // These operators take no value, so their value is never checked.
    return operatorCode == QLatin1String("IS NULL") || operatorCode == QLatin1String("NOT IS NULL");
}

// The final status of a load that replaced the rows. Worker thread.
void reportLoaded(StatusManager &status, const VornRootClient &root)
{
    const VornResultsetPtr resultset = root.resultset();
    const QString table = resultset ? resultset->tableName() : QString();
    // Without a result set or table name, the message names no table.
    status.setConnectionStatus(table.isNull()
                                   ? text("resultset", "Resultset loaded successfully")
                                   : text("resultset", "%1, Resultset loaded successfully").arg(table));
}

// A filter the backend refused: the status line says why, as the filter may be refused at every key
// typed into the bar (an alert would take each key). Worker thread.
void reportRefusedFilter(StatusManager &status, const QString &message)
{
    // The backend's INVALID_INPUT code gets a readable sentence; any other message is cut to its
    // first line. An empty reason leaves the bare status, and the full message goes along as the
    // status detail.
    const QString reason = message == QLatin1String("INVALID_INPUT")
                               ? text("resultset", "You've entered an invalid value.")
                               : message.section(QLatin1Char('\n'), 0, 0).trimmed();
    status.setConnectionStatus(reason.isEmpty() ? text("browser", "QuickFilter is invalid")
                                                : text("browser", "QuickFilter is invalid: %1").arg(reason),
                               message);
}

// A failed sort or clear: the alert and the status. Worker thread.
void reportReadFailure(StatusManager &status, const QString &message)
{
    // Unlike a refused filter, a failed read raises an alert as well as setting the status. The
    // alert puts the message after a fixed sentence.
    status.runErrorWithTitle(
        text("resultset", "Database error"),
        QStringLiteral("%1\n%2").arg(
            text("resultset", "A database error occurred while reading from the resultset."), message));
    status.setConnectionStatus(text("resultset", "Error loading resultset"), message);
}
} // namespace

FilterAndSort::FilterAndSort(ConnectedController &connection, FilterAndSortHost &host)
    : connection_(connection), host_(host)
{
}

void FilterAndSort::updateQuickFilterWithColumns(const QVariantList &columns, const QVariantList &operators,
                                                 const QVariantList &values)
{
    updateQuickFilter({columns, operators, values});
}

void FilterAndSort::updateQuickFilter(const QuickFilterRequest &request)
{
    // Compared against the conditions before runFilter replaces them with this request.
    const bool sameLayout = conditions_.haveLayoutOf(request);
    // While a load runs, the request waits; a newer one overwrites it, so only the latest is
    // applied when the load ends.
    if (filtering_) {
        desiredFilter_ = request;
        return;
    }
    // A change of values alone keeps the cell edit that is typing them.
    if (!connection_.requestFocusChangeEndEditing(host_.filtersManagementView() ? false : !sameLayout)) {
        // A refused focus change leaves the request waiting with no retry armed; the next
        // checkForFilterUpdate applies it.
        desiredFilter_ = request;
        return;
    }
    RootLease lease = connection_.leaseRoot(text("activity", "Filtering resultset"));
    // Only a busy root arms the retry timer, which polls the root's reserved state.
    if (!lease) {
        desiredFilter_ = request;
        retryWhenRootIsFree();
        return;
    }
    // Set before the worker starts, so a request that arrives meanwhile waits.
    filtering_ = true;
    runFilter(std::move(lease), request);
}

void FilterAndSort::checkForFilterUpdate()
{
    if (!desiredFilter_)
        return;
    // Taken first: a request queued again while this one starts waits for its turn.
    const QuickFilterRequest request = *desiredFilter_;
    desiredFilter_.reset();
    updateQuickFilter(request);
}

void FilterAndSort::retryWhenRootIsFree()
{
    // The timer is built once and reused; starting it again restarts the wait.
    if (!filterRetry_) {
        filterRetry_ = std::make_unique<QTimer>();
        filterRetry_->setSingleShot(true);
        filterRetry_->setInterval(retryMilliseconds);
        QObject::connect(filterRetry_.get(), &QTimer::timeout, filterRetry_.get(), [this] {
            // With nothing waiting, or with a load running whose end will apply the request, no
            // retry is needed.
            if (!desiredFilter_ || filtering_)
                return;
            // Still reserved: wait another interval. Free: apply the waiting request, which leases
            // the root anew.
            if (connection_.vornRoot()->reserved())
                filterRetry_->start();
            else
                checkForFilterUpdate();
        });
    }
    filterRetry_->start();
}

void FilterAndSort::runFilter(RootLease lease, const QuickFilterRequest &request)
{
    Q_ASSERT_X(connection_.statusManager(), "FilterAndSort", "A filter needs the document's status manager");
    struct Filtered {
        bool loaded = false;
        bool valid = false;
        VornResultsetPtr resultset;
    };
    // Set before the check, so the bar keeps showing the request even when it is refused or
    // skipped.
    conditions_.set(request);
    // Checked here on the main thread; a management view's conditions are never checked.
    const bool checked = host_.filtersManagementView() || filterValidityCheck();
    connection_.runReserved(
        std::move(lease), {QStringLiteral("ResultController.updateFilter")},
        [request, checked, root = connection_.vornRoot(), status = connection_.statusManager()] {
            // A failed check sets only the status and returns a load not done, so the rows and
            // quickFilterValid_ stay as they were.
            if (!checked) {
                status->setConnectionStatus(text("browser", "QuickFilter is invalid"));
                return Filtered{};
            }
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            // With no browser, or with conditions that need no update, there is nothing to load.
            if (!browser ||
                !browser->needsUpdateForQuickFilter(request.columns, request.operators, request.values))
                return Filtered{};
            status->setActiveConnectionStatus(text("browser", "Filtering resultset"));
            browser->updateQuickFilter(request.columns, request.operators, request.values);
            const BackendOutcome outcome = root->lastOutcome();
            // Refused, the backend shows the rows of the last accepted filter again, when it could read them.
            const Filtered filtered{true, outcome.successful, root->resultset()};
            if (outcome)
                reportLoaded(*status, *root);
            else
                reportRefusedFilter(*status, outcome.errorMessage);
            return filtered;
        },
        [this](const Filtered &filtered) {
            if (filtered.loaded) {
                // Only a load that happened updates validity and tells the host; a null result set
                // there leaves the rows as they were.
                quickFilterValid_ = filtered.valid;
                host_.filterOrSortLoaded(filtered.resultset);
            }
            // Cleared before the waiting request is tried; otherwise that request would be queued
            // again behind a load that has ended.
            filtering_ = false;
            checkForFilterUpdate();
        },
        [status = connection_.statusManager()](const QString &message) {
            // A failed run is reported as a refused filter and returns a load marked done but not
            // valid, with no result set.
            reportRefusedFilter(*status, message);
            return Filtered{true, false, nullptr};
        });
}

bool FilterAndSort::filterValidityCheck() const
{
    const QVariantList columns = conditions_.columns();
    const QVariantList operators = conditions_.operators();
    const QVariantList values = conditions_.values();
    // Columns drive the loop, and a missing operator or value reads as an empty string. The first
    // failing condition fails the whole filter.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!verifyFilterForColumn(columns[i].toString(), values.value(i).toString(),
                                   operators.value(i).toString()))
            return false;
    }
    return true;
}

bool FilterAndSort::verifyFilterForColumn(const QString &columnName, const QString &value,
                                          const QString &operatorCode) const
{
    const std::optional<QString> type = conditions_.typeOfColumn(columnName);
    // A column without a known type fails.
    return type && verifyFilterForColumn(columnName, value, operatorCode, *type);
}

bool FilterAndSort::verifyFilterForColumn(const QString &, const QString &value, const QString &operatorCode,
                                          const QString &type) const
{
    if (isNullTest(operatorCode))
        return true;
    // Types other than N and D pass unchecked, and so does any condition when there is no browser.
    if (type != QLatin1String("N") && type != QLatin1String("D"))
        return true;
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    if (!browser)
        return true;
    // N values are checked as numbers and D values as timestamps; both allow an empty value.
    return type == QLatin1String("N") ? browser->isNumberCompleteOrEmpty(value)
                                      : browser->isTimestampCompleteOrEmpty(value);
}

QString FilterAndSort::filterAsQuery() const
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    if (!browser)
        return QString();
    const QString filter = browser->filter();
    // A null free filter falls back to the text of the last quick filter.
    return filter.isNull() ? browser->lastFilterUsedForQuickFilter() : filter;
}

QString FilterAndSort::queryPartForColumn(const QString &columnName, const QString &value,
                                          const QString &operatorCode) const
{
    const VornResultsetPtr resultset = host_.filteredResultset();
    return resultset ? resultset->queryPartForColumnValueAndOperator(columnName, value, operatorCode)
                     : QString();
}

QString FilterAndSort::queryPartForValues(const QString &columnName, const QVariantList &values,
                                          bool negative) const
{
    const VornResultsetPtr resultset = host_.filteredResultset();
    if (!resultset)
        return QString();
    // Values a and b give one list condition over both. One value gives a plain condition, and no
    // values give a plain condition with a null value.
    if (values.size() > 1) {
        QStringList texts;
        for (const QVariant &value : values)
            texts.append(value.toString());
        return resultset->inQueryForColumnAndValues(columnName, texts, negative);
    }
    return resultset->queryPartForColumnAndValue(
        columnName, values.isEmpty() ? QString() : values[0].toString(), negative);
}

QString FilterAndSort::customFilterForColumn(const QString &columnName, const QStringList &values,
                                             bool negative) const
{
    const VornResultsetPtr resultset = host_.filteredResultset();
    return resultset ? resultset->inQueryForColumnAndValues(columnName, values, negative) : QString();
}

QList<VornSort> FilterAndSort::quickSortColumns() const
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    return browser ? browser->sort() : QList<VornSort>();
}

QStringList FilterAndSort::quickSortColumnCurrentSort() const
{
    QStringList names;
    for (const VornSort &sort : quickSortColumns())
        names.append(sort.name);
    return names;
}

int FilterAndSort::quickSortColumnSortDirection(const QString &columnName) const
{
    for (const VornSort &sort : quickSortColumns()) {
        if (sort.name == columnName)
            return sort.ascending() ? 1 : 2;
    }
    return 0;
}

QStringList FilterAndSort::quickSortColumnInfo() const
{
    const VornResultsetPtr resultset = host_.filteredResultset();
    return resultset ? resultset->searchableColumnNames() : QStringList();
}

QList<VornSort> FilterAndSort::sortAdding(QList<VornSort> sort, const QString &columnName, int order)
{
    // Any order but 2 is ascending.
    const VornSort added{columnName, order == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC")};
    // Only the first key for the column is removed, then the column goes last. Adding a descending
    // to a and b, both ascending, gives b ascending, then a descending.
    for (qsizetype i = 0; i < sort.size(); ++i) {
        if (sort[i].name == columnName) {
            sort.removeAt(i);
            break;
        }
    }
    sort.append(added);
    return sort;
}

RootLease FilterAndSort::leaseToSortOrClear(const QString &activity)
{
    // A sort or clear is dropped, not queued, when switched off, while a load runs, or when focus
    // may not move. A busy root also gives an empty lease.
    if (host_.quickFilterDisabled() || filtering_ || !connection_.requestFocusChange())
        return {};
    return connection_.leaseRoot(activity);
}

void FilterAndSort::addQuickSort(const QString &columnName, int order)
{
    // Builds on the current sort; setQuickSort replaces it instead.
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), sortAdding(quickSortColumns(), columnName, order));
}

void FilterAndSort::setQuickSort(const QString &columnName, int order)
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), sortAdding({}, columnName, order));
}

void FilterAndSort::setQuickSort(const QList<VornSort> &sort)
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), sort);
}

void FilterAndSort::clearQuickSort()
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Sorting results")))
        runSort(std::move(lease), {});
}

void FilterAndSort::runSort(RootLease lease, const QList<VornSort> &sort)
{
    runReload(
        std::move(lease), QStringLiteral("ResultController.updateSort"), text("browser", "Sorting resultset"),
        [sort](VornBrowserClient &browser) { browser.updateSort(sort); },
        [this](const Reloaded &reloaded) {
            // A failed sort leaves the rows as they were.
            if (reloaded.resultset)
                host_.filterOrSortLoaded(reloaded.resultset);
            filtering_ = false;
        });
}

void FilterAndSort::clearFilterAndSort()
{
    if (RootLease lease = leaseToSortOrClear(text("activity", "Clearing filter")))
        runClear(std::move(lease));
}

void FilterAndSort::runClear(RootLease lease)
{
    // The conditions are read back from the backend either way: a failed clear leaves the bar showing
    // what still filters the rows, not an empty bar over filtered rows.
    runReload(
        std::move(lease), QStringLiteral("ResultController._clearFilterAndSort"),
        text("browser", "Clearing sort and filter"),
        [](VornBrowserClient &browser) { browser.updateFilterAndSort(QString(), {}); },
        [this](const Reloaded &reloaded) {
            filtering_ = false;
            // The host is told only when the backend read the rows again.
            if (reloaded.read)
                host_.filterAndSortCleared();
        });
}

void FilterAndSort::runReload(RootLease lease, const QString &threadName, const QString &activeStatus,
                              std::function<void(VornBrowserClient &)> change,
                              std::function<void(const Reloaded &)> finish)
{
    Q_ASSERT_X(connection_.statusManager(), "FilterAndSort",
               "A sort or clear needs the document's status manager");
    // Set on the main thread before the worker starts; finish clears it.
    filtering_ = true;
    connection_.runReserved(
        std::move(lease), {threadName},
        [activeStatus, change = std::move(change), root = connection_.vornRoot(),
         status = connection_.statusManager()] {
            status->setActiveConnectionStatus(activeStatus);
            const std::shared_ptr<VornBrowserClient> browser = root->browser();
            if (browser)
                change(*browser);
            // With no browser, nothing changes, and the load counts as failed with the root's last
            // error message.
            const BackendOutcome outcome =
                browser ? root->lastOutcome() : BackendOutcome::failure(root->lastErrorMessage());
            if (!outcome) {
                reportReadFailure(*status, outcome.errorMessage);
                return Reloaded{};
            }
            // Taken from the root after the change, before the status is reported.
            const Reloaded reloaded{true, root->resultset()};
            reportLoaded(*status, *root);
            return reloaded;
        },
        [this, finish = std::move(finish)](const Reloaded &reloaded) {
            // finish clears filtering_ first, so the waiting filter request can start.
            finish(reloaded);
            checkForFilterUpdate();
        },
        [status = connection_.statusManager()](const QString &message) {
            // A failed run alerts like a failed read and returns a load not read.
            reportReadFailure(*status, message);
            return Reloaded{};
        });
}
