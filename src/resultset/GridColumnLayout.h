#pragma once

#include "resultset/ResultsetDimension.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QVariantMap>

class GridAccess;
class QObject;

// The columns of the result grid: the row-number column first and fixed, wide enough for every digit of
// the last row number; each data column as wide as its title and the values of the first page, within a
// minimum and a maximum; the sort indicators in the headers. The layout is recorded per result-set
// description for the life of the grid (as the focus leaves it, for the restoration) and restored when
// that result shows again; until the user moves or resizes a column, the widths fit the rows shown. A
// click on a header sorts by its column. Main thread.
class GridColumnLayout
{
public:
    // The narrowest the row-number column gets; it widens for row numbers with more digits.
    static constexpr int rowNumberColumnWidth = 43;
    static constexpr int minimumColumnWidth = 80;
    // A column is made no wider than this for its title and values; the user may widen it further.
    static constexpr int maximumFittedColumnWidth = 400;
    // The rows whose values give the columns their widths: the backend's first portion.
    static constexpr int firstPageRows = 100;

    // While one lives, changes to the columns are the grid's own, not the user's.
    class Arranging
    {
    public:
        explicit Arranging(GridColumnLayout &layout) : layout_(layout), was_(layout.arranging_)
        {
            layout_.arranging_ = true;
        }
        ~Arranging() { layout_.arranging_ = was_; }
        Arranging(const Arranging &) = delete;
        Arranging &operator=(const Arranging &) = delete;

    private:
        GridColumnLayout &layout_;
        bool was_;
    };

    // Follows the user's moves and resizes of the grid's header; the connections end with context.
    GridColumnLayout(GridAccess &grid, QObject *context);

    bool arranging() const { return arranging_; }
    // Lays the columns of a new model or result out: fitted, then as remembered.
    void build();
    // The rows changed: the row-number column, the sort indicators and the remembered layout again.
    void rowsChanged();
    // Remembers the layout of the result shown; restores it.
    void store();
    void load();
    // The sort indicator of a direction (1 ascending, else descending), numbered when sequence > 0.
    static QPixmap sortImage(int direction, int sequence);
    // The grid's part of the restorable interface state: the visible part, the selected rows and the
    // layout.
    void encodeInterfaceState(QVariantMap &archive);
    void decodeInterfaceState(const QVariantMap &archive);

private:
    // By logical column; the row-number column's entry is unused.
    QList<int> fittedColumnWidths() const;
    void fitDataColumns();
    // The rows of the first page that the grid has.
    int shownFirstPageRows() const;
    QString shownDescription() const;
    // Whether the user moved or resized a column of the result shown.
    bool userLaidOut() const;
    void fitRowNumberColumn();
    void resetSortDescriptors();
    void columnMoved(int logical, int oldVisual, int newVisual);
    void columnResized(int logical, int oldSize, int newSize);
    // Records the layout shown as the user's own.
    void storeUserLayout();
    // A click on a data column's header sorts by it alone (Ctrl: as the last key; Alt: descending),
    // flipping the direction when it is sorted already; on the row-number column's it clears the sort.
    void headerClicked(int column);

    GridAccess &grid_;
    QHash<QString, ResultsetDimension> resultsetDimensions_;
    // The descriptions of the results whose columns the user moved or resized.
    QSet<QString> userLayouts_;
    // How many rows the data columns' widths were fitted to.
    int fittedRows_ = 0;
    bool arranging_ = false;
};
