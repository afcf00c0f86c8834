/*
 * Answers the grid's questions about the one backend result set the document shows, giving zero,
 * an empty list, a null string or an invalid value whenever no result is shown.
 * resetResultsetFromRoot is where a new result enters: it swaps the result held by shown_, resets
 * paging, re-arms the read-ahead watch, reloads the quick-filter conditions, drops the row edits
 * and tells the management view. A cell's display value comes first from a pending row edit, then
 * from the fetched row, formatted by the management view when one is shown. The filter, edit and
 * paging parts call back through the private host methods, and every change of rows or columns is
 * reported to the delegate.
 */
#include "resultset/ResultsetController.h"

#include "client/VornBrowserClient.h"
#include "resultset/ResultsetControllerDelegate.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
// Looks the key up in the given translation context; QCoreApplication::translate returns the key
// itself when no translation is loaded.
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

} // namespace

// rowEdits_ is given largeObjects_, which is declared before it and so is already built. A changed
// large object forgets the cached row, so its cell is read again, and loading a stored filter
// takes the root's result afresh.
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
    return shown_.get();
}

void ResultsetController::setVornResultset(VornResultsetPtr resultset)
{
    shown_.replace(std::move(resultset));
    // Paging is told after the swap, so it reads on from the new result rather than the old one's
    // row count.
    paging_.resultReplaced();
}

void ResultsetController::resetResultsetFromRoot()
{
    // The row asked for last keeps its result's rows alive.
    shown_.forgetReadResult();
    // A load failure belonged to the previous result; the flag is cleared before the next one is
    // taken.
    if (statusManager())
        statusManager()->setResultsetLoadFailed(false); // another result, or none
    // The backend holds a result only while it is connected: the connection is asked about only when
    // there is none, a call into the backend fewer for every statement's result.
    const VornResultsetPtr resultset = vornRoot()->resultset();
    // Only here is the model emptied without touching the row edits or the management view; the
    // quick filter is marked invalid, so no condition applies to an empty grid.
    if (!resultset && !vornRoot()->hasConnection()) {
        setVornResultset(nullptr);
        readAheadWatch_.watch();
        filterAndSort_.setQuickFilterValid(false);
        return;
    }
    // With no result the browser is not asked, and the conditions below are taken from nothing.
    const std::shared_ptr<VornBrowserClient> browser = resultset ? vornRoot()->browser() : nullptr;
    setVornResultset(resultset);
    readAheadWatch_.watch();
    // A statement's result, of no element the browser names, has no quick filter: asking for its four
    // empty lists would be a good share of a small query's calls into the backend.
    filterAndSort_.conditions().takeFrom(browser && !browser->name().isNull() ? browser.get() : nullptr);
    // Pending edits referred to rows of the result just replaced.
    rowEdits_.reset();
    filterAndSort_.setQuickFilterValid(true);
    managementView_.resultTaken();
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
    // The result reports a one-letter type code per column; only the code "N" counts as a number
    // column.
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
    // No named browser element means a statement's result: only its query is described, read from
    // the root's current result.
    if (name.isNull()) {
        const VornResultsetPtr resultset = vornRoot()->resultset();
        description.query = resultset ? resultset->selectStatement() : QString();
        return description;
    }
    description.table = name;
    description.filter = filterDescription(*browser);
    QStringList sorts;
    // Two sorts give for example "NAME ascending, ID descending", the words translated.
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
    // Without quick-filter values in the browser there is no filter to describe, and the text is
    // null.
    return browser.quickFilterValues() ? filterAndSort_.conditions().text() : QString();
}

// A pending edit was made against what the transaction held; it goes with the transaction. The rows of
// an object the browser opened are read again (the browser's own read); a statement's result is let go
// of instead: what it showed was read in the transaction that is gone, and running the statement again
// would run what the user did not ask for (a function that writes, an UPDATE ... RETURNING).
void ResultsetController::transactionRolledBack()
{
    // The edit is cancelled even when nothing is read again below.
    rowEdits_.cancel();
    if (!refresh_.showsResultToRead())
        return;
    const QString rolledBack = text("connection", "Successfully rolled back changes from the database");
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (browser && browser->showsObjectRows()) {
        refresh_.readAgain(rolledBack);
        return;
    }
    // The root's result is cleared first, so the reset takes no result and the grid empties.
    vornRoot()->clearResultset();
    resetResultsetFromRoot();
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultsetHasBeenUpdated();
    if (statusManager())
        statusManager()->setConnectionStatus(rolledBack);
}

void ResultsetController::refreshed(const VornResultsetPtr &resultset)
{
    // The delegate hears three notices in this order: rows updated, filter or sort updated, rows
    // read again.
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
    // Nothing is read while no result is available for reading.
    if (!shown_.readResultset())
        return QVariant();
    // A cell typed to NULL yields an invalid value, so it shows as NULL like a fetched one.
    if (const std::optional<QString> typed = rowEdits_.typedValue(columnName, row))
        return typed->isNull() ? QVariant() : QVariant(*typed);
    const VornCell cell = fetchedCell(columnName, row, columnGuess);
    switch (cell.kind) {
    case VornCell::Kind::CharacterLob:
    case VornCell::Kind::CharacterLobNull:
        return cell.string();
    case VornCell::Kind::Binary:
    case VornCell::Kind::BinaryNull:
        // A NULL binary value shows the same placeholder as a filled one.
        return text("resultset", "<<Binary>>");
    case VornCell::Kind::Text:
        return managementView_.shown() ? managementView_.value(columnName, cell.string())
                                       : QVariant(cell.string());
    case VornCell::Kind::Null:
        break;
    }
    // A management view may still format NULL into a value of its own.
    return managementView_.shown() ? managementView_.value(columnName, QVariant()) : QVariant();
}

VornCell ResultsetController::fetchedCell(const QString &columnName, qint64 row, int columnGuess) const
{
    const VornResultset *resultset = shown_.readResultset();
    if (!resultset)
        return VornCell{};
    // Only one fetched row is cached; reading another row replaces it.
    const std::optional<VornRow> &fetched = shown_.fetchedRow(row);
    return fetched ? fetched->cell(resultset->columnIndex(columnName, columnGuess)) : VornCell{};
}

QVariantList ResultsetController::uniqueObjectValuesForColumn(const QString &columnName,
                                                              const QList<qint64> &rows) const
{
    QVariantList values;
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset)
        return values;
    // The column's index is looked up once, not once per row.
    const int column = resultset->columnIndex(columnName);
    QList<qint64> ordered = rows;
    // Sorting makes "first-seen" mean row order: rows {7, 2, 5} are read as 2, 5, 7.
    std::sort(ordered.begin(), ordered.end());
    for (const qint64 row : ordered) {
        // getRow takes a 32-bit row, so rows below 1 or above the qint32 maximum give no value
        // rather than a truncated one.
        const std::optional<VornRow> fetched = row >= 1 && row <= std::numeric_limits<qint32>::max()
                                                   ? resultset->getRow(qint32(row))
                                                   : std::nullopt;
        // NULL, binary values and large objects without text have nothing to show.
        const QString text = fetched ? fetched->cell(column).string() : QString();
        // Duplicates are dropped by comparing with each value kept so far.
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

int ResultsetController::quickSortColumnSortDirection(const QString &columnName) const
{
    return filterAndSort_.quickSortColumnSortDirection(columnName);
}

bool ResultsetController::disableQuickFilter() const
{
    // A shown management view alone decides, whatever the connection or browser.
    if (managementView_.shown())
        return managementView_.hidesFilter();
    // Without a connection the browser is not asked, and the quick filter is disabled.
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
    // Clearing filter and sort takes the root's result afresh, as loading a stored filter does.
    takeResultAnew();
}

void ResultsetController::takeResultAnew()
{
    // The delegate is told after the reset, so it reads the new columns.
    resetResultsetFromRoot();
    if (ResultsetControllerDelegate *delegate = resultsetDelegate())
        delegate->resultsetHasBeenReset();
}

ExtendedFilterPtr ResultsetController::extendedFilter() const
{
    // A new filter is built on each call; the caller owns it.
    auto filter = std::make_shared<ExtendedFilter>();
    // The browser's conditions are those in force: a request refused or not sent leaves them as they were.
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    const QuickFilterConditions &shown = filterAndSort_.conditions();
    // Without a browser the conditions shown in the grid stand in; with one, the browser's own
    // lists are used even when the grid shows other ones.
    filter->setQuickFilterColumns(browser ? browser->quickFilterColumns() : shown.columns());
    filter->setQuickFilterOperators(browser ? browser->quickFilterOperators() : shown.operators());
    // Values the browser does not hold become an empty list.
    filter->setQuickFilterValues(browser ? browser->quickFilterValues().value_or(QVariantList())
                                         : shown.values());
    // The sort always comes from the grid's quick sort, never from the browser.
    filter->setQuickFilterSort(filterAndSort_.quickSortColumns());
    return filter;
}
