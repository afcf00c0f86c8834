/*
 * Sizes and orders the result grid's columns. Column 0 holds row numbers, is fixed in width and
 * kept first, and grows with the digit count. Data columns are fitted to their titles and to the
 * values of the first page of rows. Every move or resize the user makes is recorded under the
 * result's description and restored by load. Changes made here run under an Arranging guard, so
 * the move and resize handlers, which return early on arranging_, do not record them. The layout
 * also draws the sort arrows for quick-sort columns, turns header clicks into sort changes and
 * saves and restores the scroll position and selection.
 */
#include "resultset/GridColumnLayout.h"

#include "resultset/GridAccess.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetHeaderView.h"
#include "resultset/ResultsetRowNumberDelegate.h"
#include "resultset/ResultsetTableModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

#include <algorithm>

GridColumnLayout::GridColumnLayout(GridAccess &grid, QObject *context) : grid_(grid)
{
    QHeaderView *header = grid_.tableView()->horizontalHeader();
    // A header click sorts, and a move or resize records the user's layout.
    if (auto *clickable = qobject_cast<ResultsetHeaderView *>(header))
        QObject::connect(clickable, &ResultsetHeaderView::didClickTableColumn, context,
                         [this](int column) { headerClicked(column); });
    QObject::connect(
        header, &QHeaderView::sectionMoved, context,
        [this](int logical, int oldVisual, int newVisual) { columnMoved(logical, oldVisual, newVisual); });
    QObject::connect(
        header, &QHeaderView::sectionResized, context,
        [this](int logical, int oldSize, int newSize) { columnResized(logical, oldSize, newSize); });
}

void GridColumnLayout::build()
{
    Arranging arranging(*this);
    QHeaderView *header = grid_.tableView()->horizontalHeader();
    // Fixed so the user cannot drag the row-number column to another width.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    fitRowNumberColumn();
    // The sort indicators take room in the headers the widths are measured from.
    resetSortDescriptors();
    fitDataColumns();
    load();
}

void GridColumnLayout::rowsChanged()
{
    fitRowNumberColumn();
    resetSortDescriptors();
    // Widths fitted to fewer rows than the first page now shows (an empty table read again after an
    // import, say) are fitted again, unless the user has laid the columns out.
    if (shownFirstPageRows() > fittedRows_ && !userLaidOut())
        fitDataColumns();
    load();
}

void GridColumnLayout::fitDataColumns()
{
    Arranging arranging(*this);
    QHeaderView *header = grid_.tableView()->horizontalHeader();
    const QList<int> widths = fittedColumnWidths();
    for (int column = 1; column < widths.size(); ++column)
        header->resizeSection(column, widths[column]);
    // Records how many rows the widths were fitted to, for rowsChanged to compare against.
    fittedRows_ = shownFirstPageRows();
}

int GridColumnLayout::shownFirstPageRows() const
{
    // Capped at firstPageRows, so fitting never measures more than the first page.
    return std::min(grid_.tableModel()->rowCount(), int(firstPageRows));
}

QString GridColumnLayout::shownDescription() const
{
    const ResultsetController *model = grid_.resultsetController();
    return model ? model->resultsetDescription() : QString();
}

bool GridColumnLayout::userLaidOut() const
{
    const QString key = shownDescription();
    // A null description (no model bound) never counts as laid out.
    return !key.isNull() && userLayouts_.contains(key);
}

// Each data column as wide as its title and the values of the first page, so that neither is cut,
// within the minimum width and a width that leaves room for the other columns.
QList<int> GridColumnLayout::fittedColumnWidths() const
{
    const QTableView *table = grid_.tableView();
    const ResultsetTableModel *rows = grid_.tableModel();
    const int columns = rows->columnCount();
    const QHeaderView *header = table->horizontalHeader();
    // widths[0] stays 0, and column 0 is sized by fitRowNumberColumn instead.
    QList<int> widths(columns, 0);
    for (int column = 1; column < columns; ++column)
        widths[column] = header->sectionSizeHint(column);
    // One extra pixel for the grid line when it is drawn.
    const int gridLine = table->showGrid() ? 1 : 0;
    const int shownRows = shownFirstPageRows();
    // Row by row: the model reads the cells of one row together.
    for (int row = 0; row < shownRows; ++row) {
        for (int column = 1; column < columns; ++column) {
            const int width = table->sizeHintForIndex(rows->index(row, column)).width();
            widths[column] = std::max(widths[column], width + gridLine);
        }
    }
    for (int column = 1; column < columns; ++column)
        widths[column] = std::clamp(widths[column], int(minimumColumnWidth), int(maximumFittedColumnWidth));
    return widths;
}

// Wide enough for every digit of the last row number; grows as more rows arrive.
void GridColumnLayout::fitRowNumberColumn()
{
    const QTableView *table = grid_.tableView();
    const int width = ResultsetRowNumberDelegate::columnWidth(
        QFontMetrics(table->font()), grid_.tableModel()->rowCount(), rowNumberColumnWidth);
    QHeaderView *header = table->horizontalHeader();
    // Resized only when the width changes, so a changed row count with the same digit count leaves
    // the column alone.
    if (header->count() > 0 && header->sectionSize(0) != width)
        header->resizeSection(0, width);
}

QPixmap GridColumnLayout::sortImage(int direction, int sequence)
{
    const int height = 12;
    const int arrowWidth = 10;
    // A second slot, one arrow wide, holds the sort position number. For example, a single sort
    // column gives a 10-pixel arrow, while two give 20-pixel images marked 1 and 2.
    const int width = sequence > 0 ? 2 * arrowWidth : arrowWidth;
    const qreal ratio = qApp->devicePixelRatio();
    // Made in device pixels with the ratio set, so it paints at 12 logical pixels high on any
    // screen.
    QPixmap image(QSize(width, height) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOption option;
    option.rect = QRect(0, 0, arrowWidth, height);
    option.palette = QApplication::palette();
    // Direction 1 draws an up arrow; any other value draws a down arrow.
    QApplication::style()->drawPrimitive(
        direction == 1 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option, &painter);
    if (sequence > 0) {
        QFont font = QApplication::font();
        font.setPointSize(7);
        painter.setFont(font);
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(arrowWidth, 0, arrowWidth, height), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(sequence));
    }
    return image;
}

void GridColumnLayout::resetSortDescriptors()
{
    QHash<QString, QPixmap> images;
    if (const ResultsetController *model = grid_.resultsetController()) {
        const QStringList sorted = model->filterAndSort().quickSortColumnCurrentSort();
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            const int direction = model->filterAndSort().quickSortColumnSortDirection(sorted[i]);
            // Sequence 0 for a lone sort column leaves out the number.
            images.insert(sorted[i], sortImage(direction, sorted.size() == 1 ? 0 : int(i) + 1));
        }
    }
    grid_.tableModel()->setSortImages(images);
}

// The row-number column stays first: nothing moves it or moves before it.
void GridColumnLayout::columnMoved(int logical, int oldVisual, int newVisual)
{
    if (arranging_)
        return;
    // Any move that touches visual position 0 is undone by moving the section back, e.g. a column
    // dragged to the front returns to oldVisual.
    if (logical == 0 || newVisual == 0 || oldVisual == 0) {
        Arranging arranging(*this);
        grid_.tableView()->horizontalHeader()->moveSection(newVisual, oldVisual);
        return;
    }
    storeUserLayout();
}

void GridColumnLayout::columnResized(int logical, int, int newSize)
{
    if (arranging_)
        return;
    // A data column shrunk below the minimum is widened back; column 0 is exempt because its width
    // is fixed.
    if (logical > 0 && newSize < minimumColumnWidth) {
        Arranging arranging(*this);
        grid_.tableView()->horizontalHeader()->resizeSection(logical, minimumColumnWidth);
    }
    storeUserLayout();
}

void GridColumnLayout::storeUserLayout()
{
    const QString key = shownDescription();
    if (key.isNull())
        return;
    // From now on, load restores this result's layout and rowsChanged no longer refits it.
    userLayouts_.insert(key);
    store();
}

void GridColumnLayout::store()
{
    const QString key = shownDescription();
    if (key.isNull())
        return;
    const QTableView *table = grid_.tableView();
    const QHeaderView *header = table->horizontalHeader();
    ResultsetDimension dimension;
    // Columns are saved in visual order by identifier, so load can find them again even if their
    // logical indexes differ.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        dimension.columnNames.append(grid_.tableModel()->identifier(logical));
        dimension.columnWidths.append(float(header->sectionSize(logical)));
    }
    dimension.basedOnWidth = float(table->width());
    dimension.scrollRect =
        QRect(QPoint(table->horizontalScrollBar()->value(), table->verticalScrollBar()->value()),
              table->viewport()->size());
    resultsetDimensions_.insert(key, dimension);
}

// A layout recorded but never changed by the user is the fitted one: fitting again suits the rows now
// shown, which may be more than those it was fitted to.
void GridColumnLayout::load()
{
    const QString key = shownDescription();
    const auto found = resultsetDimensions_.constFind(key);
    // Nothing is restored unless the user laid out this result and a layout is stored for it.
    if (!userLaidOut() || found == resultsetDimensions_.constEnd())
        return;
    Arranging arranging(*this);
    QHeaderView *header = grid_.tableView()->horizontalHeader();
    for (qsizetype i = 0; i < found->columnNames.size(); ++i) {
        const int logical = grid_.tableModel()->columnForIdentifier(found->columnNames[i]);
        // A stored column missing from the current result is skipped.
        if (logical < 0)
            continue;
        // Column 0 keeps its own width, but its position is still applied.
        if (logical > 0)
            header->resizeSection(logical, int(found->columnWidths.value(i)));
        if (header->visualIndex(logical) != i && i < header->count())
            header->moveSection(header->visualIndex(logical), int(i));
    }
}

void GridColumnLayout::headerClicked(int column)
{
    // The layout is recorded before the sort changes it.
    store();
    ResultsetController *model = grid_.resultsetController();
    if (!model)
        return;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const QString name = grid_.tableModel()->identifier(column);
    if (column == 0) {
        // Clicking the row-number header removes every quick sort.
        model->filterAndSort().clearQuickSort();
        return;
    }
    const bool option = modifiers & Qt::AltModifier;
    const int direction = model->filterAndSort().quickSortColumnSortDirection(name);
    // Ctrl adds the column to the sort, descending (2) with Alt or when already ascending (1),
    // otherwise ascending. Without Ctrl the column becomes the only sort and toggles: 0 or 2 gives
    // 1, and 1 gives 2; Alt always gives 2.
    if (modifiers & Qt::ControlModifier)
        model->filterAndSort().addQuickSort(name, option || direction == 1 ? 2 : 1);
    else
        model->filterAndSort().setQuickSort(name, option || (direction != 0 && direction != 2) ? 2 : 1);
}

void GridColumnLayout::encodeInterfaceState(QVariantMap &archive)
{
    store();
    const QTableView *table = grid_.tableView();
    archive.insert("visibleRect",
                   QRect(QPoint(table->horizontalScrollBar()->value(), table->verticalScrollBar()->value()),
                         table->viewport()->size()));
    QVariantList selected;
    // Rows are saved as grid rows counted from 0.
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        selected.append(index.row());
    archive.insert("selectedRows", selected);
}

void GridColumnLayout::decodeInterfaceState(const QVariantMap &archive)
{
    QTableView *table = grid_.tableView();
    const ResultsetTableModel *rows = grid_.tableModel();
    const QRect visible = archive.value("visibleRect").toRect();
    QItemSelection selection;
    for (const QVariant &row : archive.value("selectedRows").toList()) {
        // Saved rows beyond the current row count are dropped.
        if (row.toInt() >= 0 && row.toInt() < rows->rowCount())
            selection.select(rows->index(row.toInt(), 0), rows->index(row.toInt(), rows->columnCount() - 1));
    }
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Widths are restored before scrolling, so the saved offsets apply to the final column sizes.
    load();
    table->horizontalScrollBar()->setValue(visible.x());
    table->verticalScrollBar()->setValue(visible.y());
}
