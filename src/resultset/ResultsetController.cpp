#include "resultset/ResultsetController.h"

#include "client/VornBrowserClient.h"
#include "kit/FormatUtils.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "status/StatusManager.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
const QString managementSubtype = QStringLiteral("MANAGEMENT");

QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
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
    paging_.resultReplaced();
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

// A pending edit was made against what the transaction held; it goes with the transaction. The rows of
// an object the browser opened are read again (the browser's own read); a statement's result is let go
// of instead: what it showed was read in the transaction that is gone, and running the statement again
// would run what the user did not ask for (a function that writes, an UPDATE ... RETURNING).
void ResultsetController::transactionRolledBack()
{
    rowEdits_.cancel();
    if (!refresh_.showsResultToRead())
        return;
    const QString rolledBack = text("connection", "Successfully rolled back changes from the database");
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (browser && browser->showsObjectRows()) {
        refresh_.readAgain(rolledBack);
        return;
    }
    vornRoot()->clearResultset();
    resetResultsetFromRoot();
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultsetHasBeenUpdated();
    if (statusManager())
        statusManager()->setConnectionStatus(rolledBack);
}

void ResultsetController::refreshed(const VornResultsetPtr &resultset)
{
    setVornResultset(resultset);
    if (ResultsetControllerDelegate *delegate = resultsetDelegate()) {
        delegate->resultsetHasBeenUpdated();
        delegate->resultsetQuickFilterOrSortHasBeenUpdated();
        delegate->resultsetRowsReadAgain();
    }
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
