#pragma once

#include "kit/VisualShortcut.h"
#include "resultset/QuickFilterController.h"

#include <QList>
#include <QObject>

class GridAccess;
class GridSheets;
class ResultsetSplitView;
class QWidget;

// The quick-filter bar above the result grid, in a split view whose other pane is the grid: every edit
// in the bar becomes the model's new quick filter, the bar's height sets the split, and its options
// menu opens the stored-filter sheets. Without a model, or with one whose quick filter is switched
// off, the bar is hidden. Main thread.
class GridQuickFilterBar : public QObject, public QuickFilterControllerDelegate
{
public:
    GridQuickFilterBar(GridAccess &grid, GridSheets &sheets, QWidget *gridPane, QObject *parent);

    // The split view of bar and grid pane, in a container of its own.
    QWidget *view() const { return view_; }
    QuickFilterController *quickFilterController() const { return quickFilterController_; }
    ResultsetSplitView *resultsetSplitView() const { return resultsetSplitView_; }
    // Rebuilds the bar from the model's conditions, or empties it without a model.
    void load();
    // The model's rows changed: the bar checks its conditions again.
    void update();
    // The bar's height follows its rows, unless the model hides it.
    void fit(bool animate);
    void select();
    // The bar's own shortcuts while it shows.
    QList<VisualShortcut> visualShortcuts() const;

    bool quickFilter(QuickFilterController *controller, const QString &columnName, const QString &value,
                     const QString &operatorCode, const QString &type) override;
    void quickFilterWasUpdated(QuickFilterController *controller) override;
    void quickFilterRequestsRelayout(QuickFilterController *controller) override;
    QString quickFilterNeedsCustomFilterForColumn(const QString &columnName, const QStringList &values,
                                                  bool negative) override;
    void quickFilterWantsToClearFilterAndSort(QuickFilterController *controller) override;
    void quickFilterWantsToStoreCurrentFilter(QuickFilterController *controller) override;
    void quickFilterWantsToEditStoredFilters(QuickFilterController *controller) override;
    StoredFilters *quickFilterNeedsStoredFilters() override;

private:
    GridAccess &grid_;
    GridSheets &sheets_;
    QWidget *view_ = nullptr;
    QuickFilterController *quickFilterController_ = nullptr;
    ResultsetSplitView *resultsetSplitView_ = nullptr;
};
