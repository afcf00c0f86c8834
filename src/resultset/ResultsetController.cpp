#include "resultset/ResultsetController.h"

#include "client/VornBrowserClient.h"
#include "kit/FormatUtils.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "resultset/ResultsetReadStatus.h"
#include "status/StatusManager.h"
#include "status/WorkStop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
// Rows kept in reserve: a preload starts when the visible rows come this close to the end.
const qint64 preloadMargin = 10;
// A removal shrinks a thinner result than this: more rows are fetched so the grid fills up again.
const qint32 refillBelowRows = 50;
const int refillDelayMilliseconds = 500;
const QString managementSubtype = QStringLiteral("MANAGEMENT");

QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Reads the browser's object or statement again. Worker thread.
BackendOutcome refreshBrowser(const VornRootClient &root)
{
    const std::shared_ptr<VornBrowserClient> browser = root.browser();
    if (!browser)
        return BackendOutcome::failure(root.lastErrorMessage());
    browser->refresh();
    return root.lastOutcome();
}

} // namespace

ResultsetController::ResultsetController(VornRootClientPtr vornRoot)
    : ConnectedController(std::move(vornRoot)), filterAndSort_(*this, *this),
      storedFilters_(*this, [this] { takeResultAnew(); }),
      largeObjects_(
          *this, [this] { return vornResultset(); }, [this] { forgetReadRow(); }),
      editorValues_(*this, [this] { return vornResultset(); }), rowEdits_(*this, *this, largeObjects_)
{
}

VornResultsetPtr ResultsetController::vornResultset() const
{
    std::lock_guard lock(mutex_);
    return vornResultset_;
}

void ResultsetController::setVornResultset(VornResultsetPtr resultset)
{
    std::lock_guard lock(mutex_);
    vornResultset_ = std::move(resultset);
    ++resultsetGeneration_;
    restLetGo_ = false;
}

bool ResultsetController::isPreloading() const
{
    return preloadLane_->isRunning();
}

void ResultsetController::resetResultsetFromRoot()
{
    // The row asked for last keeps its result's rows alive.
    lastRowResultset_.reset();
    lastRow_.reset();
    readGeneration_ = 0;
    if (statusManager())
        statusManager()->setResultsetLoadFailed(false); // another result, or none
    // The backend holds a result only while it is connected: the connection is asked about only when
    // there is none, a call into the backend fewer for every statement's result.
    const VornResultsetPtr resultset = vornRoot()->resultset();
    if (!resultset && !vornRoot()->hasConnection()) {
        setVornResultset(nullptr);
        readAheadWatch_.watch();
        filterAndSort_.setQuickFilterValid(false);
        return;
    }
    const std::shared_ptr<VornBrowserClient> browser = resultset ? vornRoot()->browser() : nullptr;
    setVornResultset(resultset);
    readAheadWatch_.watch();
    // A statement's result, of no element the browser names, has no quick filter: asking for its four
    // empty lists would be a good share of a small query's calls into the backend.
    filterAndSort_.conditions().takeFrom(browser && !browser->name().isNull() ? browser.get() : nullptr);
    rowEdits_.reset();
    filterAndSort_.setQuickFilterValid(true);
    management_ = false;
    if (ResultsetControllerDelegate *delegate = resultsetDelegate()) {
        const BrowserElementPtr element = delegate->resultsetNeedsSelectedElement();
        management_ = element && element->subtype() == managementSubtype;
    }
}

qint64 ResultsetController::numberOfRowsInResultset() const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset ? qint64(resultset->rowCount()) : 0;
}

bool ResultsetController::stoppedAtRowLimit() const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset && resultset->stoppedAtRowLimit();
}

QStringList ResultsetController::columnNames() const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset ? resultset->columnNames() : QStringList();
}

QStringList ResultsetController::columnLabels() const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset ? resultset->columnLabels() : QStringList();
}

bool ResultsetController::isNumberColumn(const QString &columnName) const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset && resultset->primaryColumnTypeForColumn(columnName) == QLatin1String("N");
}

QString ResultsetController::tableName() const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset ? resultset->tableName() : QString();
}

QString ResultsetController::resultsetDescription() const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset ? resultset->resultSetDescription() : QString();
}

QString ResultsetController::tableSchema() const
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    return browser ? browser->schema() : QString();
}

QString ResultsetController::tableType() const
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    return browser ? browser->type() : QString();
}

ExtendedResultsetDescription ResultsetController::extendedResultsetDescription() const
{
    ExtendedResultsetDescription description;
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    const QString name = browser ? browser->name() : QString();
    if (name.isNull()) {
        const VornResultsetPtr resultset = vornRoot()->resultset();
        description.query = resultset ? resultset->selectStatement() : QString();
        return description;
    }
    description.table = name;
    description.filter = filterDescription(*browser);
    QStringList sorts;
    for (const VornSort &sort : browser->sort())
        sorts.append(sort.name + ' ' +
                     (sort.ascending() ? text("printing", "ascending") : text("printing", "descending")));
    description.sort = sorts.join(QStringLiteral(", "));
    return description;
}

// The browser's free filter, else the quick-filter conditions as text.
QString ResultsetController::filterDescription(const VornBrowserClient &browser) const
{
    const QString filter = browser.filter();
    if (!filter.isEmpty())
        return filter;
    return browser.quickFilterValues() ? filterAndSort_.conditions().text() : QString();
}

bool ResultsetController::wantsMoreRows(qint64 location, qint64 length, qint64 rowCount)
{
    return saturatingAdd(location, length) > saturatingAdd(rowCount, -preloadMargin);
}

void ResultsetController::willDisplayRange(qint64 location, qint64 length)
{
    if (isPreloading() || filterAndSort_.isFiltering() || restLetGo_)
        return;
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || vornRoot()->reserved() || resultset->fullyLoaded())
        return;
    if (!wantsMoreRows(location, length, resultset->rowCount()))
        return;
    if (RootLease lease = leaseRoot(text("activity", "Loading more results")))
        preload(std::move(lease), resultset);
}

void ResultsetController::preload(RootLease lease, const VornResultsetPtr &resultset)
{
    Q_ASSERT_X(statusManager(), "ResultsetController", "A preload needs the document's status manager");
    const quint64 work = beginStoppableRead();
    runReserved(
        std::move(lease), BackgroundTask(QStringLiteral("ResultController.preload")).onLane(preloadLane_),
        [resultset, root = vornRoot(), status = statusManager()] {
            status->setActiveConnectionStatus(text("resultset", "Preloading more records"));
            const QString tableName = resultset->tableName();
            resultset->preload();
            return ResultsetReadStatus::readEnded(*status, *resultset, root->lastOutcome(), tableName);
        },
        [this, work, resultset](ResultsetReadStatus::ReadEnd end) {
            statusManager()->runningWork().end(work);
            noteRestLetGo(end == ResultsetReadStatus::ReadEnd::RestLetGo, resultset);
            readAheadWatch_.watch();
            if (ResultsetControllerDelegate *delegate = resultsetDelegate();
                delegate && end != ResultsetReadStatus::ReadEnd::Failed)
                delegate->resultsetHasBeenUpdated();
            if (std::function<void()> readOn = std::exchange(readToEndAfterPreload_, nullptr);
                readOn && end != ResultsetReadStatus::ReadEnd::Failed)
                readToEnd(std::move(readOn));
        },
        [status = statusManager(), work](const QString &message) {
            status->runningWork().end(work);
            status->setResultsetLoadFailed(true);
            ResultsetReadStatus::preloadEnded(*status, BackendOutcome::failure(message), QString());
            return ResultsetReadStatus::ReadEnd::Failed;
        });
}

void ResultsetController::readToEnd(std::function<void()> done)
{
    const VornResultsetPtr resultset = vornResultset();
    if (resultset && (restLetGo_ || resultset->fullyLoaded())) {
        if (done)
            done();
        return;
    }
    // A portion being read is followed by the rest.
    if (resultset && isPreloading()) {
        readToEndAfterPreload_ = done ? std::move(done) : [] {};
        return;
    }
    if (!resultset || filterAndSort_.isFiltering() || vornRoot()->reserved())
        return;
    RootLease lease = leaseRoot(text("activity", "Loading more results"));
    if (!lease)
        return;
    Q_ASSERT_X(statusManager(), "ResultsetController", "Reading rows needs the document's status manager");
    const quint64 work = beginStoppableRead();
    runReserved(
        std::move(lease), BackgroundTask(QStringLiteral("ResultController.readToEnd")).onLane(preloadLane_),
        [resultset, root = vornRoot(), status = statusManager()](const WorkerControl &control) {
            const QString tableName = resultset->tableName();
            BackendOutcome outcome;
            qint32 rows = resultset->rowCount();
            while (!control.isCanceled() && !resultset->fullyLoaded()) {
                status->setActiveConnectionStatus(
                    text("resultset", "Reading rows to the end: %1 so far").arg(QLocale().toString(rows)));
                resultset->preload();
                outcome = root->lastOutcome();
                const qint32 before = std::exchange(rows, resultset->rowCount());
                if (!outcome || rows == before)
                    break;
            }
            return ResultsetReadStatus::readEnded(*status, *resultset, outcome, tableName);
        },
        [this, work, resultset, done = std::move(done)](ResultsetReadStatus::ReadEnd end) {
            statusManager()->runningWork().end(work);
            noteRestLetGo(end == ResultsetReadStatus::ReadEnd::RestLetGo, resultset);
            if (ResultsetControllerDelegate *delegate = resultsetDelegate())
                delegate->resultsetHasBeenUpdated();
            if (end != ResultsetReadStatus::ReadEnd::Failed && done)
                done();
        },
        [status = statusManager(), work](const QString &message) {
            status->runningWork().end(work);
            status->setResultsetLoadFailed(true);
            ResultsetReadStatus::preloadEnded(*status, BackendOutcome::failure(message), QString());
            return ResultsetReadStatus::ReadEnd::Failed;
        });
}

void ResultsetController::noteRestLetGo(bool letGo, const VornResultsetPtr &resultset)
{
    // A read of a result replaced meanwhile says nothing of the new one.
    if (letGo && vornResultset() == resultset)
        restLetGo_ = true;
}

// A read waits on the database (for its portion, or for the read ahead's); where it still waits a while
// after Stop, a further Stop offers to drop the connection, and with it the changes not committed.
quint64 ResultsetController::beginStoppableRead()
{
    return statusManager()->runningWork().begin(WorkStop::onConnection(
        vornRoot(), vornRoot()->dirty() ? text("connection", "The changes that were not committed are lost.")
                                        : QString()));
}

void ResultsetController::stopReading()
{
    readToEndAfterPreload_ = nullptr;
    preloadLane_->cancel();
    if (isPreloading())
        statusManager()->runningWork().stop(*statusManager());
}

bool ResultsetController::canRefresh() const
{
    const VornRootClientPtr &root = vornRoot();
    return root->hasConnection() && !root->reserved() && root->resultset() && root->browser();
}

void ResultsetController::refresh()
{
    if (!requestFocusChange())
        return;
    if (RootLease lease = leaseRoot(text("activity", "Refreshing resultset")))
        doRefresh(std::move(lease), QString());
}

void ResultsetController::tableRowsChanged(const QString &schema, const QString &table)
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (table.isEmpty() || !browser || !browser->showsObjectRows() || browser->name() != table ||
        browser->schema() != schema || !canRefresh())
        return;
    if (RootLease lease = leaseRoot(text("activity", "Refreshing resultset")))
        doRefresh(std::move(lease), QString());
}

// A pending edit was made against what the transaction held; it goes with the transaction. The rows of
// an object the browser opened are read again (the browser's own read); a statement's result is let go
// of instead: what it showed was read in the transaction that is gone, and running the statement again
// would run what the user did not ask for (a function that writes, an UPDATE ... RETURNING).
void ResultsetController::transactionRolledBack()
{
    rowEdits_.cancel();
    if (!canRefresh())
        return;
    const QString rolledBack = text("connection", "Successfully rolled back changes from the database");
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (browser && browser->showsObjectRows()) {
        if (RootLease lease = leaseRoot(text("activity", "Refreshing resultset")))
            doRefresh(std::move(lease), rolledBack);
        return;
    }
    vornRoot()->clearResultset();
    resetResultsetFromRoot();
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultsetHasBeenUpdated();
    if (statusManager())
        statusManager()->setConnectionStatus(rolledBack);
}

void ResultsetController::doRefresh(RootLease lease, const QString &doneStatus)
{
    Q_ASSERT_X(statusManager(), "ResultsetController", "A refresh needs the document's status manager");
    struct Refreshed {
        bool succeeded = false;
        VornResultsetPtr resultset;
    };
    runReserved(
        std::move(lease), {QStringLiteral("ResultsetController.doRefresh")},
        [doneStatus, root = vornRoot(), status = statusManager()] {
            status->setActiveConnectionStatus(text("browser", "Refreshing resultset"));
            const BackendOutcome outcome = refreshBrowser(*root);
            const Refreshed refreshed{outcome.successful, outcome ? root->resultset() : nullptr};
            ResultsetReadStatus::refreshEnded(*status, outcome, doneStatus);
            return refreshed;
        },
        [this](const Refreshed &refreshed) {
            if (!refreshed.succeeded)
                return;
            setVornResultset(refreshed.resultset);
            if (ResultsetControllerDelegate *delegate = resultsetDelegate()) {
                delegate->resultsetHasBeenUpdated();
                delegate->resultsetQuickFilterOrSortHasBeenUpdated();
                delegate->resultsetRowsReadAgain();
            }
        },
        [status = statusManager()](const QString &message) {
            ResultsetReadStatus::refreshEnded(*status, BackendOutcome::failure(message), QString());
            return Refreshed{};
        });
}

QVariant ResultsetController::objectValueForColumn(const QString &columnName, qint64 row,
                                                   int columnGuess) const
{
    Q_ASSERT_X(row >= 1, "ResultsetController", "rowIndex must be 1 or greater");
    if (!readResultset())
        return QVariant();
    if (const std::optional<QString> typed = rowEdits_.typedValue(columnName, row))
        return typed->isNull() ? QVariant() : QVariant(*typed);
    const VornCell cell = fetchedCell(columnName, row, columnGuess);
    switch (cell.kind) {
    case VornCell::Kind::CharacterLob:
    case VornCell::Kind::CharacterLobNull:
        return cell.string();
    case VornCell::Kind::Binary:
    case VornCell::Kind::BinaryNull:
        return text("resultset", "<<Binary>>");
    case VornCell::Kind::Text:
        return management_ ? managementValue(columnName, cell.string()) : QVariant(cell.string());
    case VornCell::Kind::Null:
        break;
    }
    return management_ ? managementValue(columnName, QVariant()) : QVariant();
}

VornCell ResultsetController::fetchedCell(const QString &columnName, qint64 row, int columnGuess) const
{
    const VornResultset *resultset = readResultset();
    if (!resultset)
        return VornCell{};
    const std::optional<VornRow> &fetched = fetchedRow(row);
    return fetched ? fetched->cell(resultset->columnIndex(columnName, columnGuess)) : VornCell{};
}

const VornResultset *ResultsetController::readResultset() const
{
    // The lock is taken only when the result set has been replaced since the last cell.
    if (resultsetGeneration_.load(std::memory_order_acquire) != readGeneration_) {
        std::lock_guard lock(mutex_);
        lastRowResultset_ = vornResultset_;
        readGeneration_ = resultsetGeneration_;
        lastRow_.reset();
    }
    return lastRowResultset_.get();
}

const std::optional<VornRow> &ResultsetController::fetchedRow(qint64 row) const
{
    if (row != lastRowNumber_ || !lastRow_) {
        lastRow_ =
            row <= std::numeric_limits<qint32>::max() ? lastRowResultset_->getRow(qint32(row)) : std::nullopt;
        lastRowNumber_ = row;
    }
    return lastRow_;
}

QVariant ResultsetController::managementValue(const QString &columnName, const QVariant &cell) const
{
    const QVariantMap config = managementConfig();
    const auto listed = [&config, &columnName](const char *key) {
        return config.value(QLatin1String(key)).toStringList().contains(columnName);
    };
    if (listed("secondColumns"))
        return FormatUtils::timeText(cell.toDouble());
    if (listed("percentageColumns"))
        return cell.isValid() ? QStringLiteral("%1 %").arg(cell.toString()) : QString();
    if (listed("byteColumns"))
        return cell.isValid() ? FormatUtils::sizeText(cell.toULongLong()) : QString();
    return cell;
}

QVariantList ResultsetController::uniqueObjectValuesForColumn(const QString &columnName,
                                                              const QList<qint64> &rows) const
{
    QVariantList values;
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset)
        return values;
    const int column = resultset->columnIndex(columnName);
    QList<qint64> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    for (const qint64 row : ordered) {
        const std::optional<VornRow> fetched = row >= 1 && row <= std::numeric_limits<qint32>::max()
                                                   ? resultset->getRow(qint32(row))
                                                   : std::nullopt;
        // NULL, binary values and large objects without text have nothing to show.
        const QString text = fetched ? fetched->cell(column).string() : QString();
        if (!text.isNull() && !values.contains(text))
            values.append(text);
    }
    return values;
}

bool ResultsetController::canEditResultSet() const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset && !resultset->readOnly();
}

void ResultsetController::forgetReadRow() const
{
    lastRow_.reset();
}

void ResultsetController::refillAfterRemoval()
{
    QTimer::singleShot(refillDelayMilliseconds, timerContext_.get(), [this] {
        const VornResultsetPtr resultset = vornResultset();
        if (resultset && resultset->rowCount() <= refillBelowRows)
            willDisplayRange(10, std::numeric_limits<qint64>::max());
    });
}

int ResultsetController::quickSortColumnSortDirection(const QString &columnName) const
{
    return filterAndSort_.quickSortColumnSortDirection(columnName);
}

bool ResultsetController::disableQuickFilter() const
{
    if (management_)
        return managementConfig().value(QStringLiteral("hideFilter")).toBool();
    const std::shared_ptr<VornBrowserClient> browser =
        vornRoot()->hasConnection() ? vornRoot()->browser() : nullptr;
    return !browser || browser->name().isNull();
}

void ResultsetController::newDocumentFor(const ExtendedFilterPtr &filter, const BrowserElementPtr &element,
                                         bool newWindow)
{
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultSetRequestsNewDocumentForUpdatedFilter(filter, element, newWindow);
}

void ResultsetController::filterOrSortLoaded(const VornResultsetPtr &resultset)
{
    if (resultset)
        setVornResultset(resultset);
    if (ResultsetControllerDelegate *delegate = resultsetDelegate()) {
        delegate->resultsetHasBeenUpdated();
        delegate->resultsetQuickFilterOrSortHasBeenUpdated();
    }
}

void ResultsetController::filterAndSortCleared()
{
    takeResultAnew();
}

void ResultsetController::takeResultAnew()
{
    resetResultsetFromRoot();
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultsetHasBeenReset();
}

QVariantMap ResultsetController::managementConfig() const
{
    ResultsetControllerDelegate *delegate = resultsetDelegate();
    const BrowserElementPtr element = delegate ? delegate->resultsetNeedsSelectedElement() : nullptr;
    return element && element->subtype() == managementSubtype ? element->options() : QVariantMap();
}

void ResultsetController::selectManagementRow(qint64 row)
{
    const QVariantMap config = managementConfig();
    const VornResultsetPtr resultset = vornResultset();
    ResultsetControllerDelegate *delegate = resultsetDelegate();
    if (!config.value("providesSessions").toBool() || !resultset || !delegate) {
        QApplication::beep();
        return;
    }
    const QVariantMap values = resultset->rowValues(qint32(row + 1));
    QVariantList sessionIds{values.value(config.value("sessionId").toString())};
    if (config.contains("sessionId2"))
        sessionIds.append(values.value(config.value("sessionId2").toString()));
    delegate->resultsetSelectedSession(values, resultset->columnNames(), sessionIds);
}

ExtendedFilterPtr ResultsetController::extendedFilter() const
{
    auto filter = std::make_shared<ExtendedFilter>();
    // The browser's conditions are those in force: a request refused or not sent leaves them as they were.
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    const QuickFilterConditions &shown = filterAndSort_.conditions();
    filter->setQuickFilterColumns(browser ? browser->quickFilterColumns() : shown.columns());
    filter->setQuickFilterOperators(browser ? browser->quickFilterOperators() : shown.operators());
    filter->setQuickFilterValues(browser ? browser->quickFilterValues().value_or(QVariantList())
                                         : shown.values());
    filter->setQuickFilterSort(filterAndSort_.quickSortColumns());
    return filter;
}
