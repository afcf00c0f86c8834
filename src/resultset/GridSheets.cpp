/*
 * Opens the filter, sort and stored-filter sheets on the table's window and is the delegate of the
 * filter and sort sheets. A sheet ending with status 1 applies its result to the current model's
 * filterAndSort(); any other status changes nothing. The store and edit sheets are made new each
 * time. They reach the model through a QPointer to this object when they finish, so a destroyed
 * GridSheets or a missing model is skipped.
 */
#include "resultset/GridSheets.h"

#include "resultset/EditedStoredFilters.h"
#include "resultset/FilterWindowController.h"
#include "resultset/GridAccess.h"
#include "resultset/ResultsetController.h"
#include "resultset/SortWindowController.h"
#include "resultset/StoreQuickFilter.h"

#include <QPointer>
#include <QTableView>

namespace
{
// Used as both column and operator, so the filter sheet's text becomes a single custom row.
const QString customFilter = QStringLiteral("__CUSTOM_FILTER__");
} // namespace

GridSheets::GridSheets(GridAccess &grid, std::function<void()> filterSet, QObject *parent)
    : QObject(parent), grid_(grid), filterSet_(std::move(filterSet))
{
}

QWidget *GridSheets::window() const
{
    return grid_.tableView()->window();
}

void GridSheets::filterWindowEndedWithStatus(FilterWindowController *sheet, int status)
{
    ResultsetController *model = grid_.resultsetController();
    // Only status 1 applies the filter, and only with a model.
    if (status != 1 || !model)
        return;
    model->filterAndSort().updateQuickFilterWithColumns({customFilter}, {customFilter}, {sheet->filter()});
    // filterSet_ runs only after the model holds the new filter.
    filterSet_();
}

QString GridSheets::filterWindowNeedsQueryForColumn(FilterWindowController *, const QString &columnName,
                                                    const QString &value, const QString &operatorCode)
{
    ResultsetController *model = grid_.resultsetController();
    return model ? model->filterAndSort().queryPartForColumn(columnName, value, operatorCode) : QString();
}

void GridSheets::sortWindowEndedWithStatus(SortWindowController *sheet, int status)
{
    ResultsetController *model = grid_.resultsetController();
    if (status == 1 && model)
        model->filterAndSort().setQuickSort(sheet->currentSort());
}

bool GridSheets::validateAction(const QString &action, bool *valid) const
{
    // False means the command is not handled here, and valid is left untouched.
    if (action != QLatin1String("filter:") && action != QLatin1String("sort:"))
        return false;
    // A statement's result has no filter or sort of its own to change.
    const ResultsetController *model = grid_.resultsetController();
    *valid = model && model->canRefresh() && !model->disableQuickFilter();
    return true;
}

void GridSheets::filter()
{
    ResultsetController *model = grid_.resultsetController();
    if (!model)
        return;
    // Made once, parented to this object and kept. Every opening loads the current filter into it
    // again.
    if (!filterWindowController_) {
        filterWindowController_ = new FilterWindowController(this);
        filterWindowController_->setDelegate(this);
    }
    filterWindowController_->setFilter(model->filterAndSort().filterAsQuery(),
                                       model->filterAndSort().conditions().columnInfo());
    filterWindowController_->showOnWindow(window());
}

void GridSheets::sort()
{
    ResultsetController *model = grid_.resultsetController();
    if (!model)
        return;
    // Made once and kept like the filter sheet; every opening loads the current sort.
    if (!sortWindowController_) {
        sortWindowController_ = new SortWindowController(this);
        sortWindowController_->setDelegate(this);
    }
    sortWindowController_->setSort(model->filterAndSort().quickSortColumns(),
                                   model->filterAndSort().quickSortColumnInfo());
    sortWindowController_->showOnWindow(window());
}

void GridSheets::storeCurrentQuickFilter()
{
    if (!grid_.resultsetController())
        return;
    // A new sheet each time, parented to the window.
    auto *sheet = new StoreQuickFilter(window());
    // The model is asked when the sheet ends: it may have gone by then.
    sheet->beginSheetOnWindow(window(), [sheets = QPointer(this), sheet](int code) {
        ResultsetController *model = sheets ? sheets->grid_.resultsetController() : nullptr;
        // Only code 1 stores, under the name typed in the sheet.
        if (code == 1 && model)
            model->storedFilters().store(sheet->name());
    });
}

void GridSheets::editStoredQuickFilters()
{
    if (!grid_.resultsetController())
        return;
    auto *sheet = new EditedStoredFilters(window());
    // The stored filters are looked up whenever the sheet calls this. The lambda returns null once
    // GridSheets or the model is gone.
    sheet->runModalOnWindow(window(), [sheets = QPointer(this)]() -> StoredFilters * {
        ResultsetController *model = sheets ? sheets->grid_.resultsetController() : nullptr;
        return model ? &model->storedFilters() : nullptr;
    });
}
