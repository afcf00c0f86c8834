/*
 * Builds a container holding a split view: the top pane is a scroll area with the quick-filter
 * bar, the bottom pane is the grid pane passed in. The object is the bar controller's delegate.
 * Each delegate call looks up the grid's current ResultsetController and forwards to its
 * filterAndSort() or storedFilters(). Without a model it gives a fallback answer instead: true,
 * empty text, or null. Requests to store or edit stored filters go to the GridSheets. The split's
 * height comes from the controller's requiredHeight(), and fit() decides whether the bar is
 * enabled at all.
 */
#include "resultset/GridQuickFilterBar.h"

#include "resultset/GridAccess.h"
#include "resultset/GridSheets.h"
#include "resultset/QuickFilterView.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetSplitView.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
// Lays the bar's rows out again when its pane changes width: they keep to its right edge.
class BarWidthFollower : public QObject
{
public:
    BarWidthFollower(QuickFilterController *controller, QObject *parent)
        : QObject(parent), controller_(controller)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only resize events of the watched viewport trigger a relayout. A controller that has
        // already been destroyed reads as null through the QPointer and is skipped.
        if (event->type() == QEvent::Resize && controller_)
            controller_->layoutItems(false);
        // The event is always passed on, never consumed, so the viewport still handles its own
        // resize.
        return QObject::eventFilter(watched, event);
    }

private:
    // The window may keep the view longer than the controllers live.
    QPointer<QuickFilterController> controller_;
};
} // namespace

GridQuickFilterBar::GridQuickFilterBar(GridAccess &grid, GridSheets &sheets, QWidget *gridPane,
                                       QObject *parent)
    : QObject(parent), grid_(grid), sheets_(sheets)
{
    // view_ is made without a parent, so nothing in this class deletes it.
    view_ = new QWidget;
    auto *layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *barPane = new QScrollArea;
    auto *bar = new QuickFilterView;
    barPane->setWidget(bar);
    // Not resizable: the scroll area keeps the bar at its own size instead of stretching it to the
    // viewport.
    barPane->setWidgetResizable(false);
    // The controller is parented to this object, so it lives as long as the bar object does.
    quickFilterController_ = new QuickFilterController(bar, barPane, this);
    quickFilterController_->setDelegate(this);
    // The filter watches the viewport rather than the scroll area. It is parented to barPane, so
    // it is deleted together with the pane it watches.
    barPane->viewport()->installEventFilter(new BarWidthFollower(quickFilterController_, barPane));
    resultsetSplitView_ = new ResultsetSplitView(barPane, gridPane, view_);
    // The lambda holds the controller through a QPointer. If the controller is destroyed before
    // the split view asks for a height, the height is 0.
    resultsetSplitView_->setRequiredHeight(
        [controller = QPointer<QuickFilterController>(quickFilterController_)] {
            return controller ? controller->requiredHeight() : 0;
        });
    layout->addWidget(resultsetSplitView_);
    // Without a result set there is nothing to filter.
    resultsetSplitView_->resetViewEnableQuickFilter(false, false);
}

void GridQuickFilterBar::load()
{
    // The model pointer is passed on as it is and may be null.
    quickFilterController_->loadFromController(grid_.resultsetController());
}

void GridQuickFilterBar::update()
{
    quickFilterController_->updateFromController(grid_.resultsetController());
}

void GridQuickFilterBar::fit(bool animate)
{
    const ResultsetController *model = grid_.resultsetController();
    // Enabled only with a model whose disableQuickFilter() is false. No model, or a model that
    // disables it, gives false.
    resultsetSplitView_->resetViewEnableQuickFilter(model && !model->disableQuickFilter(), animate);
}

void GridQuickFilterBar::select()
{
    quickFilterController_->selectQuickFilter();
}

QList<VisualShortcut> GridQuickFilterBar::visualShortcuts() const
{
    QuickFilterView *bar = quickFilterController_->view();
    // Shortcuts are offered only while the bar exists, is not disabled, and its pane has height. A
    // split collapsed to a top-pane height of 0 gives an empty list.
    if (bar && !resultsetSplitView_->quickfilterDisabled() && resultsetSplitView_->topPane()->height() > 0)
        return bar->visualShortcuts();
    return {};
}

bool GridQuickFilterBar::quickFilter(QuickFilterController *, const QString &columnName, const QString &value,
                                     const QString &operatorCode, const QString &type)
{
    ResultsetController *model = grid_.resultsetController();
    // Without a model every condition is accepted.
    if (!model)
        return true;
    // The custom-filter row is judged as a whole by quickFilterValid(), not per column like the
    // other rows.
    if (columnName == QuickFilterItem::customFilterColumn)
        return model->filterAndSort().quickFilterValid();
    return model->filterAndSort().verifyFilterForColumn(columnName, value, operatorCode, type);
}

void GridQuickFilterBar::quickFilterWasUpdated(QuickFilterController *controller)
{
    // The controller's three parallel lists (columns, operators, values) become the model's quick
    // filter in one call.
    if (ResultsetController *model = grid_.resultsetController())
        model->filterAndSort().updateQuickFilterWithColumns(controller->columns(), controller->operators(),
                                                            controller->values());
}

void GridQuickFilterBar::quickFilterRequestsRelayout(QuickFilterController *)
{
    // A relayout asked for by the controller is always animated.
    fit(true);
}

QString GridQuickFilterBar::quickFilterNeedsCustomFilterForColumn(const QString &columnName,
                                                                  const QStringList &values, bool negative)
{
    ResultsetController *model = grid_.resultsetController();
    // Without a model there is no custom filter text: an empty string.
    return model ? model->filterAndSort().customFilterForColumn(columnName, values, negative) : QString();
}

void GridQuickFilterBar::quickFilterWantsToClearFilterAndSort(QuickFilterController *)
{
    if (ResultsetController *model = grid_.resultsetController())
        model->filterAndSort().clearFilterAndSort();
}

void GridQuickFilterBar::quickFilterWantsToStoreCurrentFilter(QuickFilterController *)
{
    // Storing is handed to the sheets, which check for a model themselves.
    sheets_.storeCurrentQuickFilter();
}

void GridQuickFilterBar::quickFilterWantsToEditStoredFilters(QuickFilterController *)
{
    sheets_.editStoredQuickFilters();
}

StoredFilters *GridQuickFilterBar::quickFilterNeedsStoredFilters()
{
    ResultsetController *model = grid_.resultsetController();
    // Null without a model; otherwise the model's own stored filters, not a copy.
    return model ? &model->storedFilters() : nullptr;
}
