#pragma once

#include "client/RootLease.h"
#include "client/VornResultset.h"
#include "client/VornSort.h"
#include "resultset/QuickFilterConditions.h"
#include "resultset/QuickFilterRequest.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ConnectedController;
class VornBrowserClient;

// What the quick filter and sort need of the result-set model whose rows they load again. Main thread.
class FilterAndSortHost
{
public:
    virtual ~FilterAndSortHost() = default;
    // The model's current result set; null without one.
    virtual VornResultsetPtr filteredResultset() const = 0;
    // A management view: its conditions are its own (never checked here), and typing them never ends a
    // cell edit.
    virtual bool filtersManagementView() const = 0;
    // No quick filter or sort: a management view that hides it, or a statement's result.
    virtual bool quickFilterDisabled() const = 0;
    // A filter or sort loaded the rows anew (null: the rows stay as they were); the grid hears of it.
    virtual void filterOrSortLoaded(const VornResultsetPtr &resultset) = 0;
    // The filter and sort were cleared: the model takes the root's result afresh.
    virtual void filterAndSortCleared() = 0;
};

// The quick filter and the sort of the object a result-set model shows. Each change loads the object's
// rows again through the backend browser on a worker thread, holding the root of the model's connection;
// one such load runs at a time. A filter request made while a load runs, or while the root or the cell
// edit is busy, waits; only the latest waiting request is applied, and one the busy root refused is tried
// again once the root is free. A sort or clear made while a load runs is dropped. The conditions are
// checked by their columns' types before the backend is asked. Main thread unless said otherwise.
class FilterAndSort
{
public:
    FilterAndSort(ConnectedController &connection, FilterAndSortHost &host);

    // The conditions as the bar shows them: the last request, also one refused or waiting.
    QuickFilterConditions &conditions() { return conditions_; }
    const QuickFilterConditions &conditions() const { return conditions_; }
    // False once the backend refused the last filter; the model sets it when it takes a new result.
    bool quickFilterValid() const { return quickFilterValid_; }
    void setQuickFilterValid(bool valid) { quickFilterValid_ = valid; }
    // Any thread.
    bool isFiltering() const { return filtering_; }

    void updateQuickFilterWithColumns(const QVariantList &columns, const QVariantList &operators,
                                      const QVariantList &values);
    void updateQuickFilter(const QuickFilterRequest &request);
    // Applies the waiting request, if any.
    void checkForFilterUpdate();
    const std::optional<QuickFilterRequest> &desiredFilter() const { return desiredFilter_; }
    bool filterValidityCheck() const;
    // A column the bar does not offer fails.
    bool verifyFilterForColumn(const QString &columnName, const QString &value,
                               const QString &operatorCode) const;
    // NULL tests pass whatever the value; numbers and moments must be complete (or empty).
    bool verifyFilterForColumn(const QString &columnName, const QString &value, const QString &operatorCode,
                               const QString &type) const;
    // The free filter, or the text of the last quick filter: where the filter sheet starts.
    QString filterAsQuery() const;

    // Conditions worded by the result set; null without one.
    QString queryPartForColumn(const QString &columnName, const QString &value,
                               const QString &operatorCode) const;
    // The condition that selects (or, negated, excludes) the values: one value (or none) alone, more in a
    // list.
    QString queryPartForValues(const QString &columnName, const QVariantList &values, bool negative) const;
    QString customFilterForColumn(const QString &columnName, const QStringList &values, bool negative) const;

    // The current sort of the backend browser.
    QList<VornSort> quickSortColumns() const;
    QStringList quickSortColumnCurrentSort() const;
    // 0 not sorted, 1 ascending, 2 descending.
    int quickSortColumnSortDirection(const QString &columnName) const;
    // The columns that may be sorted (and filtered by a value).
    QStringList quickSortColumnInfo() const;
    void clearQuickSort();
    // Order 2 descending, else ascending.
    void setQuickSort(const QString &columnName, int order);
    void addQuickSort(const QString &columnName, int order);
    void setQuickSort(const QList<VornSort> &sort);
    // The sort list that adds the column (order 2 descending, else ascending) as the last key.
    static QList<VornSort> sortAdding(QList<VornSort> sort, const QString &columnName, int order);
    void clearFilterAndSort();

private:
    void runFilter(RootLease lease, const QuickFilterRequest &request);
    void runSort(RootLease lease, const QList<VornSort> &sort);
    void runClear(RootLease lease);
    // What a sort or clear ends with: whether the backend read the rows, and its result set then.
    struct Reloaded {
        bool read = false;
        VornResultsetPtr resultset;
    };
    // Reads the object's rows again on a worker thread after change asked the browser for other
    // conditions, holding the lease; a failure alerts. finish runs on the main thread either way and
    // ends the load (filtering_), then a waiting filter request is applied.
    void runReload(RootLease lease, const QString &threadName, const QString &activeStatus,
                   std::function<void(VornBrowserClient &)> change,
                   std::function<void(const Reloaded &)> finish);
    // A request the busy root refused is tried again once the root is free.
    void retryWhenRootIsFree();
    // The root for a sort or clear that may start now (not switched off, nothing running, focus may
    // move); empty otherwise.
    RootLease leaseToSortOrClear(const QString &activity);

    ConnectedController &connection_;
    FilterAndSortHost &host_;
    QuickFilterConditions conditions_;
    bool quickFilterValid_ = false;
    std::atomic<bool> filtering_{false};
    std::optional<QuickFilterRequest> desiredFilter_;
    std::unique_ptr<QTimer> filterRetry_;
};
