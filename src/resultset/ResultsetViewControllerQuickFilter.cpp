// The quick-filter bar above the grid: every edit in it becomes the model's new quick filter, and its
// height sets the split between bar and grid.
#include "resultset/ResultsetViewController.h"

#include "resultset/QuickFilterController.h"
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
    // Parented to the object it is given, which in setUpQuickFilter is the bar's scroll area, so
    // it is deleted together with the pane it watches.
    BarWidthFollower(QuickFilterController *controller, QObject *parent)
        : QObject(parent), controller_(controller)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only resize events lead to a relayout; once the controller is destroyed the guarded
        // pointer reads null and a late resize does nothing.
        if (event->type() == QEvent::Resize && controller_)
            controller_->layoutItems(false);
        // The event is never consumed, so the watched viewport still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    // The window may keep the view longer than the controllers live.
    QPointer<QuickFilterController> controller_;
};
} // namespace

// Builds a container whose split view puts the bar's scroll area above the given grid pane; the
// container has no parent, so whoever places the returned widget owns it, while the controller is
// owned by this object.
QWidget *ResultsetViewController::setUpQuickFilter(QWidget *gridPane)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *barPane = new QScrollArea;
    auto *bar = new QuickFilterView;
    barPane->setWidget(bar);
    // The bar keeps its own size inside the scroll area instead of being stretched to the pane.
    barPane->setWidgetResizable(false);
    quickFilterController_ = new QuickFilterController(bar, barPane, this);
    quickFilterController_->setDelegate(this);
    // The viewport is watched, not the bar: its width is what the bar's rows must follow.
    barPane->viewport()->installEventFilter(new BarWidthFollower(quickFilterController_, barPane));
    resultsetSplitView_ = new ResultsetSplitView(barPane, gridPane, view);
    // The split view asks for the bar's height through this callback; it answers 0 once the
    // controller is gone.
    resultsetSplitView_->setRequiredHeight(
        [controller = QPointer<QuickFilterController>(quickFilterController_)] {
            return controller ? controller->requiredHeight() : 0;
        });
    layout->addWidget(resultsetSplitView_);
    // Without a result set there is nothing to filter.
    resultsetSplitView_->resetViewEnableQuickFilter(false, false);
    return view;
}

// The bar is shown only while there is a result set that does not disable quick filtering;
// otherwise it is hidden, animated or not as asked.
void ResultsetViewController::fitQuickFilter(bool animate)
{
    resultsetSplitView_->resetViewEnableQuickFilter(
        resultsetController_ && !resultsetController_->disableQuickFilter(), animate);
}

void ResultsetViewController::selectQuickFilter(QObject *)
{
    quickFilterController_->selectQuickFilter();
}

// Without a result set every entry passes. The custom-filter column is judged by the whole quick
// filter's validity, not by its own value and operator.
bool ResultsetViewController::quickFilter(QuickFilterController *, const QString &columnName,
                                          const QString &value, const QString &operatorCode,
                                          const QString &type)
{
    if (!resultsetController_)
        return true;
    if (columnName == QuickFilterItem::customFilterColumn)
        return resultsetController_->filterAndSort().quickFilterValid();
    return resultsetController_->filterAndSort().verifyFilterForColumn(columnName, value, operatorCode, type);
}

// The bar's column, operator and value lists go over together and are taken as parallel lists.
void ResultsetViewController::quickFilterWasUpdated(QuickFilterController *controller)
{
    if (resultsetController_)
        resultsetController_->filterAndSort().updateQuickFilterWithColumns(
            controller->columns(), controller->operators(), controller->values());
}

void ResultsetViewController::quickFilterRequestsRelayout(QuickFilterController *)
{
    fitQuickFilter(true);
}

// An empty string is the answer when there is no result set.
QString ResultsetViewController::quickFilterNeedsCustomFilterForColumn(const QString &columnName,
                                                                       const QStringList &values,
                                                                       bool negative)
{
    return resultsetController_
               ? resultsetController_->filterAndSort().customFilterForColumn(columnName, values, negative)
               : QString();
}

void ResultsetViewController::quickFilterWantsToClearFilterAndSort(QuickFilterController *)
{
    if (resultsetController_)
        resultsetController_->filterAndSort().clearFilterAndSort();
}

// Null when there is no result set to hold stored filters.
StoredFilters *ResultsetViewController::quickFilterNeedsStoredFilters()
{
    return resultsetController_ ? &resultsetController_->storedFilters() : nullptr;
}
