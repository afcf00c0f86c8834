/*
 * Turns dragged grid cells into a filter drag and keeps its data in step while the drag lasts.
 * pasteboardFor builds a Filter for one column from the distinct dragged rows. writePasteboard
 * then writes it as newline-separated text, an archived filter item and, when the model words one,
 * an SQL condition; that data is remembered in dragPasteboard_. modifiersChanged rewrites the same
 * data when Alt or Shift changes, and the next dragMoved announces the update. dragBegan and
 * dragEnded announce the start and the end, and each notification carries the filter read back
 * from the remembered data.
 */
#include "resultset/GridDrags.h"

#include "kit/CommandRouter.h"
// The kit header needs its two overlay views complete.
#include "kit/DragAndDroppableTableView.h"
#include "kit/DragAndDroppableTableViewOtherView.h"
#include "kit/DragAndDroppableTableViewSourceView.h"
#include "platform/NotificationCenter.h"
#include "resultset/FilterDragSource.h"
#include "resultset/GridAccess.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedWindowController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QTableView>

#include <algorithm>

namespace
{
// Option in the design; Shift as well, for desktops whose window manager takes Alt-drags.
bool negatedBy(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::AltModifier | Qt::ShiftModifier);
}

QString lines(const QStringList &values)
{
    // Each value ends with a newline, the last one included: values a and b give "a\nb\n".
    QString text;
    for (const QString &value : values)
        text += value + QLatin1Char('\n');
    return text;
}

QList<qint64> modelRows(const QList<qint64> &gridRows)
{
    // Grid rows count from 0, the model's from 1: grid rows 0 and 2 become 1 and 3.
    QList<qint64> rows;
    for (qint64 row : gridRows)
        rows.append(row + 1);
    return rows;
}

FilterPtr filterOf(const QMimeData *data)
{
    // Null data, or data without the filter item format, gives null.
    return data && data->hasFormat(Filter::filterItemType)
               ? Filter::fromArchive(data->data(Filter::filterItemType))
               : nullptr;
}
} // namespace

GridDrags::GridDrags(GridAccess &grid, const void *sender) : grid_(grid), sender_(sender) {}

// indexes must not be empty; pasteboardFor checks this before calling.
int GridDrags::draggedColumn(const QModelIndexList &indexes) const
{
    // A column dragged out by its header gives its own cells; a drag of rows takes the column under the
    // pointer (over the header, the column below it).
    const int first = indexes.first().column();
    if (std::all_of(indexes.cbegin(), indexes.cend(),
                    [first](const QModelIndex &i) { return i.column() == first; }))
        return first;
    const QTableView *table = grid_.tableView();
    // columnAt gives -1 beyond the last column, which pasteboardFor refuses along with column 0.
    return table->columnAt(table->viewport()->mapFromGlobal(QCursor::pos()).x());
}

QMimeData *GridDrags::pasteboardFor(const QModelIndexList &indexes)
{
    ResultsetController *model = grid_.resultsetController();
    if (!model || model->management() || !model->canRefresh() || indexes.isEmpty())
        return nullptr;
    const int column = draggedColumn(indexes);
    if (column <= 0)
        return nullptr;
    const QString name = grid_.tableModel()->identifier(column);
    if (model->largeObjects().columnIsBlob(name))
        return nullptr;
    QList<qint64> rows;
    // Each row is taken once, however many of its cells were dragged, and the list is sorted
    // ascending.
    for (const QModelIndex &index : indexes) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    auto filter = std::make_shared<Filter>();
    filter->setColumnName(name);
    // The modifiers held as the drag starts decide the negation; modifiersChanged flips it later.
    filter->setNot(negatedBy(QGuiApplication::queryKeyboardModifiers()));
    filter->setRowIndexes(rows);
    QStringList values;
    // The model gives the column's distinct values for those rows, passed as 1-based numbers.
    for (const QVariant &value : model->uniqueObjectValuesForColumn(name, modelRows(rows)))
        values.append(value.toString());
    filter->setValues(values);
    // A null table type marks a statement result rather than a table.
    const QString table = model->tableType();
    filter->setElement(std::make_shared<BrowserElement>(model->tableName(), model->tableSchema(), table,
                                                        table.isNull() ? BrowserElement::StatementResult
                                                                       : BrowserElement::Table));
    // The source document is set only when the window's responder is a TabbedWindowController.
    if (auto *window = qobject_cast<TabbedWindowController *>(
            CommandRouter::shared().windowResponder(grid_.tableView()->window())))
        filter->setSourceDocument(window->activeDocument());
    auto *data = new QMimeData;
    writePasteboard(data, *filter);
    // Because the data is held as a QPointer, announcements made after the data is deleted carry
    // an invalid filter value.
    dragPasteboard_ = data;
    return data;
}

void GridDrags::writePasteboard(QMimeData *data, const Filter &filter) const
{
    data->setText(lines(filter.values()));
    data->setData(Filter::filterItemType, filter.archive());
    ResultsetController *model = grid_.resultsetController();
    // The condition is built from the model's values for the filter's rows, not from its text
    // values.
    const QString condition =
        model ? model->filterAndSort().queryPartForValues(
                    filter.columnName(),
                    model->uniqueObjectValuesForColumn(filter.columnName(), modelRows(filter.rowIndexes())),
                    filter.isNot())
              : QString();
    // A null condition removes any SQL format from an earlier write, so the data keeps no outdated
    // condition.
    if (condition.isNull())
        data->removeFormat(Filter::sqlFilterItemType);
    else
        data->setData(Filter::sqlFilterItemType, condition.toUtf8());
}

DragAndDropItemSource *GridDrags::itemFromPasteboard(const QMimeData *pasteboard) const
{
    const FilterPtr filter = filterOf(pasteboard);
    return filter ? new FilterDragSource(filter) : nullptr;
}

void GridDrags::modifiersChanged(QMimeData *pasteboard, Qt::KeyboardModifiers modifiers)
{
    const FilterPtr filter = filterOf(pasteboard);
    if (!filter)
        return;
    filter->setNot(negatedBy(modifiers));
    writePasteboard(pasteboard, *filter);
    // The announcement waits for the next dragMoved, so several changes before a move give one
    // announcement.
    modifiersChangedInDrag_ = true;
}

void GridDrags::postDragNotification(const QString &name)
{
    const FilterPtr filter = filterOf(dragPasteboard_);
    NotificationCenter::defaultCenter().postNotification(
        name, sender_, {{QStringLiteral("filter"), filter ? QVariant::fromValue(filter) : QVariant()}});
}

void GridDrags::dragBegan()
{
    postDragNotification(beganDragNotification);
}

void GridDrags::dragMoved()
{
    if (!modifiersChangedInDrag_)
        return;
    modifiersChangedInDrag_ = false;
    postDragNotification(updatedDragNotification);
}

void GridDrags::dragEnded()
{
    postDragNotification(endedDragNotification);
}

bool GridDrags::columnDraggedOut(int column)
{
    // Management views, results that cannot be read again, the row-number column and large objects
    // give nothing to drag.
    ResultsetController *model = grid_.resultsetController();
    if (!model || model->management() || !model->canRefresh() || column <= 0 ||
        model->largeObjects().columnIsBlob(grid_.tableModel()->identifier(column)))
        return false;
    auto *table = qobject_cast<DragAndDroppableTableView *>(grid_.tableView());
    // A table of another class refuses the drag.
    return table && table->dragColumn(column);
}
