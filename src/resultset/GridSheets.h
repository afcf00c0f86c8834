#pragma once

#include "resultset/FilterWindowControllerDelegate.h"
#include "resultset/SortWindowControllerDelegate.h"

#include <QObject>
#include <QString>

#include <functional>

class FilterWindowController;
class GridAccess;
class SortWindowController;
class QWidget;

// The grid's filter and sort sheets and the sheets of the stored quick filters, each on the grid's
// window. The filter and sort sheets are made on first use and kept; each opening loads them from the
// model again, and only Set changes the model's filter or sort. Main thread.
class GridSheets : public QObject, public FilterWindowControllerDelegate, public SortWindowControllerDelegate
{
public:
    // filterSet runs once the filter sheet made its text the one custom quick-filter row.
    GridSheets(GridAccess &grid, std::function<void()> filterSet, QObject *parent);

    // For a sheet's command, whether the grid performs it now (in valid); false for other commands.
    bool validateAction(const QString &action, bool *valid) const;
    // The filter sheet over the current filter; Set makes its text the one custom quick-filter row.
    void filter();
    // The sort sheet over the current sort; Set sorts the rows as the sheet shows.
    void sort();
    // The sheet that stores the current quick filter under a name.
    void storeCurrentQuickFilter();
    // The sheet that renames and deletes the stored filters of the shown table.
    void editStoredQuickFilters();
    // Made on first use, then kept; null before.
    FilterWindowController *filterWindowController() const { return filterWindowController_; }
    SortWindowController *sortWindowController() const { return sortWindowController_; }

    void filterWindowEndedWithStatus(FilterWindowController *sheet, int status) override;
    QString filterWindowNeedsQueryForColumn(FilterWindowController *sheet, const QString &columnName,
                                            const QString &value, const QString &operatorCode) override;
    void sortWindowEndedWithStatus(SortWindowController *sheet, int status) override;

private:
    QWidget *window() const;

    GridAccess &grid_;
    std::function<void()> filterSet_;
    FilterWindowController *filterWindowController_ = nullptr;
    SortWindowController *sortWindowController_ = nullptr;
};
