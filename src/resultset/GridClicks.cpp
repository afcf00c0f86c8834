/*
 * Turns clicks on the result grid into edits. An Alt-click on the selected row opens the popup
 * editor, and a double click opens the in-place editor. In a management view either click selects
 * the management row. A header dragged downwards hands its column to GridDrags. The connections
 * are tied to context, and the grid, editors and drags must outlive it.
 */
#include "resultset/GridClicks.h"

#include "resultset/GridAccess.h"
#include "resultset/GridCellEditors.h"
#include "resultset/GridDrags.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetHeaderView.h"
#include "resultset/ResultsetTableModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTableView>

GridClicks::GridClicks(GridAccess &grid, GridCellEditors &cellEditors, GridDrags &drags, QObject *context)
    : grid_(grid), cellEditors_(cellEditors)
{
    QTableView *table = grid_.tableView();
    QObject::connect(table, &QAbstractItemView::clicked, context,
                     [this](const QModelIndex &index) { clicked(index); });
    QObject::connect(table, &QAbstractItemView::doubleClicked, context,
                     [this](const QModelIndex &index) { doubleClicked(index); });
    if (auto *header = qobject_cast<ResultsetHeaderView *>(table->horizontalHeader()))
        QObject::connect(header, &ResultsetHeaderView::startedVerticalDragForColumn, context,
                         [&drags](int column) { drags.columnDraggedOut(column); });
}

void GridClicks::clicked(const QModelIndex &index)
{
    ResultsetController *model = grid_.resultsetController();
    // The row-number column has no value to edit.
    if (!model || !index.isValid() || index.column() == 0 || index.row() != grid_.selectedRow())
        return;
    if (!(QGuiApplication::keyboardModifiers() & Qt::AltModifier))
        return;
    // Large-object columns get only a beep here instead of a popup.
    if (model->largeObjects().columnIsBlob(grid_.tableModel()->identifier(index.column()))) {
        QApplication::beep();
        return;
    }
    if (model->management())
        model->selectManagementRow(index.row());
    else
        cellEditors_.editInPopup(index.row(), index.column());
}

void GridClicks::doubleClicked(const QModelIndex &index)
{
    ResultsetController *model = grid_.resultsetController();
    if (!model || !index.isValid())
        return;
    if (model->management()) {
        model->selectManagementRow(index.row());
        return;
    }
    // Alt double clicks and clicks off the selected row are ignored.
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier || index.row() != grid_.selectedRow())
        return;
    // The cell delegate asks whether the cell may be edited before the editor opens; a result that cannot
    // be edited opens none and is asked here, to say why.
    if (!(index.flags() & Qt::ItemIsEditable)) {
        // The result is discarded; the call is made for what it tells the user.
        grid_.mayEditCell(index);
        return;
    }
    grid_.tableView()->edit(index);
}
