/*
 * Opens the filter and sort sheets on the grid's window and hands their results to the result
 * set's filter-and-sort state. Both sheets report to one SheetDelegate, which is made on first use
 * and owned by the grid. The delegate reaches the result set through the grid at each call, so a
 * sheet that ends after the result set is gone changes nothing. The stored-filter sheets are made
 * afresh on each use, and their callbacks guard the grid with a QPointer.
 */
#include "resultset/EditedStoredFilters.h"
#include "resultset/FilterWindowController.h"
#include "resultset/FilterWindowControllerDelegate.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetViewController.h"
#include "resultset/SortWindowController.h"
#include "resultset/SortWindowControllerDelegate.h"
#include "resultset/StoreQuickFilter.h"

#include <QPointer>

// The grid's filter and sort sheets and the sheets of the stored quick filters. The sheets are made on
// first use and kept; each opening loads them from the model again.

namespace
{
// Used both as the column and as the operator, so that the sheet's whole filter text goes into the
// quick filter as a single entry.
const QString customFilter = QStringLiteral("__CUSTOM_FILTER__");
} // namespace

// Parented to the grid, so it is deleted with it; the reference it holds therefore never outlives
// the grid.
class ResultsetViewController::SheetDelegate : public QObject,
                                               public FilterWindowControllerDelegate,
                                               public SortWindowControllerDelegate
{
public:
    explicit SheetDelegate(ResultsetViewController &grid) : QObject(&grid), grid_(grid) {}

    void filterWindowEndedWithStatus(FilterWindowController *sheet, int status) override
    {
        ResultsetController *model = grid_.resultsetController();
        // Only status 1 applies the sheet; any other status, or a grid without a result set,
        // leaves the filter as it was.
        if (status != 1 || !model)
            return;
        model->filterAndSort().updateQuickFilterWithColumns({customFilter}, {customFilter},
                                                            {sheet->filter()});
        // The bar reloads from the model so that it shows the new custom entry, then refits with
        // an animation.
        grid_.quickFilterController_->loadFromController(model);
        grid_.fitQuickFilter(true);
    }

    QString filterWindowNeedsQueryForColumn(FilterWindowController *, const QString &columnName,
                                            const QString &value, const QString &operatorCode) override
    {
        ResultsetController *model = grid_.resultsetController();
        return model ? model->filterAndSort().queryPartForColumn(columnName, value, operatorCode) : QString();
    }

    void sortWindowEndedWithStatus(SortWindowController *sheet, int status) override
    {
        ResultsetController *model = grid_.resultsetController();
        // As with the filter sheet, only status 1 with a result set present changes the sort.
        if (status == 1 && model)
            model->filterAndSort().setQuickSort(sheet->currentSort());
    }

private:
    ResultsetViewController &grid_;
};

// Returns whether this method knows the action, and writes to valid only when it does, so valid
// must point somewhere for "filter:" and "sort:".
bool ResultsetViewController::validateSheetAction(const QString &action, bool *valid) const
{
    if (action != QLatin1String("filter:") && action != QLatin1String("sort:"))
        return false;
    // A statement's result has no filter or sort of its own to change.
    *valid = resultsetController_ && resultsetController_->canRefresh() &&
             !resultsetController_->disableQuickFilter();
    return true;
}

void ResultsetViewController::filter(QObject *)
{
    if (!resultsetController_)
        return;
    if (!sheetDelegate_)
        sheetDelegate_ = new SheetDelegate(*this);
    // The sheet is kept once made; each opening below loads it again with the current filter and
    // column info.
    if (!filterWindowController_) {
        filterWindowController_ = new FilterWindowController(this);
        filterWindowController_->setDelegate(sheetDelegate_);
    }
    filterWindowController_->setFilter(resultsetController_->filterAndSort().filterAsQuery(),
                                       resultsetController_->filterAndSort().conditions().columnInfo());
    filterWindowController_->showOnWindow(view()->window());
}

void ResultsetViewController::sort(QObject *)
{
    if (!resultsetController_)
        return;
    if (!sheetDelegate_)
        sheetDelegate_ = new SheetDelegate(*this);
    if (!sortWindowController_) {
        sortWindowController_ = new SortWindowController(this);
        sortWindowController_->setDelegate(sheetDelegate_);
    }
    sortWindowController_->setSort(resultsetController_->filterAndSort().quickSortColumns(),
                                   resultsetController_->filterAndSort().quickSortColumnInfo());
    sortWindowController_->showOnWindow(view()->window());
}

void ResultsetViewController::storeCurrentQuickFilter()
{
    if (!resultsetController_)
        return;
    // The sheet is given the window as its parent; the callback reads its name when it ends.
    auto *sheet = new StoreQuickFilter(view()->window());
    // The model is asked when the sheet ends: it may have gone by then.
    sheet->beginSheetOnWindow(view()->window(), [grid = QPointer(this), sheet](int code) {
        if (code == 1 && grid && grid->resultsetController())
            grid->resultsetController()->storedFilters().store(sheet->name());
    });
}

void ResultsetViewController::editStoredQuickFilters()
{
    if (!resultsetController_)
        return;
    auto *sheet = new EditedStoredFilters(view()->window());
    // The stored filters are looked up each time the sheet asks, and the answer is null once the
    // grid or its result set is gone.
    sheet->runModalOnWindow(view()->window(), [grid = QPointer(this)]() -> StoredFilters * {
        return grid && grid->resultsetController() ? &grid->resultsetController()->storedFilters() : nullptr;
    });
}
