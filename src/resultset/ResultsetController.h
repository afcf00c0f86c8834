#pragma once

#include "client/BackgroundRunner.h"
#include "client/VornResultset.h"
#include "client/VornSort.h"
#include "connection/ConnectedController.h"
#include "elements/BrowserElement.h"
#include "resultset/EditorValues.h"
#include "resultset/ExtendedFilter.h"
#include "resultset/ExtendedResultsetDescription.h"
#include "resultset/FilterAndSort.h"
#include "resultset/LargeObjects.h"
#include "resultset/ManagementView.h"
#include "resultset/QuickFilterRequest.h"
#include "resultset/ReadAheadWatch.h"
#include "resultset/ResultsetPaging.h"
#include "resultset/ResultsetRefresh.h"
#include "resultset/RowEdits.h"
#include "resultset/ShownResult.h"
#include "resultset/StoredFilters.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include <memory>
#include <optional>

class ResultsetControllerDelegate;
class VornBrowserClient;

// The model of the one result set a document shows in its grid, over the backend result set of the
// document's root: which result it shows, what its columns are and what its cells show. Rows are counted
// from 1. The rows fetched so far are kept natively by the result set's client, so reading a cell calls no
// Java; the rows already in are read while more are added, as the rows' store lets any thread read while
// another adds. Its parts hold the result shown, read the rows on (paging) and the object again (refresh),
// and keep the row edits, the quick filter and sort, the stored filters, the large objects, the values the
// editors insert and what a management view shows. Public operations belong to the main thread. The delegate
// answers the connection's questions; the result-set delegate hears of the rows.
class ResultsetController : public ConnectedController,
                            private FilterAndSortHost,
                            private RowEditsHost,
                            private ResultsetPagingHost
{
public:
    explicit ResultsetController(VornRootClientPtr vornRoot);

    ResultsetControllerDelegate *resultsetDelegate() const { return resultsetDelegate_; }
    void setResultsetDelegate(ResultsetControllerDelegate *delegate) { resultsetDelegate_ = delegate; }

    // Takes over the root's current result set (or none).
    void resetResultsetFromRoot();

    qint64 numberOfRowsInResultset() const;
    // The row limit ended the result while the database had more rows.
    bool stoppedAtRowLimit() const;
    // The backend's unique column names: they identify columns everywhere.
    QStringList columnNames() const;
    // The titles of the columns; may be missing or of another length than the names.
    QStringList columnLabels() const;
    // Whether the column holds numbers (exact or floating), by its unique name.
    bool isNumberColumn(const QString &columnName) const;
    QString tableName() const;
    // Null without a result set; grid layouts are remembered under it.
    QString resultsetDescription() const;
    QString tableSchema() const;
    QString tableType() const;
    // The query for a statement's result; the table, its filter and its sort for an object's.
    ExtendedResultsetDescription extendedResultsetDescription() const;

    // Reading the rows on from what is loaded (see ResultsetPaging).
    void willDisplayRange(qint64 location, qint64 length) { paging_.willDisplayRange(location, length); }
    void readToEnd(std::function<void()> done = {}) { paging_.readToEnd(std::move(done)); }
    void stopReading() { paging_.stopReading(); }
    bool isPreloading() const { return paging_.isPreloading(); }

    // Reading the object again (see ResultsetRefresh).
    bool canRefresh() const { return refresh_.canRefresh(); }
    void refresh() { refresh_.refresh(); }
    void tableRowsChanged(const QString &schema, const QString &table)
    {
        refresh_.tableRowsChanged(schema, table);
    }
    // The open transaction was rolled back: a pending edit goes with it, and the rows are read again on
    // a worker thread (a browser object's), the final status saying the work was rolled back.
    void transactionRolledBack();

    // The display value of a cell: text of a character large object, "<<Binary>>" for binary values,
    // management columns formatted; invalid for NULL and for a row not fetched. The rows fetched stay
    // readable while a preload adds more, so the grid keeps showing them. The guess, where the column
    // should stand in columnNames() (0-based), is checked.
    QVariant objectValueForColumn(const QString &columnName, qint64 row, int columnGuess = -1) const;
    // The cell as the database gave it, nothing typed into it (NULL for a row not fetched); its text lives
    // until a cell of another row is read.
    VornCell fetchedCell(const QString &columnName, qint64 row, int columnGuess) const;
    // The distinct values of the column in the rows, in first-seen order; NULLs are skipped.
    QVariantList uniqueObjectValuesForColumn(const QString &columnName, const QList<qint64> &rows) const;

    bool canEditResultSet() const;
    // The row in edit and its values, new rows and removals.
    RowEdits &rowEdits() { return rowEdits_; }
    const RowEdits &rowEdits() const { return rowEdits_; }
    // What the document asks of the row edits (see RowEdits).
    qint64 editingRowNumber() const { return rowEdits_.editingRowNumber(); }
    bool shouldEditColumn(const QString &columnName, qint64 row) const
    {
        return rowEdits_.shouldEditColumn(columnName, row);
    }
    void setValueOfColumn(const QString &columnName, qint64 row, const QString &value)
    {
        rowEdits_.setValueOfColumn(columnName, row, value);
    }
    bool shouldEndEdit() { return rowEdits_.shouldEndEdit(); }
    const std::optional<RefusedEdit> &refusedEdit() const { return rowEdits_.refusedEdit(); }

    // The large objects of the rows, and the values the cell editors insert.
    LargeObjects &largeObjects() { return largeObjects_; }
    EditorValues &editorValues() { return editorValues_; }

    // The quick filter and sort of a table's rows; each change loads them again.
    FilterAndSort &filterAndSort() { return filterAndSort_; }
    const FilterAndSort &filterAndSort() const { return filterAndSort_; }
    // What the document asks of the sort (see FilterAndSort): 0 not sorted, 1 ascending, 2 descending.
    int quickSortColumnSortDirection(const QString &columnName) const;
    // No quick filter or sort: a management view that hides it, or a statement's result.
    bool disableQuickFilter() const;
    void newDocumentFor(const ExtendedFilterPtr &filter, const BrowserElementPtr &element, bool newWindow);

    // The stored filters of the loaded object; loading one resets the model.
    StoredFilters &storedFilters() { return storedFilters_; }

    QVariantMap managementConfig() const { return managementView_.config(); }
    void selectManagementRow(qint64 row) { managementView_.selectRow(row); }

    // The quick filter and sort in force, to load the object again with (not a request still waiting,
    // refused or not sent).
    ExtendedFilterPtr extendedFilter() const;

    VornResultsetPtr vornResultset() const;
    void setVornResultset(VornResultsetPtr resultset);
    bool management() const { return managementView_.shown(); }

private:
    VornResultsetPtr filteredResultset() const override { return vornResultset(); }
    bool filtersManagementView() const override { return managementView_.shown(); }
    bool quickFilterDisabled() const override { return disableQuickFilter(); }
    void filterOrSortLoaded(const VornResultsetPtr &resultset) override;
    void filterAndSortCleared() override;
    // Takes the root's result afresh and tells the delegate that the columns may have changed.
    void takeResultAnew();
    VornResultsetPtr editedResultset() const override { return vornResultset(); }
    void editedRowsChanged() override { forgetReadRow(); }
    void refillAfterRemoval() override { paging_.refillAfterRemoval(); }
    ResultsetControllerDelegate *editsDelegate() const override { return resultsetDelegate(); }
    QString filterDescription(const VornBrowserClient &browser) const;
    VornResultsetPtr pagedResultset() const override { return vornResultset(); }
    bool pagingHeldBack() const override { return filterAndSort_.isFiltering(); }
    void watchReadAhead() override { readAheadWatch_.watch(); }
    ResultsetControllerDelegate *pagingDelegate() const override { return resultsetDelegate(); }
    // The object was read again: its result replaces the one shown.
    void refreshed(const VornResultsetPtr &resultset);
    // The cached row is read again: the rows changed.
    void forgetReadRow() const { shown_.forgetReadRow(); }

    ResultsetControllerDelegate *resultsetDelegate_ = nullptr;
    ShownResult shown_;
    ManagementView managementView_{[this] { return resultsetDelegate(); },
                                   [this] { return vornResultset(); }};
    ReadAheadWatch readAheadWatch_{*this, [this] { return vornResultset(); }};
    FilterAndSort filterAndSort_;
    StoredFilters storedFilters_;
    LargeObjects largeObjects_;
    EditorValues editorValues_;
    RowEdits rowEdits_;
    ResultsetPaging paging_{*this, *this};
    ResultsetRefresh refresh_{*this, [this](const VornResultsetPtr &resultset) { refreshed(resultset); }};
};
