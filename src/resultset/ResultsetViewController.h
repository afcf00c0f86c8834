#pragma once

// The kit header needs its two overlay views complete.
#include "kit/DragAndDroppableTableView.h"
#include "kit/DragAndDroppableTableViewOtherView.h"
#include "kit/DragAndDroppableTableViewSourceView.h"
#include "kit/VisualShortcut.h"
#include "resultset/GridAccess.h"
#include "resultset/GridCellEditors.h"
#include "resultset/GridClicks.h"
#include "resultset/GridColumnLayout.h"
#include "resultset/GridContextMenu.h"
#include "resultset/GridDrags.h"
#include "resultset/GridKeys.h"
#include "resultset/GridQuickFilterBar.h"
#include "resultset/GridRecordEditing.h"
#include "resultset/GridRowRemoval.h"
#include "resultset/GridSheets.h"
#include "window/PaneViewController.h"

#include <QLabel>
#include <QPointer>
#include <QTableView>

#include <algorithm>
#include <memory>

class RecordEditController;
class ResultsetController;
class ResultsetSplitView;
class ResultsetTableModel;

// The result pane: a grid of the rows of the document's result-set model. Its first column is the
// row-number column; the others are identified by the backend's unique column names and titled by their
// labels, so duplicate labels keep their own values and layouts. Scrolling reports the visible rows to
// the model, which fetches more rows ahead. A line under the grid says when the result stops at the row
// limit. The grid types into cells in place and writes a row when the selection leaves it; its parts do
// the rest: the column layout, the quick-filter bar above the grid, the sheets, drags of values, the
// context menu, the record editor and removals. Main thread only.
class ResultsetViewController : public PaneViewController,
                                public VisualShortcutAdopter,
                                public DragAndDroppableTableViewDelegate,
                                private GridAccess
{
    Q_OBJECT
public:
    explicit ResultsetViewController(QObject *parent = nullptr);
    ~ResultsetViewController() override;

    QTableView *tableView() const override { return tableView_; }
    ResultsetTableModel *tableModel() const override { return tableModel_; }
    QLabel *rowLimitNotice() const { return rowLimitNotice_; }
    QLabel *staleRowsNotice() const { return staleRowsNotice_; }
    // The rows shown may no longer be what the database holds: the grid says so, in the words given, until
    // the rows are read again (a refresh, a new result, a filter or a sort).
    void markRowsStale(const QString &why);

    // Binds the document's model (not owned; bind null before it goes) and rebuilds the columns.
    void setResultsetController(ResultsetController *resultsetController);
    ResultsetController *resultsetController() const override { return resultsetController_; }

    // The model's columns may have changed.
    void resultsetReset();
    // Rows were added or changed.
    void resultsetUpdated();
    // The filter or the sort changed: back to the first row.
    void resultsetQuickFilterOrSortUpdated();
    void resultsetWillUpdate();
    void resultsetCancelledUpdate();
    void cancelTableViewUpdates();
    // A row (1-based) was removed from the model.
    void resultsetRemovedRowAt(qint64 row);
    // The focus leaves the result: remember its layout.
    void resultsetWillBeOrderedOut();

    void encodeInferfaceState(QVariantMap &archive) const override;
    void decodeInferfaceState(const QVariantMap &archive) override;
    void setDefaultInterfaceState() override;
    void detachModel() override;

    Q_INVOKABLE void selectResultset(QObject *sender);
    Q_INVOKABLE void refresh(QObject *sender);
    // A new record (or a copy of the selected one) at the selected row, which moves down, or at the
    // top; the grid shows it and its first data column opens for typing. With "Scroll to new rows" off
    // the grid stays where it is, and the cell opens only when it is in sight.
    Q_INVOKABLE void addRow(QObject *sender);
    Q_INVOKABLE void duplicate(QObject *sender);
    // Removes the selected rows. Where a removal is final (auto-commit) the user is asked first.
    Q_INVOKABLE void deleteRow(QObject *sender) override;
    // Removes the clicked row (0-based), or the whole selection when the clicked row is part of it.
    void deleteRowFromContext(int clickedRow);
    // Drops the row edit, a refused one too, and shows the row as the database has it.
    Q_INVOKABLE void cancel(QObject *sender) override;
    // Escape: the same as cancel.
    Q_INVOKABLE void cancelOperation(QObject *sender);
    bool cancelOperation(DragAndDroppableTableView *table) override;
    // The selected rows as tab-separated text on the clipboard (see GridRowsText).
    Q_INVOKABLE void copy(QObject *sender) override;
    QString selectedRowsText() const;
    // Writes the row being edited, as leaving it does; false while it stays in edit (the root is busy,
    // or the database refused it: then the cell and the reason the model's refusal names are marked).
    bool endRowEdit() override;
    // The database refused the row now in edit, and nothing was typed since.
    bool hasRefusedEdit() const;
    QString refusedEditMessage() const;
    // The current date, or date and time, replaces the text of the cell being typed into.
    Q_INVOKABLE void insertDate(QObject *) { cellEditors_.insertDate(); }
    Q_INVOKABLE void insertTime(QObject *) { cellEditors_.insertTime(); }
    // The next value of the sequence named by the sender's "representedObject" [sequence, column]
    // replaces the text of the cell being typed into.
    Q_INVOKABLE void selectSequence(QObject *sender) { cellEditors_.selectSequence(sender); }
    // The popup editor for the current cell (a long value).
    Q_INVOKABLE void edit(QObject *sender) override;
    CellEditorControllerViewController *cellEditor() const { return cellEditors_.popup(); }
    // All values of the selected record (or of the sender's "row" property) in the record editor.
    Q_INVOKABLE void editRecord(QObject *sender) override { recordEditing_.editRecord(sender); }
    RecordEditController *recordEditController() const { return recordEditing_.recordEditController(); }
    // The commands offered now (see GridCommandRules).
    Q_INVOKABLE bool validateAction(const QString &action) const override;
    // Ctrl-Alt-L selects the grid.
    QList<VisualShortcut> visualShortcuts() override;

    // The quick-filter bar and the sheets (see GridQuickFilterBar and GridSheets).
    QuickFilterController *quickFilterController() const { return quickFilterBar_->quickFilterController(); }
    ResultsetSplitView *resultsetSplitView() const { return quickFilterBar_->resultsetSplitView(); }
    Q_INVOKABLE void selectQuickFilter(QObject *) { quickFilterBar_->select(); }
    Q_INVOKABLE void filter(QObject *) { sheets_->filter(); }
    Q_INVOKABLE void sort(QObject *) { sheets_->sort(); }
    void storeCurrentQuickFilter() { sheets_->storeCurrentQuickFilter(); }
    void editStoredQuickFilters() { sheets_->editStoredQuickFilters(); }
    FilterWindowController *filterWindowController() const { return sheets_->filterWindowController(); }
    SortWindowController *sortWindowController() const { return sheets_->sortWindowController(); }

    // The grid's drags of values and its context menu.
    DragAndDropItemSource *dragAndDroppableTableViewItemFromPasteboard(DragAndDroppableTableView *,
                                                                       const QMimeData *pasteboard) override
    {
        return drags_.itemFromPasteboard(pasteboard);
    }
    void dragAndDroppableTableViewDragBegan(DragAndDroppableTableView *) override { drags_.dragBegan(); }
    void dragAndDroppableTableViewDragMoved(DragAndDroppableTableView *) override { drags_.dragMoved(); }
    void dragAndDroppableTableViewDragEnded(DragAndDroppableTableView *) override { drags_.dragEnded(); }
    void dragAndDroppableTableViewNeedsUpdatedPasteboard(DragAndDroppableTableView *, QMimeData *pasteboard,
                                                         Qt::KeyboardModifiers modifiers) override
    {
        drags_.modifiersChanged(pasteboard, modifiers);
    }
    QMenu *dragAndDroppableTableViewNeedsMenuForRow(DragAndDroppableTableView *, int row, int column,
                                                    bool inEditMode) override
    {
        return contextMenu_.menuForCell(row, column, inEditMode);
    }

private:
    int selectedRow() const override;
    int currentRow() const override;
    void selectRowKeepingColumn(int row) override
    {
        selectOnlyRow(row, std::max(tableView_->currentIndex().column(), 0));
    }
    void selectOnlyRow(int row, int column);
    void reloadQuickFilterBar() override { quickFilterBar_->load(); }
    void buildColumns();
    void reportVisibleRange();
    void showRowLimitNotice();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // In-place editing (see ResultsetViewControllerEditing.cpp).
    void setUpEditing();
    bool mayEditCell(const QModelIndex &index) override;
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void editorClosed();
    // After Return: the row is written, then the next row selected (the last row stays selected).
    void endTableEditingUsingReturn();
    // The grid's own keys go to GridKeys.
    void setUpKeys();
    void currentCellChanged(const QModelIndex &current);

    ResultsetController *resultsetController_ = nullptr;
    QPointer<QTableView> tableView_;
    // Says that the result stops at the row limit; hidden otherwise.
    QPointer<QLabel> rowLimitNotice_;
    // Says that the rows shown were not read again since the database may have changed; hidden otherwise.
    QPointer<QLabel> staleRowsNotice_;
    ResultsetTableModel *tableModel_ = nullptr;
    // Set while the selection is put back on a row whose edit could not be written.
    bool keepingEditedRow_ = false;
    class ResultsetCellDelegate *cellDelegate_ = nullptr;
    GridSheets *sheets_ = nullptr;
    GridQuickFilterBar *quickFilterBar_ = nullptr;
    std::unique_ptr<GridColumnLayout> columns_;
    GridKeys keys_;
    GridCellEditors cellEditors_;
    GridDrags drags_;
    GridContextMenu contextMenu_;
    GridRecordEditing recordEditing_;
    GridRowRemoval removal_;
    std::unique_ptr<GridClicks> clicks_;
};
